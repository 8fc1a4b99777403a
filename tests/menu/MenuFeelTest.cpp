// The menus as a player feels them: sound levels, the back key over ads, knobs, fitting
// texts, the header around the banner, presses, fades, gains, Enter and the toggle row.
#include <algorithm>
#include <cmath>
#include <vector>

#include "MenuFixture.h"
#include "platform/adnet/OfflineAdView.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/TextInput.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/UISystem.h"

namespace {

using sortie::GlobalValue;
using Audio = sortie::SoundManager::Audio;

// Listens through the loopback device during every frame, after the menu's own steps and
// before the frame ends: what a real device would have mixed meanwhile.
class Earshot : public engine::Component {
    ENGINE_TYPE(Earshot)
    static void reflect(engine::TypeBuilder<Earshot>& t) { t.executionOrder(1000); }
    void onFirstFrame() override { listen(); }
    void onFrame() override { listen(); }
    float peak = 0;

private:
    void listen() {
        std::vector<float> buf(735 * 2);
        if (!runtime().system<engine::Audio>().renderLoopback(buf.data(), 735)) return;
        for (float v : buf) peak = std::max(peak, std::fabs(v));
    }
};

class MenuFeel : public MenuScene {
protected:
    engine::UISystem& ui() { return rt->system<engine::UISystem>(); }
    engine::ScreenRect screenOf(const std::string& path) { return at(path).getComponent<engine::Rect>()->screenRect(); }
    engine::ScreenRect screenOf(const engine::Ref<engine::GameObject>& o) { return o->getComponent<engine::Rect>()->screenRect(); }
    static bool overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
        return a.x < b.x + b.w - 0.5f && b.x < a.x + a.w - 0.5f && a.y < b.y + b.h - 0.5f && b.y < a.y + a.h - 0.5f;
    }
    void back() {
        auto& in = rt->system<engine::Input>();
        in.setAction("back", true);
        frames();
        in.setAction("back", false);
        frames();
    }
    // The banner the menu put up, on screen.
    engine::ScreenRect banner() {
        for (auto& c : at("//BannerCanvas").children())
            if (c->activeSelf()) return c->getComponent<engine::Rect>()->screenRect();
        ADD_FAILURE() << "no banner on screen";
        return {};
    }
};

TEST_F(MenuFeel, StoredVolumesApplyBeforeAnySoundStarts) {
    struct Case {
        float music;
        bool heard;
    };
    for (Case c : {Case{0.0f, false}, Case{0.5f, true}}) {
        SCOPED_TRACE(c.music);
        engine::registerTypes<Earshot>();
        if (!rt->system<engine::Audio>().openLoopback(44100)) GTEST_SKIP() << "no OpenAL loopback device";
        GlobalValue::Onetime(1);
        GlobalValue::BgVolume(c.music);
        GlobalValue::SoundVolume(0.0f);
        rt->loadSceneNow(kMenu);
        Earshot* ear = rt->createObject("Ear").addComponent<Earshot>();
        frames(30);  // half a second of the menu loading and settling
        EXPECT_EQ(ear->peak > 0.01f, c.heard) << "peak " << ear->peak;
        EXPECT_TRUE(sounds().Music->isPlaying());
        rt->system<engine::Audio>().close();
    }
}

TEST_F(MenuFeel, TheBackKeyBelongsToAFullScreenAd) {
    returningPlayer(500);
    menu().ClosePrivacy();
    seconds(0.5);  // the ads load
    // A still ad shows its close button at once: the back key closes it and nothing else.
    ads().ShowfullScreenADMob();
    frames();
    ASSERT_TRUE(nets().showingAd());
    back();
    EXPECT_FALSE(nets().showingAd());
    EXPECT_FALSE(shown(menu().Exitpanel));
    // A rewarded video before its end has no close button: the key is swallowed.
    ads().RequestRewarded();
    seconds(1);
    ads().ShowRewardedAD(2);
    frames();
    ASSERT_TRUE(nets().showingAd());
    back();
    EXPECT_TRUE(nets().showingAd());
    EXPECT_FALSE(shown(menu().Exitpanel));
    // Once watched it may be closed, and the key closes it (the reward is paid).
    seconds(20);
    ASSERT_TRUE(nets().closable());
    back();
    EXPECT_FALSE(nets().showingAd());
    EXPECT_FALSE(shown(menu().Exitpanel));
    EXPECT_EQ(GlobalValue::TotalDaimonds(), 550);
    // With no ad up the key asks whether to leave, as before.
    back();
    EXPECT_TRUE(shown(menu().Exitpanel));
}

