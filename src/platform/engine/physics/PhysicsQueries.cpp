// Casts and overlaps, and the character move built on them.
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "platform/engine/FrameProfiler.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/physics/CharacterMove.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/physics/PhysicsWorldImpl.h"

namespace engine {

// Answers ray, sphere and overlap queries against Bullet's world, and moves characters through it.
// Queries call sync before they look, so objects moved since the last one are in place; casts then
// turn their direction into a segment, collect hits as fractions of it and report distances.
// moveCharacter gathers nearby bodies once into a MoveWorld, lets depenetrate and runMove ask it
// for overlaps, sweeps and ground rays, then writes the final place to the object. That write has
// to renew the version and epoch marks sync relies on, or the next query would read the same pose
// again.
struct PhysicsWorld::Impl::Gather : btBroadphaseAabbCallback {
    const Impl& impl;
    const Body& self;
    std::vector<Body*>& out;
    Gather(const Impl& i, const Body& s, std::vector<Body*>& o) : impl(i), self(s), out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        Body* b = bodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (b && b != &self && !b->collider->isTrigger() && impl.pairAllowed(self, *b)) out.push_back(b);
        return true;
    }
};

// An upright capsule's radius and half the length of its inner segment.
bool PhysicsWorld::Impl::upright(const btCollisionObject* o, float& radius, float& half) {
    // radius and half are written only on success, so callers must not read them after a false.
    const btCollisionShape* s = o->getCollisionShape();
    if (s->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
    auto* c = static_cast<const btCapsuleShape*>(s);
    if (c->getUpAxis() != 1) return false;
    const btMatrix3x3& m = o->getWorldTransform().getBasis();
    // This element is the cosine of the tilt, so 0.9999 allows about 0.8 degrees. The absolute
    // value lets a capsule standing on its head pass, as its shape is the same.
    if (std::abs(m[1][1]) < 0.9999f) return false;  // tilted
    radius = c->getRadius();
    half = c->getHalfHeight();
    return true;
}

// Sweeps an upright capsule (p, r1, h1) by d against another (q, r2, h2) when the
// motion is straight across or straight up or down. False when it does not apply
// (`handled` false) or nothing is met.
bool PhysicsWorld::Impl::sweepUpright(Vec3 p, float r1, float h1, Vec3 d, Vec3 q, float r2, float h2, float& t,
                                      Vec3& normal, Vec3& point, bool& handled) {
    // Two upright capsules touch when the distance between their inner segments equals R, so the
    // sweep shrinks to a circle test in x/z or a plain distance in y. t is a fraction of d, and
    // the normal points from the other capsule to the moving one.
    handled = true;
    const float R = r1 + r2, span = h1 + h2;
    Vec3 off = p - q;
    Vec2 h0(off.x, off.z);
    if (d.y == 0) {
        // Vertical gap between the inner segments, 0 while they share some height. With half
        // lengths 0.5 each, centres 1.2 apart and R = 0.6, g is 0.2, and the capsules touch at a
        // horizontal distance of sqrt(0.36 - 0.04), about 0.57.
        float g = std::max(std::abs(off.y) - span, 0.f);
        if (g >= R) return false;
        float rh2 = R * R - g * g;
        Vec2 dh(d.x, d.z);
        float a = glm::dot(dh, dh), b = glm::dot(h0, dh), c = glm::dot(h0, h0) - rh2;
        if (a < 1e-12f || b >= 0) return false;  // still, or moving apart
        if (c <= 0) {
            t = 0;  // already touching and pressing on
        } else {
            // The smaller root of a*t^2 + 2*b*t + c = 0 is the first touch. Starting 2 away in x
            // and moving by -2 with R = 1 gives a = 4, b = -4, c = 3, so t = (4 - 2) / 4 = 0.5.
            float disc = b * b - a * c;
            if (disc < 0) return false;
            t = (-b - std::sqrt(disc)) / a;
            if (t > 1) return false;
        }
        Vec2 hc = h0 + dh * t;
        float sign = off.y >= 0 ? 1.f : -1.f;
        Vec3 n(hc.x, g * sign, hc.y);
        float len = glm::length(n);
        normal = len > 1e-6f ? n / len : Vec3(-d.x, 0, -d.z) / std::sqrt(a);
        float cy = std::clamp(p.y, q.y - h2, q.y + h2);
        point = Vec3(q.x, cy, q.z) + normal * r2;
        return true;
    }
    if (d.x == 0 && d.z == 0) {
        float hh = glm::length(h0);
        if (hh >= R) return false;
        // How far apart in height the facing segment ends are when the round caps touch. Straight
        // above, with span 1 and R 0.6, L is 1.6; from a height of 3 moving down by 2, t is (3 -
        // 1.6) / 2 = 0.7.
        float gap = std::sqrt(R * R - hh * hh);
        float L = span + gap;
        if (off.y * d.y >= 0) return false;  // moving apart (or level with it)
        float dist = std::abs(off.y);
        t = dist <= L ? 0.f : (dist - L) / std::abs(d.y);
        if (t > 1) return false;
        float sign = off.y >= 0 ? 1.f : -1.f;
        Vec3 n(h0.x, sign * gap, h0.y);
        // hh and gap are the two legs of a right triangle with hypotenuse R, so dividing by R
        // gives unit length without a square root.
        normal = n / R;
        point = Vec3(q.x, q.y + sign * h2, q.z) + normal * r2;
        return true;
    }
    // A slanted motion has no short formula here; the caller sees handled false and asks Bullet.
    handled = false;
    return false;
}

// Serves groundRay. Bodies are filtered before their shape is tested, so one that is filtered out
// cannot hide the ground behind it.
struct PhysicsWorld::Impl::ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    const Impl& impl;
    const QueryFilter& filter;
    ClosestRay(const Impl& i, const QueryFilter& f, const btVector3& a, const btVector3& b)
        : ClosestRayResultCallback(a, b), impl(i), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        Body* b = bodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return b && impl.accepts(*b, filter);
    }
};

