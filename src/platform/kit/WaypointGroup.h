#pragma once
// An ordered route of placements for a patrol. Entries may be empty (a waypoint that
// was deleted); with no entries authored, the object's children in order are the route.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"

namespace kit {

class WaypointGroup : public engine::Component {
    ENGINE_TYPE(WaypointGroup)
    static void reflect(engine::TypeBuilder<WaypointGroup>& t);

    std::vector<engine::Ref<engine::Transform>> wayPoints;

    int count() const { return int(wayPoints.size()); }
    // Empty when out of range or when the entry is empty.
    engine::Ref<engine::Transform> at(int index) const;
    // Zero-based position of a waypoint in the route; -1 when it is not in it.
    int indexOf(const engine::Ref<engine::Transform>& waypoint) const;

    void onCreated() override;
};

}  // namespace kit