TEST_F(MenuFeel, SliderKnobsAreRoundCentredOnTheValueAndInsideTheTrack) {
    returningPlayer(500);
    menu().ChangePanel(1);
    auto* slider = at("Canvas/Settings/Body/Music/Slider").getComponent<engine::Slider>();
    ASSERT_TRUE(slider && slider->handleRect);
    for (float v : {0.0f, 0.25f, 0.5f, 1.0f}) {
        SCOPED_TRACE(v);
        slider->setValue(v);
        ui().layout();
        const engine::ScreenRect track = slider->rect()->screenRect();
        const engine::ScreenRect knob = slider->handleRect->screenRect();
        EXPECT_FLOAT_EQ(knob.w, knob.h);
        EXPECT_GE(knob.x, track.x - 0.01f);
        EXPECT_LE(knob.x + knob.w, track.x + track.w + 0.01f);
        const float centre = knob.x + knob.w / 2;
        EXPECT_NEAR(centre, track.x + knob.w / 2 + v * (track.w - knob.w), 0.01f);
        EXPECT_NEAR(knob.y + knob.h / 2, track.y + track.h / 2, 0.01f);
        // A finger on the knob's centre keeps the value it shows.
        ui().pointerDown(0, {centre, knob.y + knob.h / 2});
        ui().pointerUp(0, {centre, knob.y + knob.h / 2});
        EXPECT_NEAR(slider->value(), v, 0.01f);
    }
    // Grabbed at the right end, dragged left, it follows.
    ui().layout();
    const engine::ScreenRect knob = slider->handleRect->screenRect();
    const engine::ScreenRect track = slider->rect()->screenRect();
    ui().pointerDown(0, {knob.x + knob.w / 2, knob.y + knob.h / 2});
    ui().pointerMove(0, {track.x + track.w / 2, knob.y + knob.h / 2});
    ui().pointerUp(0, {track.x + track.w / 2, knob.y + knob.h / 2});
    EXPECT_NEAR(slider->value(), 0.5f, 0.01f);
    EXPECT_NEAR(GlobalValue::BgVolume(), 0.5f, 0.01f);
}

// Every label of every panel, at both phone shapes, draws inside its own box.
TEST_F(MenuFeel, EveryTextFitsItsBoxOnEveryPanel) {
    returningPlayer(123456);
    GlobalValue::playername("Commander Maximilian");
    GlobalValue::playerscore(12345);
    GlobalValue::totalscore(99999);
    menu().ProfileData();
    menu().ClosePrivacy();
    struct Shape {
        float w, h;
    };
    for (Shape shape : {Shape{1280, 720}, Shape{1600, 720}}) {
        ui().setScreenSize(shape.w, shape.h);
        for (int panel = 0; panel < int(menu().activeCanvases.size()); ++panel) {
            menu().ChangePanel(panel);
            if (panel == int(sortie::MainMenuUI::Panel::Mode)) menu().AssultsMissionSelect(16);  // a long name
            if (panel == int(sortie::MainMenuUI::Panel::Loadout)) menu().LoadoutWeaponBtn();
            seconds(0.3);
            ui().build();
            int checked = 0;
            std::vector<engine::Label*> labels = at("Canvas").getComponentsInChildren<engine::Label>();
            for (auto* l : at("Dialogs").getComponentsInChildren<engine::Label>()) labels.push_back(l);
            for (auto* label : labels) {
                if (!label->gameObject().activeInHierarchy() || label->text.empty() || !label->rect()) continue;
                const engine::ScreenRect box = label->rect()->screenRect();
                if (box.empty()) continue;
                ++checked;
                EXPECT_LE(label->textSize().x, box.w + 1) << engine::ObjectPath::of(label->gameObject()) << " '" << label->text << "'";
                EXPECT_LE(label->textSize().y, box.h + 1) << engine::ObjectPath::of(label->gameObject()) << " '" << label->text << "'";
            }
            EXPECT_GE(checked, 3) << panel;
        }
    }
}

