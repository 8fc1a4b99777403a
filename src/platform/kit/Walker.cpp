/*
 * Turns a frame of input into movement of the player's capsule. onFrame turns the body to the
 * camera's heading, applies stance requests, decides swimming and sprinting, eases the capsule
 * height and moves the capsule; velocity, landings, fall damage and lean follow from where it
 * ended up. The order matters: stance picks the speed, the move decides grounded, and the lean
 * needs both. Between frames velocity carries the horizontal speed and verticalSpeed_ the climb or
 * fall. Jumping and sprinting go by the ground state that the previous move left. Water zones
 * report their surface through setWaterDepth.
 */
#include "platform/kit/Walker.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/Layers.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInput.h"

namespace kit {

using engine::Vec3;

void Walker::reflect(engine::TypeBuilder<Walker>& t) {
    t.ENGINE_FIELD(Walker, walkSpeed)
        .ENGINE_FIELD(Walker, sprintSpeed)
        .ENGINE_FIELD(Walker, crouchSpeed)
        .ENGINE_FIELD(Walker, proneSpeed)
        .ENGINE_FIELD(Walker, swimSpeed)
        .ENGINE_FIELD(Walker, aimSpeedFactor)
        .ENGINE_FIELD(Walker, backwardFactor)
        .ENGINE_FIELD(Walker, groundAcceleration)
        .ENGINE_FIELD(Walker, airControl)
        .ENGINE_FIELD(Walker, jumpHeight)
        .ENGINE_FIELD(Walker, gravity)
        .ENGINE_FIELD(Walker, maxFallSpeed)
        .ENGINE_FIELD(Walker, fallDamageHeight)
        .ENGINE_FIELD(Walker, fallDamagePerMetre)
        .ENGINE_FIELD(Walker, standHeight)
        .ENGINE_FIELD(Walker, crouchHeight)
        .ENGINE_FIELD(Walker, proneHeight)
        .ENGINE_FIELD(Walker, standEye)
        .ENGINE_FIELD(Walker, crouchEye)
        .ENGINE_FIELD(Walker, proneEye)
        .ENGINE_FIELD(Walker, crouchTime)
        .ENGINE_FIELD(Walker, leanDistance)
        .ENGINE_FIELD(Walker, leanAngle)
        .ENGINE_FIELD(Walker, leanTime)
        .ENGINE_FIELD(Walker, capsule)
        .ENGINE_FIELD(Walker, leanObj)
        .ENGINE_FIELD(Walker, leanCol)
        .ENGINE_FIELD(Walker, mainObj)
        .ENGINE_FIELD(Walker, sprintActive)
        .ENGINE_FIELD(Walker, crouched)
        .ENGINE_FIELD(Walker, prone)
        .ENGINE_FIELD(Walker, moving)
        .ENGINE_FIELD(Walker, swimming)
        .ENGINE_FIELD(Walker, jumping)
        .ENGINE_FIELD(Walker, grounded)
        .ENGINE_FIELD(Walker, fallingDistance)
        .ENGINE_FIELD(Walker, midPos)
        .ENGINE_FIELD(Walker, camDampSpeed)
        .ENGINE_FIELD(Walker, inputX)
        .ENGINE_FIELD(Walker, inputY)
        .ENGINE_FIELD(Walker, leanAmt)
        .ENGINE_FIELD(Walker, leanPos)
        .ENGINE_FIELD(Walker, dropTime)
        .ENGINE_FIELD(Walker, heightMod)
        .ENGINE_FIELD(Walker, velocity)
        .ENGINE_FIELD(Walker, lastLandTime)
        .ENGINE_FIELD(Walker, lastLandSpeed)
        .property("capsuleHeight", &Walker::capsuleHeight)
        .property("eyePosition", &Walker::eyePosition)
        .method("Crouch", &Walker::Crouch)
        .method("Prone", &Walker::Prone)
        .method("Stand", &Walker::Stand)
        .method("Jump", &Walker::Jump)
        .executionOrder(-100);
}

void Walker::onCreated() {
    if (!capsule) capsule = getComponent<engine::CharacterMover>();
    if (!mainObj && gameObject().parent()) mainObj = gameObject().parent();
    // The eye height is set here so that eyePosition gives a standing eye before the first
    // updateStance has run.
    targetHeight_ = standHeight;
    midPos = heightMod = standEye;
}

void Walker::onFirstFrame() {
    input_ = getComponent<PlayerInput>();
    player_ = getComponent<PlayerCharacter>();
    if (auto* c = capsule.get()) {
        c->setHeight(standHeight);
        // A centre at half the height keeps the capsule's bottom at the object's origin, so
        // transform().position() is the feet. updateStance keeps this up whenever the height
        // changes.
        c->setCenter(Vec3(0, standHeight * 0.5f, 0));
        // The leaning head belongs to the same player, so its collider must not block the body.
        if (auto* lean = leanCol.get()) runtime().system<engine::PhysicsWorld>().ignoreCollision(*c, *lean);
    }
    // Starting as grounded at the present height keeps the first frame from counting as a landing
    // after a long fall.
    wasGrounded_ = grounded = true;
    fallTopY_ = transform().position().y;
}

float Walker::capsuleHeight() const {
    auto* c = capsule.get();
    return c ? c->height() : standHeight;
}

// Uses the shortened leanPos rather than leanAmt, so the point stays on the near side of a wall
// that stops the lean.
Vec3 Walker::eyePosition() const {
    const auto& t = transform();
    return t.position() + Vec3(0, midPos, 0) + t.right() * leanPos;
}

void Walker::Crouch() {
    // Room is needed only when rising from prone; going down from standing always fits.
    if (prone && !canStandTo(crouchHeight)) return;
    prone = false;
    crouched = true;
    sprintActive = false;
}

void Walker::Prone() {
    if (swimming) return;
    prone = true;
    crouched = false;
    sprintActive = false;
}

// Rises as far as the ceiling allows: a prone player with no room to stand gets up to a crouch,
// and a crouched one stays as it is.
void Walker::Stand() {
    if (!canStandTo(standHeight)) {
        if (prone && canStandTo(crouchHeight)) Crouch();
        return;
    }
    prone = crouched = false;
}

// The first press out of a low stance only raises the player one step, so a prone player needs two
// presses to stand and a third to leave the ground. The leap itself is queued for the movement
// part of onFrame.
void Walker::Jump() {
    if (prone) {
        Crouch();
        return;
    }
    if (crouched) {
        Stand();
        return;
    }
    if (grounded || swimming) jumpQueued_ = true;
}

// surfaceY is a world height, not a depth. It is only stored here; onFrame compares it with the
// player's height to decide on swimming.
void Walker::setWaterDepth(float surfaceY, bool inWater) {
    inWater_ = inWater;
    waterSurfaceY_ = surfaceY;
}

bool Walker::canStandTo(float height) const {
    auto* c = capsule.get();
    // A target no taller than the present capsule needs no test, and without a capsule nothing can
    // block.
    if (!c || height <= c->height() + 1e-3f) return true;
    // A slightly thinner sphere keeps a wall the player merely brushes from counting as a ceiling.
    float r = c->radius() * 0.9f;
    engine::QueryFilter f(layers::kWorldMask | layers::bit(layers::kEnemy) | layers::bit(layers::kAlly), true);
    f.ignore = c;
    Vec3 feet = transform().position();
    // The head's sphere where the taller capsule would end.
    return !runtime().system<engine::PhysicsWorld>().checkSphere(feet + Vec3(0, height - c->radius(), 0), r, f);
}

void Walker::updateStance(float dt) {
    // Swimming forces the standing height without asking canStandTo.
    if (swimming) prone = crouched = false;
    targetHeight_ = prone ? proneHeight : crouched ? crouchHeight : standHeight;
    auto* c = capsule.get();
    float h = c ? c->height() : targetHeight_;
    if (std::abs(h - targetHeight_) > 1e-4f) {
        // One speed serves both directions: with the defaults (1.8 - 1.2) / 0.25 = 2.4 m/s, so
        // standing to crouched takes 0.25 s and standing to prone, 1.1 m, about 0.46 s.
        float rate = (standHeight - crouchHeight) / std::max(crouchTime, 0.01f);
        h = engine::math::moveTowards(h, targetHeight_, rate * dt);
        if (c) {
            c->setHeight(h);
            c->setCenter(Vec3(0, h * 0.5f, 0));
        }
    }
    // Eyes follow the capsule's height through the stances.
    float eye;
    // Two straight pieces meet at the crouch height, so the eye passes through crouchEye without a
    // jump. At h = 1.5 the share k is 0.5 and the eye is at 1.05 + 0.57 * 0.5 = 1.335.
    if (h >= crouchHeight) {
        float k = (h - crouchHeight) / std::max(standHeight - crouchHeight, 1e-3f);
        eye = crouchEye + (standEye - crouchEye) * k;
    } else {
        float k = (h - proneHeight) / std::max(crouchHeight - proneHeight, 1e-3f);
        eye = proneEye + (crouchEye - proneEye) * std::clamp(k, 0.0f, 1.0f);
    }
    midPos = heightMod = eye;
}

// Runs last in onFrame because it needs this frame's grounded, sprintActive and midPos. Holding
// both sides cancels out to 0, and a lean that is no longer allowed eases back instead of
// snapping.
void Walker::updateLean(float dt, bool wantLeft, bool wantRight) {
    bool allowed = !sprintActive && !swimming && !prone && grounded;
    float target = allowed ? float(int(wantRight) - int(wantLeft)) : 0.0f;
    leanAmt = engine::math::moveTowards(leanAmt, target, dt / std::max(leanTime, 0.01f));
    float reach = leanDistance;
    if (std::abs(leanAmt) > 1e-3f) {
        // Walls stop the head: lean only as far as there is room.
        const auto& t = transform();
        Vec3 eye = t.position() + Vec3(0, midPos, 0);
        Vec3 dir = t.right() * (leanAmt > 0 ? 1.0f : -1.0f);
        engine::RaycastHit hit;
        engine::QueryFilter f(layers::kWorldMask, true);
        f.ignore = capsule.get();
        const float margin = 0.25f;
        if (runtime().system<engine::PhysicsWorld>().raycast(eye, dir, leanDistance + margin, hit, f))
            reach = std::max(0.0f, hit.distance - margin);
    }
    // A wall cuts the shift but not leanAmt. With a wall 0.55 m to the side, reach is 0.55 - 0.25
    // = 0.3, so a full lean moves the eyes 0.3 m instead of 0.5.
    leanPos = std::clamp(leanAmt * leanDistance, -reach, reach);
    if (auto* o = leanObj.get()) {
        const auto& t = transform();
        o->transform().setPosition(t.position() + Vec3(0, midPos, 0) + t.right() * leanPos);
    }
}

void Walker::onFrame() {
    const auto& time = runtime().time();
    float dt = time.deltaTime;
    // The measured velocity below is a distance divided by dt, so a frame without time must not
    // get that far.
    if (dt <= 0) return;
    PlayerInput* in = input_.get();
    PlayerCharacter* pc = player_.get();
    // A fallen player stays where it fell (the level may already be gone from under it).
    if (pc && pc->dead) {
        // Returning here also skips gravity and the capsule's move, which is what holds the body
        // in place.
        velocity = Vec3(0);
        verticalSpeed_ = 0;
        inputX = inputY = 0;
        moving = sprintActive = false;
        return;
    }
    bool zoomed = pc && pc->zoomed;
    float mx = in ? in->moveX : 0, my = in ? in->moveY : 0;
    inputX = mx;
    inputY = my;

    // Face where the view looks; move relative to it.
    auto& t = transform();
    Vec3 fwd = t.forward();
    if (engine::Camera* cam = engine::Camera::main()) {
        Vec3 f = cam->transform().forward();
        f.y = 0;
        // Looking straight up or down leaves no horizontal direction to normalise; the body then
        // keeps its own heading.
        if (glm::length(f) > 1e-3f) fwd = glm::normalize(f);
    }
    float yaw = std::atan2(fwd.x, fwd.z) * engine::math::kRad2Deg;
    t.setRotation(engine::math::euler(Vec3(0, yaw, 0)));
    // The quarter turn of fwd on the ground plane: facing +z gives right = +x.
    Vec3 right(fwd.z, 0, -fwd.x);

    if (in) {
        if (in->crouchPress) {
            if (crouched || prone) Stand();
            else Crouch();
        }
        if (in->pronePress) {
            if (prone) Stand();
            else Prone();
        }
        if (in->jumpPress) Jump();
    }
    // Swimming starts once the water covers 80% of the eye height, about 1.3 m when standing.
    // midPos still holds the previous frame's value here.
    swimming = inWater_ && transform().position().y + midPos * 0.8f < waterSurfaceY_;

    bool wantSprint = in && in->sprintHold && my > 0.1f && !zoomed && !in->fireHold && !swimming;
    // Sprinting out of a low stance asks to stand first. If a ceiling prevents it, the stance
    // flags stay set and the next line refuses the sprint.
    if (wantSprint && (crouched || prone)) Stand();
    sprintActive = wantSprint && !crouched && !prone && grounded;

    updateStance(dt);

    float speed = prone ? proneSpeed : crouched ? crouchSpeed : sprintActive ? sprintSpeed : walkSpeed;
    if (swimming) speed = swimSpeed;
    if (zoomed && !sprintActive) speed *= aimSpeedFactor;
    // Any backward input slows the whole motion, the sideways part included.
    if (my < 0) speed *= backwardFactor;
    Vec3 wish = right * mx + fwd * my;
    float wishLen = glm::length(wish);
    // Only lengths above 1 are cut, so a diagonal is no faster than straight ahead while a
    // half-pushed stick still walks at half speed.
    if (wishLen > 1) wish /= wishLen;
    Vec3 want = wish * speed;

    Vec3 horiz(velocity.x, 0, velocity.z);
    float accel = groundAcceleration * (grounded || swimming ? 1.0f : airControl);
    horiz = engine::math::moveTowards(horiz, want, accel * dt);

    if (swimming) {
        // Float with the eyes just under the surface; jump swims up, crouch dives.
        float target = waterSurfaceY_ - midPos * 0.85f;
        bool up = in && (in->jumpPress || in->sprintHold), down = in && in->crouchPress;
        float wantUp = std::clamp((target - t.position().y) * 2.0f, -1.5f, 1.5f) + (up ? 2.0f : 0) - (down ? 2.0f : 0);
        verticalSpeed_ = engine::math::moveTowards(verticalSpeed_, wantUp, 8 * dt);
        jumpQueued_ = false;
        jumping = false;
    } else if (jumpQueued_ && grounded) {
        // Take-off speed that just reaches jumpHeight: sqrt(2 * 18 * 1) = 6 m/s with the defaults.
        verticalSpeed_ = std::sqrt(2 * gravity * std::max(jumpHeight, 0.0f));
        jumping = true;
        grounded = false;
        jumpQueued_ = false;
    } else if (grounded) {
        verticalSpeed_ = -2;  // keeps the capsule on slopes and steps down
        jumpQueued_ = false;
    } else {
        verticalSpeed_ = std::max(verticalSpeed_ - gravity * dt, -maxFallSpeed);
    }

    Vec3 motion = (horiz + Vec3(0, verticalSpeed_, 0)) * dt;
    Vec3 before = t.position();
    uint32_t flags = 0;
    if (auto* c = capsule.get()) {
        flags = c->move(motion);
        // The capsule may still touch the floor on the take-off frame, so a rising player does not
        // count as grounded; otherwise the jump would end at once.
        grounded = c->isGrounded() && verticalSpeed_ <= 0;
    } else {
        t.translate(motion);
        grounded = false;
    }
    Vec3 after = t.position();
    // Hitting a ceiling ends the climb, so the player starts to fall instead of hanging there
    // until gravity has used up the speed.
    if ((flags & engine::kCollidedAbove) && verticalSpeed_ > 0) verticalSpeed_ = 0;
    velocity = (after - before) / dt;
    // A wall ahead stops the push into it.
    velocity.x = std::abs(velocity.x) < std::abs(horiz.x) ? velocity.x : horiz.x;
    // On each axis the smaller of achieved and wanted speed is kept, so being pushed out of an
    // obstacle adds no speed to the next frame.
    velocity.z = std::abs(velocity.z) < std::abs(horiz.z) ? velocity.z : horiz.z;
    velocity.y = verticalSpeed_;

    if (grounded || swimming) {
        if (!wasGrounded_) {
            // The fall is measured from its highest point, not from the ledge. A 7 m drop costs (7
            // - 5) * 12 = 24 damage; falling into water counts as a landing but costs nothing.
            float fell = fallTopY_ - after.y;
            lastLandTime = float(time.time);
            // Must be read before verticalSpeed_ is set back to -2 below.
            lastLandSpeed = -verticalSpeed_;
            if (!swimming && pc && fell > fallDamageHeight) pc->ApplyDamage((fell - fallDamageHeight) * fallDamagePerMetre);
            jumping = false;
            if (grounded) verticalSpeed_ = -2;
        }
        fallTopY_ = after.y;
        fallingDistance = 0;
    } else {
        fallTopY_ = std::max(fallTopY_, after.y);
        fallingDistance = fallTopY_ - after.y;
    }
    wasGrounded_ = grounded || swimming;

    float hs = glm::length(Vec3(velocity.x, 0, velocity.z));
    moving = hs > 0.3f && wishLen > 0.1f;

    updateLean(dt, in && in->leanLeftHold, in && in->leanRightHold);
}

}  // namespace kit
