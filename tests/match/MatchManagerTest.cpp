// The bot match manager with the real match player: the loading screen, the kills of both
// sides, the player's deaths and respawns, and the results.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ai/AI.h"
#include "camera/PlayerCamera.h"
#include "core/GlobalValue.h"
#include "game/SpineFixture.h"
#include "menu/MainMenuUI.h"
#include "mission/GameFinish.h"
#include "mission/MatchManager.h"
#include "mission/MissionBot.h"
#include "mission/PlayerHooks.h"
#include "platform/engine/Content.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Slider.h"
#include "platform/kit/Layers.h"
#include "platform/kit/NPCDamage.h"
#include "platform/kit/NPCRegistry.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInput.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/WeaponBehaviour.h"
#include "store/unlockWeapon.h"

using sortie::GlobalValue;
using sortie::MatchManager;

namespace {

class Match : public Spine {
protected:
    // The target for both sides: ten kills win, and ten losses, allied bots and player deaths
    // together, lose. Tests that split it as 9 + 1 or 6 + 4 depend on this value.
    static constexpr int kTarget = 10;
    // The two points differ by 6 m in both x and z, so a player left at the start cannot pass for
    // one that respawned.
    const engine::Vec3 kSpawn{0, 0, -36};
    const engine::Vec3 kRespawn{6, 0, -30};

    void SetUp() override {
        Spine::SetUp();
        // Each SetUp makes a new store, which the fixture owns while Prefs holds the plain
        // pointer. The store therefore has to live as long as the test reads or writes saved
        // values.
        store = std::make_unique<engine::Prefs>();
        engine::Prefs::setActive(store.get());
        sortie::PlayerHooks::install();
        game = rt->createObject("GameManager").addComponent<sortie::GamesManeger>();
        game->TdmMatch.NoofEnemy = kTarget;
        rt->createObject("AdsManager").addComponent<sortie::AdsManager>();
    }

    // Builds the match's objects; the first frame runs on the next step.
    void make() {
        auto& root = rt->createObject("BotMatch");
        auto& ground = rt->createObject("Ground", &root);
        ground.setLayer(kit::layers::kGround);
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<engine::BoxCollider>()->setSize({200, 1, 200});
        auto hidden = [&](const char* name) {
            auto& o = rt->createObject(name, &root);
            o.setActive(false);
            return &o;
        };
        mob = &rt->createObject("MobCanvas", &root);
        loading = hidden("Loading");
        pause = hidden("Pause");
        results = hidden("Results");
        finish = results->addComponent<sortie::GameFinish>();
        auto label = [&](const char* name, engine::GameObject* parent) {
            return rt->createObject(name, parent).addComponent<engine::Label>();
        };
        finish->MissionDetail = label("Outcome", results);
        finish->Xp = label("Xp", results);
        finish->Coins = label("Coins", results);
        allies = hidden("Playerteam");
        enemies = hidden("EnemyTeam");
        auto& anchor = rt->createObject("PlayerPostion", &root);
        anchor.transform().setPosition(kSpawn);
        auto& respawn = rt->createObject("RespawnPostion", &root);
        respawn.transform().setPosition(kRespawn);
        respawn.transform().setRotation(engine::math::euler({0, 90, 0}));
        auto& mm = rt->createObject("MatchManager", &root);
        manager = mm.addComponent<MatchManager>();
        mm.addComponent<sortie::unlockWeapon>();
        manager->Player = engine::ContentLoader::loadTemplate("templates/match/MatchPlayer.json");
        manager->GameFinishpanel = results;
        manager->MobCanvas = mob;
        manager->LoadingScreen = loading;
        manager->PauseScreen = pause;
        manager->Playerteam = allies;
        manager->EnemyTeam = enemies;
        manager->PlayerPostion = &anchor.transform();
        manager->RespawnPostion = &respawn.transform();
        manager->HeathSlider = rt->createObject("Health", mob).addComponent<engine::Slider>();
        manager->HeathSlider->maxValue = 100;
        manager->PlayerTeamkills = label("Losses", mob);
        manager->EnemyTeamkills = label("Kills", mob);
        manager->TotalKills = label("Target", mob);
        manager->TotalGrenade = label("Grenades", mob);
        manager->TotalHealth = label("Health", mob);
        manager->MatchOutcome = label("Headline", results);
        manager->FinalScore = label("Score", results);
    }
    // Builds the match and waits out the loading screen.
    void begin() {
        make();
        rt->stepSeconds(MatchManager::kStartDelay + 0.1);
        ASSERT_TRUE(manager->started());
    }

