/*
 * Passes the deaths the kit reports to the manager of the running play: LevelManager in a mission,
 * MatchManager in the bot match. Nothing is counted until install() has handed report() to the
 * kit.
 */
#include "mission/KillReport.h"

#include "core/GamesManeger.h"
#include "mission/LevelManager.h"
#include "mission/MatchManager.h"
#include "mission/PlayerHooks.h"
#include "platform/engine/GameObject.h"
#include "platform/kit/NPCDamage.h"
#include "platform/kit/NPCRecord.h"

namespace sortie {

void KillReport::install() { kit::NPCDamage::setKillReport(&KillReport::report); }

void KillReport::report(kit::NPCDamage& dying, const kit::DamageInfo&) {
    // The manager alive in this scene decides; a scene with neither counts nothing.
    switch (PlayerHooks::livePlay()) {
    case PlayerHooks::Play::Mission: {
        const GamesManeger* g = GamesManeger::Instance.get();
        if (!g || (!g->isAssault && !g->isSniper)) return;
        if (LevelManager* lm = LevelManager::Instence.get()) lm->EnemyCount();
        return;
    }
    case PlayerHooks::Play::Match:
        // reportDeath() picks the side from the record; a soldier without one counts as an enemy
        // kill.
        if (auto* ai = dying.getComponent<kit::NPCRecord>()) MatchManager::Instence->reportDeath(*ai);
        else MatchManager::Instence->EnemyCount();
        return;
    case PlayerHooks::Play::None:
        return;
    }
}

}  // namespace sortie
