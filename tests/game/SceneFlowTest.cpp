/*
 * Follows the game manager through scene changes: the timed step from splash to menu, repeated
 * menu loads and the opening of gameplay. The manager outlives the scene it came from, so the
 * tests keep its address and set its flags, then check that both are unchanged after a load. A
 * load requested through the runtime or the manager is followed by one stepped frame before its
 * result is checked.
 */
#include "SpineFixture.h"
#include "platform/engine/ObjectPath.h"

using sortie::GamesManeger;

namespace {

// Looks in the active and the persistent scene, because the surviving manager and a fresh copy
// need not be in the same one.
size_t managersIn(engine::Runtime& rt) {
    size_t n = 0;
    for (engine::Scene* s : {&rt.activeScene(), &rt.persistentScene()})
        for (auto& r : s->roots()) n += r->getComponentsInChildren<GamesManeger>(true).size();
    return n;
}

TEST_F(Spine, SplashOpensTheMainMenuOnceAfterFiveSeconds) {
    start("Splash");  // the first frame: time zero
    rt->stepSeconds(4.9);
    EXPECT_EQ(rt->activeScene().name(), "Splash");
    // 294 frames and then 6 make 300, which is five seconds at 60 frames a second.
    rt->stepSeconds(0.1);
    EXPECT_EQ(rt->activeScene().name(), "MainMenu");
    rt->stepSeconds(20);
    EXPECT_EQ(rt->activeScene().name(), "MainMenu");
    // The extra 20 seconds and this count show that the timer fires once and does not load the
    // menu again.
    EXPECT_EQ(logged("Loaded scene MainMenu"), 1);
}

TEST_F(Spine, OneGameManagerSurvivesAnyNumberOfReloads) {
    start("MainMenu");
    GamesManeger* first = GamesManeger::Instance.get();
    ASSERT_NE(first, nullptr);
    // Values changed by hand, so that a manager rebuilt from content could be told apart from the
    // one that survived.
    first->isAssault = true;
    first->isWin = true;
    first->gamesMission[3].isLock = false;
    for (int i = 0; i < 5; ++i) {
        rt->loadScene(i % 2 ? "Mainmenu" : "MainMenu");
        // The frame lets the load happen and the new copy remove itself before managers are
        // counted.
        rt->stepFrame();
        EXPECT_EQ(managersIn(*rt), 1u);
        EXPECT_EQ(GamesManeger::Instance.get(), first);
    }
    EXPECT_TRUE(first->isAssault);
    EXPECT_TRUE(first->isWin);
    EXPECT_FALSE(first->gamesMission[3].isLock);
    EXPECT_EQ(rt->findObjectOfType<GamesManeger>(), first) << "a lookup by type finds the registered one";
    // The copies removed only themselves: their objects stay in the scene.
    EXPECT_NE(engine::ObjectPath::find(*rt, "GameManager"), nullptr);
}

TEST_F(Spine, LoadLevelOpensAFreshGameplaySceneAndKeepsTheModeChosen) {
    struct Case {
        const char* name;
        bool assault, sniper;
        int loads;  // the first from the menu, later ones from the gameplay scene itself
    };
    const Case cases[] = {
        {"an assault mission from the menu", true, false, 1},
        {"a sniper mission from the menu", false, true, 1},
        {"an assault mission restarted after a loss", true, false, 2},
        {"the next sniper mission after a win", false, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("MainMenu");
        GamesManeger* gm = GamesManeger::Instance.get();
        ASSERT_NE(gm, nullptr);
        gm->isAssault = c.assault;
        gm->isSniper = c.sniper;
        // Marked per case, so the count of gameplay loads below starts again from zero.
        markLog();
        for (int i = 0; i < c.loads; ++i) {
            ads().RequestBannerForGameplay();
            // Shown again on every pass, because each level load is expected to hide the
            // rectangle.
            ads().ShowBannerRactanguler();
            ASSERT_TRUE(ads().bannerview2->isVisible());
            // Taken before the request: the load completes in a later frame, so its time must be
            // strictly greater, even when gameplay replaces gameplay.
            double asked = rt->time().time;
            gm->LoadLevel();
            rt->stepFrame();
            EXPECT_EQ(rt->activeScene().name(), "Gameplay");
            EXPECT_EQ(rt->activeScene().buildIndex(), GamesManeger::kGameplayScene);
            EXPECT_GT(rt->time().sceneLoadTime, asked) << "a new scene, even when it is the one already open";
            EXPECT_FALSE(ads().bannerview2->isVisible());
        }
        EXPECT_EQ(logged("Loaded scene Gameplay"), c.loads);
        EXPECT_EQ(GamesManeger::Instance.get(), gm) << "the manager rides along";
        EXPECT_EQ(gm->isAssault, c.assault);
        EXPECT_EQ(gm->isSniper, c.sniper);
    }
}

TEST_F(Spine, MissionTablesKeepTheirIndexInvariant) {
    start("MainMenu");
    auto& gm = *GamesManeger::Instance;
    ASSERT_GE(gm.gamesMission.size(), 21u) << "missions 10 and 20 exist";
    // A mission's number must equal its position in the table, so entries cannot be reordered or
    // inserted without renumbering.
    for (size_t i = 0; i < gm.gamesMission.size(); ++i) EXPECT_EQ(gm.gamesMission[i].missionnum, int(i));
    for (size_t i = 0; i < gm.SniperMission.size(); ++i) EXPECT_EQ(gm.SniperMission[i].missionnum, int(i));
    EXPECT_FALSE(gm.gamesMission[0].isLock);
    EXPECT_TRUE(gm.gamesMission[1].isLock);
    EXPECT_GT(gm.TdmMatch.NoofEnemy, 0);
}

}  // namespace
