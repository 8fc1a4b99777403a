// The first level a soldier has is 1: the menu's badge and the results of the first
// mission on a fresh install read 1, and an install that stored no level yet is mended.
#include "core/GamesManeger.h"
#include "core/GlobalValue.h"
#include "game/SpineFixture.h"
#include "menu/MainMenuUI.h"
#include "mission/GameFinish.h"
#include "mission/LevelManager.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/TextInput.h"

namespace {

using sortie::GlobalValue;

class FirstLevel : public Spine {
protected:
    sortie::MainMenuUI& menu() { return *sortie::MainMenuUI::Instence; }

    // Mission 1 won in the real gameplay scene; the results panel's level label.
    std::string levelOnTheResults() {
        GlobalValue::Assaultmission(0);
        start(2);
        if (sortie::GamesManeger::Instance) sortie::GamesManeger::Instance->isAssault = true;  // as the picker leaves it
        sortie::LevelManager* lm = sortie::LevelManager::Instence.get();
        EXPECT_TRUE(lm);
        if (!lm) return "";
        for (int i = 0; i < lm->enemiesNeeded(); ++i) lm->EnemyCount();
        rt->stepSeconds(3.5);
        EXPECT_TRUE(lm->resultsShown());
        EXPECT_TRUE(lm->won());
        auto* finish = rt->findObjectOfType<sortie::GameFinish>();
        EXPECT_TRUE(finish && finish->PLayerLevel);
        return finish && finish->PLayerLevel ? finish->PLayerLevel->text : "";
    }
};

TEST_F(FirstLevel, AFreshInstallIsLevelOneInTheMenuAndOnTheFirstResults) {
    start("MainMenu");
    EXPECT_EQ(GlobalValue::playerlevel(), 1);
    menu().playername->typeText("Falcon");
    menu().EnterName();
    EXPECT_EQ(menu().Level->text, "1");
    // Mission 1 pays 100 XP of the 500 needed: no level-up, still the first level.
    EXPECT_EQ(levelOnTheResults(), "1");
    EXPECT_EQ(GlobalValue::playerlevel(), 1);
}

TEST_F(FirstLevel, AnInstallThatStoredNoLevelIsMendedAndOthersAreLeftAlone) {
    struct Case {
        const char* what;
        int stored, shown;
        bool mendLogged;
    } cases[] = {
        {"no level stored yet", 0, 1, true},
        {"a damaged negative level", -3, 1, true},
        {"a level earned", 4, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlobalValue::Onetime(1);
        GlobalValue::playername("Viper");
        GlobalValue::totalscore(500);
        GlobalValue::playerlevel(c.stored);
        markLog();
        start("MainMenu");
        EXPECT_EQ(GlobalValue::playerlevel(), c.shown);
        EXPECT_EQ(menu().Level->text, std::to_string(c.shown));
        EXPECT_EQ(logged("below the first level") > 0, c.mendLogged);
    }
}

}  // namespace
