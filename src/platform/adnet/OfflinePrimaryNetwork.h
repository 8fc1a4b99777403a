#pragma once
#include <memory>
#include <vector>

#include "platform/adnet/PrimaryAdNetwork.h"

namespace adnet {

class AdNetworks;

class OfflinePrimaryNetwork : public PrimaryAdNetwork {
public:
    explicit OfflinePrimaryNetwork(AdNetworks& networks) : networks_(networks) {}
    std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<RewardedAd> createRewarded(const std::string& adUnitId) override;

    // Banners still held by someone, for drawing.
    std::vector<std::shared_ptr<BannerView>> liveBanners() const;
    void liveBanners(std::vector<std::shared_ptr<BannerView>>& out) const;  // into a kept list: no allocation a frame

private:
    AdNetworks& networks_;
    mutable std::vector<std::weak_ptr<BannerView>> banners_;
};

}  // namespace adnet
