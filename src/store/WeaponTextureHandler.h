#pragma once
// Paints a weapon model in play with the skin the player chose.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/render/ModelRenderer.h"
#include "platform/engine/render/Texture.h"

namespace sortie {

class WeaponTextureHandler : public engine::Component {
    ENGINE_TYPE(WeaponTextureHandler)
    static void reflect(engine::TypeBuilder<WeaponTextureHandler>& t);

    std::vector<engine::Ref<engine::ModelRenderer>> meshes;
    std::vector<engine::TextureRef> texturesGuns;

    void onFirstFrame() override;

    static constexpr const char* kLogPrefix = "GlobalValue.AssaultPlayerWeaponTexture  in gameplay   ";
};

}  // namespace sortie
