#pragma once
// The video ad network: named placements and a listener told when an ad ends.
#include <string>

namespace adnet {

enum class ShowResult { Failed, Skipped, Finished };
const char* resultName(ShowResult r);

class VideoAdListener {
public:
    virtual ~VideoAdListener() = default;
    virtual void OnVideoAdsReady(const std::string& placement) = 0;
    virtual void OnVideoAdsDidError(const std::string& message) = 0;
    virtual void OnVideoAdsDidStart(const std::string& placement) = 0;
    virtual void OnVideoAdsDidFinish(const std::string& placement, ShowResult result) = 0;
};

class VideoAdNetwork {
public:
    virtual ~VideoAdNetwork() = default;
    virtual void addListener(VideoAdListener* listener) = 0;
    virtual void removeListener(VideoAdListener* listener) = 0;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isReady() const = 0;
    virtual void show() = 0;  // the default placement
    virtual void show(const std::string& placement) = 0;
};

}  // namespace adnet
