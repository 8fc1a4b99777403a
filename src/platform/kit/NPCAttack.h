#pragma once
// A soldier's weapon: one shot when told to fire, then a short burst at its own rate
// while the target stays valid; magazine and reload; hits go to whatever takes damage.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/physics/PhysicsTypes.h"

namespace kit {

class NPCRecord;

class NPCAttack : public engine::Component {
    ENGINE_TYPE(NPCAttack)
    static void reflect(engine::TypeBuilder<NPCAttack>& t);

    float damage = 10;            // per bullet
    float fireRate = 0.12f;       // seconds between shots
    int burstCount = 3;           // shots per volley
    int randomBurstExtra = 2;     // up to this many more
    float spread = 2.0f;          // degrees off the aim line, at most
    float range = 120;
    int magazineSize = 30;
    float reloadTime = 2.2f;
    float shotVolume = 0.9f;
    // Fair warning: the first shots at a target not fired on for `warnAfter` seconds crack
    // past it (about `warnMiss` metres wide) instead of landing, so a far gun gives itself
    // away before it hurts.
    int warningShots = 0;
    float warnAfter = 6;
    float warnMiss = 1.2f;
    std::vector<engine::AudioClipRef> shotSnds;
    engine::AudioClipRef reloadSnd;
    engine::Ref<engine::GameObject> muzzleFlash;  // shown for a moment with each shot
    engine::Ref<engine::AudioSource> gunFx;       // made on the first frame when not authored

    // One shot at once unless reloading or too soon after the last; arms the burst.
    void Fire();
    void stopFiring();
    bool reloading() const { return reloading_; }
    int ammo() const { return ammo_; }
    float lastShotTime() const { return lastShot_; }
    int shotsFired() const { return shotsFired_; }
    // Where the last shot went (for the debug drawing and the tests).
    const engine::Vec3& lastShotFrom() const { return lastFrom_; }
    const engine::Vec3& lastShotTo() const { return lastTo_; }

    void onFirstFrame() override;
    // Its gun's source and lists, made ahead for a soldier built before it comes in.
    void prepare();
    void onDisabled() override;

private:
    bool shoot();  // false when out of ammunition
    engine::Routine burst(int shots);
    engine::Routine reload();
    engine::Routine flash();
    NPCRecord* record() const;

    int ammo_ = -1;
    bool reloading_ = false;
    float lastShot_ = -1e9f;
    float lastAimedShot_ = -1e9f;  // the last shot at the current target, for the warning
    const void* aimedAt_ = nullptr;
    int warningsLeft_ = 0;
    int shotsFired_ = 0;
    engine::RoutineHandle burst_{}, flash_{};
    engine::Vec3 lastFrom_{0}, lastTo_{0};
    std::vector<engine::RaycastHit> hits_;
};

}  // namespace kit