// Rays walk the broadphase themselves and test boxes and spheres exactly:
// Bullet's general convex ray test costs several times more, and level
// geometry is mostly boxes. Other shapes go through Bullet.
struct PhysicsWorld::Impl::RayCaster : btBroadphaseRayCallback {
    const Impl& impl;
    const QueryFilter& filter;
    btVector3 from, to;
    std::vector<RaycastHit>* all = nullptr;  // null: keep the closest only
    float length;
    float best = 1;
    const Body* bestBody = nullptr;
    btVector3 bestNormal{0, 1, 0};

    // Fills the base class fields that Bullet's tree walk reads to skip boxes off the ray. An axis
    // without motion gets a huge inverse in place of a division by zero. a and b must differ,
    // which raycast and raycastAll see to by refusing empty casts.
    RayCaster(const Impl& i, const QueryFilter& f, const btVector3& a, const btVector3& b, float len)
        : impl(i), filter(f), from(a), to(b), length(len) {
        btVector3 dir = (b - a).normalized();
        m_rayDirectionInverse.setValue(dir.x() == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir.x(),
                                       dir.y() == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir.y(),
                                       dir.z() == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir.z());
        m_signs[0] = m_rayDirectionInverse.x() < 0;
        m_signs[1] = m_rayDirectionInverse.y() < 0;
        m_signs[2] = m_rayDirectionInverse.z() < 0;
        m_lambda_max = dir.dot(b - a);
    }