    // Needs a spawned player: the manager creates it on the first frame, so this must not be
    // called straight after make().
    kit::PlayerCharacter& pc() { return *kit::PlayerCharacter::Instance; }
    engine::Vec3 feet() { return pc().transform().position(); }
    sortie::PlayerCamera& cameras() { return *manager->playerSpawn->getComponentInChildren<sortie::PlayerCamera>(true); }
    bool camerasOn() {
        auto& c = cameras();
        return c.MainCamer->activeSelf() && c.FpsCamer->activeSelf() && c.WeaponCamer->activeSelf();
    }
    // The death is noticed during the frame, not at the assignment. When a respawn is due it
    // happens within that same frame, so a test can check full health and position right after
    // this returns.
    void die() {
        pc().hitPoints = 0;
        rt->stepFrame();
    }
    void kills(int n) {
        for (int i = 0; i < n; ++i) manager->EnemyCount();
    }
    // Raises BotNum alone. The losses label is left as it was until the player next dies.
    void botDeaths(int n) {
        for (int i = 0; i < n; ++i) manager->PlayerBotsCount();
    }
    // A null label gives a readable mismatch in the test output instead of a crash.
    static std::string text(const engine::Ref<engine::Label>& l) { return l ? l->text : "<none>"; }

    std::unique_ptr<engine::Prefs> store;
    sortie::GamesManeger* game = nullptr;
    MatchManager* manager = nullptr;
    sortie::GameFinish* finish = nullptr;
    engine::GameObject *mob = nullptr, *loading = nullptr, *pause = nullptr, *results = nullptr, *allies = nullptr,
                       *enemies = nullptr;
};

TEST_F(Match, TheLoadingScreenHoldsTheTeamsForThreeSecondsThenEveryWeaponIsLoaded) {
    // Set before the match is built, because the count has to be in the store when the manager
    // arms the player; the grenade's ammo is checked against it below.
    GlobalValue::TotalGernades(5);
    make();
    rt->stepFrame();
    ASSERT_TRUE(manager->playerSpawn);
    EXPECT_EQ(manager->playerSpawn->parent(), &manager->PlayerPostion->gameObject());
    EXPECT_EQ(sortie::PlayerHooks::livePlay(), sortie::PlayerHooks::Play::Match);
    EXPECT_EQ(text(manager->TotalKills), "10");
    EXPECT_TRUE(game->ISGamePlay);
    // Stops a tenth of a second or so short of the delay, where everything must still be held
    // back. The next 0.2 s crosses it, so the two sets of checks bracket the moment of the start.
    rt->stepSeconds(MatchManager::kStartDelay - 0.1);
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_FALSE(mob->activeSelf());
    EXPECT_FALSE(allies->activeSelf());
    EXPECT_FALSE(enemies->activeSelf());
    rt->stepSeconds(0.2);
    EXPECT_FALSE(loading->activeSelf());
    EXPECT_TRUE(mob->activeSelf());
    EXPECT_TRUE(allies->activeSelf());
    EXPECT_TRUE(enemies->activeSelf());
    auto* weapons = manager->playerSpawn->getComponentInChildren<kit::PlayerWeapons>(true);
    ASSERT_NE(weapons, nullptr);
    ASSERT_NE(weapons->weaponAt(MatchManager::kGrenadeSlot), nullptr);
    EXPECT_EQ(weapons->weaponAt(MatchManager::kGrenadeSlot)->kind, kit::WeaponKind::Grenade);
    EXPECT_EQ(weapons->weaponAt(MatchManager::kGrenadeSlot)->ammo, 5);
    int loaded = 0;
    // A slot may be empty, so only the weapons found are checked and counted. The count afterwards
    // keeps the loop from passing on a player with no weapons at all.
    for (int i = 0; i < weapons->weaponCount(); ++i)
        if (auto* w = weapons->weaponAt(i)) {
            EXPECT_EQ(w->bulletsLeft, MatchManager::kLoadedRounds) << "weapon " << i;
            ++loaded;
        }
    EXPECT_GE(loaded, 7);  // the assault weapons and the grenade
}

TEST_F(Match, TheTenthKillWinsOnceThreeSecondsLaterAndTheMatchPaysNothing) {
    // Both balances start at amounts other than zero, so a payout or a reset would show at the
    // end.
    GlobalValue::playerscore(40);
    GlobalValue::TotalDaimonds(500);
    begin();
    kills(9);
    // Nine kills are one short, and the wait shows that time alone does not turn them into a win.
    rt->stepSeconds(5);
    EXPECT_FALSE(manager->outcomeDecided());
    kills(1);
    EXPECT_EQ(text(manager->EnemyTeamkills), "10");
    EXPECT_TRUE(manager->won());
    // The win is already decided at ten, so these are dropped: Enemynum must still read 10, not
    // 14, when the results open.
    kills(4);  // kills while the win is on its way
    die();     // and a death: the player simply comes back
    EXPECT_EQ(pc().hitPoints, 100);
    // Counted from the tenth kill, this plus the frame spent in die() still falls short of the
    // delay; the 0.3 s after it goes past.
    rt->stepSeconds(MatchManager::kWinDelay - 0.2);
    EXPECT_FALSE(results->activeSelf());
    rt->stepSeconds(0.3);
    ASSERT_TRUE(results->activeSelf());
    EXPECT_TRUE(game->isWin);
    EXPECT_FALSE(game->IsLoss);
    EXPECT_FALSE(mob->activeSelf());
    EXPECT_EQ(manager->Enemynum, kTarget);
    EXPECT_EQ(text(manager->MatchOutcome), "<b>VICTORY</b>");
    // Leaves time for anything still scheduled to run before the balances are read.
    rt->stepSeconds(5);
    // A won match pays nothing and leaves the outcome line blank.
    EXPECT_EQ(GlobalValue::playerscore(), 40);
    EXPECT_EQ(GlobalValue::TotalDaimonds(), 500);
    EXPECT_EQ(text(finish->MissionDetail), "");
}

TEST_F(Match, SixAlliedDeathsThenFourPlayerDeathsLoseWithoutARespawn) {
    begin();
    // Six bots and three player deaths make 9, one below the target, so each of the three deaths
    // still ends in a respawn. The fourth makes 10 and loses.
    botDeaths(6);
    for (int i = 0; i < 3; ++i) {
        die();
        EXPECT_TRUE(camerasOn());
        EXPECT_FALSE(manager->outcomeDecided());
    }
    EXPECT_EQ(text(manager->PlayerTeamkills), "9");
    // Taken just before the deciding death to show that the player is not moved. The tolerance of
    // 0.2 m leaves room for what the body does in one frame.
    const engine::Vec3 before = feet();
    die();
    EXPECT_EQ(text(manager->PlayerTeamkills), "10");
    EXPECT_TRUE(manager->lost());
    EXPECT_FALSE(camerasOn());  // no respawn: the cameras stay off
    // Health is refilled even when the match is lost, so full health is no sign of a respawn; the
    // cameras and the position are.
    EXPECT_EQ(pc().hitPoints, 100);
    EXPECT_NEAR(glm::length(feet() - before), 0, 0.2f);
    EXPECT_EQ(manager->PlayerDeathCount, 4);
    die();  // hit again while the loss is on its way: not counted, not scheduled twice
    EXPECT_EQ(manager->PlayerDeathCount, 4);
    kills(kTarget);  // the mend: the first outcome stands
    EXPECT_EQ(manager->Enemynum, 0);
    rt->stepSeconds(MatchManager::kLossDelay + 0.1);
    ASSERT_TRUE(results->activeSelf());
    EXPECT_TRUE(game->IsLoss);
    EXPECT_FALSE(game->isWin);
    EXPECT_EQ(text(manager->MatchOutcome), "<b>DEFEAT</b>");
    // Waits longer than a win needs, so a win wrongly scheduled by the late kills would have
    // replaced the loss by now.
    rt->stepSeconds(MatchManager::kWinDelay + 1);
    EXPECT_TRUE(game->IsLoss);
    EXPECT_EQ(text(finish->MissionDetail), sortie::GameFinish::kLost);
}

// Whichever side reaches the target first decides, and the card never shows the loser ahead.
TEST_F(Match, TheSideThatReachesTheTargetFirstDecidesAndTheCardAgrees) {
    struct Case {
        const char* name;
        int kills, botDeathsFirst, playerDeaths, botDeathsLast;
        bool win;
        const char* score;
    };
    const Case cases[] = {
        // An allied death that brings the enemy to the target loses at once (the player alive).
        {"allied death reaches it", 6, 9, 0, 1, false, "<b>6 - 10</b>"},
        {"player death reaches it", 8, 7, 3, 0, false, "<b>8 - 10</b>"},
        {"kills reach it", 10, 9, 0, 0, true, "<b>10 - 9</b>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin();
        botDeaths(c.botDeathsFirst);
        kills(c.kills);
        for (int i = 0; i < c.playerDeaths; ++i) die();
        botDeaths(c.botDeathsLast);
        ASSERT_TRUE(manager->outcomeDecided());
        EXPECT_EQ(manager->won(), c.win);
        EXPECT_EQ(text(manager->PlayerTeamkills), std::to_string(manager->teamLosses()));  // the HUD shows it at once
        const double decidedAt = manager->outcomeTime();
        // Whatever happens while the outcome is on its way counts for nobody, and the first stands.
        rt->stepSeconds(1);
        botDeaths(5);
        kills(5);
        die();
        die();
        EXPECT_EQ(manager->outcomeTime(), decidedAt);
        rt->stepSeconds(MatchManager::kLossDelay + 0.5);
        ASSERT_TRUE(results->activeSelf());
        EXPECT_EQ(game->isWin, c.win);
        EXPECT_EQ(text(manager->MatchOutcome), c.win ? "<b>VICTORY</b>" : "<b>DEFEAT</b>");
        EXPECT_EQ(text(manager->FinalScore), c.score);
        EXPECT_EQ(c.win, manager->Enemynum > manager->teamLosses());
        TearDown();
        SetUp();
    }
}

// One short of a loss when the tenth kill lands: deaths while the win is on its way count
// for nothing, and the player comes back from each.
TEST_F(Match, DeathsWhileAWinIsOnItsWayNeverTurnItIntoALoss) {
    begin();
    botDeaths(kTarget - 1);
    kills(kTarget);
    ASSERT_TRUE(manager->won());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("death " + std::to_string(i + 1));
        botDeaths(2);
        die();
        EXPECT_TRUE(manager->won());
        EXPECT_FALSE(manager->lost());
        EXPECT_EQ(manager->BotNum, kTarget - 1);
        EXPECT_EQ(pc().hitPoints, 100);
        EXPECT_FALSE(pc().dead);
        EXPECT_TRUE(camerasOn());
        ASSERT_TRUE(pc().input);
        EXPECT_TRUE(pc().input->inputEnabled);
    }
    rt->stepSeconds(MatchManager::kWinDelay + 0.1);
    ASSERT_TRUE(results->activeSelf());
    EXPECT_TRUE(game->isWin);
    EXPECT_FALSE(game->IsLoss);
    EXPECT_EQ(text(manager->MatchOutcome), "<b>VICTORY</b>");
}

// The mend: the anchor reaches the respawn point on the first respawn, so from the second on
// only moving the player itself brings it back.
TEST_F(Match, EveryRespawnLandsAtTheRespawnPoint) {
    begin();
    for (int round = 1; round <= 3; ++round) {
        // The rounds start at x = -20, -40 and -60, well away from the respawn point and inside
        // the ground, which reaches 100 m each way. A player that was not moved would miss by tens
        // of metres.
        pc().transform().setPosition({-20.0f * round, 0.1f, 10});
        rt->stepFrames(5);
        die();
        EXPECT_TRUE(camerasOn()) << "respawn " << round;
        EXPECT_EQ(pc().hitPoints, 100) << "respawn " << round;
        EXPECT_FALSE(pc().dead);
        const engine::Vec3 at = feet();
        // Only x and z are held to 5 cm here; height is covered by the looser distance check after
        // the ten frames.
        EXPECT_NEAR(at.x, kRespawn.x, 0.05f) << "respawn " << round;
        EXPECT_NEAR(at.z, kRespawn.z, 0.05f) << "respawn " << round;
        rt->stepFrames(10);  // the walker does not carry the player off again
        EXPECT_NEAR(glm::length(feet() - kRespawn), 0, 0.3f) << "respawn " << round;
    }
    // The anchor itself has moved from kSpawn to the respawn point. As the player's parent it
    // carries the player along on the first respawn only, since later it has no distance left to
    // cover.
    EXPECT_EQ(manager->PlayerPostion->position(), kRespawn);
    EXPECT_EQ(manager->PlayerDeathCount, 3);
}

// A respawn hands back what the match start gave: every magazine at 80, the start's reserve
// and the stored grenades, however empty the player went down.
TEST_F(Match, ARespawnRefillsTheWeaponsAsTheStartDid) {
    GlobalValue::TotalGernades(4);
    begin();
    auto* weapons = manager->playerSpawn->getComponentInChildren<kit::PlayerWeapons>(true);
    std::vector<int> reserve;
    for (int i = 0; i < weapons->weaponCount(); ++i) reserve.push_back(weapons->weaponAt(i) ? weapons->weaponAt(i)->ammo : 0);
    for (int i = 0; i < weapons->weaponCount(); ++i)
        if (auto* w = weapons->weaponAt(i)) w->bulletsLeft = 0, w->ammo = 0;
    GlobalValue::TotalGernades(2);  // two thrown meanwhile
    die();
    ASSERT_TRUE(camerasOn());
    int checked = 0;
    for (int i = 0; i < weapons->weaponCount(); ++i) {
        kit::WeaponBehaviour* w = weapons->weaponAt(i);
        if (!w) continue;
        ++checked;
        EXPECT_EQ(w->bulletsLeft, MatchManager::kLoadedRounds) << "weapon " << i;
        if (i == MatchManager::kGrenadeSlot) EXPECT_EQ(w->ammo, 2);
        else EXPECT_EQ(w->ammo, reserve[size_t(i)]) << "weapon " << i;
    }
    EXPECT_GE(checked, 7);
}

// The mend: the results read the outcome of this match from the moment they go on.
class OutcomeProbe : public engine::Component {
    // Copies both flags at the instant its object is switched on. Reading them after the call
    // would not show whether they were set before or after the panel opened.
    ENGINE_TYPE(OutcomeProbe)
    int seen = 0;
    bool sawWin = false, sawLoss = false;
    void onEnabled() override {
        ++seen;
        sawWin = sortie::GamesManeger::Instance->isWin;
        sawLoss = sortie::GamesManeger::Instance->IsLoss;
    }
};

TEST_F(Match, TheResultsReadTheOutcomeFromTheMomentTheyGoOn) {
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "win" : "loss");
        begin();
        // The panel is still off, so adding the probe does not trigger onEnabled; a count of
        // exactly 1 below means the panel went on once.
        auto* probe = results->addComponent<OutcomeProbe>();
        // Both flags start as the opposite of the expected result, so a panel that opens before
        // they are written records the wrong outcome and fails.
        game->isWin = !win;  // left over from the match before
        game->IsLoss = win;
        // Called directly, these skip the kill and death counts and the delay before the results.
        if (win) manager->WinScoreData();
        else manager->LossScoreData();
        ASSERT_EQ(probe->seen, 1);
        EXPECT_EQ(probe->sawWin, win);
        EXPECT_EQ(probe->sawLoss, !win);
        manager->WinScoreData();  // a second result is refused
        manager->LossScoreData();
        EXPECT_EQ(game->isWin, win);
        // Each pass needs a manager with no result yet, so the fixture is torn down and built
        // again by hand. The last SetUp matters too: the test framework runs its own TearDown
        // after the body.
        TearDown();
        SetUp();
    }
}

