/*
 * Gives a rifle model a stored skin number and lets one frame pass, in which WeaponTextureHandler
 * puts the chosen texture on the materials and logs a line for each. The number must be stored
 * before that frame runs.
 */
#include "MissionFixture.h"
#include "platform/engine/render/ModelRenderer.h"
#include "platform/engine/render/Texture.h"
#include "store/WeaponTextureHandler.h"

using sortie::GlobalValue;
using sortie::WeaponTextureHandler;

namespace {

// The skins share one white pixel, so the tests tell them apart by texture reference and not by
// colour.
engine::TextureRef swatch(const char* name) {
    return engine::Texture::fromPixels(1, 1, {255, 255, 255, 255}, name);
}

class WeaponSkin : public Spine {
protected:
    // A weapon model of two renderers of three materials each, and three skins.
    WeaponTextureHandler& weapon() {
        auto& o = rt->createObject("Rifle");
        auto* h = o.addComponent<WeaponTextureHandler>();
        for (const char* part : {"Body", "Stock"}) {
            auto* r = rt->createObject(part, &o).addComponent<engine::ModelRenderer>();
            r->materials.resize(3);
            h->meshes.push_back(r);
        }
        h->texturesGuns = {swatch("desert"), swatch("forest"), swatch("night")};
        return *h;
    }
};

TEST_F(WeaponSkin, EveryOwnMaterialTakesTheSkinWithALineEach) {
    GlobalValue::AssaultPlayerWeaponTexture(2);
    auto& h = weapon();
    rt->stepFrame();
    for (auto& r : h.meshes)
        for (auto& m : r->materials) EXPECT_EQ(m.texture, h.texturesGuns[2]);
    // Two renderers of three materials each make 6 lines.
    EXPECT_EQ(logged(std::string(WeaponTextureHandler::kLogPrefix) + "2"), 6);
}

TEST_F(WeaponSkin, ASkinNumberOutsideTheListFallsBackToTheFirst) {
    // The list has indices 0 to 2, so 3 is the first number past its end.
    for (int stored : {3, -1, 1000}) {
        SCOPED_TRACE(stored);
        // Without a new mark each round the lines would add up to 12 and then 18. Rifles of
        // earlier rounds stay in the world but log nothing more.
        markLog();
        GlobalValue::AssaultPlayerWeaponTexture(stored);
        auto& h = weapon();
        rt->stepFrame();
        EXPECT_EQ(h.meshes[0]->materials[0].texture, h.texturesGuns[0]);
        EXPECT_EQ(logged("Stored AssaultPlayerWeaponTexture " + std::to_string(stored)), 1);
        EXPECT_EQ(logged(std::string(WeaponTextureHandler::kLogPrefix) + "0"), 6);
    }
}

}  // namespace
