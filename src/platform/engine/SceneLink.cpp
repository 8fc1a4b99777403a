/*
 * Registers a scene name and the call that opens it.
 */
#include "platform/engine/SceneLink.h"

#include "platform/engine/Reflection.h"
#include "platform/engine/Runtime.h"

namespace engine {

void SceneLink::reflect(TypeBuilder<SceneLink>& t) {
    t.ENGINE_FIELD(SceneLink, scene).method("Open", &SceneLink::Open);
}

// An unknown name is only logged; the false result is dropped.
void SceneLink::Open() { runtime().loadScene(scene); }

}  // namespace engine