TEST_F(Match, ADeathCountsForTheTeamTheBotLedWith) {
    begin();
    auto& holder = rt->createObject("Bots");
    // Switched off before the bots are made under it, so they stay inactive and the test reads
    // just what their templates set, with no fighting to change the counts.
    holder.setActive(false);
    auto bot = [&](const char* path) -> sortie::AI& {
        auto& o = rt->instantiate(*engine::ContentLoader::loadTemplate(path), &holder);
        return *o.getComponent<sortie::AI>();
    };
    sortie::AI& ally = bot("templates/match/AllyBot.json");
    sortie::AI& enemy = bot("templates/match/EnemyBot.json");
    EXPECT_TRUE(ally.leadPlayer);
    EXPECT_FALSE(enemy.leadPlayer);
    // A bot that leads with the player adds to BotNum, any other to Enemynum. One report against
    // two keeps swapped counters from passing.
    manager->reportDeath(ally);
    manager->reportDeath(enemy);
    manager->reportDeath(enemy);
    EXPECT_EQ(manager->BotNum, 1);
    EXPECT_EQ(manager->Enemynum, 2);
    EXPECT_EQ(text(manager->EnemyTeamkills), "2");
}

TEST_F(Match, TheMatchHealthBarFollowsTheHitPoints) {
    begin();
    pc().hitPoints = 42;
    rt->stepFrame();
    // Compared with the live hit points rather than with 42, so a change during the frame does not
    // matter as long as the bar follows it.
    EXPECT_NEAR(manager->HeathSlider->value(), pc().hitPoints, 1.0f);
}

