/*
 * Fills the results screen and books the mission's reward. On the first frame the outcome comes
 * from GamesManeger: a loss, or an assault or sniper win whose XP and coins are read from the
 * mission table. The reward is applied inside a Prefs transaction, and the player's level, score
 * and slider are written after it, so they show the new totals. The back button leads to
 * ChangeScene, which hides the banners and returns to the menu.
 */
#include "mission/GameFinish.h"

#include <functional>
#include <string>

#include "ads/AdsManager.h"
#include "core/GamesManeger.h"
#include "core/GlobalValue.h"
#include "menu/MenuWidgets.h"
#include "mission/MatchManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"

namespace sortie {

using widgets::setText;

void GameFinish::reflect(engine::TypeBuilder<GameFinish>& t) {
    t.field("MissionDetail", &GameFinish::MissionDetail)
        .field("PlayerName", &GameFinish::PlayerName)
        .field("PLayerLevel", &GameFinish::PLayerLevel)
        .field("PlayerXp", &GameFinish::PlayerXp)
        .field("TotalXP", &GameFinish::TotalXP)
        .field("Xp", &GameFinish::Xp)
        .field("Coins", &GameFinish::Coins)
        .field("ScoreSlider", &GameFinish::ScoreSlider)
        .field("TotalDaimonds", &GameFinish::TotalDaimonds)
        .field("NextBTn", &GameFinish::NextBTn)
        .field("Back", &GameFinish::Back)
        .method("ChangeScene", &GameFinish::ChangeScene);
}

namespace {
void addLoadLevel(const engine::Ref<engine::GameObject>& next) {
    // After a lost bot match the restart plays the match again, not a mission.
    if (MatchManager::Instence) {
        engine::Ref<MatchManager> match = MatchManager::Instence;
        // The reference is tested at click time, because the match manager may be gone by then.
        widgets::addAction(next, [match] {
            if (match) match->Restart();
        });
        // Leaving here keeps the button to one of the two actions; otherwise a click would also
        // load a mission.
        return;
    }
    widgets::addAction(next, [] {
        if (GamesManeger::Instance) GamesManeger::Instance->LoadLevel();
    });
}
}  // namespace

void GameFinish::onFirstFrame() {
    setText(TotalDaimonds, std::to_string(GlobalValue::TotalDaimonds()));
    GamesManeger* g = GamesManeger::Instance.get();
    int xp = 0;
    std::function<void()> pay;
    if (g && !g->isWin) {
        setText(MissionDetail, kLost);
        setText(Xp, "0");
        setText(Coins, "0");
        widgets::setChildText(NextBTn, "Restart");
        addLoadLevel(NextBTn);
    } else if (g && (g->isAssault || g->isSniper)) {
        // Assault takes precedence if both flags are set.
        const bool assault = g->isAssault;
        auto& table = assault ? g->gamesMission : g->SniperMission;
        // This test must come before storedIndex, whose fallback of 0 is no valid entry in an
        // empty table.
        if (!table.empty()) {
            const int stored = assault ? GlobalValue::Assaultmission() : GlobalValue::Snipermission();
            const auto& m = table[size_t(widgets::storedIndex(stored, table.size(), assault ? "Assaultmission" : "Snipermission"))];
            setText(MissionDetail, kWon);
            setText(Xp, std::to_string(m.Xp));
            setText(Coins, std::to_string(m.Coins));
            xp = m.Xp;
            // Captured by value because `assault` is out of scope by the time `reward` runs this.
            // Assault wins pay into TotalDaimonds, sniper wins into TotalCoins.
            pay = [assault, coins = m.Coins] {
                if (assault) GlobalValue::TotalDaimonds(GlobalValue::plus(GlobalValue::TotalDaimonds(), coins));
                else GlobalValue::TotalCoins(GlobalValue::plus(GlobalValue::TotalCoins(), coins));
            };
        }
        widgets::setChildText(NextBTn, "Next");
        addLoadLevel(NextBTn);
    }
    // Adds to the current totals, so a second call is right only if the first one's changes were
    // dropped.
    auto reward = [&] {
        GlobalValue::playerscore(GlobalValue::plus(GlobalValue::playerscore(), xp));
        if (pay) pay();
        // One level at most per results screen; reaching the threshold exactly is not enough.
        if (GlobalValue::playerscore() > GlobalValue::totalscore()) {
            GlobalValue::playerlevel(GlobalValue::plus(GlobalValue::playerlevel(), 1));
            // Uses the old threshold, so it must run before the line that raises it. With score
            // 950, 100 XP and a threshold of 1000, the score reaches 1050 and drops to 50 with one
            // level gained.
            GlobalValue::playerscore(GlobalValue::plus(GlobalValue::playerscore(), -static_cast<long long>(GlobalValue::totalscore())));
            GlobalValue::totalscore(GlobalValue::plus(GlobalValue::totalscore(), kLevelStep));
        }
    };
    {
        // The XP, the pay and a level-up land together: a game killed in between must not
        // keep the XP and lose the diamonds.
        engine::Prefs::Transaction tx(engine::Prefs::active());
        reward();
        if (!tx.commit()) {
            // Not lost: kept in memory, and the store saves it with its next write.
            engine::Log::warning("Results: the mission's reward could not be saved yet; it is kept and saved later");
            reward();
        }
    }
    setText(PlayerName, GlobalValue::playername());
    setText(PLayerLevel, std::to_string(GlobalValue::playerlevel()));
    setText(PlayerXp, std::to_string(GlobalValue::playerscore()));
    setText(TotalXP, std::to_string(GlobalValue::totalscore()));
    if (ScoreSlider) {
        // The maximum goes first, so the new score is set against the threshold it belongs to,
        // which a level-up may just have raised.
        ScoreSlider->maxValue = float(GlobalValue::totalscore());
        ScoreSlider->setValueWithoutNotify(float(GlobalValue::playerscore()));
    }
    engine::Ref<GameFinish> self(this);
    widgets::addAction(Back, [self] {
        if (self) self->ChangeScene();
    });
}

void GameFinish::ChangeScene() {
    if (auto* a = AdsManager::Instence.get()) {
        a->HideBanner();
        a->HideBannerRactangular();
    }
    runtime().loadScene("Mainmenu");
    // Setting checks this flag: once it is false, volume changes reach the live sources again and
    // the automatic fire message can show.
    if (GamesManeger::Instance) GamesManeger::Instance->ISGamePlay = false;
}

}  // namespace sortie
