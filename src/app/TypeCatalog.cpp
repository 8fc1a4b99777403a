/*
 * Fills the engine's type registry in a single pass: the engine's and simulation's types first,
 * then the game's own and the kits'. Some classes are listed here by name through a template,
 * while others come in through their group's registration function. Content and the driver's
 * reflected commands refer to components by type name, so a new component type must be added to
 * this list or to one of those functions before any scene that uses it is loaded.
 */
#include "app/TypeCatalog.h"

#include "ads/AdsManager.h"
#include "ai/AiTypes.h"
#include "camera/CameraTypes.h"
#include "core/GamesManeger.h"
#include "core/SaveNotice.h"
#include "core/SplashScript.h"
#include "level/LevelTypes.h"
#include "menu/MainMenuUI.h"
#include "menu/MissionBtnPrefeb.h"
#include "menu/Setting.h"
#include "menu/SoundManager.h"
#include "mission/MissionTypes.h"
#include "mission/PlayerHooks.h"
#include "platform/adnet/OfflineAdScreen.h"
#include "platform/adnet/OfflineAdView.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SimulationTypes.h"
#include "platform/kit/KitTypes.h"
#include "platform/kit/NpcKitTypes.h"
#include "store/LoadOut.h"
#include "store/StoreGeneralBtnScript.h"
#include "store/StoreScript.h"
#include "store/StoreweaponsBtnprefebs.h"
#include "store/weaponbtnlistprefebScript.h"

namespace sortie {

void registerAllTypes() {
    engine::registerEngineTypes();
    engine::registerSimulationTypes();
    engine::registerTypes<adnet::OfflineAdScreen, adnet::OfflineAdView>();
    engine::registerTypes<GamesManeger, SplashScript, AdsManager, SaveNotice>();
    engine::registerTypes<SoundManager, MainMenuUI, MissionBtnPrefeb, Setting>();
    engine::registerTypes<LoadOut, StoreScript, StoreweaponsBtnprefebs, StoreGeneralBtnScript,
                          weaponbtnlistprefebScript>();
    kit::registerKitTypes();
    kit::registerNpcKitTypes();
    PlayerHooks::install();
    registerAiTypes();
    registerMissionTypes();
    registerCameraTypes();
    registerLevelTypes();
}

}  // namespace sortie