// The mend: with no live match manager the hooks and the weapon grant read nothing of it.
TEST_F(Match, NoLiveMatchManagerIsNeverRead) {
    begin();
    auto& grant = rt->createObject("Grant");
    // The manager's own object carries an unlockWeapon as well, but that one goes with it. This
    // copy sits on a separate object so that it outlives the manager and can be called afterwards.
    auto* unlock = grant.addComponent<sortie::unlockWeapon>();
    rt->destroy(manager->gameObject());
    rt->stepFrame();
    EXPECT_FALSE(MatchManager::Instence);
    EXPECT_EQ(sortie::PlayerHooks::livePlay(), sortie::PlayerHooks::Play::None);
    // Sets the point from which logged() counts, so the single message expected must come from
    // UpdateData.
    markLog();
    unlock->UpdateData();
    EXPECT_EQ(logged("Owned weapons: no player in this scene"), 1);
    pc().hitPoints = 0;  // nobody counts this death any more, and nothing breaks
    rt->stepFrames(3);
    // Health staying below 1 shows that the respawn is the manager's work: without it nothing
    // refills the player.
    EXPECT_LT(pc().hitPoints, 1);
}

// Behind the loading screen and at the results the back key does nothing; in between it
// pauses and resumes.
TEST_F(Match, TheBackKeyPausesOnlyWhileTheMatchIsOn) {
    auto& input = rt->system<engine::Input>();
    auto tap = [&] {
        input.keyEvent(engine::Key::Escape, true);
        rt->stepFrame();
        input.keyEvent(engine::Key::Escape, false);
        rt->stepFrame();
    };
    make();
    rt->stepFrame();
    tap();
    EXPECT_FALSE(pause->activeSelf());
    rt->stepSeconds(MatchManager::kStartDelay);
    ASSERT_TRUE(manager->started());
    tap();
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_FALSE(mob->activeSelf());
    tap();
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_TRUE(mob->activeSelf());
    kills(kTarget);
    rt->stepSeconds(MatchManager::kWinDelay + 0.1);
    ASSERT_TRUE(results->activeSelf());
    tap();
    EXPECT_FALSE(pause->activeSelf());
}

}  // namespace

