/*
 * Simulates an ad network with timers instead of a server: a load fills after a delay, and showing
 * an ad hands it to AdNetworks for the screen. The three ad kinds share one loading path, which
 * reads the current OfflineMode to decide between an error, no fill and a delayed fill.
 * Interstitials and rewarded ads must be loaded again before each show, and their handlers run
 * from the end callback given to present(). Banners are never presented: they only hold state,
 * which a drawing pass reads through liveBanners().
 */
#include "platform/adnet/OfflinePrimaryNetwork.h"

#include "platform/adnet/AdNetworks.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"

namespace adnet {

using engine::Log;

namespace {

void say(const std::string& what) { Log::info("primary ad network: " + what); }

// Shared by the three ad kinds: a load that fills after the load time, or not.
class Loadable {
protected:
    explicit Loadable(AdNetworks& n, std::string id) : networks_(n), id_(std::move(id)) {}

    // Self is the concrete ad class, so the timer can hold a weak_ptr to the whole ad and still
    // reach the members kept here.
    template <class Self>
    void startLoad(const std::shared_ptr<Self>& self, const char* what) {
        OfflineMode mode = networks_.mode(Network::Primary);
        // Thrown before any state changes: an ad that was already loaded stays loaded, and a load
        // still pending may still fill.
        if (mode == OfflineMode::Error) throw AdError(std::string("no connection: could not load ") + what + " " + id_);
        // Each accepted load outdates the ones before it. With two loads in a row the timers carry
        // 1 and 2; the first fires, finds generation_ at 2 and returns, so only the second fills.
        // A no-fill load counts too, so an older timer can't fill the ad after it.
        ++generation_;
        loaded_ = false;
        if (mode == OfflineMode::NoFill) {
            say(std::string("no fill for ") + what + " " + id_);
            return;
        }
        // Weak, so a pending timer doesn't keep an ad alive that its holder has let go.
        std::weak_ptr<Self> weak = self;
        unsigned gen = generation_;
        networks_.later(networks_.loadSeconds(), [weak, gen, what] {
            auto s = weak.lock();
            if (!s || s->generation_ != gen) return;  // released or loaded again since
            s->loaded_ = true;
            say(std::string(what) + " " + s->id_ + " loaded");
            s->filled();
        });
    }
    // Runs after loaded_ is set; kinds with nobody to tell keep this empty body.
    virtual void filled() {}

