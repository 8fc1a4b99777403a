// The prop recipes: every kind in the table reads from a level line and builds as its
// recipe says, so a new kind needs nothing beyond its row.
#include "level/LevelBuilder.h"
#include "level/LevelParser.h"
#include "level/PropRecipe.h"
#include "LevelFixture.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/render/MeshRenderer.h"

using namespace engine;
using namespace sortie;

namespace {

class PropRecipes : public levelfix::LevelTest {};

TEST_F(PropRecipes, EveryKindReadsFromALineAndBuildsItsPartsAndColliders) {
    ASSERT_FALSE(PropRecipe::all().empty());
    for (const PropRecipe& r : PropRecipe::all()) {
        const std::string kind = r.kind;
        LevelData d = LevelParser::parse("size 30 30\nplayer 0 -10\n" + kind + " 4 6 yaw=30 s=1.5\n", "levels/t.lvl");
        LevelBuilder::settle(d);
        GameObject& parent = rt.createObject("Root");
        GameObject& level = LevelBuilder::build(rt, d, parent);
        GameObject* prop = level.find("Props/" + kind + "2");
        ASSERT_NE(prop, nullptr) << kind;
        EXPECT_NE(prop->getComponent(std::string_view("Body")), nullptr) << kind;
        EXPECT_FLOAT_EQ(prop->transform().localScale().x, 1.5f) << kind;

        PropDrawing want = r.make(d.pieces[1].position);
        ASSERT_FALSE(want.parts.empty()) << kind;
        ASSERT_FALSE(want.colliders.empty()) << kind;
        size_t drawn = 0, colliders = 0;
        for (auto& c : prop->children()) {
            drawn += c->getComponent<MeshRenderer>() != nullptr;
            colliders += c->getComponent<BoxCollider>() != nullptr;
        }
        EXPECT_EQ(drawn, want.parts.size()) << kind;
        EXPECT_EQ(colliders, want.colliders.size()) << kind;
        for (auto& c : want.components) EXPECT_NE(prop->getComponent(std::string_view(c.type)), nullptr) << kind;

        // The placement checks see it where it stands, scaled with it.
        auto solids = LevelBuilder::solids(d);
        auto it = std::find_if(solids.begin(), solids.end(), [](const LevelSolid& s) { return s.line == 3; });
        ASSERT_NE(it, solids.end()) << kind;
        EXPECT_FLOAT_EQ(it->size.x, (r.footing == Footing::Deck ? r.deck.size.x : r.box.x) * 1.5f) << kind;
        EXPECT_FLOAT_EQ(it->yaw, 30) << kind;
        rt.destroy(parent);
        rt.stepFrames(1);
    }
    EXPECT_EQ(PropRecipe::find("box"), nullptr);  // a plain piece, not a prop
}

}  // namespace