// The shipped scene: the kill report counts a falling bot for the side it did not fight on.
class ShippedMatch : public Spine {};

TEST_F(ShippedMatch, TheArenaFillsBothTeamsAndTheKillReportCountsEachSide) {
    start("BotMatch");
    MatchManager* mm = MatchManager::Instence.get();
    ASSERT_NE(mm, nullptr);
    ASSERT_TRUE(mm->playerSpawn);
    EXPECT_FALSE(mm->Playerteam->activeSelf());
    // The teams are switched on at the end of the delay; the extra 2.5 s gives their spawners time
    // to put bots in the field.
    rt->stepSeconds(MatchManager::kStartDelay + 2.5);
    ASSERT_TRUE(mm->started());
    auto* registry = rt->findObjectOfType<kit::NPCRegistry>();
    ASSERT_NE(registry, nullptr);
    sortie::AI *ally = nullptr, *enemy = nullptr;
    int allies = 0, enemies = 0;
    for (auto& npc : registry->Npcs) {
        // The registry lists soldiers by a more general type, so entries that are not this AI are
        // skipped.
        auto* ai = dynamic_cast<sortie::AI*>(npc.get());
        if (!ai) continue;
        // Two separate fields have to agree for every bot: the kill report goes by leadPlayer,
        // while factionNum holds the side.
        EXPECT_EQ(ai->leadPlayer, ai->factionNum == 1) << ai->gameObject().name();
        // Counts the side and keeps the first bot found on it as the one to be struck below.
        if (ai->leadPlayer) ++allies, ally = ally ? ally : ai;
        else ++enemies, enemy = enemy ? enemy : ai;
    }
    EXPECT_GE(allies, 2);  // the first bot of every lane is in
    EXPECT_GE(enemies, 3);
    ASSERT_TRUE(ally && enemy);
    kit::DamageInfo blow;
    blow.amount = 1000;
    // The same blow, credited to the player, hits both sides. The ally must still count as an
    // allied loss, which shows that the victim's side decides and not who struck.
    blow.attacker = kit::Attacker::Player;
    ally->DamageComponent->takeDamage(blow);
    enemy->DamageComponent->takeDamage(blow);
    enemy->DamageComponent->takeDamage(blow);  // a dead soldier reports nothing more
    EXPECT_EQ(mm->BotNum, 1);
    EXPECT_EQ(mm->Enemynum, 1);
    EXPECT_EQ(mm->EnemyTeamkills->text, "1");
}

