#pragma once
// A zone that, when the player walks in, sends chosen soldiers somewhere: allies that
// lead the player on, enemies that come round a corner. Each soldier answers once.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/physics/TriggerListener.h"

namespace kit {

class NPCRecord;

class MoveTrigger : public engine::Component, public engine::TriggerListener {
    ENGINE_TYPE(MoveTrigger)
    static void reflect(engine::TypeBuilder<MoveTrigger>& t);

    std::vector<engine::Ref<NPCRecord>> npcs;
    engine::Ref<engine::Transform> destination;  // empty: each soldier's own place
    bool runToDestination = true;
    bool followOnUse = true;   // the soldiers take the player's orders afterwards
    bool leadPlayer = false;   // they lead the player (the move order leaves them alone)
    bool facePlayer = true;    // they turn to the player first
    engine::AudioClipRef callFx;  // one of them calls out

    // What entering does; also callable from a level script.
    void Activate();
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace kit
