/*
 * Registers a material's settings as reflected fields; a new setting needs its own entry here
 * before code that works through reflection can see it.
 */
#include "platform/engine/render/Material.h"

namespace engine {

void Material::reflect(TypeBuilder<Material>& t) {
    t.ENGINE_FIELD(Material, color)
        .ENGINE_FIELD(Material, texture)
        .ENGINE_FIELD(Material, normalMap)
        .ENGINE_FIELD(Material, unlit)
        .ENGINE_FIELD(Material, transparent)
        .ENGINE_FIELD(Material, additive)
        .ENGINE_FIELD(Material, tiling)
        .ENGINE_FIELD(Material, castShadows);
}

}  // namespace engine