TEST_F(MenuFeel, ALabelTooLongShrinksThenEndsInAnEllipsis) {
    openMenu();
    engine::GameObject& host = rt->createObject("Probe", rt->find("Canvas"));
    auto* r = host.addComponent<engine::Rect>();
    r->size = {240, 40};
    auto* label = host.addComponent<engine::Label>();
    label->fontSize = 28;
    label->wrap = false;
    struct Case {
        const char* text;
        bool shrunk, cut;
    };
    for (Case c : {Case{"Twin Towers", false, false}, Case{"Mission 17: Twin Towers Block", true, false},
                   Case{"Mission 17: Twin Towers Block, the long way round the back", true, true}}) {
        SCOPED_TRACE(c.text);
        label->text = c.text;
        ui().layout();
        ui().build();
        EXPECT_EQ(label->drawnScale() < 1, c.shrunk);
        EXPECT_GE(label->drawnScale(), engine::TextCache::kMinFit);
        EXPECT_EQ(label->cutShort(), c.cut);
        EXPECT_LE(label->textSize().x, r->screenRect().w + 1);
        EXPECT_EQ(label->text, c.text);  // only the drawing is cut, never the text
    }
}

TEST_F(MenuFeel, TheHeaderKeepsClearOfTheBannerAndDialogsDimIt) {
    returningPlayer(500);
    menu().ClosePrivacy();
    seconds(0.5);  // the banner loads
    struct Shape {
        float w, h;
    };
    for (Shape shape : {Shape{1280, 720}, Shape{1600, 720}, Shape{2400, 1080}}) {
        SCOPED_TRACE(shape.w);
        ui().setScreenSize(shape.w, shape.h);
        for (int panel = 0; panel < int(menu().activeCanvases.size()); ++panel) {
            menu().ChangePanel(panel);
            seconds(0.2);
            ui().layout();
            const engine::ScreenRect ad = banner();
            std::vector<std::string> parts;
            if (panel == 0) {
                parts = {"Canvas/MainScreen/TopBar/Profile/Name", "Canvas/MainScreen/TopBar/Profile/Badge",
                         "Canvas/MainScreen/TopBar/Profile/Score", "Canvas/MainScreen/TopBar/Profile/NumofScore",
                         "Canvas/MainScreen/TopBar/Profile/RequiredScore", "Canvas/MainScreen/TopBar/Balance",
                         "Canvas/MainScreen/TopBar/AddDiamonds"};
            } else {
                engine::GameObject* headerObject = nullptr;
                for (auto& child : menu().activeCanvases[size_t(panel)].Panels->children())
                    if (child->name() == "Header") headerObject = child.get();
                ASSERT_TRUE(headerObject) << panel;
                for (auto& child : headerObject->children()) parts.push_back(engine::ObjectPath::of(*child));
            }
            for (auto& p : parts) EXPECT_FALSE(overlap(screenOf(p), ad)) << p;
        }
    }
    // A dialog's dimming lies over the banner: a tap there reaches the dialog, not the ad.
    ui().setScreenSize(1280, 720);
    menu().Exit();
    frames();
    const engine::ScreenRect ad = banner();
    engine::GameObject* hit = ui().hitTest({ad.x + ad.w / 2, ad.y + ad.h / 2});
    ASSERT_TRUE(hit);
    EXPECT_EQ(engine::ObjectPath::of(*hit), "Dialogs/Exit");
    EXPECT_LT(at("Dialogs").getComponent<engine::Canvas>()->sortOrder, adnet::OfflineAdView::kScreenSortOrder);
    EXPECT_GT(at("Dialogs").getComponent<engine::Canvas>()->sortOrder, adnet::OfflineAdView::kBannerSortOrder);
}

TEST_F(MenuFeel, AHeldButtonDipsAndEveryPressClicks) {
    returningPlayer(500);
    menu().ClosePrivacy();
    frames();
    const engine::ScreenRect play = screenOf("Canvas/MainScreen/Play");
    // Pressed near its edge: it dips, and letting go on the same spot still counts.
    const engine::Vec2 nearEdge{play.x + 3, play.y + 3};
    ui().pointerDown(0, nearEdge);
    ui().layout();
    EXPECT_LT(screenOf("Canvas/MainScreen/Play").w, play.w);
    ui().pointerUp(0, nearEdge);
    ui().layout();
    EXPECT_FLOAT_EQ(screenOf("Canvas/MainScreen/Play").w, play.w);
    EXPECT_TRUE(shown("Canvas/Mode"));
    // A button whose action plays no sound of its own gets the plain click; one that plays
    // its own is not doubled.
    menu().ChangePanel(0);
    int clicks = sounds().clickCount();
    ASSERT_TRUE(press("Canvas/MainScreen/Exit"));
    EXPECT_EQ(sounds().clickCount(), clicks + 1);
    EXPECT_EQ(sounds().lastClick(), int(Audio::Sound2));
    clicks = sounds().clickCount();
    ASSERT_TRUE(press("Dialogs/Exit/Card/No"));
    EXPECT_EQ(sounds().clickCount(), clicks + 1);
    clicks = sounds().clickCount();
    ASSERT_TRUE(press("Canvas/MainScreen/Settings"));
    EXPECT_EQ(sounds().clickCount(), clicks + 1);
}

