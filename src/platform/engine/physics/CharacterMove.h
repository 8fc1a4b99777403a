#pragma once
// The phases of one character move, apart from the world they ask: the mover's rules
// (push out, climb, slide, keep to the ground, take a failed step back) run the same
// against Bullet or against a stand-in world in a test.
#include <cstdint>

#include "platform/engine/Math.h"

namespace engine {

// What a move asks of the world it moves in. Positions are the capsule's centre.
class MoveQueries {
public:
    virtual ~MoveQueries() = default;
    // The deepest overlap with the capsule at `pos` (0 when none) and the way out of it.
    virtual float deepestOverlap(Vec3 pos, Vec3& push) = 0;
    // Sweeps the capsule from `p` by `d`: distance to contact, its normal and point.
    virtual bool sweep(Vec3 p, Vec3 d, float& dist, Vec3& normal, Vec3& point) = 0;
    // A ray from `from` to `to` past the moving capsule: the hit surface normal's y.
    virtual bool groundRay(Vec3 from, Vec3 to, float& normalY) = 0;
};

// One move's inputs, worked out once from the mover and the motion asked for.
struct CharacterMove {
    Vec3 horizontal{0};     // the motion across (world units)
    float rise = 0;         // the motion up (world units, >= 0)
    float fall = 0;         // the motion down (world units, >= 0)
    float skin = 1e-3f;     // the gap kept from what it touches (world units)
    float cosLimit = 0;     // cosine of the steepest walkable slope
    float stepOffset = 0;   // the tallest ledge it climbs (world units)
    float capsuleHeight = 0;  // world units, end to end
    float startFeet = 0;    // the feet's height before the move (world y)
    bool wasGrounded = false;
};

// Where one move ended and what it touched (kCollided* flags).
struct MoveResult {
    Vec3 pos{0};
    uint32_t flags = 0;
    bool grounded = false;
    bool steepFoot = false;  // grounded only by flat ground beside a steep face
    Vec3 groundNormal{0, 1, 0};
};

// Room beyond the move's reach for being pushed out of overlaps (world units).
constexpr float kMovePushRoom = 0.1f;

// How far any part of a move can reach, for gathering what it may touch.
float moveReach(Vec3 motion, bool grounded, float stepOffset, float skin);
// Pushes the capsule at `pos` out of what it overlaps (a door closed on it, a body landed on it).
Vec3 depenetrate(MoveQueries& q, Vec3 pos);
// Moves as far as `dist` allows along `dir`, keeping a skin's gap along the normal `n`.
float advance(Vec3& p, Vec3 dir, float dist, Vec3 n, float skin);

// The three phases of an attempt: up (jump and step room), across (slide) and down (snap).
float stepUp(MoveQueries& q, const CharacterMove& mv, float lift, MoveResult& r);
void slide(MoveQueries& q, const CharacterMove& mv, MoveResult& r);
void snapDown(MoveQueries& q, const CharacterMove& mv, float stepped, MoveResult& r);

// One attempt from `start` with `lift` of step room.
MoveResult attemptMove(MoveQueries& q, const CharacterMove& mv, Vec3 start, float lift);
// The whole move from `start`: with a step when walking on ground, without when the step fails.
MoveResult runMove(MoveQueries& q, const CharacterMove& mv, Vec3 start);

}  // namespace engine
