/*
 * Drives the ads manager through simulated networks and checks what each outcome does to the
 * stored balances, the screen and the log. A test picks a network's mode, asks for an advert,
 * steps game time so that it can load or play, then compares balance snapshots from before and
 * after. The manager and the networks belong to the running scene and runtime, so modes, adverts
 * and pending choices carry over from step to step within one test. The last two tests use the
 * plain fixture because they check banners around the first frame, without the extra second of
 * loading.
 */
#include "SpineFixture.h"
#include "core/GlobalValue.h"

using adnet::AdPosition;
using adnet::Network;
using adnet::OfflineMode;
using sortie::AdsManager;
using sortie::GlobalValue;

namespace {

// A snapshot of all four balances at once, so that a check on one reward also shows that the other
// three did not move. The field order is the order of the brace lists below: {2, 0, 0, 0} is two
// health.
struct Balances {
    int health, grenades, diamonds, coins;
    static Balances now() {
        return {GlobalValue::TotalHealth(), GlobalValue::TotalGernades(), GlobalValue::TotalDaimonds(),
                GlobalValue::TotalCoins()};
    }
    // A signed change per field: 550 diamonds minus an earlier 500 gives {0, 0, 50, 0}, and
    // spending would show as a negative number.
    Balances minus(const Balances& o) const {
        return {health - o.health, grenades - o.grenades, diamonds - o.diamonds, coins - o.coins};
    }
    bool operator==(const Balances&) const = default;
};
// GoogleTest prints a failed comparison with this operator; without it the message would show raw
// bytes instead of named amounts.
std::ostream& operator<<(std::ostream& os, const Balances& b) {
    return os << "{health " << b.health << ", grenades " << b.grenades << ", diamonds " << b.diamonds << ", coins "
              << b.coins << "}";
}

struct RewardCase {
    int code;
    Balances paid;
};
// Codes 0, 1 and 2 choose health, grenades and diamonds. Code 3 pays 100 coins, and so do the
// unlisted codes 7 and -1, which makes coins the fallback.
const RewardCase kRewards[] = {
    {0, {2, 0, 0, 0}}, {1, {0, 2, 0, 0}}, {2, {0, 0, 50, 0}}, {3, {0, 0, 0, 100}}, {7, {0, 0, 0, 100}}, {-1, {0, 0, 0, 100}},
};

// The splash scene has both managers; a second lets the ads finish loading.
class Ads : public Spine {
protected:
    // The base set-up must come first, because it activates the store that the diamond balance is
    // written to. One second is 60 frames at the fixed rate, well short of the five seconds after
    // which the splash opens the menu.
    void SetUp() override {
        Spine::SetUp();
        GlobalValue::TotalDaimonds(500);
        start("Splash");
        rt->stepSeconds(1);
    }
    void watch(double seconds) { rt->stepSeconds(seconds); }
};

TEST_F(Ads, RewardedVideoPaysWhatWasChosen) {
    nets().setMode(Network::Video, OfflineMode::Finish);
    for (auto& c : kRewards) {
        Balances before = Balances::now();
        ads().ShowRewardedAD(c.code);
        EXPECT_EQ(nets().screen().kind, adnet::AdScreenState::Kind::Video);
        // The extra second carries the clock past the end of the video, so the reward has been
        // delivered before the balances are compared.
        watch(nets().videoSeconds() + 1);
        EXPECT_EQ(Balances::now().minus(before), c.paid) << "code " << c.code;
        // The same manager serves every case, so nothing may stay pending when the next round
        // makes its choice.
        EXPECT_FALSE(ads().rewardPending());
    }
}

TEST_F(Ads, RewardedAdOfThePrimaryNetworkPaysAndPreparesTheNext) {
    // With no fill on the video network, the reward has to come from the primary network's own
    // advert.
    nets().setMode(Network::Video, OfflineMode::NoFill);
    nets().setMode(Network::Primary, OfflineMode::Finish);
    ads().RequestRewarded();
    watch(1);
    auto firstAd = ads().rewardedVideoAd;
    ASSERT_TRUE(firstAd->isLoaded());
    Balances before = Balances::now();
    ads().ShowRewardedAD(2);
    watch(nets().videoSeconds() + 1);
    EXPECT_EQ(Balances::now().minus(before), (Balances{0, 0, 50, 0}));
    EXPECT_EQ(logged("HandleRewardedAdRewarded event received for 1 reward"), 1);
    EXPECT_NE(ads().rewardedVideoAd, firstAd) << "a new rewarded ad is requested after a reward";
    EXPECT_FALSE(ads().rewardPending());
}

// The callback is called directly with three choices set, so the result depends only on the order
// in which they are tested. Health wins: 2 health is paid, and neither the 50 diamonds nor the 100
// coins.
TEST_F(Ads, TheFirstTrueFlagIsPaid) {
    ads().isCoins = ads().isDaimond = ads().ishealth = true;
    Balances before = Balances::now();
    ads().OnVideoAdsDidFinish("rewardedVideo", adnet::ShowResult::Finished);
    EXPECT_EQ(Balances::now().minus(before), (Balances{2, 0, 0, 0}));
}

// Covers a skip by the network, an early close by the player and a reported failure. The log mark
// is not moved in between, so the count of skip lines grows from 1 to 2.
TEST_F(Ads, SkippedOrFailedVideosPayNothing) {
    nets().setMode(Network::Video, OfflineMode::Skip);
    Balances before = Balances::now();
    ads().ShowRewardedAD(2);
    watch(1);
    EXPECT_EQ(Balances::now(), before);
    EXPECT_EQ(logged("you did not recive  reward"), 1);

    // A player who closes a video before its end skips it too.
    nets().setMode(Network::Video, OfflineMode::Fill);
    // Gives the video network time to have an advert ready under the new mode.
    watch(1);
    ads().ShowRewardedAD(2);
    watch(3);
    EXPECT_TRUE(nets().close());
    EXPECT_EQ(Balances::now(), before);
    EXPECT_EQ(logged("you did not recive  reward"), 2);

    // A failure is fed straight into the callback and has its own warning line, separate from the
    // skip line.
    ads().OnVideoAdsDidFinish("rewardedVideo", adnet::ShowResult::Failed);
    EXPECT_EQ(logged("[warning] The ad did not finish due to an error."), 1);
    EXPECT_EQ(Balances::now(), before);
}

TEST_F(Ads, APlayerWhoWatchesToTheEndAndClosesIsPaid) {
    Balances before = Balances::now();
    ads().ShowRewardedAD(1);
    // No mode is set here, so the networks run in their default one, where a finished video stays
    // on screen. Payment follows the close, not the end of playback.
    watch(nets().videoSeconds() + 0.5);
    EXPECT_EQ(Balances::now(), before) << "the video waits for the player";
    nets().close();
    EXPECT_EQ(Balances::now().minus(before), (Balances{0, 2, 0, 0}));
}

TEST_F(Ads, AnInterstitialServedByTheVideoNetworkPaysNoReward) {
    nets().setMode(Network::Video, OfflineMode::Finish);
    // This snapshot is not retaken after the rewarded video. The second comparison still expects 2
    // grenades in total; a choice remembered from the first video would make it 4.
    Balances before = Balances::now();
    ads().ShowRewardedAD(1);
    watch(nets().videoSeconds() + 1);
    EXPECT_EQ(Balances::now().minus(before), (Balances{0, 2, 0, 0}));
    // No interstitial fill: the video network stands in, and plays to its end.
    nets().setMode(Network::Primary, OfflineMode::NoFill);
    // An interstitial was already loaded during set-up, so it has to be dropped before the lack of
    // fill can matter.
    ads().FullScreenAD.reset();
    ads().ShowfullScreenADMob();
    EXPECT_EQ(nets().screen().kind, adnet::AdScreenState::Kind::Video);
    watch(nets().videoSeconds() + 1);
    EXPECT_EQ(Balances::now().minus(before), (Balances{0, 2, 0, 0}));
}

TEST_F(Ads, InterstitialShowsAndTheNextIsRequestedOnClose) {
    ASSERT_TRUE(ads().FullScreenAD && ads().FullScreenAD->isLoaded());
    auto shown = ads().FullScreenAD;
    ads().ShowfullScreenADMob();
    EXPECT_EQ(nets().screen().kind, adnet::AdScreenState::Kind::Interstitial);
    // Marked after the advert is shown, so the counts below cover only what closing it logs: one
    // new request and one close line.
    markLog();
    nets().close();
    EXPECT_EQ(logged("request iss Send"), 1);
    EXPECT_EQ(logged("iss Adds Cloased????"), 1);
    EXPECT_NE(ads().FullScreenAD, shown);
}

// Both interstitial calls log the same sentence, so its count goes from 1 to 2 while nothing
// opens.
TEST_F(Ads, NothingToShowIsOnlyLogged) {
    nets().setMode(Network::Video, OfflineMode::NoFill);
    nets().setMode(Network::Primary, OfflineMode::NoFill);
    ads().FullScreenAD.reset();
    ads().ShowfullScreenADMob();
    EXPECT_EQ(logged("Interstitial ad not ready at the moment! Please try again later!"), 1);
    ads().ShowfullScreenADVideo();
    EXPECT_EQ(logged("Interstitial ad not ready at the moment! Please try again later!"), 2);
    // No rewarded ad was ever requested.
    ads().ShowRewardedAD(0);
    EXPECT_EQ(logged("Rewarded Ad is not loadedno rewarded ad has been requested"), 1);
    // Requested but not filled: a new request, and the same line.
    ads().RequestRewarded();
    watch(1);
    ads().ShowRewardedAD(0);
    // Compares whole lines, level prefix included. The earlier message has the same beginning but
    // a longer tail, so it is not counted here.
    EXPECT_EQ(loggedLine("[info] Rewarded Ad is not loaded"), 1);
    EXPECT_FALSE(nets().showingAd());
}

TEST_F(Ads, LoadErrorsAreLoggedAndPlayGoesOn) {
    nets().setMode(Network::Primary, OfflineMode::Error);
    auto before = ads().FullScreenAD;
    Balances paid = Balances::now();
    ads().RequestFullScreen();
    ads().RequestRewarded();
    ads().RequestBannerForGameplay();
    // One line for each of the three failed requests: interstitial, rewarded and banner.
    EXPECT_EQ(logged("Request May occure Eception  no connection"), 3);
    ASSERT_TRUE(ads().FullScreenAD);
    EXPECT_NE(ads().FullScreenAD, before) << "the failed request replaced the old advert";
    EXPECT_FALSE(ads().FullScreenAD->isLoaded());
    // Play goes on: game time runs at its own pace, nothing covers the screen, nothing is
    // paid, and the splash still opens the menu on time.
    double from = rt->time().time;
    // With the second spent in set-up this reaches about 5.5 seconds, past the five at which the
    // splash opens the menu.
    watch(4.5);
    EXPECT_NEAR(rt->time().time - from, 4.5, 1e-6);
    EXPECT_EQ(rt->time().timeScale, 1.0f);
    EXPECT_FALSE(nets().showingAd());
    EXPECT_EQ(Balances::now(), paid);
    EXPECT_EQ(rt->activeScene().name(), "MainMenu");
}

// The two banners read the codes differently: 2 is the left corner for the standard banner but the
// right one for the rectangle, whose left corner is code 1. Codes without a case of their own end
// up on the right.
TEST_F(Ads, BannerPositionCodes) {
    ads().RequestBannerForGameplay();
    struct {
        int code;
        AdPosition expected;
    } standard[] = {{2, AdPosition::TopLeft}, {3, AdPosition::TopRight}, {0, AdPosition::TopRight},
                    {4, AdPosition::TopRight}, {1, AdPosition::Top}},
      rectangle[] = {{2, AdPosition::BottomRight}, {3, AdPosition::BottomRight}, {0, AdPosition::BottomRight},
                     {1, AdPosition::BottomLeft}};
    for (auto& c : standard) {
        ads().ChangebannerPosition(c.code);
        EXPECT_EQ(ads().bannerview1->position(), c.expected) << "standard code " << c.code;
    }
    for (auto& c : rectangle) {
        ads().ChangeRactangularbannerPosition(c.code);
        EXPECT_EQ(ads().bannerview2->position(), c.expected) << "rectangle code " << c.code;
    }
}

TEST_F(Spine, BannersBeforeAnyRequestDoNothing) {
    start("MainMenu");  // the managers exist; their first frame has not made banners yet
    auto& o = rt->createObject("Bare");
    // The pointer is valid only until the next frame, when the surplus component is removed; after
    // that the test asks the object instead.
    auto* bare = o.addComponent<AdsManager>();  // removes itself, but can be called until then
    bare->HideBanner();
    bare->HideBannerRactangular();
    bare->ChangebannerPosition(1);
    bare->ChangeRactangularbannerPosition(1);
    EXPECT_EQ(bare->bannerview1, nullptr);
    rt->stepFrame();
    EXPECT_EQ(o.getComponent<AdsManager>(), nullptr);
}

// The splash carries the ads manager without a menu that would show the banner.
TEST_F(Spine, TheMenuBannerIsMadeHiddenOnTheFirstFrame) {
    // Starting a scene steps exactly one frame, so the checks below see what that first frame left
    // behind.
    start("Splash");
    ASSERT_TRUE(ads().bannerview1);
    EXPECT_FALSE(ads().bannerview1->isVisible());
    EXPECT_EQ(ads().bannerview1->position(), AdPosition::Top);
    EXPECT_EQ(ads().mySurfacingId, "rewardedVideo");
    EXPECT_FALSE(ads().bannerID1.empty());
}

}  // namespace
