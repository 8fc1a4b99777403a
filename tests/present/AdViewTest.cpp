// The look of the offline ads: banners where asked, full-screen ads with real buttons.
#include <gtest/gtest.h>

#include "platform/adnet/AdNetworks.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectPath.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/UISystem.h"

using namespace engine;

namespace {

// Looks at the offline ads as a player would: finds their objects by path in the scene and taps at
// points on the screen.
class AdView : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so rt must stay above ads, which is
    // bound to something obtained from it.
    AdView() : ads(adnet::AdNetworks::of(rt)) { rt.stepFrames(1); }
    GameObject* at(const char* path) { return ObjectPath::find(rt, path); }
    // False both when the object does not exist and when it or a parent is inactive, so a failed
    // check does not tell which.
    bool shown(const char* path) {
        GameObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    // Needs an existing object with a Label, as neither is checked; ask shown() first where that
    // is in doubt.
    std::string text(const char* path) { return at(path)->getComponent<Label>()->text; }
    // Coordinates are fractions of the screen from the top left, so (0.5, 0.5) is the middle.
    // Returns the object that was hit.
    GameObject* tap(float x, float y) { return rt.system<UISystem>().tap(x, y); }

    Runtime rt{{.fixedFrameTime = 0.05}};
    adnet::AdNetworks& ads;
};

TEST_F(AdView, InterstitialCoversTheGameUntilItsCloseButtonIsTapped) {
    auto ad = ads.primary().createInterstitial("unit-inter");
    bool closed = false;
    ad->onClosed([&] { closed = true; });
    ad->load({});
    // Ten frames of 0.05 s, in which the load finishes.
    rt.stepSeconds(0.5);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    rt.stepFrames(1);
    EXPECT_TRUE(shown("OfflineAds/AdCanvas/Screen"));
    EXPECT_TRUE(shown("OfflineAds/AdCanvas/Screen/Close"));
    // An interstitial can be closed at once; Skip belongs to a rewarded video that is still
    // running.
    EXPECT_FALSE(shown("OfflineAds/AdCanvas/Screen/Skip"));
    EXPECT_NE(text("OfflineAds/AdCanvas/Screen/Body/Text").find("unit-inter"), std::string::npos);
    // A tap anywhere else lands on the ad, not on the game.
    GameObject* hit = tap(0.5f, 0.5f);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(ObjectPath::of(*hit), "OfflineAds/AdCanvas/Screen");
    EXPECT_FALSE(closed);
    // The close button sits in the top right corner.
    hit = tap(0.96f, 0.08f);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(ObjectPath::of(*hit), "OfflineAds/AdCanvas/Screen/Close");
    // The callback has already run when tap() returns, but the screen is only checked for being
    // gone after another frame.
    EXPECT_TRUE(closed);
    rt.stepFrames(1);
    EXPECT_FALSE(shown("OfflineAds/AdCanvas/Screen"));
}

TEST_F(AdView, RewardedVideoCountsDownOffersSkipAndThenClose) {
    auto ad = ads.primary().createRewarded("unit-reward");
    int rewards = 0;
    ad->onEarnedReward([&](const adnet::Reward&) { ++rewards; });
    ad->load({});
    rt.stepSeconds(0.5);
    ad->show();
    rt.stepFrames(1);
    EXPECT_TRUE(shown("OfflineAds/AdCanvas/Screen/Skip"));
    EXPECT_FALSE(shown("OfflineAds/AdCanvas/Screen/Close"));
    // Kept to compare with a later text, so the test does not depend on the exact seconds shown.
    std::string first = text("OfflineAds/AdCanvas/Screen/Countdown/Text");
    EXPECT_NE(first.find("Reward in"), std::string::npos) << first;
    rt.stepSeconds(2);
    EXPECT_NE(text("OfflineAds/AdCanvas/Screen/Countdown/Text"), first);
    // Two seconds have already passed, so a full video length on top is past the end however long
    // the video is.
    rt.stepSeconds(ads.videoSeconds());
    EXPECT_TRUE(shown("OfflineAds/AdCanvas/Screen/Close"));
    EXPECT_FALSE(shown("OfflineAds/AdCanvas/Screen/Skip"));
    EXPECT_EQ(text("OfflineAds/AdCanvas/Screen/Countdown/Text"), "Reward earned");
    tap(0.96f, 0.08f);
    // Counted after closing: the reward must come exactly once over the whole life of the ad.
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdView, SkippingAVideoPaysNothing) {
    auto ad = ads.primary().createRewarded("unit-reward");
    int rewards = 0;
    ad->onEarnedReward([&](const adnet::Reward&) { ++rewards; });
    ad->load({});
    rt.stepSeconds(0.5);
    ad->show();
    rt.stepFrames(1);
    // Skip sits near the bottom right, away from the corner where Close appears.
    GameObject* hit = tap(0.93f, 0.9f);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), "Skip");
    rt.stepFrames(1);
    EXPECT_FALSE(shown("OfflineAds/AdCanvas/Screen"));
    EXPECT_EQ(rewards, 0);
}

TEST_F(AdView, BannersShowAtTheirPositionsAndGoWhenHidden) {
    auto top = ads.primary().createBanner("unit-top", adnet::AdSize::Banner, adnet::AdPosition::Top);
    auto rect = ads.primary().createBanner("unit-rect", adnet::AdSize::MediumRectangle, adnet::AdPosition::BottomRight);
    top->load({});
    rect->load({});
    // Shown before any frame has run since load(): the banner must still appear once time passes.
    top->show();
    rect->show();
    rt.stepSeconds(0.5);
    // Laid out by hand, so that the rectangles read below match the banners' current places.
    rt.system<UISystem>().layout();
    std::vector<ScreenRect> seen;
    GameObject* canvas = at("OfflineAds/BannerCanvas");
    for (auto& c : canvas->children())
        if (c->name() == "Banner" && c->activeSelf()) seen.push_back(c->getComponent<Rect>()->screenRect());
    ASSERT_EQ(seen.size(), 2u);
    // The order of the children is not relied on: the banner 640 wide is the top one. Centred on a
    // screen of 1280 it starts at x = 320.
    auto topRect = seen[0].w == 640 ? seen[0] : seen[1];
    auto mrec = seen[0].w == 640 ? seen[1] : seen[0];
    EXPECT_FLOAT_EQ(topRect.y, 0);
    EXPECT_FLOAT_EQ(topRect.x, (1280 - 640) / 2.0f);
    EXPECT_FLOAT_EQ(mrec.x + mrec.w, 1280);
    EXPECT_FLOAT_EQ(mrec.y + mrec.h, 720);

    // Moved while on screen, as the other one is hidden. The one banner left must touch the left
    // edge and the bottom at 720.
    top->setPosition(adnet::AdPosition::BottomLeft);
    rect->hide();
    rt.stepFrames(1);
    rt.system<UISystem>().layout();
    int active = 0;
    for (auto& c : canvas->children())
        if (c->name() == "Banner" && c->activeSelf()) {
            ++active;
            const ScreenRect& r = c->getComponent<Rect>()->screenRect();
            EXPECT_FLOAT_EQ(r.x, 0);
            EXPECT_FLOAT_EQ(r.y + r.h, 720);
        }
    EXPECT_EQ(active, 1);
    top.reset();  // the game let go of it: gone from the screen
    rt.stepFrames(1);
    active = 0;
    // The comparison and the check are one bool, adding 1 for each active banner.
    for (auto& c : canvas->children()) active += c->name() == "Banner" && c->activeSelf();
    EXPECT_EQ(active, 0);
}

}  // namespace