// The picker's team match entry opens the match, with neither ladder as the mode.
TEST_F(ShippedMatch, ThePickersTeamMatchEntryDeploysIntoTheMatch) {
    start("MainMenu");
    auto* menu = sortie::MainMenuUI::Instence.get();
    ASSERT_NE(menu, nullptr);
    auto* g = sortie::GamesManeger::Instance.get();
    // Set on purpose, so that the check after ModesSelect fails if choosing the team match leaves
    // the earlier mode in place.
    g->isAssault = true;  // left from the missions played before
    menu->ModesSelect(int(sortie::GamesManeger::Modestype::Multiplayer));
    EXPECT_FALSE(g->isAssault);
    EXPECT_FALSE(g->isSniper);
    EXPECT_TRUE(menu->modesPanel[2]->activeSelf());
    menu->MatchStart();
    rt->stepFrames(2);
    EXPECT_EQ(rt->activeScene().name(), "BotMatch");
    ASSERT_TRUE(MatchManager::Instence);
    // The menu belonged to the scene just left, so the plain pointer is dropped before anyone can
    // use it. The game manager in g is still read after both scene changes and has to outlive
    // them.
    menu = nullptr;
    // From the results the way back is the main menu, where the mode is kept.
    MatchManager::Instence->QuitToMenu();
    rt->stepFrames(2);
    EXPECT_FALSE(g->ISGamePlay);
}

// With autoplay on, the bot keeps its hands off behind the loading screen and plays once
// the teams are out.
TEST_F(ShippedMatch, TheBotWaitsOutTheLoadingScreen) {
    sortie::MissionBot::enableAutoplay(*rt);
    start("BotMatch");
    MatchManager* mm = MatchManager::Instence.get();
    ASSERT_TRUE(mm && mm->playerSpawn);
    ASSERT_NE(mm->playerSpawn->getComponent<sortie::MissionBot>(), nullptr);
    kit::PlayerCharacter& pc = *kit::PlayerCharacter::Instance;
    auto flatFromStart = [&, start = pc.transform().position()] {
        engine::Vec3 d = pc.transform().position() - start;
        d.y = 0;
        return glm::length(d);
    };
    rt->stepSeconds(MatchManager::kStartDelay - 0.2);
    ASSERT_FALSE(mm->started());
    EXPECT_LT(flatFromStart(), 0.1f);
    EXPECT_EQ(rt->system<engine::Input>().axis("moveY"), 0.0f);
    rt->stepSeconds(6);
    ASSERT_TRUE(mm->started());
    EXPECT_GT(flatFromStart(), 1.0f) << "the bot plays once the match is on";
}
