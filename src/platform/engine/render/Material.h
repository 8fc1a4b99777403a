#pragma once
#include "platform/engine/Math.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/render/Texture.h"

namespace engine {

// How a surface looks: a colour, optionally multiplied by a texture.
struct Material {
    static constexpr std::string_view kTypeName = "Material";
    static void reflect(TypeBuilder<Material>& t);

    Color color{1, 1, 1, 1};
    TextureRef texture;
    // Relief for world-laid textures: rgb a normal map on the texture's repeat, alpha the
    // shade of its crevices. Read twice, the second time finer, for detail up close.
    TextureRef normalMap;
    bool unlit = false;        // ignores the light (muzzle flashes, sky props)
    bool transparent = false;  // blended, drawn after the solid ones
    bool additive = false;     // adds its light (muzzle flashes, sparks): drawn last, unsorted
    // > 0: the texture is laid on in world space, one repeat every `tiling` metres,
    // whatever the object's scale (walls, ground); 0: the mesh's own coordinates.
    float tiling = 0;
    bool castShadows = true;
};

}  // namespace engine
