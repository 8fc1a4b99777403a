#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace engine {

// A button target that opens a scene by name, for screens that need no code of their own.
class SceneLink : public Component {
    ENGINE_TYPE(SceneLink)
    static void reflect(TypeBuilder<SceneLink>& t);

    std::string scene;
    void Open();
};

}  // namespace engine
