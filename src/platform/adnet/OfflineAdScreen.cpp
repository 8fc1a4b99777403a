/*
 * Offers the full-screen ad to reflection as two properties and two methods. It keeps no state:
 * each call asks the shared networks afresh.
 */
#include "platform/adnet/OfflineAdScreen.h"

#include <algorithm>

#include "platform/adnet/AdNetworks.h"

namespace adnet {

void OfflineAdScreen::reflect(engine::TypeBuilder<OfflineAdScreen>& t) {
    t.property("showing", &OfflineAdScreen::showing)
        .property("secondsLeft", &OfflineAdScreen::secondsLeft)
        .method("Close", &OfflineAdScreen::Close)
        .method("Skip", &OfflineAdScreen::Skip);
}

bool OfflineAdScreen::Close() { return AdNetworks::of(runtime()).close(); }
bool OfflineAdScreen::Skip() { return AdNetworks::of(runtime()).skip(); }

std::string OfflineAdScreen::showing() const {
    auto& s = AdNetworks::of(runtime()).screen();
    return s.kind == AdScreenState::Kind::None ? "" : kindName(s.kind);
}

// Held at 0 once the time is up: 17 s into a 15 s video gives 0, not -2, and a still ad with
// duration 0 gives 0 from the start.
float OfflineAdScreen::secondsLeft() const {
    auto& s = AdNetworks::of(runtime()).screen();
    return s.kind == AdScreenState::Kind::None ? 0.0f : float(std::max(0.0, s.duration - s.elapsed));
}

}  // namespace adnet
