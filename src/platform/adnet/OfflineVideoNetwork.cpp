/*
 * Simulates a video ad network that keeps at most one ad in stock and reports to listeners.
 * Starting it triggers the first load; a show uses up the stock, and the end of that ad reports
 * the result and loads the next. The mode is read afresh at each step, so a change takes effect
 * without a restart.
 */
#include "platform/adnet/OfflineVideoNetwork.h"

#include <algorithm>

#include "platform/adnet/AdNetworks.h"
#include "platform/engine/Log.h"

namespace adnet {

using engine::Log;

// Walks a copy, so a listener may add or remove listeners from its callback; one removed midway
// still hears the current event. A std::exception from one listener is logged and the rest are
// still told.
template <class F>
void OfflineVideoNetwork::tell(F&& f) {
    for (auto* l : std::vector(listeners_)) {
        try {
            f(*l);
        } catch (const std::exception& e) {
            Log::error(std::string("video ad listener failed: ") + e.what());
        }
    }
}

void OfflineVideoNetwork::addListener(VideoAdListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void OfflineVideoNetwork::removeListener(VideoAdListener* l) { std::erase(listeners_, l); }

void OfflineVideoNetwork::initialize(const std::string& gameId, bool testMode) {
    if (initialized_) return;
    initialized_ = true;
    Log::info("video ad network: started for game " + gameId + (testMode ? " in test mode" : ""));
    fill();
}

void OfflineVideoNetwork::fill() {
    OfflineMode mode = networks_.mode(Network::Video);
    if (mode == OfflineMode::Error) {
        Log::warning("video ad network: could not load ads (no connection)");
        tell([](VideoAdListener& l) { l.OnVideoAdsDidError("no connection"); });
        return;
    }
    // With filling_ set a load is already pending, and a second timer would announce the same
    // stock twice.
    if (mode == OfflineMode::NoFill || filling_) return;
    filling_ = true;
    networks_.later(networks_.loadSeconds(), [this] {
        // Both flags change before listeners hear of it, so one that calls show() from
        // OnVideoAdsReady finds the ad ready.
        filling_ = false;
        filled_ = true;
        tell([](VideoAdListener& l) { l.OnVideoAdsReady(kDefaultPlacement); });
    });
}

bool OfflineVideoNetwork::isReady() const {
    // Readiness follows what the network is told now: a network that stops filling has nothing to show.
    OfflineMode mode = networks_.mode(Network::Video);
    // filled_ itself is untouched by the mode, so an ad in stock is ready again once the mode
    // allows it, with no new load.
    return initialized_ && filled_ && mode != OfflineMode::NoFill && mode != OfflineMode::Error &&
           !networks_.showingAd();
}

void OfflineVideoNetwork::show() { show(kDefaultPlacement); }

void OfflineVideoNetwork::show(const std::string& placement) {
    if (!isReady()) {
        Log::warning("video ad network: nothing ready to show for " + placement);
        // Listeners get a finish with no start before it.
        finish(placement, ShowResult::Failed);
        return;
    }
    // Spent before OnVideoAdsDidStart, so a listener asking isReady() there gets false.
    filled_ = false;
    OfflineMode mode = networks_.mode(Network::Video);
    tell([&](VideoAdListener& l) { l.OnVideoAdsDidStart(placement); });
    // placement is copied into the callback because the caller's string may be gone when the ad
    // ends.
    networks_.present(AdScreenState::Kind::Video, placement, networks_.videoSeconds(), mode,
                      [this, placement](ShowResult r) {
                          finish(placement, r);
                          fill();  // the network loads the next one by itself
                      });
}

void OfflineVideoNetwork::finish(const std::string& placement, ShowResult result) {
    tell([&](VideoAdListener& l) { l.OnVideoAdsDidFinish(placement, result); });
}

}  // namespace adnet
