/*
 * Fills the objective banner once, on the first frame, from the table entry of the current
 * mission, then keeps the kill label current and hides the banner when its time is up. Both
 * managers are looked up again on each call, so without a LevelManager the banner stays hidden and
 * the kill label untouched.
 */
#include "mission/MissionHud.h"

#include <string>

#include "core/GamesManeger.h"
#include "menu/MenuWidgets.h"
#include "mission/LevelManager.h"
#include "platform/engine/Runtime.h"

namespace sortie {

void MissionHud::reflect(engine::TypeBuilder<MissionHud>& t) {
    t.ENGINE_FIELD(MissionHud, Kills)
        .ENGINE_FIELD(MissionHud, Objective)
        .ENGINE_FIELD(MissionHud, ObjectiveText)
        .ENGINE_FIELD(MissionHud, objectiveSeconds)

        // After the mission manager has chosen the mission on its first frame.
        .executionOrder(20);
}

void MissionHud::onFirstFrame() {
    const GamesManeger* g = GamesManeger::Instance.get();
    const LevelManager* lm = LevelManager::Instence.get();
    std::string objective;
    if (g && lm) {
        const auto& table = lm->inSniperMission() ? g->SniperMission : g->gamesMission;
        // An index outside the table leaves the text empty, which hides the banner below.
        if (lm->missionIndex() >= 0 && size_t(lm->missionIndex()) < table.size())
            objective = table[size_t(lm->missionIndex())].Objective;
    }
    widgets::setText(ObjectiveText, objective);
    widgets::show(Objective, !objective.empty());
    objectiveUntil_ = time().time + objectiveSeconds;
}

void MissionHud::onFrame() {
    const LevelManager* lm = LevelManager::Instence.get();
    if (lm && Kills) {
        const int kills = lm->Enemynum, needed = lm->enemiesNeeded();
        // The shown values start at -1, so a first count of 0/5 is still written; after that the
        // text is rebuilt only on a change.
        if (kills != shownKills_ || needed != shownNeeded_) {
            shownKills_ = kills;
            shownNeeded_ = needed;
            Kills->text = std::to_string(kills) + "/" + std::to_string(needed);
        }
    }
    if (Objective && Objective->activeSelf() && time().time >= objectiveUntil_) Objective->setActive(false);
}

}  // namespace sortie
