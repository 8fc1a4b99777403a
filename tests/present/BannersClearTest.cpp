// Banners never sit over what a player taps or reads: every panel of the menu, the mission
// and the match, with the banners those screens put up, on 16:9 and 20:9 phones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GlobalValue.h"
#include "core/SaveNotice.h"
#include "game/SpineFixture.h"
#include "menu/MainMenuUI.h"
#include "mission/LevelManager.h"
#include "mission/MatchManager.h"
#include "store/StoreScript.h"
#include "platform/adnet/OfflineAdView.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectPath.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/UISystem.h"

namespace {

using engine::GameObject;
using engine::ScreenRect;
using sortie::GlobalValue;

struct Shape {
    float w, h;
    const char* name;
};
constexpr Shape kShapes[] = {{1280, 720, "16:9"}, {1600, 720, "20:9"}, {2400, 1080, "20:9 large"}};

class BannersClear : public Spine {
protected:
    engine::UISystem& ui() { return rt->system<engine::UISystem>(); }
    void seconds(double s) { rt->stepSeconds(s); }

    // The banners as drawn: the offline view's slots that are up.
    std::vector<ScreenRect> banners() {
        std::vector<ScreenRect> out;
        GameObject* canvas = engine::ObjectPath::find(*rt, "//BannerCanvas");
        if (!canvas) return out;
        for (auto& c : canvas->children())
            if (c->activeInHierarchy()) out.push_back(c->getComponent<engine::Rect>()->screenRect());
        return out;
    }
    static bool overlap(const ScreenRect& a, const ScreenRect& b) {
        return a.x < b.x + b.w - 0.5f && b.x < a.x + a.w - 0.5f && a.y < b.y + b.h - 0.5f && b.y < a.y + a.h - 0.5f;
    }

    // Everything a player taps (buttons, sliders, toggles, touch controls) or reads (labels
    // with text, bars, filled pictures) on the game's own canvases below the banners, where it shows.
    void collect(GameObject& o, ScreenRect clip, float alpha, std::vector<std::pair<std::string, ScreenRect>>& out) {
        if (!o.activeInHierarchy()) return;
        auto* r = o.getComponent<engine::Rect>();
        if (r) {
            alpha *= r->alpha;
            if (alpha < 0.05f) return;
        }
        if (r) {
            ScreenRect seen = r->screenRect().intersect(clip);
            bool counts = false;
            for (auto& c : o.components()) {
                auto* w = dynamic_cast<engine::Widget*>(c.get());
                if (!w || !w->isActiveAndEnabled() || w->standsForWorld()) continue;
                if (dynamic_cast<engine::Selectable*>(w) || w->handlesPress() || w->dragsAtOnce()) counts = true;
                if (auto* l = dynamic_cast<engine::Label*>(w); l && !l->text.empty() && l->color.a > 0.05f) counts = true;
                // A filled picture is a bar that reads out something (health).
                if (auto* i = dynamic_cast<engine::Image*>(w); i && i->fill != engine::ImageFill::None && i->color.a > 0.05f)
                    counts = true;
            }
            if (counts && !seen.empty()) out.push_back({engine::ObjectPath::of(o), seen});
            if (r->clipChildren) clip = clip.intersect(r->screenRect());
        }
        for (auto& child : o.children()) collect(*child, clip, alpha, out);
    }

    // Checks the screen as it is now, on every shape; `expected` banners must be up.
    void check(const std::string& what, size_t expected) {
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(what + " at " + shape.name);
            ui().setScreenSize(shape.w, shape.h);
            rt->stepFrame();
            ui().layout();
            const std::vector<ScreenRect> ads = banners();
            ASSERT_EQ(ads.size(), expected) << "banners up";
            // The notice that progress could not be saved, as it shows when a save fails.
            if (auto* notice = sortie::SaveNotice::Instance.get(); notice && notice->Notice) notice->Notice->setActive(true);
            ui().layout();
            std::vector<std::pair<std::string, ScreenRect>> parts;
            for (engine::Scene* scene : {&rt->activeScene(), &rt->persistentScene()})
                for (auto& root : scene->roots()) {
                    if (root->name() == "OfflineAds") continue;  // the banners themselves
                    for (engine::Canvas* c : root->getComponentsInChildren<engine::Canvas>(false)) {
                        // Nested canvases are walked with their outer one; dialogs above the banners dim them.
                        if (c->gameObject().parent() && c->gameObject().parent()->getComponentInParent<engine::Canvas>())
                            continue;
                        if (c->sortOrder > adnet::OfflineAdView::kBannerSortOrder) continue;
                        collect(c->gameObject(), {0, 0, shape.w, shape.h}, 1, parts);
                    }
                }
            ASSERT_FALSE(parts.empty());
            for (auto& [path, rect] : parts)
                for (const ScreenRect& ad : ads)
                    EXPECT_FALSE(overlap(rect, ad)) << path << " at " << rect.x << "," << rect.y << " " << rect.w << "x"
                                                    << rect.h << " under the banner at " << ad.x << "," << ad.y << " "
                                                    << ad.w << "x" << ad.h;
        }
        ui().setScreenSize(1280, 720);
    }

