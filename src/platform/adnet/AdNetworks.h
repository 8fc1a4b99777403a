#pragma once
// Our offline ad networks: they load, show, time and finish ads in unscaled
// game time, and can be told what to do with every later load or show:
//   fill   - loads; when shown, waits for the player to close it
//   finish - loads; when shown, plays to the end by itself
//   skip   - loads; when shown, is skipped at once
//   nofill - loads nothing
//   error  - the load fails with an error
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adnet/PrimaryAdNetwork.h"
#include "platform/adnet/VideoAdNetwork.h"
#include "platform/engine/Runtime.h"

namespace adnet {

enum class OfflineMode { Fill, NoFill, Error, Skip, Finish };
std::optional<OfflineMode> parseMode(std::string_view text);
const char* modeName(OfflineMode mode);

enum class Network { Primary, Video };
std::optional<Network> parseNetwork(std::string_view text);

class OfflinePrimaryNetwork;
class OfflineVideoNetwork;

// What is on screen while a full-screen ad plays.
struct AdScreenState {
    enum class Kind { None, Interstitial, Rewarded, Video };
    Kind kind = Kind::None;
    std::string label;   // ad unit or placement
    double elapsed = 0;  // seconds on screen
    double duration = 0; // length of the video (0 for a still interstitial)
    OfflineMode mode = OfflineMode::Fill;
};
const char* kindName(AdScreenState::Kind kind);

class AdNetworks : public engine::RuntimeSystem {
public:
    AdNetworks();
    ~AdNetworks() override;
    static AdNetworks& of(engine::Runtime& runtime);

    PrimaryAdNetwork& primary();
    VideoAdNetwork& video();

    void setMode(Network network, OfflineMode mode);
    OfflineMode mode(Network network) const;
    double now() const { return now_; }
    double loadSeconds() const { return loadSeconds_; }
    double videoSeconds() const { return videoSeconds_; }

    // The full-screen ad being shown, and what the player can do to it.
    const AdScreenState& screen() const { return screen_; }
    bool showingAd() const { return screen_.kind != AdScreenState::Kind::None; }
    bool close();  // a video closed after its end counts as finished, before it as skipped
    bool skip();
    // Whether the ad on screen shows its close button (a still ad at once, a video once watched).
    bool closable() const;
    // A full-screen ad takes the back key, as on a phone: it closes the ad when the close
    // button shows and is swallowed otherwise. False when no ad is on screen.
    bool backKey();
    std::vector<std::shared_ptr<BannerView>> banners() const;
    void banners(std::vector<std::shared_ptr<BannerView>>& out) const;

    // Used by the offline networks.
    bool present(AdScreenState::Kind kind, const std::string& label, double duration, OfflineMode mode,
                 std::function<void(ShowResult)> onEnd);
    void later(double delay, std::function<void()> action);  // in unscaled game time

    void beforeFrame(engine::Runtime& runtime) override;

private:
    void end(ShowResult result);

    std::unique_ptr<OfflinePrimaryNetwork> primary_;
    std::unique_ptr<OfflineVideoNetwork> video_;
    OfflineMode primaryMode_ = OfflineMode::Fill;
    OfflineMode videoMode_ = OfflineMode::Fill;
    double now_ = 0;
    double loadSeconds_ = 0.25;
    double videoSeconds_ = 15;
    AdScreenState screen_;
    std::function<void(ShowResult)> onEnd_;
    struct Timer {
        double at;
        std::function<void()> action;
    };
    std::vector<Timer> timers_;
    engine::Ref<engine::GameObject> screenObject_;
};

}  // namespace adnet
