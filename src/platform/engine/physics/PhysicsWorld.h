#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Runtime.h"
#include "platform/engine/physics/PhysicsTypes.h"

namespace engine {

class Collider;
class RigidBody;
class CharacterMover;

// The runtime's physics: colliders, queries, character moves, simulated bodies
// and trigger events. Reach it with runtime.system<PhysicsWorld>().
//
// Queries see colliders where their objects are now: moved transforms are
// re-read before a query, and only when some transform moved since the last one.
class PhysicsWorld final : public RuntimeSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // Closest hit along a ray; maxDistance may be infinite.
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, const QueryFilter& filter = {});
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance = 1e30f, const QueryFilter& filter = {});
    // Every hit, nearest first; `hits` is cleared and refilled (its storage reused).
    int raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& hits,
                   const QueryFilter& filter = {});
    bool linecast(Vec3 from, Vec3 to, RaycastHit& hit, const QueryFilter& filter = {});
    bool linecast(Vec3 from, Vec3 to, const QueryFilter& filter = {});
    // A sphere swept from origin; colliders it overlaps at the start are not hit.
    // hit.distance is how far the sphere's centre travelled.
    bool sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit,
                    const QueryFilter& filter = {});
    int sphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance, std::vector<RaycastHit>& hits,
                      const QueryFilter& filter = {});
    // Colliders touching a sphere (explosions); `out` is cleared and refilled.
    int overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, const QueryFilter& filter = {});
    bool checkSphere(Vec3 center, float radius, const QueryFilter& filter = {});

    // Contacts, character moves and queries cast from `a` pass `b` by (and back).
    void ignoreCollision(const Collider& a, const Collider& b, bool ignore = true);
    bool isIgnoringCollision(const Collider& a, const Collider& b) const;
    // Whether bodies on two layers collide (all do at first). Casts use masks instead.
    void setLayerCollision(int layerA, int layerB, bool collide);
    bool layersCollide(int layerA, int layerB) const;

    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g);
    // Re-reads moved transforms now (queries and frames do it themselves).
    void syncTransforms();
    int colliderCount() const;
    // Collider records waiting for a collider: given back by destroyed ones and laid out ahead.
    size_t spareRecords() const;

    // Lays out the records of `colliders` more colliders to come (an object built ahead and
    // switched on mid-game), so their coming in allocates nothing.
    void reserve(int colliders);

    // Called by the components.
    void add(Collider& c);
    void remove(Collider& c);
    void destroyed(Collider& c);
    void rebuild(Collider& c);  // shape, trigger or material changed
    void bodyChanged(RigidBody& body);
    bool bounds(const Collider& c, Vec3& min, Vec3& max) const;
    uint32_t moveCharacter(CharacterMover& mover, Vec3 motion);
    struct BodyState {
        Vec3 velocity{0}, angularVelocity{0};
        bool sleeping = false;
    };
    bool bodyState(const RigidBody& body, BodyState& out) const;
    void setBodyVelocity(RigidBody& body, const Vec3* linear, const Vec3* angular);
    void applyForce(RigidBody& body, Vec3 force, ForceMode mode, bool torque);
    void setSleeping(RigidBody& body, bool sleeping);

    void beforeFrame(Runtime& rt) override;
    void sceneLoaded(Runtime& rt, Scene& scene) override;
    void sceneUnloading(Runtime& rt, Scene& scene) override;

    // The simulation and trigger pass of one frame (beforeFrame calls it).
    void simulate(float deltaTime);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Vec3 gravity_{0, -9.81f, 0};
};

}  // namespace engine
