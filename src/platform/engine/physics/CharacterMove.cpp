#include "platform/engine/physics/CharacterMove.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/physics/PhysicsTypes.h"

namespace engine {

namespace {

bool walkable(const CharacterMove& mv, float normalY) { return normalY >= mv.cosLimit - 1e-4f; }

// Resting on the edge of a step gives a steep contact normal; the surface
// under that contact tells an edge (stand on it) from a steep slope (slide).
bool walkableUnder(MoveQueries& q, const CharacterMove& mv, Vec3 at, Vec3 axis) {
    Vec3 out = at - axis;
    out.y = 0;
    Vec3 probe = at + (glm::length(out) > 1e-4f ? glm::normalize(out) * 0.02f : Vec3(0)) + Vec3(0, 0.05f, 0);
    float normalY;
    return q.groundRay(probe, probe - Vec3(0, 0.1f, 0), normalY) && walkable(mv, normalY);
}

// Walkable ground straight under the feet within `reach` (past the skin gap).
bool groundBelow(MoveQueries& q, const CharacterMove& mv, Vec3 center, float reach) {
    Vec3 feet = center - Vec3(0, mv.capsuleHeight * 0.5f, 0);
    float normalY;
    return q.groundRay(feet + Vec3(0, 0.05f, 0), feet - Vec3(0, reach, 0), normalY) && walkable(mv, normalY);
}

}  // namespace

float moveReach(Vec3 motion, bool grounded, float stepOffset, float skin) {
    // Across, the jump or fall, a step up and the snap down (grounded only), the skin, and
    // a little room for being pushed out.
    return glm::length(Vec3(motion.x, 0, motion.z)) + std::abs(motion.y) +
           (grounded ? 2 * std::max(stepOffset, 0.05f) : 0.f) + 2 * skin + kMovePushRoom;
}

Vec3 depenetrate(MoveQueries& q, Vec3 pos) {
    for (int i = 0; i < 4; ++i) {
        Vec3 push{0};
        float deepest = q.deepestOverlap(pos, push);
        if (deepest <= 1e-4f) break;
        pos += push * (deepest + 1e-3f);
    }
    return pos;
}

float advance(Vec3& p, Vec3 dir, float dist, Vec3 n, float skin) {
    float facing = std::max(-glm::dot(dir, n), 0.1f);
    float go = std::max(dist - skin / facing, 0.f);
    p += dir * go;
    return go;
}

float stepUp(MoveQueries& q, const CharacterMove& mv, float lift, MoveResult& r) {
    float up = mv.rise + lift, climbed = up;
    if (up > 0) {
        float d;
        Vec3 n, point;
        if (q.sweep(r.pos, {0, up, 0}, d, n, point)) {
            climbed = advance(r.pos, {0, 1, 0}, d, n, mv.skin);
            r.flags |= kCollidedAbove;
        } else {
            r.pos.y += up;
        }
    }
    return std::min(climbed, lift);
}

void slide(MoveQueries& q, const CharacterMove& mv, MoveResult& r) {
    // Walls lose their vertical part so it cannot climb them.
    Vec3 rest = mv.horizontal;
    for (int i = 0; i < 4 && glm::length(rest) > 1e-5f; ++i) {
        float len = glm::length(rest);
        Vec3 dir = rest / len;
        float d;
        Vec3 n, point;
        if (!q.sweep(r.pos, rest, d, n, point)) {
            r.pos += rest;
            break;
        }
        float went = advance(r.pos, dir, d, n, mv.skin);
        rest = dir * std::max(len - went, 0.f);
        bool canStand = walkable(mv, n.y);
        if (n.y < -0.3f) r.flags |= kCollidedAbove;
        if (!canStand) {
            r.flags |= kCollidedSides;
            Vec3 flat{n.x, 0, n.z};
            if (glm::length(flat) > 1e-4f) n = glm::normalize(flat);
        }
        rest -= n * glm::dot(rest, n);
        if (!canStand) rest.y = std::min(rest.y, 0.f);
    }
}

void snapDown(MoveQueries& q, const CharacterMove& mv, float stepped, MoveResult& r) {
    // Undo the step, fall, and keep to the ground when walking down slopes and stairs.
    float snap = (mv.wasGrounded && mv.rise <= 0) ? std::max(mv.stepOffset, 0.05f) : 0.f;
    float down = stepped + mv.fall + snap;
    if (down <= 0) return;
    float d;
    Vec3 n, hitPoint;
    if (!q.sweep(r.pos, {0, -down, 0}, d, n, hitPoint)) {
        r.pos.y -= stepped + mv.fall;  // the snap found no ground: just the fall
        return;
    }
    // An edge holds only up to a step's height above where the feet were. Asked
    // only of ground too steep to stand on: the look under it is a ray cast.
    auto edge = [&] {
        return n.y > 0 && hitPoint.y - mv.startFeet <= mv.stepOffset + 1e-3f && walkableUnder(q, mv, hitPoint, r.pos);
    };
    if (walkable(mv, n.y) || edge()) {
        advance(r.pos, {0, -1, 0}, d, n, mv.skin);
        r.grounded = true;
        r.groundNormal = n;
        r.flags |= kCollidedBelow;
    } else if (d <= stepped + mv.fall) {
        // Too steep to stand on: slide down it.
        float went = advance(r.pos, {0, -1, 0}, d, n, mv.skin);
        Vec3 down{0, -(stepped + mv.fall - went), 0};
        down -= n * glm::dot(down, n);
        float d2;
        Vec3 n2, point2;
        if (glm::length(down) > 1e-5f) {
            if (q.sweep(r.pos, down, d2, n2, point2)) advance(r.pos, glm::normalize(down), d2, n2, mv.skin);
            else r.pos += down;
        }
        r.flags |= kCollidedSides;
        // Pressed against a steep face while standing on flat ground: still grounded.
        if (groundBelow(q, mv, r.pos, 3 * mv.skin)) {
            r.grounded = true;
            r.steepFoot = true;
            r.flags |= kCollidedBelow;
        }
    } else {
        r.pos.y -= stepped + mv.fall;
    }
}

MoveResult attemptMove(MoveQueries& q, const CharacterMove& mv, Vec3 start, float lift) {
    MoveResult r;
    r.pos = start;
    float stepped = stepUp(q, mv, lift, r);
    slide(q, mv, r);
    snapDown(q, mv, stepped, r);
    return r;
}

MoveResult runMove(MoveQueries& q, const CharacterMove& mv, Vec3 start) {
    float step = (mv.wasGrounded && mv.rise <= 0 && glm::length(mv.horizontal) > 1e-5f)
                     ? std::max(mv.stepOffset, 0.f)
                     : 0.f;
    MoveResult r = attemptMove(q, mv, start, step);
    // A step that ends on nothing walkable, or perched on a steep face, is taken back.
    if (step > 0 && (!r.grounded || r.steepFoot)) r = attemptMove(q, mv, start, 0);
    return r;
}

}  // namespace engine
