#include "mission/GameFinish.h"

#include <functional>
#include <string>

#include "ads/AdsManager.h"
#include "core/GamesManeger.h"
#include "core/GlobalValue.h"
#include "core/Ladder.h"
#include "menu/MenuWidgets.h"
#include "mission/LevelManager.h"
#include "mission/MatchManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"

namespace sortie {

using widgets::setText;

void GameFinish::reflect(engine::TypeBuilder<GameFinish>& t) {
    t.ENGINE_FIELD(GameFinish, MissionDetail)
        .ENGINE_FIELD(GameFinish, PlayerName)
        .ENGINE_FIELD(GameFinish, PLayerLevel)
        .ENGINE_FIELD(GameFinish, PlayerXp)
        .ENGINE_FIELD(GameFinish, TotalXP)
        .ENGINE_FIELD(GameFinish, Xp)
        .ENGINE_FIELD(GameFinish, Coins)
        .ENGINE_FIELD(GameFinish, ScoreSlider)
        .ENGINE_FIELD(GameFinish, TotalDaimonds)
        .ENGINE_FIELD(GameFinish, NextBTn)
        .ENGINE_FIELD(GameFinish, Back)
        .method("ChangeScene", &GameFinish::ChangeScene);
}

namespace {
void addLoadLevel(const engine::Ref<engine::GameObject>& next) {
    // After a lost bot match the restart plays the match again, not a mission.
    if (auto* live = MissionShell::liveAs<MatchManager>()) {
        engine::Ref<MatchManager> match(live);
        widgets::addAction(next, [match] {
            if (match) match->Restart();
        });
        return;
    }
    widgets::addAction(next, [] {
        if (GamesManeger::Instance) GamesManeger::Instance->LoadLevel();
    });
}
}  // namespace

GameFinish::Reward GameFinish::missionReward(bool won) {
    Reward r;
    if (!won) return r;
    const Ladder ladder = Ladder::played();
    r.assault = ladder.isAssault;
    if (ladder.empty()) return r;
    const auto& m = (*ladder.table)[size_t(ladder.currentMission())];
    r.xp = m.Xp;
    r.coins = m.Coins;
    r.paid = true;
    return r;
}

void GameFinish::payReward(const Reward& r) {
    auto reward = [&] {
        // Each sum reads the stored value inside the commit that writes it.
        const int score = GlobalValue::add(GlobalValue::PlayerScore, r.xp);
        if (r.paid) GlobalValue::add(r.assault ? GlobalValue::Daimonds : GlobalValue::Coins, r.coins);
        // One level at most per results screen; reaching the threshold exactly is not enough.
        const int needed = engine::Prefs::active().storedInt(GlobalValue::TotalScore);
        if (score > needed) {
            GlobalValue::add(GlobalValue::PlayerLevel, 1);
            GlobalValue::add(GlobalValue::PlayerScore, -static_cast<long long>(needed));
            GlobalValue::add(GlobalValue::TotalScore, kLevelStep);
        }
    };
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

void GameFinish::onFirstFrame() {
    GamesManeger* g = GamesManeger::Instance.get();
    // The manager took the won mission's pay when the win was decided: an unlock that ran
    // before these results (a trip to the background) has moved the stored mission on.
    LevelManager* lm = MissionShell::liveAs<LevelManager>();
    const Reward reward = g && g->isWin && lm && lm->won() ? lm->winReward() : missionReward(g && g->isWin);
    // The balance before this screen's payout, also when the pay went in ahead of it.
    const bool paidAhead = reward.paid && reward.assault && lm && lm->won() && lm->winRewardPaid();
    setText(TotalDaimonds, std::to_string(GlobalValue::plus(GlobalValue::TotalDaimonds(), paidAhead ? -static_cast<long long>(reward.coins) : 0)));
    if (g && !g->isWin) {
        setText(MissionDetail, kLost);
        setText(Xp, "0");
        setText(Coins, "0");
        widgets::setChildText(NextBTn, "Restart");
        addLoadLevel(NextBTn);
    } else if (g && (g->isAssault || g->isSniper)) {
        if (reward.paid) {
            setText(MissionDetail, kWon);
            setText(Xp, std::to_string(reward.xp));
            setText(Coins, std::to_string(reward.coins));
        }
        widgets::setChildText(NextBTn, "Next");
        addLoadLevel(NextBTn);
    }
    // A mission's win is paid once: by these results, or by the manager when the scene
    // went before they showed.
    if (!reward.paid || !lm || lm->claimWinReward()) payReward(reward);
    setText(PlayerName, GlobalValue::playername());
    setText(PLayerLevel, std::to_string(GlobalValue::playerlevel()));
    setText(PlayerXp, std::to_string(GlobalValue::playerscore()));
    setText(TotalXP, std::to_string(GlobalValue::totalscore()));
    if (ScoreSlider) {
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