    // Entry along the segment as a fraction, with the outward normal; a start inside is no hit.
    static bool box(const btVector3& half, const btTransform& pose, const btVector3& a, const btVector3& b, float& t,
                    btVector3& normal) {
        // The segment is taken into the box's own space, where the faces lie on the axes. For the
        // direction, the transposed rotation serves as the inverse.
        btVector3 p = pose.invXform(a);
        btVector3 d = pose.getBasis().transpose() * (b - a);
        float tmin = 0, tmax = 1;
        int axis = -1;
        float sign = 1;
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
            float h = half[i];
            if (std::abs(p[i]) > h) inside = false;
            // Running parallel to this pair of faces, the segment either lies outside them all
            // along or is not limited by them.
            if (std::abs(d[i]) < 1e-12f) {
                if (std::abs(p[i]) > h) return false;
                continue;
            }
            float inv = 1 / d[i];
            // t1 and t2 are where the segment crosses the two faces of this axis; the last entry
            // and the first exit bound the part inside. With h = 1, a start at -3 and d = 4 they
            // are 0.5 and 1, so the entry is at 0.5 with normal -1 on this axis.
            float t1 = (-h - p[i]) * inv, t2 = (h - p[i]) * inv;
            float s = -1;  // entering through the -h face
            if (t1 > t2) std::swap(t1, t2), s = 1;
            if (t1 > tmin) tmin = t1, axis = i, sign = s;
            if (t2 < tmax) tmax = t2;
            if (tmin > tmax) return false;
        }
        if (inside || axis < 0) return false;
        btVector3 n(0, 0, 0);
        n[axis] = sign;
        t = tmin;
        normal = pose.getBasis() * n;
        return true;
    }
    // Solves for the first crossing of the surface. With r = 1 at the origin and a segment from x
    // = -3 to x = 1, qa = 16, qb = -12 and qc = 8, so t = (12 - 4) / 16 = 0.5, which is x = -1.
    static bool sphere(float r, const btVector3& c, const btVector3& a, const btVector3& b, float& t, btVector3& normal) {
        btVector3 d = b - a, m = a - c;
        float qa = d.dot(d), qb = m.dot(d), qc = m.dot(m) - r * r;
        if (qc <= 0 || qb > 0) return false;  // inside, or heading away
        float disc = qb * qb - qa * qc;
        if (disc < 0) return false;
        t = (-qb - std::sqrt(disc)) / qa;
        if (t < 0 || t > 1) return false;
        normal = (a + d * t - c).normalized();
        return true;
    }

    // Without a list it keeps just the nearest hit. With one, a collider gets a single entry,
    // which a nearer hit overwrites.
    void found(const Body& b, float t, const btVector3& n) {
        if (!all) {
            if (t < best) best = t, bestBody = &b, bestNormal = n;
            return;
        }
        float d = t * length;
        for (auto& h : *all)
            if (h.collider.get() == b.collider) {
                if (d < h.distance) h.distance = d, h.point = gl(from.lerp(to, t)), h.normal = gl(n.normalized());
                return;
            }
        RaycastHit& h = all->emplace_back();
        h.collider = Ref<Collider>(b.collider);
        h.gameObject = Ref<GameObject>(b.collider->gameObject());
        h.distance = d;
        h.point = gl(from.lerp(to, t));
        h.normal = gl(n.normalized());
    }

    // The result is true on each path, so the walk goes on. Bodies come in the order of the tree,
    // not by distance, which is why found compares and raycastAll sorts afterwards.
    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        Body* b = bodyOf(obj);
        if (!b || !impl.accepts(*b, filter)) return true;
        const btCollisionShape* shape = obj->getCollisionShape();
        const btTransform& pose = obj->getWorldTransform();
        float t;
        btVector3 n;
        switch (shape->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE:
                if (box(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), pose, from, to, t, n)) found(*b, t, n);
                return true;
            case SPHERE_SHAPE_PROXYTYPE:
                if (sphere(static_cast<const btSphereShape*>(shape)->getRadius(), pose.getOrigin(), from, to, t, n))
                    found(*b, t, n);
                return true;
            default: {
                btCollisionWorld::ClosestRayResultCallback rc(from, to);
                // Starting from the best hit so far lets Bullet drop anything farther on this
                // shape; when collecting, the whole length counts.
                rc.m_closestHitFraction = all ? 1.f : best;
                btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                                btTransform(btQuaternion::getIdentity(), to), obj, shape, pose, rc);
                if (rc.hasHit()) found(*b, rc.m_closestHitFraction, rc.m_hitNormalWorld);
                return true;
            }
        }
    }
};

