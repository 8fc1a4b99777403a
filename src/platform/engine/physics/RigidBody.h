#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/physics/PhysicsTypes.h"

namespace engine {

class Collider;

// Makes the collider on its object a simulated body (thrown objects): gravity,
// velocity, bounce from the colliders' bounciness, and sleep when at rest.
class RigidBody final : public Component {
    ENGINE_TYPE(RigidBody)
    static void reflect(TypeBuilder<RigidBody>& t);

    float mass() const { return mass_; }
    void setMass(float m);
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool on);
    // Swept collision for fast small bodies, so they do not pass through walls.
    bool continuous() const { return continuous_; }
    void setContinuous(bool on);

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // degrees per second about each axis
    void setAngularVelocity(Vec3 v);
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    bool isSleeping() const;
    void sleep();
    void wakeUp();
    Collider* collider() const;  // the one it moves

    void onEnabled() override;
    void onDisabled() override;

private:
    friend class PhysicsWorld;
    void changed();
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool kinematic_ = false;
    bool continuous_ = false;
    // Kept while out of the world so a re-enabled body goes on as it was.
    Vec3 velocity_{0};
    Vec3 angularVelocity_{0};
};

}  // namespace engine
