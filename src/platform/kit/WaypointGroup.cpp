/*
 * Holds a patrol route and answers lookups by index or waypoint; bad input yields an empty
 * reference or -1.
 */
#include "platform/kit/WaypointGroup.h"

#include "platform/engine/GameObject.h"

namespace kit {

using namespace engine;

void WaypointGroup::reflect(TypeBuilder<WaypointGroup>& t) {
    t.ENGINE_FIELD(WaypointGroup, wayPoints).property("count", &WaypointGroup::count);
}

void WaypointGroup::onCreated() {
    // Authored entries win, even if some are empty.
    if (!wayPoints.empty()) return;
    for (auto& c : gameObject().children()) wayPoints.push_back(Ref<Transform>(c->transform()));
}

Ref<Transform> WaypointGroup::at(int index) const {
    if (index < 0 || index >= int(wayPoints.size())) return {};
    return wayPoints[size_t(index)];
}

int WaypointGroup::indexOf(const Ref<Transform>& waypoint) const {
    // Without this check an empty reference could match a deleted entry.
    if (!waypoint) return -1;
    for (size_t i = 0; i < wayPoints.size(); ++i)
        if (wayPoints[i] == waypoint) return int(i);
    return -1;
}

}  // namespace kit
