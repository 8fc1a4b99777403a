/*
 * Runs what the two offline networks share: the clock, the single place for a full-screen ad and a
 * list of delayed events. An ad enters through present() with a handler for its end and leaves
 * through end(), which close(), skip() and the frame step all use to report the result. A frame
 * step first sets the clock and ages the ad on screen, then runs the timers that have come due.
 */
#include "platform/adnet/AdNetworks.h"

#include "platform/adnet/OfflineAdScreen.h"
#include "platform/adnet/OfflineAdView.h"
#include "platform/adnet/OfflinePrimaryNetwork.h"
#include "platform/adnet/OfflineVideoNetwork.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"

namespace adnet {

using engine::Log;

// Matches the exact lower-case word; anything else gives nullopt, which leaves the fallback to the
// caller. The constructor, for one, warns and takes fill.
std::optional<OfflineMode> parseMode(std::string_view t) {
    if (t == "fill") return OfflineMode::Fill;
    if (t == "nofill") return OfflineMode::NoFill;
    if (t == "error") return OfflineMode::Error;
    if (t == "skip") return OfflineMode::Skip;
    if (t == "finish") return OfflineMode::Finish;
    return std::nullopt;
}

const char* modeName(OfflineMode m) {
    switch (m) {
        case OfflineMode::Fill: return "fill";
        case OfflineMode::NoFill: return "nofill";
        case OfflineMode::Error: return "error";
        case OfflineMode::Skip: return "skip";
        case OfflineMode::Finish: return "finish";
    }
    // Reached only by a number cast to the enum that matches none of its values; the other name
    // functions end the same way.
    return "fill";
}

std::optional<Network> parseNetwork(std::string_view t) {
    if (t == "primary") return Network::Primary;
    if (t == "video") return Network::Video;
    return std::nullopt;
}

const char* kindName(AdScreenState::Kind k) {
    switch (k) {
        case AdScreenState::Kind::None: return "none";
        case AdScreenState::Kind::Interstitial: return "interstitial";
        case AdScreenState::Kind::Rewarded: return "rewarded";
        case AdScreenState::Kind::Video: return "video";
    }
    return "none";
}

const char* positionName(AdPosition p) {
    switch (p) {
        case AdPosition::Top: return "top";
        case AdPosition::TopLeft: return "top left";
        case AdPosition::TopRight: return "top right";
        case AdPosition::Bottom: return "bottom";
        case AdPosition::BottomLeft: return "bottom left";
        case AdPosition::BottomRight: return "bottom right";
    }
    return "top";
}

const char* resultName(ShowResult r) {
    switch (r) {
        case ShowResult::Failed: return "failed";
        case ShowResult::Skipped: return "skipped";
        case ShowResult::Finished: return "finished";
    }
    return "failed";
}

// primary_ and video_ are declared before the modes, clock and timers, so the networks get this
// object before those members are initialised. Their constructors may keep the reference but must
// not use it yet.
AdNetworks::AdNetworks()
    : primary_(std::make_unique<OfflinePrimaryNetwork>(*this)), video_(std::make_unique<OfflineVideoNetwork>(*this)) {
    auto modeSetting = [](const char* key) {
        std::string text = engine::Settings::getString(key, "fill");
        auto m = parseMode(text);
        if (!m) Log::warning(std::string("Setting ") + key + " = '" + text + "' is not an ad mode; using fill");
        return m.value_or(OfflineMode::Fill);
    };
    primaryMode_ = modeSetting("adnet.primary.mode");
    videoMode_ = modeSetting("adnet.video.mode");
    // A negative setting becomes 0, which makes a load due at the next timer scan instead of
    // giving it a time in the past.
    loadSeconds_ = std::max(0.0, engine::Settings::getNumber("adnet.loadSeconds", 0.25));
    videoSeconds_ = std::max(0.0, engine::Settings::getNumber("adnet.videoSeconds", 15));
}

// Defined here because the header only forward-declares the two networks, and unique_ptr needs the
// complete types to delete them.
AdNetworks::~AdNetworks() = default;

AdNetworks& AdNetworks::of(engine::Runtime& runtime) {
    AdNetworks& n = runtime.system<AdNetworks>();
    // screenObject_ is set after both components are added, so nothing that runs during
    // addComponent may call of(): it would find no object and start building another.
    if (!n.screenObject_) {
        auto& o = runtime.createObject("OfflineAds");
        runtime.keepAcrossLoads(o);
        o.addComponent<OfflineAdScreen>();
        o.addComponent<OfflineAdView>();
        n.screenObject_ = &o;
    }
    return n;
}

PrimaryAdNetwork& AdNetworks::primary() { return *primary_; }
VideoAdNetwork& AdNetworks::video() { return *video_; }

void AdNetworks::setMode(Network network, OfflineMode mode) {
    (network == Network::Primary ? primaryMode_ : videoMode_) = mode;
    Log::info(std::string(network == Network::Primary ? "primary" : "video") + " ad network: next ads " + modeName(mode));
}

OfflineMode AdNetworks::mode(Network network) const {
    return network == Network::Primary ? primaryMode_ : videoMode_;
}

std::vector<std::shared_ptr<BannerView>> AdNetworks::banners() const { return primary_->liveBanners(); }
void AdNetworks::banners(std::vector<std::shared_ptr<BannerView>>& out) const { primary_->liveBanners(out); }

bool AdNetworks::present(AdScreenState::Kind kind, const std::string& label, double duration, OfflineMode mode,
                         std::function<void(ShowResult)> onEnd) {
    // A refused ad leaves the current one untouched, and its onEnd is dropped without being
    // called, so the caller has to act on the false.
    if (showingAd()) return false;
    screen_ = {kind, label, 0, duration, mode};
    onEnd_ = std::move(onEnd);
    Log::info(std::string("ad on screen: ") + kindName(kind) + " " + label);
    return true;
}

// The delay counts from the clock of the latest frame step. Even a delay of 0 waits for the next
// timer scan, so the action does not run inside this call.
void AdNetworks::later(double delay, std::function<void()> action) { timers_.push_back({now_ + delay, std::move(action)}); }

bool AdNetworks::close() {
    if (!showingAd()) return false;
    // Elapsed time is a sum of frame times and can end a hair short of the duration, hence the
    // small tolerance. A 15 s rewarded ad closed at 9 s is skipped, at 15 s finished; an
    // interstitial is finished whenever it is closed.
    bool watched = screen_.elapsed + 1e-9 >= screen_.duration;
    end(screen_.kind == AdScreenState::Kind::Interstitial || watched ? ShowResult::Finished : ShowResult::Skipped);
    return true;
}

bool AdNetworks::closable() const {
    return showingAd() &&
           (screen_.kind == AdScreenState::Kind::Interstitial || screen_.elapsed + 1e-9 >= screen_.duration);
}

bool AdNetworks::backKey() {
    if (!showingAd()) return false;
    if (closable()) close();
    return true;
}

bool AdNetworks::skip() {
    if (!showingAd()) return false;
    // Unlike close(), this reports a skip however long the ad has run.
    end(ShowResult::Skipped);
    return true;
}

void AdNetworks::end(ShowResult result) {
    Log::info(std::string("ad off screen: ") + kindName(screen_.kind) + " " + screen_.label + " (" + resultName(result) + ")");
    // The screen and the handler are emptied before the callback runs, so the callback can present
    // the next ad at once. Cleared afterwards, present() would refuse that ad because the old one
    // still counted as showing.
    screen_ = {};
    auto callback = std::move(onEnd_);
    // A moved-from function is in an unspecified state, so it is emptied explicitly.
    onEnd_ = nullptr;
    if (!callback) return;
    try {
        callback(result);
    } catch (const std::exception& e) {
        Log::error(std::string("ad end handler failed: ") + e.what());
    }
}

void AdNetworks::beforeFrame(engine::Runtime& runtime) {
    double dt = runtime.time().unscaledDeltaTime;
    // Set before any handler runs, so that a later() called from one counts from this frame and
    // not the previous one.
    now_ = runtime.time().unscaledTime;
    if (showingAd()) {
        screen_.elapsed += dt;
        // A skip-mode ad goes at the first frame step after it is presented. Fill matches neither
        // branch and stays until it is closed or skipped.
        if (screen_.mode == OfflineMode::Skip) end(ShowResult::Skipped);
        else if (screen_.mode == OfflineMode::Finish && screen_.elapsed + 1e-9 >= screen_.duration)
            end(ShowResult::Finished);
    }
    // Timers may add timers; run the due ones of this moment only.
    std::vector<Timer> due;
    // After an erase the next timer has moved into position i, so i advances only when a timer is
    // kept.
    for (size_t i = 0; i < timers_.size();) {
        if (timers_[i].at <= now_ + 1e-9) {
            due.push_back(std::move(timers_[i]));
            timers_.erase(timers_.begin() + long(i));
        } else {
            ++i;
        }
    }
    // Due timers run in the order they were added, not by time: with 2.0 added before 1.5, a frame
    // at 2.1 runs the 2.0 one first. An exception is logged per timer, so the rest still run.
    for (auto& t : due) {
        try {
            t.action();
        } catch (const std::exception& e) {
            Log::error(std::string("ad network event failed: ") + e.what());
        }
    }
}

}  // namespace adnet
