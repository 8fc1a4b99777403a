/*
 * Sends a list of soldiers to a destination when the player enters the volume or a script calls
 * Activate. Entry only filters who came in, then takes the same path as the script. Nothing is
 * remembered here: a repeat run passes over soldiers already marked as followed and orders the
 * rest.
 */
#include "platform/kit/MoveTrigger.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/physics/Collider.h"
#include "platform/kit/Body.h"
#include "platform/kit/NPCRecord.h"

namespace kit {

using namespace engine;

void MoveTrigger::reflect(TypeBuilder<MoveTrigger>& t) {
    t.ENGINE_FIELD(MoveTrigger, npcs)
        .ENGINE_FIELD(MoveTrigger, destination)
        .ENGINE_FIELD(MoveTrigger, runToDestination)
        .ENGINE_FIELD(MoveTrigger, followOnUse)
        .ENGINE_FIELD(MoveTrigger, leadPlayer)
        .ENGINE_FIELD(MoveTrigger, facePlayer)
        .ENGINE_FIELD(MoveTrigger, callFx)
        .method("Activate", &MoveTrigger::Activate);
}

void MoveTrigger::onTriggerEnter(Collider& other) {
    // Only the player walks these: its object carries the character mover.
    if (!inBody<CharacterMover>(other.gameObject())) return;
    // A soldier's body may carry a character mover too, so the test above is not enough.
    if (inBody<NPCRecord>(other.gameObject())) return;
    Activate();
}

void MoveTrigger::Activate() {
    bool called = false;
    for (auto& ref : npcs) {
        NPCRecord* n = ref.get();
        if (!n || !n->isActiveAndEnabled() || n->followed) continue;
        n->callUp(followOnUse, leadPlayer);
        Vec3 to = destination ? destination->position() : n->position();
        n->GoToPosition(to, runToDestination);
        // A fresh turn to the player: the move's cancel is meant for older turns.
        if (facePlayer && n->playerTransform) n->turnToward(n->playerTransform->position(), 10, 1);
        // The flag is set only by a soldier who can speak: if the first has no vocalFx, the next
        // one calls out instead.
        if (!called && callFx && n->vocalFx) {
            called = true;
            n->vocalFx->spatialBlend = 1;
            n->vocalFx->pitch = Random::range(0.94f, 1.0f);
            n->vocalFx->playOneShot(callFx);
        }
    }
}

}  // namespace kit
