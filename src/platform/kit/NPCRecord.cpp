/*
 * Plain field setters through which the kit steers a soldier, with movement, turning and aiming at
 * the player left to the derived behaviour's virtual calls. TargetAIComponent and target change
 * together: the first is emptied for the player and set for another soldier.
 */
#include "platform/kit/NPCRecord.h"

#include "platform/engine/GameObject.h"
#include "platform/kit/NPCSpawner.h"
#include "platform/kit/WaypointGroup.h"

namespace kit {

using namespace engine;

void NPCRecord::hurtByPlayer() {
    targetPlayerBody();
    playerAttacked = true;
    TargetAIComponent.reset();
    damaged = true;
}

void NPCRecord::hurtBy(NPCRecord& attacker) {
    target = attacker.myTransform ? attacker.myTransform : Ref<Transform>(attacker.transform());
    TargetAIComponent = Ref<NPCRecord>(&attacker);
    targetEyeHeight = attacker.eyeHeight;
    damaged = true;
}

void NPCRecord::pickPlayer() {
    targetPlayerBody();
    TargetAIComponent.reset();
}

void NPCRecord::pick(NPCRecord& foe) {
    TargetAIComponent = Ref<NPCRecord>(&foe);
    targetEyeHeight = foe.eyeHeight;
    target = foe.myTransform ? foe.myTransform : Ref<Transform>(foe.transform());
    // Unlike hurtBy, this also moves the aim point, measured along the foe's own up axis, so a
    // tilted foe is still aimed at by its eyes.
    lastVisibleTargetPosition = target->position() + target->up() * foe.eyeHeight;
}

void NPCRecord::callUp(bool onUse, bool lead) {
    followed = true;
    followOnUse = onUse;
    leadPlayer = lead;
}

void NPCRecord::turnToward(Vec3 point, float rotationSpeed, float turnTimer) {
    cancelRotate = false;
    RotateTowards(point, rotationSpeed, turnTimer, false);
}

void NPCRecord::sendTo(Vec3 point) {
    GoToPosition(point, true);
    followPlayer = false;
}

void NPCRecord::comeInFrom(NPCSpawner& spawner, Ref<WaypointGroup> route, int first, bool hunts) {
    spawned = true;
    // A false `hunts` leaves a huntPlayer already set on the template as it is.
    if (hunts) huntPlayer = true;
    waypointGroup = route;
    firstWaypoint = first;
    walkOnPatrol = false;
    standWatch = false;
    SpawnerComponent = Ref<NPCSpawner>(&spawner);
}

}  // namespace kit
