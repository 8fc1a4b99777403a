#pragma once
// A small mark over each soldier of the player's side, so a friend is told from a foe at a
// glance and found behind cover; the nearest ones take the marks there are.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/ui/Rect.h"

namespace engine {
class Canvas;
}

namespace kit {

class NPCRegistry;

class AllyMarkers : public engine::Component {
    ENGINE_TYPE(AllyMarkers)
    static void reflect(engine::TypeBuilder<AllyMarkers>& t);

    std::vector<engine::Ref<engine::Rect>> markers;  // anchored at this rect's top left
    float height = 2.15f;       // metres over the soldier's feet
    float maxDistance = 150;
    int shownCount = 0;         // read by tests

    void onFirstFrame() override;
    void onLateFrame() override;
    void onDisabled() override;

private:
    void hideFrom(size_t first);
    engine::Ref<NPCRegistry> registry_;
    engine::Ref<engine::Canvas> canvas_;
    std::vector<std::pair<float, engine::Vec3>> near_;  // distance and head point of each ally in view
};

}  // namespace kit
