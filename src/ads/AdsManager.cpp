/*
 * Fetches banner, interstitial and rewarded ads from a primary network, plays video ads from a
 * second one, and credits the player for rewarded views. The first frame requests the interstitial
 * and the top banner, then registers as listener and starts the video network. ShowRewardedAD
 * records the chosen prize in four flags before playing an ad. PayReward reads those flags when
 * either network reports completion, then clears them. Exceptions from the primary network's
 * requests and full-screen shows are caught here and logged, so an ad failure there does not reach
 * the caller.
 */
#include "ads/AdsManager.h"

#include <cstdio>

#include "core/GlobalValue.h"
#include "platform/adnet/AdNetworks.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"

namespace sortie {

using adnet::AdPosition;
using engine::Log;
using engine::Settings;

engine::Ref<AdsManager> AdsManager::Instence;

// The casts on the two position setters select the overload that takes an int, which is the form
// registered under that name.
void AdsManager::reflect(engine::TypeBuilder<AdsManager>& t) {
    t.ENGINE_FIELD(AdsManager, bannerID1)
        .ENGINE_FIELD(AdsManager, bannerID2)
        .ENGINE_FIELD(AdsManager, fullscreenadID)
        .ENGINE_FIELD(AdsManager, rewardedID)
        .ENGINE_FIELD(AdsManager, isCoins)
        .ENGINE_FIELD(AdsManager, isDaimond)
        .ENGINE_FIELD(AdsManager, isGrenade)
        .ENGINE_FIELD(AdsManager, ishealth)
        .ENGINE_FIELD(AdsManager, gameId)
        .ENGINE_FIELD(AdsManager, testMode)
        .ENGINE_FIELD(AdsManager, mySurfacingId)
        .method("RequestFullScreen", &AdsManager::RequestFullScreen)
        .method("RequestBanner", &AdsManager::RequestBanner)
        .method("RequestBannerForGameplay", &AdsManager::RequestBannerForGameplay)
        .method("ShowBanner", &AdsManager::ShowBanner)
        .method("HideBanner", &AdsManager::HideBanner)
        .method("ShowBannerRactanguler", &AdsManager::ShowBannerRactanguler)
        .method("HideBannerRactangular", &AdsManager::HideBannerRactangular)
        .method("ChangebannerPosition", static_cast<void (AdsManager::*)(int)>(&AdsManager::ChangebannerPosition))
        .method("ChangeRactangularbannerPosition",
                static_cast<void (AdsManager::*)(int)>(&AdsManager::ChangeRactangularbannerPosition))
        .method("ShowfullScreenADMob", &AdsManager::ShowfullScreenADMob)
        .method("ShowfullScreenADVideo", &AdsManager::ShowfullScreenADVideo)
        .method("RequestRewarded", &AdsManager::RequestRewarded)
        .method("ShowRewardedAD", &AdsManager::ShowRewardedAD)
        // Its first frame makes the banner that other first frames may show.
        .executionOrder(-100);
}

// The IDs are read from Settings once, at construction, so a later change in Settings does not
// reach an existing manager. mySurfacingId is not among them.
AdsManager::AdsManager()
    : bannerID1(Settings::getString("ads.bannerID1")),
      bannerID2(Settings::getString("ads.bannerID2")),
      fullscreenadID(Settings::getString("ads.fullscreenadID")),
      rewardedID(Settings::getString("ads.rewardedID")),
      gameId(Settings::getString("ads.gameId")),
      testMode(Settings::getBool("ads.testMode", false)) {}

adnet::PrimaryAdNetwork& AdsManager::primary() { return adnet::AdNetworks::of(runtime()).primary(); }
adnet::VideoAdNetwork& AdsManager::video() { return adnet::AdNetworks::of(runtime()).video(); }

void AdsManager::onCreated() { keepSingleInstance(Instence); }

// RequestBanner shows the banner as soon as it is made, so it is hidden again here and waits for
// ShowBanner. The null check matters because a failed createBanner is swallowed and leaves
// bannerview1 empty. The listener is added before initialize so that events raised during start-up
// are not missed.
void AdsManager::onFirstFrame() {
    RequestFullScreen();
    RequestBanner();
    if (bannerview1) bannerview1->hide();
    video().addListener(this);
    listening_ = true;
    video().initialize(gameId, testMode);
}

// A manager destroyed before its first frame never registered, and listening_ keeps it from
// removing a listener that was not added.
void AdsManager::onDestroyed() {
    if (listening_) video().removeListener(this);
    listening_ = false;
}

void AdsManager::RequestFullScreen() {
    try {
        Log::info("request iss Send");
        FullScreenAD = primary().createInterstitial(fullscreenadID);
        // The ad may report its closing after this component is gone, so the callback holds a Ref
        // and tests it instead of capturing a bare this.
        engine::Ref<AdsManager> self(this);
        FullScreenAD->onClosed([self] {
            if (self) self->HandlefullScreenAdClosed();
        });
        FullScreenAD->load(adnet::AdRequest{});
    } catch (const std::exception& e) {
        Log::info(std::string("Request May occure Eception  ") + e.what());
    }
}

void AdsManager::RequestBanner() {
    try {
        bannerview1 = primary().createBanner(bannerID1, adnet::AdSize::Banner, AdPosition::Top);
        bannerview1->load(adnet::AdRequest{});
        bannerview1->show();
    } catch (const std::exception& e) {
        Log::info(std::string("Request May occure Eception  ") + e.what());
    }
}

// Unlike RequestBanner this does not call show(); ShowBannerRactanguler does that.
void AdsManager::RequestBannerForGameplay() {
    try {
        bannerview2 = primary().createBanner(bannerID2, adnet::AdSize::MediumRectangle, AdPosition::BottomLeft);
        bannerview2->load(adnet::AdRequest{});
    } catch (const std::exception& e) {
        Log::info(std::string("Request May occure Eception  ") + e.what());
    }
}

// Showing a banner that was never requested has nothing to show; the network
// would fail the same way, so it is only logged.
void AdsManager::ShowBanner() {
    if (bannerview1) bannerview1->show();
    else Log::info("ShowBanner: no banner has been requested");
}

void AdsManager::HideBanner() {
    if (bannerview1) bannerview1->hide();
}

void AdsManager::ShowBannerRactanguler() {
    if (bannerview2) bannerview2->show();
    else Log::info("ShowBannerRactanguler: no banner has been requested");
}

void AdsManager::HideBannerRactangular() {
    if (bannerview2) bannerview2->hide();
}

// A move made before the banner exists is dropped, not remembered: RequestBanner starts at Top
// whatever was asked earlier. Values outside the three handled positions leave the banner where it
// is.
void AdsManager::ChangebannerPosition(int pos) {
    if (!bannerview1) return;
    switch (BannerPosition(pos)) {
        case BannerPosition::Top: bannerview1->setPosition(AdPosition::Top); break;
        case BannerPosition::TopLeft: bannerview1->setPosition(AdPosition::TopLeft); break;
        case BannerPosition::TopRight: bannerview1->setPosition(AdPosition::TopRight); break;
        default: break;
    }
}

void AdsManager::ChangeRactangularbannerPosition(int pos) {
    if (!bannerview2) return;
    switch (RectanglePosition(pos)) {
        case RectanglePosition::BottomLeft: bannerview2->setPosition(AdPosition::BottomLeft); break;
        case RectanglePosition::BottomRight: bannerview2->setPosition(AdPosition::BottomRight); break;
        default: break;
    }
}

// A replacement is requested as soon as the interstitial closes, so that it can load before the
// next show.
void AdsManager::HandlefullScreenAdClosed() {
    RequestFullScreen();
    Log::info("iss Adds Cloased????");
}

// Prefers the primary interstitial. A successful show returns at once, and its replacement comes
// from HandlefullScreenAdClosed.
void AdsManager::ShowfullScreenADMob() {
    if (FullScreenAD && FullScreenAD->isLoaded()) {
        try {
            FullScreenAD->show();
            return;
        } catch (const std::exception& e) {
            Log::info(std::string("Request May occure Eception  ") + e.what());
        }
    }
    // Reached when there is no loaded interstitial or its show() threw. A fresh one is requested
    // for next time, and the video network fills in for this call if it is ready.
    RequestFullScreen();
    if (video().isReady()) {
        video().show();
        return;
    }
    Log::info("Interstitial ad not ready at the moment! Please try again later!");
}

// The reverse preference of ShowfullScreenADMob: video first, then the interstitial. It requests
// nothing itself when neither is ready.
void AdsManager::ShowfullScreenADVideo() {
    if (video().isReady()) {
        video().show();
    } else if (FullScreenAD && FullScreenAD->isLoaded()) {
        try {
            FullScreenAD->show();
        } catch (const std::exception& e) {
            Log::info(std::string("Request May occure Eception  ") + e.what());
        }
    } else {
        Log::info("Interstitial ad not ready at the moment! Please try again later!");
    }
}

void AdsManager::RequestRewarded() {
    try {
        rewardedVideoAd = primary().createRewarded(rewardedID);
        engine::Ref<AdsManager> self(this);
        rewardedVideoAd->onLoaded([self] {
            if (self) self->HandleRewardedAdLoaded();
        });
        rewardedVideoAd->onEarnedReward([self](const adnet::Reward& r) {
            if (self) self->HandleUserEarnedReward(r);
        });
        rewardedVideoAd->onClosed([self] {
            if (self) self->HandleRewardedAdClosed();
        });
        // Loading starts after all three callbacks are attached, so even a load that finishes
        // immediately is reported.
        rewardedVideoAd->load(adnet::AdRequest{});
    } catch (const std::exception& e) {
        Log::info(std::string("Request May occure Eception  ") + e.what());
    }
}

bool AdsManager::BackKeyTakenByAd() { return adnet::AdNetworks::of(runtime()).backKey(); }
bool AdsManager::FullScreenShowing() { return adnet::AdNetworks::of(runtime()).showingAd(); }

// Exactly one flag ends up set: 0 picks health, 1 grenades, 2 diamonds, and any other index, such
// as 3 or -1, coins. This comes before the show because the payout happens later, in a callback.
void AdsManager::ShowRewardedAD(int index) {
    ishealth = index == 0;
    isGrenade = index == 1;
    isDaimond = index == 2;
    isCoins = index < 0 || index > 2;
    Log::info("Show ASdsss  ");
    try {
        if (video().isReady()) {
            video().show(mySurfacingId);
            Log::info("Rewarded video shown by the video ad network");
            return;
        }
        Log::info("Rewarded video from the primary ad network");
        // Caught by the handler below, so a missing ad ends as a log line and not as an error for
        // the caller.
        if (!rewardedVideoAd) throw adnet::AdError("no rewarded ad has been requested");
        if (rewardedVideoAd->isLoaded()) {
            rewardedVideoAd->show();
        } else {
            // This call shows nothing: HandleRewardedAdLoaded just logs, so the new ad waits for
            // another ShowRewardedAD.
            RequestRewarded();
            Log::info("Rewarded Ad is not loaded");
        }
    } catch (const std::exception& e) {
        Log::info(std::string("Rewarded Ad is not loaded") + e.what());
    }
}

// The else-if chain pays at most one prize, even if several flags were set, and nothing when none
// is.
void AdsManager::PayReward() {
    if (ishealth) GlobalValue::add(GlobalValue::Healths, kHealthReward);
    else if (isGrenade) GlobalValue::add(GlobalValue::Gernades, kGrenadeReward);
    else if (isDaimond) GlobalValue::add(GlobalValue::Daimonds, kDiamondReward);
    else if (isCoins) GlobalValue::add(GlobalValue::Coins, kCoinReward);
    // A reward is paid once: an interstitial that plays to its end later must not pay it again.
    ishealth = isGrenade = isDaimond = isCoins = false;
}

// The network's amount and type are only logged; what the player gets is the fixed constant for
// the chosen flag. %.15g prints 10.0 as "10", and its longest output, about 22 characters, fits
// the buffer. The next rewarded ad is requested after paying.
void AdsManager::HandleUserEarnedReward(const adnet::Reward& reward) {
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.15g", reward.amount);
    Log::info(std::string("HandleRewardedAdRewarded event received for ") + amount + " " + reward.type);
    PayReward();
    RequestRewarded();
}

void AdsManager::HandleRewardedAdLoaded() { Log::info("HandleRewardedAdLoaded event received"); }
void AdsManager::HandleRewardedAdClosed() { Log::info("HandleRewardedAdClosed event received"); }

// Readiness is polled with isReady() at the moment of showing, so this event needs no work.
void AdsManager::OnVideoAdsReady(const std::string&) {}
void AdsManager::OnVideoAdsDidError(const std::string&) {}
void AdsManager::OnVideoAdsDidStart(const std::string&) {}

// Interstitial videos arrive here too, which is why a finished one must match the rewarded
// placement and have a prize pending before it pays.
void AdsManager::OnVideoAdsDidFinish(const std::string& placement, adnet::ShowResult result) {
    switch (result) {
        case adnet::ShowResult::Failed: Log::warning("The ad did not finish due to an error."); break;
        case adnet::ShowResult::Skipped: Log::info("you did not recive  reward"); break;
        case adnet::ShowResult::Finished:
            // Only the rewarded placement pays, and only what was chosen.
            if (placement == mySurfacingId && rewardPending()) PayReward();
            break;
    }
}

}  // namespace sortie
