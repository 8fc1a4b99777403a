// Content loader: any bytes as a scene file. A bad file is a ContentError, nothing else.
#include <memory>
#include <string_view>

#include "FuzzTarget.h"
#include "app/TypeCatalog.h"
#include "platform/engine/Content.h"
#include "platform/engine/GameObject.h"

namespace {

int fuzzContent(const uint8_t* data, size_t size) {
    static const bool registered = (sortie::registerAllTypes(), true);
    (void)registered;
    engine::Value scene;
    try {
        scene = engine::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;  // not JSON: the loader's own message, tested elsewhere
    }
    try {
        auto objects = engine::ContentLoader::buildScene(scene, "scenes/Fuzz.json");
        for (auto& o : objects) (void)engine::ContentLoader::serialize(*o);
    } catch (const engine::ContentError&) {
    }
    return 0;
}

}  // namespace

SORTIE_FUZZ_TARGET("content", fuzzContent)
