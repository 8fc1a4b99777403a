/*
 * On its first frame, reads the stored skin index and puts that texture on every material of the
 * listed renderers.
 */
#include "store/WeaponTextureHandler.h"

#include <string>

#include "core/GlobalValue.h"
#include "menu/MenuWidgets.h"
#include "platform/engine/Log.h"

namespace sortie {

void WeaponTextureHandler::reflect(engine::TypeBuilder<WeaponTextureHandler>& t) {
    t.ENGINE_FIELD(WeaponTextureHandler, meshes).ENGINE_FIELD(WeaponTextureHandler, texturesGuns);
}

void WeaponTextureHandler::onFirstFrame() {
    if (texturesGuns.empty()) return;
    // The empty list was ruled out above, so there is an entry to choose. The result is used as an
    // index below without another check.
    const int t = widgets::storedIndex(GlobalValue::AssaultPlayerWeaponTexture(), texturesGuns.size(),
                                       "AssaultPlayerWeaponTexture");
    const std::string line = kLogPrefix + std::to_string(t);
    for (auto& renderer : meshes) {
        if (!renderer) continue;
        // The renderer's own list of materials: a model's shared ones are copied in first.
        if (renderer->materials.empty() && renderer->model) renderer->materials = renderer->model->materials;
        for (auto& material : renderer->materials) {
            // A renderer with several materials gets the same skin on each.
            material.texture = texturesGuns[size_t(t)];
            engine::Log::info(line);
        }
    }
}

}  // namespace sortie