// Works in two ways: a query sets filter, a character move sets mover. One of them has to be set
// before the sweep, because needsCollision follows mover whenever filter is null.
struct PhysicsWorld::Impl::ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
    const Impl& impl;
    const QueryFilter* filter = nullptr;  // queries
    const Body* mover = nullptr;          // character moves
    btVector3 dir;
    ClosestSweep(const Impl& i, const btVector3& a, const btVector3& b)
        : ClosestConvexResultCallback(a, b), impl(i), dir((b - a).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        Body* b = bodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!b) return false;
        if (filter) return impl.accepts(*b, *filter);
        return b != mover && !b->collider->isTrigger() && impl.pairAllowed(*mover, *b);
    }
    // The normal points out of the surface that was hit, so a motion into it has a negative dot
    // product with dir. Returning the old fraction for other contacts leaves the sweep at full
    // length, and a wall farther on is still found while sliding along this one.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Touching something we move away from is no hit.
        if (mover && n.dot(dir) >= -1e-4f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// Hands back the fraction unchanged, so a hit does not shorten the sweep and bodies behind it are
// reported too. A mesh can report several triangles; the nearest one stands for its collider.
struct PhysicsWorld::Impl::AllSweep : btCollisionWorld::ConvexResultCallback {
    const Impl& impl;
    const QueryFilter& filter;
    std::vector<RaycastHit>& hits;
    float length;
    AllSweep(const Impl& i, const QueryFilter& f, std::vector<RaycastHit>& h, float len)
        : impl(i), filter(f), hits(h), length(len) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        Body* b = bodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return b && impl.accepts(*b, filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        Body* b = bodyOf(r.m_hitCollisionObject);
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        float d = r.m_hitFraction * length;
        for (auto& h : hits)
            if (h.collider.get() == b->collider) {
                if (d < h.distance) {
                    h.distance = d;
                    // For convex sweeps Bullet gives this point in world space, in spite of its
                    // name, so it needs no transform.
                    h.point = gl(r.m_hitPointLocal);
                    h.normal = gl(n.normalized());
                }
                return m_closestHitFraction;
            }
        RaycastHit& h = hits.emplace_back();
        h.collider = Ref<Collider>(b->collider);
        h.gameObject = Ref<GameObject>(b->collider->gameObject());
        h.distance = d;
        h.point = gl(r.m_hitPointLocal);
        h.normal = gl(n.normalized());
        return m_closestHitFraction;
    }
};

bool PhysicsWorld::Impl::hitFromSweep(const ClosestSweep& cb, float length, RaycastHit& hit) {
    if (!cb.hasHit()) return false;
    Body* b = bodyOf(cb.m_hitCollisionObject);
    hit.collider = Ref<Collider>(b->collider);
    hit.gameObject = Ref<GameObject>(b->collider->gameObject());
    hit.point = gl(cb.m_hitPointWorld);
    hit.normal = glm::normalize(gl(cb.m_hitNormalWorld));
    hit.distance = cb.m_closestHitFraction * length;
    return true;
}

// The world as one character move sees it: what it may touch is gathered once
// with one walk of the tree, and the capsule is placed where each query asks.
struct PhysicsWorld::Impl::MoveWorld final : MoveQueries {
    Impl& m;
    Body& b;
    const CharacterMover& mv;
    btConvexShape* shape;
    btCollisionObject* self;
    btQuaternion rot;
    float reach;
    float selfRadius = 0, selfHalf = 0;
    // Must stay declared after self, selfRadius and selfHalf. Its initialiser reads the first and
    // fills the other two, and members are set up in declaration order, so moving it up would let
    // their zeros overwrite the result.
    bool selfUpright;
    // Borrowed from the world's moveCandidates, so its memory is reused from one move to the next.
    std::vector<Body*>& near;
    Vec3 gatheredAt{0};
    bool placed = false;
    Vec3 placedAt{0};

    MoveWorld(Impl& impl, Body& body, const CharacterMover& mover, float moveReach)
        : m(impl), b(body), mv(mover), shape(static_cast<btConvexShape*>(body.shape.get())),
          self(body.object.get()), rot(self->getWorldTransform().getRotation()), reach(moveReach),
          selfUpright(upright(self, selfRadius, selfHalf)), near(impl.moveCandidates) {}

    // Puts the capsule at p for the queries (and others' casts); a second call at the same spot is free.
    void place(Vec3 p) {
        if (placed && p == placedAt) return;
        placed = true;
        placedAt = p;
        self->setWorldTransform(btTransform(rot, bt(p)));
        m.world.updateSingleAabb(self);
    }
    // Everything within reach of this move from `at`.
    void gather(Vec3 at) {
        // Collects what deepestOverlap and sweep may meet; neither looks beyond this list. A body
        // farther than reach from the capsule's box at `at` is therefore missed, and a mover that
        // has been pushed away has to gather again.
        near.clear();
        place(at);
        btVector3 mn, mx;
        shape->getAabb(self->getWorldTransform(), mn, mx);
        btVector3 grow(reach, reach, reach);
        Gather cb(m, b, near);
        m.broadphase.aabbTest(mn - grow, mx + grow, cb);
        gatheredAt = at;
    }

    // Returns how deep the worst overlap at pos is, with push as the direction out of it. Without
    // an overlap it returns 0 and leaves push alone.
    float deepestOverlap(Vec3 pos, Vec3& push) override {
        place(pos);
        float deepest = 0;
        btVector3 mn, mx;
        if (selfUpright) {
            btVector3 ext(selfRadius, selfHalf + selfRadius, selfRadius);
            mn = bt(pos) - ext, mx = bt(pos) + ext;
        } else {
            shape->getAabb(self->getWorldTransform(), mn, mx);
        }
        for (Body* o : near) {
            const btBroadphaseProxy* h = o->object->getBroadphaseHandle();
            if (!h || !TestAabbAgainstAabb2(mn, mx, h->m_aabbMin, h->m_aabbMax)) continue;
            float r2, h2;
            if (selfUpright && upright(o->object.get(), r2, h2)) {
                Vec3 q = gl(o->object->getWorldTransform().getOrigin());
                Vec3 off = pos - q;
                float g = std::max(std::abs(off.y) - (selfHalf + h2), 0.f);
                Vec3 n(off.x, off.y >= 0 ? g : -g, off.z);
                float dist = glm::length(n);
                // Radii of 0.3 each and centres 0.5 apart at the same height overlap by 0.1,
                // pushing straight away from the other. Capsules in the very same spot have no
                // such direction, so +x is taken.
                float depth = selfRadius + r2 - dist;
                if (depth >= -1e-4f && depth > deepest) {
                    deepest = depth;
                    push = dist > 1e-6f ? n / dist : Vec3(1, 0, 0);
                }
                continue;
            }
            // The filter lets everything through because Gather has already applied the trigger
            // and pair rules.
            Overlaps cb(
                self, [](const Body&) { return true; },
                [&](const Body&, float depth, Vec3 n) {
                    if (depth > deepest) {
                        deepest = depth;
                        push = n;
                    }
                });
            m.world.contactPairTest(self, o->object.get(), cb);
        }
        return deepest;
    }

    // Finds the first thing met on the way from p to p + d, with dist in world units. Upright
    // capsule pairs are solved directly and the rest go to Bullet, so two nearest hits are kept
    // side by side.
    bool sweep(Vec3 p, Vec3 d, float& dist, Vec3& normal, Vec3& hitPoint) override {
        float len = glm::length(d);
        if (len < 1e-6f) return false;
        btVector3 from = bt(p), to = bt(p + d);
        ClosestSweep cb(m, from, to);
        cb.mover = &b;
        // The swept capsule's bounds, to pass over candidates it cannot reach.
        btVector3 amn, amx, bmn, bmx;
        if (selfUpright) {
            btVector3 ext(selfRadius, selfHalf + selfRadius, selfRadius);
            amn = from - ext, amx = from + ext;
            amn.setMin(to - ext);
            amx.setMax(to + ext);
        } else {
            shape->getAabb(btTransform(rot, from), amn, amx);
            shape->getAabb(btTransform(rot, to), bmn, bmx);
            amn.setMin(bmn);
            amx.setMax(bmx);
        }
        float best = 1;
        Vec3 bestNormal{0}, bestPoint{0};
        bool analyticHit = false;
        const btTransform fromT(rot, from), toT(rot, to);
        for (Body* o : near) {
            const btBroadphaseProxy* h = o->object->getBroadphaseHandle();
            if (!h || !TestAabbAgainstAabb2(amn, amx, h->m_aabbMin, h->m_aabbMax)) continue;
            float r2, h2;
            if (selfUpright && upright(o->object.get(), r2, h2)) {
                float t;
                Vec3 n, point;
                bool handled;
                bool hit = sweepUpright(p, selfRadius, selfHalf, d, gl(o->object->getWorldTransform().getOrigin()), r2,
                                        h2, t, n, point, handled);
                if (handled) {
                    if (hit && t < best && t < cb.m_closestHitFraction) {
                        best = t, bestNormal = n, bestPoint = point;
                        analyticHit = true;
                    }
                    continue;
                }
            }
            // Called per object, this does not consult needsCollision; the candidates were already
            // filtered in gather. The shared callback keeps its nearest fraction from one body to
            // the next.
            btCollisionWorld::objectQuerySingle(shape, fromT, toT, o->object.get(), o->object->getCollisionShape(),
                                                o->object->getWorldTransform(), cb, 0.f);
        }
        // Compared once more at the end, since Bullet may have found something nearer after the
        // direct hit was recorded.
        if (analyticHit && best <= cb.m_closestHitFraction) {
            dist = best * len;
            normal = bestNormal;
            hitPoint = bestPoint;
            return true;
        }
        if (!cb.hasHit()) return false;
        dist = cb.m_closestHitFraction * len;
        normal = glm::normalize(gl(cb.m_hitNormalWorld));
        hitPoint = gl(cb.m_hitPointWorld);
        return true;
    }

    // Looks through the whole world, not just the gathered bodies, and passes over the mover
    // itself. normalY is the cosine of the slope: 1 on flat ground, about 0.71 at 45 degrees.
    bool groundRay(Vec3 fromAt, Vec3 toAt, float& normalY) override {
        btVector3 from = bt(fromAt), to = bt(toAt);
        QueryFilter f(kAllLayers, true);
        f.ignore = &mv;
        ClosestRay cb(m, f, from, to);
        m.world.rayTest(from, to, cb);
        if (!cb.hasHit()) return false;
        normalY = cb.m_hitNormalWorld.normalized().y();
        return true;
    }
};

// ---------------------------------------------------------------------------

// Queries
bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, const QueryFilter& filter) {
    // direction may have any length but zero, as it is normalised here. On a miss or a refused
    // cast hit stays as it was.
    ProfileScope scope(ProfileSection::Physics);
    float len = castLength(maxDistance);
    float dl = glm::length(direction);
    if (dl < 1e-8f || len <= 0) return false;
    impl_->sync();
    Vec3 dir = direction / dl;
    btVector3 from = bt(origin), to = bt(origin + dir * len);
    Impl::RayCaster cb(*impl_, filter, from, to, len);
    impl_->broadphase.rayTest(from, to, cb);
    if (!cb.bestBody) return false;
    hit.collider = Ref<Collider>(cb.bestBody->collider);
    hit.gameObject = Ref<GameObject>(cb.bestBody->collider->gameObject());
    hit.point = gl(from.lerp(to, cb.best));
    hit.normal = glm::normalize(gl(cb.bestNormal));
    hit.distance = cb.best * len;
    return true;
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, const QueryFilter& filter) {
    RaycastHit hit;
    return raycast(origin, direction, maxDistance, hit, filter);
}

