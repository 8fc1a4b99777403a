#include "mission/KillReport.h"

#include "core/GamesManeger.h"
#include "mission/LevelManager.h"
#include "platform/kit/NPCDamage.h"

namespace sortie {

void KillReport::install() { kit::NPCDamage::setKillReport(&KillReport::report); }

void KillReport::report(kit::NPCDamage&, const kit::DamageInfo&) {
    const GamesManeger* g = GamesManeger::Instance.get();
    if (!g || (!g->isAssault && !g->isSniper)) return;  // the bot match counts its own
    if (LevelManager* lm = LevelManager::Instence.get()) lm->EnemyCount();
}

}  // namespace sortie
