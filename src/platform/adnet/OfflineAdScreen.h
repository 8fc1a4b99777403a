#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace adnet {

// The offline networks' own object (persistent, "OfflineAds"): what a player
// does to a full-screen ad arrives here, and its look is drawn from it.
class OfflineAdScreen : public engine::Component {
    ENGINE_TYPE(OfflineAdScreen)
    static void reflect(engine::TypeBuilder<OfflineAdScreen>& t);

    bool Close();  // the close button
    bool Skip();   // the skip button of a video
    std::string showing() const;  // "", "interstitial", "rewarded" or "video"
    float secondsLeft() const;    // of the video on screen
};

}  // namespace adnet
