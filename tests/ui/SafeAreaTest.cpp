// Rects that keep clear of the screen's covers (banners): where they go, how they shrink.
#include <gtest/gtest.h>

#include <vector>

#include "app/TypeCatalog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/SafeArea.h"
#include "platform/engine/ui/UISystem.h"

using namespace engine;

namespace {

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(SafeAreaFree, PicksTheFreeRectangleThatHoldsTheContentBest) {
    const ScreenRect screen{0, 0, 1280, 720};
    struct Case {
        const char* name;
        std::vector<ScreenRect> covers;
        Vec2 need;
        ScreenRect expected;
        float scale;
        ScreenRect current{};  // where the rect is laid out; none: the larger free part wins
    };
    const Case cases[] = {
        {"nothing over the screen", {}, {520, 520}, screen, 1},
        {"a cover off the screen", {{1300, 0, 100, 100}}, {520, 520}, screen, 1},
        {"a top banner: below it", {{320, 0, 640, 100}}, {340, 86}, {0, 100, 1280, 620}, 1},
        {"top right and bottom right: left of both",
         {{640, 0, 640, 100}, {680, 220, 600, 500}}, {520, 520}, {0, 0, 640, 720}, 1},
        {"top left and bottom left: right of both",
         {{0, 0, 640, 100}, {0, 220, 600, 500}}, {600, 600}, {640, 0, 640, 720}, 1},
        // The largest free part is a wide strip, but only the narrow column holds a tall card.
        {"the one that fits beats the larger one",
         {{0, 0, 900, 400}}, {300, 600}, {900, 0, 380, 720}, 1},
        // A health bar in the top left corner beside a top banner stays in its corner.
        {"both fit: the one it moves least to reach", {{308, 0, 664, 112}}, {300, 44}, {0, 0, 308, 720}, 1,
         {24, 18, 300, 44}},
        {"both fit, nothing laid out: the larger", {{308, 0, 664, 112}}, {300, 44}, {0, 112, 1280, 608}, 1},
        {"too big anywhere: shrunk into the best",
         {{640, 0, 640, 100}, {680, 220, 600, 500}}, {860, 560}, {0, 100, 680, 620}, 680.0f / 860.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float scale = 0;
        ScreenRect r = SafeArea::freeArea(screen, c.covers, c.need, &scale, c.current.w > 0 ? &c.current : nullptr);
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.w, c.expected.w);
        EXPECT_FLOAT_EQ(r.h, c.expected.h);
        EXPECT_NEAR(scale, c.scale, 1e-4);
        for (const ScreenRect& cover : c.covers) EXPECT_FALSE(overlap(r, cover.intersect(screen)));
    }
}

class SafeAreaLayout : public ::testing::Test {
protected:
    void SetUp() override {
        sortie::registerAllTypes();
        GameObject& canvas = rt.createObject("Canvas");
        canvas.addComponent<Canvas>()->matchWidthOrHeight = 1;
        GameObject& card = rt.createObject("Card", &canvas);
        cardRect = card.addComponent<Rect>();
        cardRect->size = {600, 500};
        area = card.addComponent<SafeArea>();
        area->margin = 10;
        GameObject& button = rt.createObject("Button", &card);
        buttonRect = button.addComponent<Rect>();
        buttonRect->anchorMin = buttonRect->anchorMax = buttonRect->pivot = {0.5f, 1};
        buttonRect->position = {0, -20};
        buttonRect->size = {260, 80};
        ui().setCoverSource(this, [this](Vec2, std::vector<ScreenRect>& out) {
            out.insert(out.end(), covers.begin(), covers.end());
        });
    }
    UISystem& ui() { return rt.system<UISystem>(); }
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    Rect* cardRect = nullptr;
    Rect* buttonRect = nullptr;
    SafeArea* area = nullptr;
    std::vector<ScreenRect> covers;
};

TEST_F(SafeAreaLayout, APanelMovesBesideTheBannersAndShrinksWithItsContentWhenItMust) {
    // No banner: centred as authored.
    ui().layout();
    EXPECT_FLOAT_EQ(cardRect->screenRect().x, 340);
    EXPECT_FLOAT_EQ(cardRect->screenRect().w, 600);
    // Top right and bottom right: centred in the free part it moves least to reach (below
    // the top banner, left of the rectangle), margin kept, full size.
    covers = {{640, 0, 640, 100}, {680, 220, 600, 500}};
    ui().layout();
    ScreenRect card = cardRect->screenRect();
    EXPECT_FLOAT_EQ(card.w, 600);
    EXPECT_FLOAT_EQ(card.x, (670 - 600) / 2.0f);
    EXPECT_FLOAT_EQ(card.y, 110 + (610 - 500) / 2.0f);
    for (auto& c : covers) EXPECT_FALSE(overlap(card, c));
    // A wider banner: the card and its button shrink together, texts included.
    covers = {{560, 0, 720, 100}, {600, 220, 680, 500}};
    ui().layout();
    card = cardRect->screenRect();
    // Below the top banner and left of the rectangle there is the most room for it.
    const float k = 590.0f / 600.0f;
    EXPECT_NEAR(card.w, 590, 0.01);
    EXPECT_NEAR(card.y + card.h / 2, 110 + 610 / 2.0f, 0.01);
    EXPECT_NEAR(card.h, 500 * k, 0.01);
    EXPECT_NEAR(cardRect->scale(), k, 1e-4);
    EXPECT_NEAR(buttonRect->scale(), k, 1e-4);
    EXPECT_NEAR(buttonRect->screenRect().w, 260 * k, 0.01);
    ScreenRect button = buttonRect->screenRect();
    EXPECT_NEAR(button.y + button.h, card.y + card.h - 20 * k, 0.01);
    for (auto& c : covers) {
        EXPECT_FALSE(overlap(card, c));
        EXPECT_FALSE(overlap(button, c));
    }
    // Not allowed to shrink: it moves but keeps its size.
    area->shrinkToFit = false;
    ui().layout();
    EXPECT_FLOAT_EQ(cardRect->screenRect().w, 600);
    // The banners gone: back where it was.
    area->shrinkToFit = true;
    covers.clear();
    ui().layout();
    EXPECT_FLOAT_EQ(cardRect->screenRect().x, 340);
    EXPECT_FLOAT_EQ(cardRect->scale(), 1);
    // A rect already clear of a cover stays exactly where it was laid out.
    covers = {{0, 620, 200, 100}};
    ui().layout();
    EXPECT_FLOAT_EQ(cardRect->screenRect().x, 340);
    EXPECT_FLOAT_EQ(cardRect->screenRect().y, 110);
    ui().clearCoverSource(this);
}

}  // namespace
