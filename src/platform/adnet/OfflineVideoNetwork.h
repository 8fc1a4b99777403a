/*
 * Declares the offline video network, whose state is a listener list and three flags that follow
 * one ad from load to show.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/adnet/VideoAdNetwork.h"

namespace adnet {

class AdNetworks;

class OfflineVideoNetwork : public VideoAdNetwork {
public:
    explicit OfflineVideoNetwork(AdNetworks& networks) : networks_(networks) {}
    void addListener(VideoAdListener* listener) override;
    void removeListener(VideoAdListener* listener) override;
    void initialize(const std::string& gameId, bool testMode) override;
    bool isReady() const override;
    void show() override;
    void show(const std::string& placement) override;

    // Also the name given with every ready event, whichever placement is shown later.
    static constexpr const char* kDefaultPlacement = "video";

private:
    void fill();  // (re)loads after the load time, as the real network does after each show
    void finish(const std::string& placement, ShowResult result);
    template <class F>
    void tell(F&& f);

    AdNetworks& networks_;
    // Not owned: a listener has to be removed before it is destroyed.
    std::vector<VideoAdListener*> listeners_;
    bool initialized_ = false;
    // True from the end of a load until the next show.
    bool filled_ = false;
    bool filling_ = false;
};

}  // namespace adnet
