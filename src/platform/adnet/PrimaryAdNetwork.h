#pragma once
// The primary ad network as the game sees it: banners, interstitials and
// rewarded ads bound to ad-unit identifiers.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace adnet {

// A failure the network reports by throwing (a load it cannot make, a show of nothing).
class AdError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AdRequest {};  // no targeting: every request is the empty one

enum class AdSize { Banner, MediumRectangle };
enum class AdPosition { Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight };
const char* positionName(AdPosition p);

struct Reward {
    double amount = 0;
    std::string type;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void setPosition(AdPosition position) = 0;
    virtual AdPosition position() const = 0;
    virtual AdSize size() const = 0;
    virtual bool isLoaded() const = 0;
    virtual bool isVisible() const = 0;  // asked to show; on screen once loaded
    virtual const std::string& adUnitId() const = 0;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void onClosed(std::function<void()> handler) = 0;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    virtual void onLoaded(std::function<void()> handler) = 0;
    virtual void onEarnedReward(std::function<void(const Reward&)> handler) = 0;
    virtual void onClosed(std::function<void()> handler) = 0;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

class PrimaryAdNetwork {
public:
    virtual ~PrimaryAdNetwork() = default;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<RewardedAd> createRewarded(const std::string& adUnitId) = 0;
};

}  // namespace adnet