    // Held by reference, so it has to outlive the ads made from it.
    AdNetworks& networks_;
    std::string id_;
    bool loaded_ = false;
    unsigned generation_ = 0;
};

// Loaded and visible are independent flags: show() before the fill is fine, and hide() doesn't
// cost the banner its fill.
class OfflineBanner final : public BannerView, public Loadable, public std::enable_shared_from_this<OfflineBanner> {
public:
    OfflineBanner(AdNetworks& n, std::string id, AdSize size, AdPosition pos)
        : Loadable(n, std::move(id)), size_(size), position_(pos) {}
    void load(const AdRequest&) override { startLoad(shared_from_this(), "banner"); }
    void show() override { visible_ = true; }
    void hide() override { visible_ = false; }
    void setPosition(AdPosition p) override { position_ = p; }
    AdPosition position() const override { return position_; }
    AdSize size() const override { return size_; }
    bool isLoaded() const override { return loaded_; }
    bool isVisible() const override { return visible_; }
    const std::string& adUnitId() const override { return id_; }

private:
    AdSize size_;
    AdPosition position_;
    bool visible_ = false;
};

class OfflineInterstitial final : public InterstitialAd,
                                  public Loadable,
                                  public std::enable_shared_from_this<OfflineInterstitial> {
public:
    OfflineInterstitial(AdNetworks& n, std::string id) : Loadable(n, std::move(id)) {}
    void onClosed(std::function<void()> h) override { closed_.push_back(std::move(h)); }
    void load(const AdRequest&) override { startLoad(shared_from_this(), "interstitial"); }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        if (!loaded_) throw AdError("interstitial " + id_ + " is not loaded");
        OfflineMode mode = networks_.mode(Network::Primary);
        // Cleared before the end callback can run, so a close handler already sees isLoaded() as
        // false and has to load again for the next show.
        loaded_ = false;  // an ad is seen once
        std::weak_ptr<OfflineInterstitial> weak = shared_from_this();
        // A negative setting counts as 0, so -3 gives a zero duration.
        double seconds = std::max(0.0, engine::Settings::getNumber("adnet.interstitialSeconds", 5));
        // The result is ignored, so close handlers run after a failed show as well. The lock keeps
        // the ad alive while they run, and looping over a copy lets a handler call onClosed()
        // without upsetting the loop; a handler added that way first runs at the next end.
        auto end = [weak](ShowResult) {
            if (auto s = weak.lock())
                for (auto& h : std::vector(s->closed_)) h();
        };
        // This failure isn't thrown: the close handlers run inside show(), before it returns to
        // the caller.
        if (mode == OfflineMode::Error) {
            say("interstitial " + id_ + " failed to show");
            end(ShowResult::Failed);
            return;
        }
        if (!networks_.present(AdScreenState::Kind::Interstitial, id_, seconds, mode, end))
            throw AdError("another ad is on screen");
    }

private:
    std::vector<std::function<void()>> closed_;
};

class OfflineRewarded final : public RewardedAd, public Loadable, public std::enable_shared_from_this<OfflineRewarded> {
public:
    OfflineRewarded(AdNetworks& n, std::string id) : Loadable(n, std::move(id)) {}
    void onLoaded(std::function<void()> h) override { loadedHandlers_.push_back(std::move(h)); }
    void onEarnedReward(std::function<void(const Reward&)> h) override { earned_.push_back(std::move(h)); }
    void onClosed(std::function<void()> h) override { closed_.push_back(std::move(h)); }
    void load(const AdRequest&) override { startLoad(shared_from_this(), "rewarded ad"); }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        if (!loaded_) throw AdError("rewarded ad " + id_ + " is not loaded");
        OfflineMode mode = networks_.mode(Network::Primary);
        loaded_ = false;
        std::weak_ptr<OfflineRewarded> weak = shared_from_this();
        // Reward handlers run before close handlers, so by the time a game hears of the close it
        // knows whether the reward came. A skipped or failed ad goes straight to the close
        // handlers. If the ad has been released meanwhile, neither kind runs.
        auto end = [weak](ShowResult result) {
            auto s = weak.lock();
            if (!s) return;
            if (result == ShowResult::Finished) {
                // Read when the ad ends, not when it starts, so a setting changed during the video
                // counts.
                Reward r{engine::Settings::getNumber("adnet.rewardAmount", 1),
                         engine::Settings::getString("adnet.rewardType", "reward")};
                for (auto& h : std::vector(s->earned_)) h(r);
            }
            for (auto& h : std::vector(s->closed_)) h();
        };
        if (mode == OfflineMode::Error) {
            say("rewarded ad " + id_ + " failed to show");
            end(ShowResult::Failed);
            return;
        }
        if (!networks_.present(AdScreenState::Kind::Rewarded, id_, networks_.videoSeconds(), mode, end))
            throw AdError("another ad is on screen");
    }

    // A handler may call show() at once, since loaded_ is already true here.
    void filled() override {
        for (auto& h : std::vector(loadedHandlers_)) h();
    }

private:
    std::vector<std::function<void()>> loadedHandlers_;
    std::vector<std::function<void(const Reward&)>> earned_;
    std::vector<std::function<void()>> closed_;
};

}  // namespace

std::shared_ptr<BannerView> OfflinePrimaryNetwork::createBanner(const std::string& id, AdSize size, AdPosition pos) {
    auto b = std::make_shared<OfflineBanner>(networks_, id, size, pos);
    // Only a weak reference is kept: the caller's pointer decides how long the banner lives and is
    // drawn.
    banners_.push_back(b);
    return b;
}

std::shared_ptr<InterstitialAd> OfflinePrimaryNetwork::createInterstitial(const std::string& id) {
    return std::make_shared<OfflineInterstitial>(networks_, id);
}

std::shared_ptr<RewardedAd> OfflinePrimaryNetwork::createRewarded(const std::string& id) {
    return std::make_shared<OfflineRewarded>(networks_, id);
}

std::vector<std::shared_ptr<BannerView>> OfflinePrimaryNetwork::liveBanners() const {
    std::vector<std::shared_ptr<BannerView>> out;
    liveBanners(out);
    return out;
}

// Refills the list in creation order, dropping entries for released banners on the way; banners_
// is mutable so that this can happen in a const call. The pointers put in the list are strong, so
// a kept list holds its banners alive until it is next cleared or refilled.
void OfflinePrimaryNetwork::liveBanners(std::vector<std::shared_ptr<BannerView>>& out) const {
    out.clear();
    std::erase_if(banners_, [](auto& w) { return w.expired(); });
    for (auto& w : banners_)
        if (auto b = w.lock()) out.push_back(b);
}

}  // namespace adnet
