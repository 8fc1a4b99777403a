#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/nav/NavigationWorld.h"

namespace engine {

enum class AvoidanceQuality { None, Low, Medium, High };

// Walks its object over the navmesh to a destination, steering around other
// agents. Enabling places it on the mesh at its object's position.
class NavAgent final : public Component {
    ENGINE_TYPE(NavAgent)
    static void reflect(TypeBuilder<NavAgent>& t);

    bool setDestination(Vec3 target);  // false when off the mesh or nothing walkable is near
    Vec3 destination() const { return destination_; }
    void resetPath();
    bool warp(Vec3 position);  // jumps there (on the mesh); the path is dropped

    bool isOnNavMesh() const;
    bool hasPath() const;
    bool pathPending() const;
    NavPathStatus pathStatus() const;
    float remainingDistance() const;  // along the path; infinite while it is being planned
    Vec3 velocity() const;
    Vec3 desiredVelocity() const;
    Vec3 nextPosition() const;  // where the crowd has it (drawn a little behind)

    bool isStopped() const { return stopped_; }
    void setStopped(bool stopped);
    float speed() const { return speed_; }
    void setSpeed(float s);
    float acceleration() const { return acceleration_; }
    void setAcceleration(float a);
    float angularSpeed() const { return angularSpeed_; }
    void setAngularSpeed(float degreesPerSecond) { angularSpeed_ = degreesPerSecond; }
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    float stoppingDistance() const { return stoppingDistance_; }
    void setStoppingDistance(float d) { stoppingDistance_ = d; }
    AvoidanceQuality avoidance() const { return avoidance_; }
    void setAvoidance(AvoidanceQuality q);
    bool updatePosition() const { return updatePosition_; }
    void setUpdatePosition(bool on) { updatePosition_ = on; }
    bool updateRotation() const { return updateRotation_; }
    void setUpdateRotation(bool on) { updateRotation_ = on; }

    void onEnabled() override;
    void onDisabled() override;

private:
    friend class NavigationWorld;
    float speed_ = 3.5f;
    float acceleration_ = 8;
    float angularSpeed_ = 120;
    float radius_ = 0.5f;
    float height_ = 2;
    float stoppingDistance_ = 0;
    AvoidanceQuality avoidance_ = AvoidanceQuality::High;
    bool updatePosition_ = true;
    bool updateRotation_ = true;
    bool stopped_ = false;

    // Kept by the navigation world.
    int crowdIndex_ = -1;
    bool pending_ = false;  // waiting for a mesh
    bool listed_ = false;   // in the world's list of agents
    bool hasDestination_ = false;
    bool arrived_ = false;
    Vec3 destination_{0};
    Vec3 previous_{0}, current_{0};  // crowd positions of the last two steps
    Vec3 written_{0};                // what we last put in the transform
};

template <>
struct EnumNames<AvoidanceQuality> {
    static constexpr std::array<std::string_view, 4> names{"None", "Low", "Medium", "High"};
};

}  // namespace engine