TEST_F(MenuFeel, PanelsFadeInQuicklyAndAStepCoversIt) {
    returningPlayer(500);
    menu().ChangePanel(1);
    auto* r = at("Canvas/Settings").getComponent<engine::Rect>();
    EXPECT_LT(r->alpha, 1.0f);
    frames();
    EXPECT_GT(r->alpha, 0.0f);
    seconds(sortie::MainMenuUI::kPanelFadeSeconds + 0.02);
    EXPECT_FLOAT_EQ(r->alpha, 1.0f);
    EXPECT_FLOAT_EQ(r->position.y, 0.0f);
    EXPECT_LT(sortie::MainMenuUI::kPanelFadeSeconds, 0.15f);
    // Asked for another panel mid-fade, the old one is put back as it was.
    menu().ChangePanel(2);
    menu().ChangePanel(0);
    seconds(0.2);
    EXPECT_FLOAT_EQ(at("Canvas/About").getComponent<engine::Rect>()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(at("Canvas/MainScreen").getComponent<engine::Rect>()->alpha, 1.0f);
}

TEST_F(MenuFeel, APayoutShowsItsGainAndCountsUp) {
    returningPlayer(500);
    menu().ClosePrivacy();
    menu().StoreRewards();
    seconds(0.5);
    ads().ShowRewardedAD(2);
    seconds(16);  // the video plays to its end and pays; the gain waits for the ad to go
    ASSERT_TRUE(nets().closable());
    EXPECT_EQ(menu().shownBalance(), 500);
    EXPECT_FALSE(menu().GainPop->gameObject().activeSelf());
    nets().close();
    frames(4);
    EXPECT_EQ(GlobalValue::TotalDaimonds(), 550);
    EXPECT_TRUE(menu().GainPop->gameObject().activeInHierarchy());
    EXPECT_EQ(menu().GainPop->text, "+50");
    EXPECT_GT(menu().shownBalance(), 500);
    EXPECT_LT(menu().shownBalance(), 550);
    seconds(1);
    EXPECT_EQ(menu().shownBalance(), 550);
    EXPECT_EQ(textOf("Canvas/Store/Header/Balance/Amount"), "550");
    EXPECT_FALSE(menu().GainPop->gameObject().activeSelf());
    // Spending shows at once; a pack's count shows what it added.
    store().GrenadeBtn();
    store().Confirm(0, sortie::StoreScript::Storepanels::Gernade);
    ASSERT_TRUE(press(store().yesBuy));
    EXPECT_EQ(textOf("Canvas/Store/Header/Balance/Amount"), std::to_string(550 - store().Grenade[0].Price));
    EXPECT_EQ(menu().GainPop->text, "+" + std::to_string(store().Grenade[0].NoOfItem));
}

TEST_F(MenuFeel, EnterConfirmsTheNameAndTheToggleRowToggles) {
    openMenu();
    menu().ClosePrivacy();
    auto* field = menu().playername.get();
    ui().focus(field);
    ui().textTyped("Ace");
    ui().submit();
    EXPECT_EQ(GlobalValue::playername(), "Ace");
    EXPECT_FALSE(shown(menu().EnterPlayerNAme));
    EXPECT_EQ(menu().Name->text, "Ace");

    menu().ChangePanel(1);
    seconds(0.2);
    ui().layout();
    ASSERT_TRUE(GlobalValue::Autofire() == 1 && settings().AutofireToggle->isOn());
    const engine::ScreenRect name = screenOf("Canvas/Settings/Body/Autofire/Name");
    EXPECT_EQ(ui().tap((name.x + name.w / 2) / 1280, (name.y + name.h / 2) / 720), &at("Canvas/Settings/Body/Autofire"));
    EXPECT_FALSE(settings().AutofireToggle->isOn());
    EXPECT_EQ(GlobalValue::Autofire(), 0);
    EXPECT_EQ(menu().MsgTExt->text, " Autofire is Off");
}

}  // namespace
