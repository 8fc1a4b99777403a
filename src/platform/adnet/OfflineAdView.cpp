/*
 * Draws the test banners and full-screen ads as ordinary interface widgets, created once and then
 * reused. build() makes them hidden; onLateFrame() then reads the state held by AdNetworks and
 * brings the widgets into line with it, writing texts only when something shown has changed. Taps
 * go the other way: the buttons call close() and skip() on AdNetworks, and a later refresh shows
 * the outcome. covers() and refreshBanners() both place banners through bannerFrame(), so the area
 * reported to the interface matches the one drawn.
 */
#include "platform/adnet/OfflineAdView.h"

#include <cmath>

#include "platform/adnet/AdNetworks.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/UISystem.h"

namespace adnet {

using namespace engine;

namespace {

// Banners that can be drawn at once; a fifth visible one gets no slot and is not reported as a
// cover either.
constexpr int kBannerSlots = 4;

// Both anchors are the same point, so the node keeps a fixed size in canvas units; with anchor and
// pivot {1, 0} it hangs from the parent's top right corner.
GameObject& node(Runtime& rt, GameObject& parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    GameObject& o = rt.createObject(name, &parent);
    Rect* r = o.addComponent<Rect>();
    r->anchorMin = r->anchorMax = anchor;
    r->pivot = pivot;
    r->position = position;
    r->size = size;
    return o;
}

Label& text(Runtime& rt, GameObject& parent, const char* name, const char* value, float size, Color color) {
    GameObject& o = rt.createObject(name, &parent);
    o.addComponent<Rect>()->stretch();
    Label* l = o.addComponent<Label>();
    l->text = value;
    l->fontSize = size;
    l->color = color;
    return *l;
}

Image& paint(GameObject& o, Color c, const char* sprite = nullptr, float border = 0) {
    Image* i = o.addComponent<Image>();
    i->color = c;
    // The shipped sprites may be missing from a trimmed content folder; a plain panel will do.
    if (sprite) i->sprite = Texture::load(sprite);
    if (i->sprite) i->border = Vec4(border);
    return *i;
}

}  // namespace

void OfflineAdView::onCreated() {
    build();
    // The callback holds a bare this, so onDestroyed() has to clear it before the view goes.
    // build() comes first because covers() counts the slots it makes.
    runtime().system<UISystem>().setCoverSource(this, [this](Vec2 screen, std::vector<ScreenRect>& out) { covers(screen, out); });
}

void OfflineAdView::onDestroyed() {
    // The result of findSystem() is tested, so teardown also works when there is no interface
    // system any more.
    if (UISystem* ui = runtime().findSystem<UISystem>()) ui->clearCoverSource(this);
}

ScreenRect OfflineAdView::bannerFrame(const BannerView& b, Vec2 screen) const {
    const float s = bannerCanvas_ ? bannerCanvas_->scaleFor(screen.x, screen.y) : Canvas{}.scaleFor(screen.x, screen.y);
    // Dp sizes of the real formats at two canvas units a dp.
    const Vec2 size = (b.size() == AdSize::MediumRectangle ? Vec2(600, 500) : Vec2(640, 100)) * s;
    Vec2 anchor{0.5f, 0};
    switch (b.position()) {
        case AdPosition::Top: anchor = {0.5f, 0}; break;
        case AdPosition::TopLeft: anchor = {0, 0}; break;
        case AdPosition::TopRight: anchor = {1, 0}; break;
        case AdPosition::Bottom: anchor = {0.5f, 1}; break;
        case AdPosition::BottomLeft: anchor = {0, 1}; break;
        case AdPosition::BottomRight: anchor = {1, 1}; break;
    }
    // The anchor shares out the space left over: on a screen of 1280 by 720 at scale 1, a Banner
    // at BottomRight lands at x = (1280 - 640) * 1 = 640 and y = (720 - 100) * 1 = 620, and one at
    // Top at x = 320, y = 0.
    return {(screen.x - size.x) * anchor.x, (screen.y - size.y) * anchor.y, size.x, size.y};
}

void OfflineAdView::covers(Vec2 screen, std::vector<ScreenRect>& out) const {
    runtime().system<AdNetworks>().banners(coverBanners_);
    size_t shown = 0;
    // shown++ is reached just for visible, loaded banners, so the count runs as "used" does in
    // refreshBanners() and stops at the same number of slots.
    for (auto& b : coverBanners_)
        if (b->isVisible() && b->isLoaded() && shown++ < slots_.size()) out.push_back(bannerFrame(*b, screen));
    coverBanners_.clear();
}

void OfflineAdView::build() {
    Runtime& rt = runtime();
    // Banners sit over the game's screens but under its dialogs, which dim them too; a
    // full-screen ad covers everything.
    GameObject& bannerCanvas = rt.createObject("BannerCanvas", &gameObject());
    bannerCanvas_ = bannerCanvas.addComponent<Canvas>();
    bannerCanvas_->sortOrder = kBannerSortOrder;
    GameObject& canvasObject = rt.createObject("AdCanvas", &gameObject());
    canvasObject.addComponent<Canvas>()->sortOrder = kScreenSortOrder;

    for (int i = 0; i < kBannerSlots; ++i) {
        GameObject& b = node(rt, bannerCanvas, "Banner", {0.5f, 0}, {0.5f, 0}, {0, 0}, {640, 100});
        paint(b, {0.96f, 0.96f, 0.97f, 1}, "textures/panel.png", 12);
        Label& l = text(rt, b, "Text", "", 28, {0.15f, 0.18f, 0.25f, 1});
        b.setActive(false);
        slots_.push_back({&b, b.getComponent<Rect>(), &l, nullptr});
    }

    GameObject& s = node(rt, canvasObject, "Screen", {0, 0}, {0, 0}, {0, 0}, {0, 0});
    s.getComponent<Rect>()->stretch();
    paint(s, {0.05f, 0.06f, 0.09f, 0.97f});  // stops taps reaching the game underneath
    GameObject& titleBox = node(rt, s, "Title", {0.5f, 0.3f}, {0.5f, 0.5f}, {0, 0}, {1000, 110});
    title_ = &text(rt, titleBox, "Text", "", 64, {1, 1, 1, 1});
    GameObject& bodyBox = node(rt, s, "Body", {0.5f, 0.45f}, {0.5f, 0.5f}, {0, 0}, {1000, 80});
    body_ = &text(rt, bodyBox, "Text", "", 32, {0.7f, 0.74f, 0.8f, 1});

    GameObject& cd = node(rt, s, "Countdown", {0.5f, 0.62f}, {0.5f, 0.5f}, {0, 0}, {800, 70});
    countdownText_ = &text(rt, cd, "Text", "", 36, {1, 0.85f, 0.3f, 1});
    GameObject& bar = node(rt, s, "Progress", {0.5f, 0.72f}, {0.5f, 0.5f}, {0, 0}, {800, 18});
    paint(bar, {0.2f, 0.22f, 0.28f, 1});
    GameObject& fill = node(rt, bar, "Fill", {0, 0}, {0, 0}, {0, 0}, {0, 0});
    fill.getComponent<Rect>()->stretch();
    progressFill_ = &paint(fill, {1, 0.78f, 0.2f, 1});
    progressFill_->fill = ImageFill::Horizontal;

    // Touch-sized controls in the corners, as real ad screens put them.
    GameObject& close = node(rt, s, "Close", {1, 0}, {1, 0}, {-24, 24}, {110, 110});
    paint(close, {1, 1, 1, 0.16f}, "textures/knob.png");
    text(rt, close, "Text", "\u2715", 56, {1, 1, 1, 1});
    close.addComponent<Button>()->onClick.addListener([this] { AdNetworks::of(runtime()).close(); });
    GameObject& skip = node(rt, s, "Skip", {1, 1}, {1, 1}, {-32, -32}, {280, 100});
    paint(skip, {1, 1, 1, 0.16f}, "textures/button.png", 18);
    text(rt, skip, "Text", "Skip \u2192", 40, {1, 1, 1, 1});
    skip.addComponent<Button>()->onClick.addListener([this] { AdNetworks::of(runtime()).skip(); });
    s.setActive(false);

    screen_ = &s;
    close_ = &close;
    skip_ = &skip;
    countdown_ = &cd;
    progress_ = &bar;
    banners_.reserve(kBannerSlots);
}

void OfflineAdView::onLateFrame() {
    refreshBanners();
    refreshScreen();
}

void OfflineAdView::refreshBanners() {
    AdNetworks& ads = AdNetworks::of(runtime());
    ads.banners(banners_);
    size_t used = 0;
    for (auto& b : banners_) {
        if (!b->isVisible() || !b->isLoaded() || used >= slots_.size()) continue;
        // The slot is counted as used even if its object is gone, which keeps the count in step
        // with the one in covers().
        Slot& slot = slots_[used++];
        GameObject* o = slot.object.get();
        if (!o) continue;
        if (!o->activeSelf()) o->setActive(true);
        // Placed from the same frame the interface keeps clear of, in banner-canvas units.
        const Vec2 screen = runtime().system<UISystem>().screenSize();
        const ScreenRect f = bannerFrame(*b, screen);
        const float s = bannerCanvas_->scaleFor(screen.x, screen.y);
        // Anchor and pivot go to the top left corner because bannerFrame() gives a top left
        // position in pixels; dividing by s turns it into canvas units, so x = 640 at scale 2
        // becomes 320.
        slot.rect->anchorMin = slot.rect->anchorMax = slot.rect->pivot = {0, 0};
        slot.rect->position = {f.x / s, f.y / s};
        slot.rect->size = {f.w / s, f.h / s};
        // The pointer serves as an identity and is compared, not followed, so holding it does not
        // keep the banner alive.
        if (slot.shown != b.get()) {
            slot.shown = b.get();
            slot.label->text = (b->size() == AdSize::MediumRectangle ? "<b>Ad</b>\n" : "<b>Ad</b>  ") + b->adUnitId();
        }
    }
    for (size_t i = used; i < slots_.size(); ++i)
        if (GameObject* o = slots_[i].object.get(); o && o->activeSelf()) {
            o->setActive(false);
            // Forgetting the banner makes the text be written again when the slot is next used.
            slots_[i].shown = nullptr;
        }
    banners_.clear();  // keep no banner alive past its owner
}

void OfflineAdView::refreshScreen() {
    AdNetworks& ads = AdNetworks::of(runtime());
    const AdScreenState& st = ads.screen();
    GameObject* s = screen_.get();
    if (!s) return;
    bool on = st.kind != AdScreenState::Kind::None;
    if (s->activeSelf() != on) s->setActive(on);
    if (!on) {
        // Resets the remembered kind, so that the next ad rewrites its texts even when it is of
        // the same kind.
        shownKind_ = -1;
        return;
    }
    bool video = st.kind != AdScreenState::Kind::Interstitial;
    bool ended = ads.closable();
    // Rounded up, so the count reads 1 until the end: with duration 15 and elapsed 14.2 the 0.8
    // left shows as 1. Once elapsed passes duration, the maximum holds it at 0.
    int seconds = video ? int(std::ceil(std::max(0.0, st.duration - st.elapsed))) : 0;
    if (shownKind_ != int(st.kind)) {
        shownKind_ = int(st.kind);
        shownSeconds_ = -1;
        title_->text = st.kind == AdScreenState::Kind::Interstitial ? "<b>Advertisement</b>"
                       : st.kind == AdScreenState::Kind::Rewarded   ? "<b>Rewarded video</b>"
                                                                    : "<b>Video</b>";
        body_->text = "Test ad \u2022 " + st.label;
    }
    // Compared in whole seconds, so the string is built about once a second and not each frame.
    if (seconds != shownSeconds_ || ended != shownEnded_) {
        shownSeconds_ = seconds;
        shownEnded_ = ended;
        bool rewarded = st.kind == AdScreenState::Kind::Rewarded || st.kind == AdScreenState::Kind::Video;
        countdownText_->text = ended ? (rewarded ? "Reward earned" : "")
                                     : (rewarded ? "Reward in " : "Ends in ") + std::to_string(seconds) + " s";
    }
    if (progressFill_) progressFill_->fillAmount = st.duration > 0 ? float(std::min(1.0, st.elapsed / st.duration)) : 1.0f;
    auto show = [](const Ref<GameObject>& r, bool v) {
        if (GameObject* o = r.get(); o && o->activeSelf() != v) o->setActive(v);
    };
    // closable() decides between the two corner buttons: when one is shown, the other is hidden.
    show(close_, ended);
    show(skip_, !ended);
    show(countdown_, video);
    show(progress_, video);
}

}  // namespace adnet
