#pragma once
// Values the physics queries take and give back.
#include <cstdint>
#include <string_view>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace engine {

class Collider;

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr uint32_t layerBit(int layer) { return 1u << uint32_t(layer); }

// What a cast may hit.
struct QueryFilter {
    uint32_t layerMask = kAllLayers;
    bool ignoreTriggers = false;
    // The caster's own collider: never hit, nor anything it ignores collision with.
    const Collider* ignore = nullptr;
    // Colliders on objects with this tag are passed over (empty: none).
    std::string_view skipTag{};

    QueryFilter() = default;
    QueryFilter(uint32_t mask) : layerMask(mask) {}
    QueryFilter(uint32_t mask, bool noTriggers) : layerMask(mask), ignoreTriggers(noTriggers) {}
};

struct RaycastHit {
    Ref<Collider> collider;
    Ref<GameObject> gameObject;
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;  // along the cast from its origin
};

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// Which sides a character move touched.
enum CollisionFlags : uint32_t {
    kCollidedNone = 0,
    kCollidedSides = 1,
    kCollidedAbove = 2,
    kCollidedBelow = 4,
};

}  // namespace engine
