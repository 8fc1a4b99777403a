/*
 * Watches the player and, once they have been dead for reviveDelay seconds, restores their hit
 * points and moves them to startPoint. onFrame keeps the wait in downSince_, where a negative
 * value means that none is running.
 */
#include "platform/kit/PracticeYard.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMover.h"

namespace kit {

void PracticeYard::reflect(engine::TypeBuilder<PracticeYard>& t) {
    t.ENGINE_FIELD(PracticeYard, startPoint)
        .ENGINE_FIELD(PracticeYard, reviveDelay)
        .ENGINE_FIELD(PracticeYard, revives)
        .method("Revive", &PracticeYard::Revive);
}

void PracticeYard::Revive() {
    PlayerCharacter* pc = PlayerCharacter::Instance.get();
    if (!pc) return;
    pc->dead = false;
    pc->hitPoints = pc->maximumHitPoints;
    if (auto* mover = pc->getComponent<PlayerMover>(); mover && startPoint) mover->MoveToObject(*startPoint);
    // Ends the wait, so the next death gets a full delay of its own.
    downSince_ = -1;
    ++revives;
}

void PracticeYard::onFrame() {
    PlayerCharacter* pc = PlayerCharacter::Instance.get();
    if (!pc || !pc->dead) {
        downSince_ = -1;
        return;
    }
    float now = float(runtime().time().time);
    // Only the first dead frame sets the start: a fall seen at 12 s with a delay of 3 revives on
    // the first frame at or after 15 s.
    if (downSince_ < 0) downSince_ = now;
    if (now >= downSince_ + reviveDelay) Revive();
}

}  // namespace kit