    void closeFullScreenAd() {
        seconds(0.1);
        if (nets().showingAd()) nets().close();
        seconds(0.5);  // banners load
    }
    void returningPlayer() {
        GlobalValue::Onetime(1);
        GlobalValue::Privacy(1);
        GlobalValue::playername("Tester");
        GlobalValue::TotalDaimonds(500);
    }
};

TEST_F(BannersClear, MainMenuPanels) {
    returningPlayer();
    start("MainMenu");
    seconds(0.5);
    auto& menu = *sortie::MainMenuUI::Instence;
    for (int panel = 0; panel < int(menu.activeCanvases.size()); ++panel) {
        menu.ChangePanel(panel);
        closeFullScreenAd();
        check("menu panel " + std::to_string(panel), 1);
    }
    // The picker's other modes and the store's other pages fill the same panels differently.
    menu.ChangePanel(4);
    for (int mode : {1, 2}) {
        menu.ModesSelect(mode);
        seconds(0.2);
        check("picker mode " + std::to_string(mode), 1);
    }
    menu.ChangePanel(6);
    auto& store = *sortie::StoreScript::Instence;
    store.SniperBtn();
    check("store sniper page", 1);
    store.GrenadeBtn();
    check("store grenade page", 1);
    store.HealthBtn();
    check("store health page", 1);
    store.RewardsBtn();
    check("store rewards page", 1);
}

TEST_F(BannersClear, MissionPauseSettingsAndResults) {
    struct Case {
        const char* name;
        bool win;
    };
    for (Case c : {Case{"won", true}, Case{"lost", false}}) {
        SCOPED_TRACE(c.name);
        returningPlayer();
        start("Gameplay");
        sortie::GamesManeger::Instance->isAssault = true;
        seconds(0.5);
        auto& lm = *sortie::LevelManager::Instence;
        lm.Pause();
        closeFullScreenAd();
        check("pause", 2);
        lm.SettingPanel();
        closeFullScreenAd();
        check("pause settings", 2);
        lm.CloseSetting();
        lm.Resume();
        seconds(0.5);
        if (c.win) lm.WinScoreData();
        else lm.LossScoreData();
        closeFullScreenAd();
        check("results", 2);
        lm.RateLater();  // the rating prompt gone, its banners back over the results
        closeFullScreenAd();
        check("results after the rating prompt", 2);
    }
}

TEST_F(BannersClear, MatchHudPauseSettingsAndResults) {
    struct Case {
        const char* name;
        bool win;
    };
    for (Case c : {Case{"won", true}, Case{"lost", false}}) {
        SCOPED_TRACE(c.name);
        returningPlayer();
        start("MainMenu");
        seconds(0.5);
        // The way a player goes: the Team Match mode, then Deploy. The menu's banner stays up.
        sortie::MainMenuUI::Instence->ModesSelect(2);
        sortie::MainMenuUI::Instence->MatchStart();
        rt->stepFrame();
        ASSERT_EQ(rt->activeScene().name(), "BotMatch");
        seconds(0.5);
        check("loading", 1);
        seconds(3);
        check("match HUD", 1);
        auto& mm = *sortie::MatchManager::Instence;
        mm.Pause();
        closeFullScreenAd();
        check("match pause", 1);
        mm.SettingPanel();
        check("match settings", 1);
        mm.CloseSetting();
        mm.Resume();
        if (c.win) mm.WinScoreData();
        else mm.LossScoreData();
        closeFullScreenAd();
        check("match results", 1);
    }
}

}  // namespace
