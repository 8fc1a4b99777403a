/*
 * One call registers the component types of mission play together with two from the store, then
 * installs the kill report; a further type for this group joins the list in the call.
 */
#include "mission/MissionTypes.h"

#include "mission/GameFinish.h"
#include "mission/GamePause.h"
#include "mission/KillReport.h"
#include "mission/MissionBot.h"
#include "mission/LevelManager.h"
#include "mission/MatchManager.h"
#include "mission/MissionHud.h"
#include "platform/engine/Reflection.h"
#include "store/WeaponTextureHandler.h"
#include "store/unlockWeapon.h"

namespace sortie {

void registerMissionTypes() {
    engine::registerTypes<LevelManager, MatchManager, GameFinish, MissionHud, GamePause, MissionBot, unlockWeapon,
                          WeaponTextureHandler>();
    KillReport::install();
}

}  // namespace sortie
