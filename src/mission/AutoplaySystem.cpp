/*
 * When a scene has loaded, gives the level's player a MissionBot unless it has one; without a
 * LevelManager or player it does nothing.
 */
#include "mission/AutoplaySystem.h"

#include "mission/LevelManager.h"
#include "mission/MissionBot.h"
#include "platform/engine/Log.h"

namespace sortie {

void AutoplaySystem::sceneLoaded(engine::Runtime&, engine::Scene&) {
    LevelManager* lm = LevelManager::Instence.get();
    if (!lm || !lm->Player) return;
    if (lm->Player->getComponent<MissionBot>()) return;
    lm->Player->addComponent<MissionBot>();
    engine::Log::info("Autoplay: the bot takes the controls");
}

}  // namespace sortie