// The list is emptied before the input is checked, so a refused cast leaves no old hits behind.
// Results are sorted from near to far.
int PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& hits,
                             const QueryFilter& filter) {
    ProfileScope scope(ProfileSection::Physics);
    hits.clear();
    float len = castLength(maxDistance);
    float dl = glm::length(direction);
    if (dl < 1e-8f || len <= 0) return 0;
    impl_->sync();
    Vec3 dir = direction / dl;
    btVector3 from = bt(origin), to = bt(origin + dir * len);
    Impl::RayCaster cb(*impl_, filter, from, to, len);
    cb.all = &hits;
    impl_->broadphase.rayTest(from, to, cb);
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return int(hits.size());
}

// When both points coincide the length is 0, which raycast refuses, so the answer is false.
bool PhysicsWorld::linecast(Vec3 from, Vec3 to, RaycastHit& hit, const QueryFilter& filter) {
    return raycast(from, to - from, glm::length(to - from), hit, filter);
}

bool PhysicsWorld::linecast(Vec3 from, Vec3 to, const QueryFilter& filter) {
    RaycastHit hit;
    return linecast(from, to, hit, filter);
}

// The distance reported is how far the sphere's centre travels until it touches, not how far the
// contact point is from origin.
bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit,
                              const QueryFilter& filter) {
    ProfileScope scope(ProfileSection::Physics);
    float len = castLength(maxDistance);
    float dl = glm::length(direction);
    if (dl < 1e-8f || len <= 0 || radius <= 0) return false;
    impl_->sync();
    Vec3 dir = direction / dl;
    btSphereShape sphere(radius);
    btVector3 from = bt(origin), to = bt(origin + dir * len);
    Impl::ClosestSweep cb(*impl_, from, to);
    cb.filter = &filter;
    impl_->world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                 btTransform(btQuaternion::getIdentity(), to), cb);
    return impl_->hitFromSweep(cb, len, hit);
}

