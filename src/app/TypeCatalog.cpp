#include "app/TypeCatalog.h"

#include "ads/AdsManager.h"
#include "core/GamesManeger.h"
#include "core/SplashScript.h"
#include "platform/adnet/OfflineAdScreen.h"
#include "platform/adnet/OfflineAdView.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SimulationTypes.h"

namespace sortie {

void registerAllTypes() {
    engine::registerEngineTypes();
    engine::registerSimulationTypes();
    engine::registerTypes<adnet::OfflineAdScreen, adnet::OfflineAdView>();
    engine::registerTypes<GamesManeger, SplashScript, AdsManager>();
}

}  // namespace sortie
