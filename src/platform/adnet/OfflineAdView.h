#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/render/ScreenRect.h"

namespace engine {
class Button;
class Canvas;
class Image;
class Label;
class Rect;
}  // namespace engine

namespace adnet {

class BannerView;

// How the offline ads look: banners where the game put them, a full-screen
// interstitial with a close button, and videos with a countdown and a skip button.
// Lives on the "OfflineAds" object; its buttons are real widgets, so a tap works.
class OfflineAdView : public engine::Component {
    ENGINE_TYPE(OfflineAdView)
    static void reflect(engine::TypeBuilder<OfflineAdView>&) {}

    void onCreated() override;
    void onDestroyed() override;
    void onLateFrame() override;

    // Where a banner shows on a screen of this size, in pixels: at its position's corner or
    // edge, in the format's dp size at two canvas units a dp on the banner canvas. The
    // interface is told these as its covers, so panels keep clear of the banners that are up.
    engine::ScreenRect bannerFrame(const BannerView& banner, engine::Vec2 screen) const;

    // Canvas orders: game screens below the banners, the game's dialogs (which dim the
    // banners) between the banners and the full-screen ads.
    static constexpr int kBannerSortOrder = 900;
    static constexpr int kScreenSortOrder = 1000;

private:
    struct Slot {
        engine::Ref<engine::GameObject> object;
        engine::Rect* rect = nullptr;
        engine::Label* label = nullptr;
        const void* shown = nullptr;  // the banner it shows, to rewrite texts only on change
    };
    void build();
    void covers(engine::Vec2 screen, std::vector<engine::ScreenRect>& out) const;
    void refreshBanners();
    void refreshScreen();

    engine::Ref<engine::GameObject> screen_, close_, skip_, countdown_, progress_;
    engine::Label* title_ = nullptr;
    engine::Label* body_ = nullptr;
    engine::Label* countdownText_ = nullptr;
    engine::Image* progressFill_ = nullptr;
    std::vector<Slot> slots_;
    std::vector<std::shared_ptr<BannerView>> banners_;
    mutable std::vector<std::shared_ptr<BannerView>> coverBanners_;
    engine::Canvas* bannerCanvas_ = nullptr;
    int shownKind_ = -1;
    int shownSeconds_ = -1;
    bool shownEnded_ = false;
};

}  // namespace adnet
