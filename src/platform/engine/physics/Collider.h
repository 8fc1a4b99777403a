#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class RigidBody;

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

// World-space triangles of a collider, for the navmesh bake. Solids are the
// parts with an inside: their footprint is not floor.
struct ColliderGeometry {
    struct Solid {
        std::vector<Vec2> footprint;  // convex, x/z
        float minY = 0, maxY = 0;
    };
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    std::vector<Solid> solids;
};

// A shape on an object that casts hit and bodies collide with. It follows its
// object's transform, enabled state and layer; the physics world owns the rest.
class Collider : public Component {
    ENGINE_TYPE(Collider)
    static void reflect(TypeBuilder<Collider>& t);
    ~Collider() override;

    virtual ColliderShape shape() const = 0;

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);
    float friction() const { return friction_; }
    float bounciness() const { return bounciness_; }
    void setFriction(float f);
    void setBounciness(float b);
    // Static colliders that take part in the navmesh bake.
    bool affectsNavigation() const { return affectsNavigation_; }
    void setAffectsNavigation(bool on) { affectsNavigation_ = on; }

    RigidBody* attachedRigidBody() const;
    // World bounds as the physics world has them; false when not in the world.
    bool bounds(Vec3& min, Vec3& max) const;

    // Appends world-space triangles (and solids) for the navmesh bake.
    virtual void appendGeometry(ColliderGeometry& out) const = 0;

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    int physicsSlot() const { return slot_; }  // the physics world's record; -1 when out

protected:
    // A size or shape changed: the world rebuilds its shape.
    void shapeChanged();
    void navigationChanged();
    Vec3 worldCenter() const;

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    Vec3 center_{0};
    float friction_ = 0.6f;
    float bounciness_ = 0;
    bool affectsNavigation_ = true;
    int slot_ = -1;
};

}  // namespace engine
