#pragma once
#include <memory>
#include <string>

#include "platform/adnet/PrimaryAdNetwork.h"
#include "platform/adnet/VideoAdNetwork.h"
#include "platform/engine/Component.h"

namespace sortie {

// The only component that talks to the ad networks: banners, interstitials and
// rewarded videos, and the payout of rewards into the progress store.
class AdsManager : public engine::Component, public adnet::VideoAdListener {
    ENGINE_TYPE(AdsManager)
    static void reflect(engine::TypeBuilder<AdsManager>& t);

    static engine::Ref<AdsManager> Instence;

    std::shared_ptr<adnet::BannerView> bannerview1;
    std::string bannerID1;
    std::shared_ptr<adnet::BannerView> bannerview2;
    std::string bannerID2;
    std::shared_ptr<adnet::InterstitialAd> FullScreenAD;
    std::string fullscreenadID;
    std::shared_ptr<adnet::RewardedAd> rewardedVideoAd;
    std::string rewardedID;
    bool isCoins = false;
    bool isDaimond = false;
    bool isGrenade = false;
    bool ishealth = false;
    std::string gameId;
    bool testMode = false;
    std::string mySurfacingId = "rewardedVideo";

    AdsManager();  // identifiers come from the settings
    void onCreated() override;
    void onFirstFrame() override;
    void onDestroyed() override;

    void RequestFullScreen();
    void RequestBanner();
    void RequestBannerForGameplay();
    void ShowBanner();
    void HideBanner();
    void ShowBannerRactanguler();
    void HideBannerRactangular();
    // Where a banner goes; the values are the codes its operation takes from buttons.
    enum class BannerPosition { Top = 1, TopLeft = 2, TopRight = 3 };
    enum class RectanglePosition { BottomLeft = 1, BottomRight = 2 };
    void ChangebannerPosition(int pos);  // a BannerPosition code; any other is ignored
    void ChangebannerPosition(BannerPosition pos) { ChangebannerPosition(int(pos)); }
    void ChangeRactangularbannerPosition(int pos);  // a RectanglePosition code
    void ChangeRactangularbannerPosition(RectanglePosition pos) { ChangeRactangularbannerPosition(int(pos)); }
    void ShowfullScreenADMob();
    void ShowfullScreenADVideo();
    void RequestRewarded();
    void ShowRewardedAD(int index);
    // The back key while a full-screen ad is up belongs to the ad (closes it when it may be
    // closed); true when the ad took it and the screen below must not see it.
    bool BackKeyTakenByAd();
    // A full-screen ad covers the game right now.
    bool FullScreenShowing();

    // Ad events.
    void HandlefullScreenAdClosed();
    void HandleRewardedAdLoaded();
    void HandleUserEarnedReward(const adnet::Reward& reward);
    void HandleRewardedAdClosed();
    void OnVideoAdsReady(const std::string& placement) override;
    void OnVideoAdsDidError(const std::string& message) override;
    void OnVideoAdsDidStart(const std::string& placement) override;
    void OnVideoAdsDidFinish(const std::string& placement, adnet::ShowResult result) override;

    // Reward amounts, fixed.
    static constexpr int kHealthReward = 2;
    static constexpr int kGrenadeReward = 2;
    static constexpr int kDiamondReward = 50;
    static constexpr int kCoinReward = 100;

    bool rewardPending() const { return ishealth || isGrenade || isDaimond || isCoins; }

private:
    void PayReward();
    adnet::PrimaryAdNetwork& primary();
    adnet::VideoAdNetwork& video();
    bool listening_ = false;
};

}  // namespace sortie
