#pragma once
// The magazines fallen soldiers leave: a pool built with the scene, each laid where a
// soldier fell and back in the pool once picked up or gone with time. A scene without one
// has soldiers that drop nothing.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace kit {

class AmmoPickup;

class AmmoDrops : public engine::Component {
    ENGINE_TYPE(AmmoDrops)
    static void reflect(engine::TypeBuilder<AmmoDrops>& t);

    engine::TemplateRef magazine;
    int poolSize = 16;  // the oldest one on the ground makes way when all are out

    static engine::Ref<AmmoDrops> Instance;

    void onCreated() override;
    void onFirstFrame() override;
    void onDestroyed() override;

    // Lays a magazine on the ground at `at`; false when there is nothing to lay.
    bool Drop(engine::Vec3 at);
    int onTheGround() const;

private:
    void build();
    std::vector<engine::Ref<AmmoPickup>> pool_;
    size_t next_ = 0;
};

}  // namespace kit