int PhysicsWorld::sphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                std::vector<RaycastHit>& hits, const QueryFilter& filter) {
    ProfileScope scope(ProfileSection::Physics);
    hits.clear();
    float len = castLength(maxDistance);
    float dl = glm::length(direction);
    if (dl < 1e-8f || len <= 0 || radius <= 0) return 0;
    impl_->sync();
    Vec3 dir = direction / dl;
    btSphereShape sphere(radius);
    Impl::AllSweep cb(*impl_, filter, hits, len);
    impl_->world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), bt(origin)),
                                 btTransform(btQuaternion::getIdentity(), bt(origin + dir * len)), cb);
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return int(hits.size());
}

// The probe exists only for this call and is not added to the world. One body may report several
// contacts, so a collider already in out is not added again; the order of the results means
// nothing.
int PhysicsWorld::overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, const QueryFilter& filter) {
    ProfileScope scope(ProfileSection::Physics);
    out.clear();
    if (radius <= 0) return 0;
    impl_->sync();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    Impl& m = *impl_;
    m.overlaps(
        &probe, [&](const Body& b) { return m.accepts(b, filter); },
        [&](const Body& b, float, Vec3) {
            if (std::find(out.begin(), out.end(), b.collider) == out.end()) out.push_back(b.collider);
        });
    return int(out.size());
}

