#include "SpineFixture.h"
#include "platform/engine/ObjectPath.h"

using sortie::GamesManeger;

namespace {

size_t managersIn(engine::Runtime& rt) {
    size_t n = 0;
    for (engine::Scene* s : {&rt.activeScene(), &rt.persistentScene()})
        for (auto& r : s->roots()) n += r->getComponentsInChildren<GamesManeger>(true).size();
    return n;
}

TEST_F(Spine, SplashOpensTheMainMenuOnceAfterFiveSeconds) {
    start(0);  // the first frame: time zero
    rt->stepSeconds(4.9);
    EXPECT_EQ(rt->activeScene().name(), "Splash");
    rt->stepSeconds(0.1);
    EXPECT_EQ(rt->activeScene().name(), "MainMenu");
    rt->stepSeconds(20);
    EXPECT_EQ(rt->activeScene().name(), "MainMenu");
    EXPECT_EQ(logged("Loaded scene MainMenu"), 1);
}

TEST_F(Spine, OneGameManagerSurvivesAnyNumberOfReloads) {
    start(1);
    GamesManeger* first = GamesManeger::Instance.get();
    ASSERT_NE(first, nullptr);
    first->isAssault = true;
    first->isWin = true;
    first->gamesMission[3].isLock = false;
    for (int i = 0; i < 5; ++i) {
        rt->loadScene(i % 2 ? "Mainmenu" : "MainMenu");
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

TEST_F(Spine, LoadLevelHidesTheRectangleAndOpensGameplayInEveryMode) {
    struct {
        bool assault, sniper;
    } modes[] = {{true, false}, {false, true}, {false, false}, {true, true}};
    for (auto m : modes) {
        start(1);
        auto& gm = *GamesManeger::Instance;
        gm.isAssault = m.assault;
        gm.isSniper = m.sniper;
        ads().RequestBannerForGameplay();
        ads().ShowBannerRactanguler();
        ASSERT_TRUE(ads().bannerview2->isVisible());
        gm.LoadLevel();
        rt->stepFrame();
        EXPECT_EQ(rt->activeScene().buildIndex(), 2);
        EXPECT_FALSE(ads().bannerview2->isVisible());
    }
}

TEST_F(Spine, MissionTablesKeepTheirIndexInvariant) {
    start(1);
    auto& gm = *GamesManeger::Instance;
    ASSERT_GE(gm.gamesMission.size(), 21u) << "missions 10 and 20 exist";
    for (size_t i = 0; i < gm.gamesMission.size(); ++i) EXPECT_EQ(gm.gamesMission[i].missionnum, int(i));
    for (size_t i = 0; i < gm.SniperMission.size(); ++i) EXPECT_EQ(gm.SniperMission[i].missionnum, int(i));
    EXPECT_FALSE(gm.gamesMission[0].isLock);
    EXPECT_TRUE(gm.gamesMission[1].isLock);
    EXPECT_GT(gm.TdmMatch.NoofEnemy, 0);
}

}  // namespace
