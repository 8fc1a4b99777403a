#include "platform/engine/render/Material.h"

namespace engine {

void Material::reflect(TypeBuilder<Material>& t) {
    t.field("color", &Material::color)
        .field("texture", &Material::texture)
        .field("normalMap", &Material::normalMap)
        .field("unlit", &Material::unlit)
        .field("transparent", &Material::transparent)
        .field("additive", &Material::additive)
        .field("tiling", &Material::tiling)
        .field("castShadows", &Material::castShadows);
}

}  // namespace engine
