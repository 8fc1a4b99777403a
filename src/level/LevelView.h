#pragma once
// A camera that takes one of a level's authored views ("Views/View2"): for previews,
// screenshots and the benchmarks' busiest view.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace sortie {

class LevelView : public engine::Component {
    ENGINE_TYPE(LevelView)
    static void reflect(engine::TypeBuilder<LevelView>& t);

    int view = 1;  // one-based; 0 leaves the camera where it is

    // Moves this object to view `n` of the first built level; false when it has none.
    bool Show(int n);
    void onFirstFrame() override;
};

}  // namespace sortie
