/*
 * Moves its own object to a numbered viewpoint, found by path under the LevelLoader's object, on
 * the first frame if view is above 0 or whenever Show is called.
 */
#include "level/LevelView.h"

#include "level/LevelLoader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"

namespace sortie {

void LevelView::reflect(engine::TypeBuilder<LevelView>& t) {
    t.ENGINE_FIELD(LevelView, view).method("Show", &LevelView::Show);
}

void LevelView::onFirstFrame() {
    if (view > 0) Show(view);
}

bool LevelView::Show(int n) {
    auto* loader = runtime().findObjectOfType<LevelLoader>();
    if (!loader || n < 1) return false;
    engine::GameObject* v = loader->gameObject().find("Level/Views/View" + std::to_string(n));
    if (!v) return false;
    // Set only once the viewpoint is found, so a failed Show changes nothing.
    view = n;
    transform().setPosition(v->transform().position());
    transform().setRotation(v->transform().rotation());
    return true;
}

}  // namespace sortie