bool PhysicsWorld::checkSphere(Vec3 center, float radius, const QueryFilter& filter) {
    return overlapSphere(center, radius, impl_->checked, filter) > 0;
}

uint32_t PhysicsWorld::moveCharacter(CharacterMover& mv, Vec3 motion) {
    ProfileScope scope(ProfileSection::Physics);
    Impl& m = *impl_;
    Body* b = m.bodyOf(mv);
    if (!b || b->liveIndex < 0) {
        // Not in the world (disabled): it moves freely, as nothing can be hit.
        mv.transform().translate(motion);
        // The grounded state, flags and velocity of the last real move are kept here.
        return kCollidedNone;
    }
    m.sync();
    Transform& t = mv.transform();
    Vec3 startObject = t.position();
    // From the object's origin to the capsule's centre in world space. The move does not turn or
    // scale the object, so the same offset leads back at the end.
    Vec3 offset = t.transformPoint(mv.center()) - startObject;
    Vec3 pos = startObject + offset;
    CharacterMove move;
    float capsuleRadius;
    mv.worldSize(capsuleRadius, move.capsuleHeight);
    move.startFeet = pos.y - move.capsuleHeight * 0.5f;
    move.skin = std::max(mv.skinWidth(), 1e-3f);
    move.cosLimit = std::cos(std::clamp(mv.slopeLimit(), 0.f, 90.f) * math::kDeg2Rad);
    move.stepOffset = mv.stepOffset();
    move.wasGrounded = mv.grounded_;
    // Splits the motion into across, up and down, with rise and fall both non-negative: a motion.y
    // of -0.2 gives rise 0 and fall 0.2.
    move.horizontal = Vec3{motion.x, 0, motion.z};
    move.rise = std::max(motion.y, 0.f);
    move.fall = std::max(-motion.y, 0.f);

    Impl::MoveWorld world(m, *b, mv, moveReach(motion, mv.grounded_, mv.stepOffset(), move.skin));
    // Gathering comes before depenetrate, which sees overlaps only through that list.
    world.gather(pos);
    pos = depenetrate(world, pos);
    if (glm::length(pos - world.gatheredAt) > kMovePushRoom) world.gather(pos);  // pushed far: look again from here
    MoveResult r = runMove(world, move, pos);
    pos = r.pos;

    // The queries left the capsule wherever they last asked; this puts the Bullet object where the
    // character ended up, so others' casts meet it there.
    world.place(pos);
    // Has to be read before setPosition, which changes the epoch and would make the world look out
    // of date.
    bool wasSynced = m.syncedEpoch == Transform::changeEpoch();
    t.setPosition(pos - offset);
    // Bullet already has this pose from place, so readMoved can pass over the character itself.
    b->version = t.version();
    // Only this object and what hangs below it moved: when nothing else had, bring their
    // colliders along now, in the order the move told them.
    if (wasSynced) {
        m.reading.swap(m.moved);
        m.readMoved();
        // Reading a pose held back may have moved more: those wait for the next query.
        if (m.moved.empty()) m.syncedEpoch = Transform::changeEpoch();
    }
    // Read back as wasGrounded, and by moveReach, on the next move.
    mv.grounded_ = r.grounded;
    mv.groundNormal_ = r.groundNormal;
    mv.flags_ = r.flags;
    float dt = mv.runtime().time().deltaTime;
    // Worked out from the distance really covered, so a character stopped by a wall shows no speed
    // into it, whatever motion asked for. With no time passed the old value stays, avoiding a
    // division by zero.
    if (dt > 0) mv.velocity_ = (pos - offset - startObject) / dt;
    return r.flags;
}

}  // namespace engine
