#pragma once
// The player: hit points, regeneration, healing, the health bar, aiming, the use action,
// and the hits NPCs land on it. Managers reach it through the class-wide `Instance`.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/ui/Slider.h"
#include "platform/kit/Hits.h"

namespace kit {

class Walker;
class PlayerInput;
class PlayerWeapons;

class PlayerCharacter : public engine::Component, public DamageReceiver {
    ENGINE_TYPE(PlayerCharacter)
    static void reflect(engine::TypeBuilder<PlayerCharacter>& t);

    // Health.
    float hitPoints = 100;
    float maximumHitPoints = 100;
    float maxRegenHealth = 100;   // regeneration cap: the most that regeneration restores
    float healthRegenRate = 8;    // hit points per second once regeneration runs
    float healthRegenDelay = 4;   // seconds after the last hit before it runs
    float lowHealthThreshold = 30;
    engine::Ref<engine::Slider> healthSlider;  // the health bar
    bool invulnerable = false;

    // Rig.
    engine::Ref<engine::GameObject> weaponObj;  // carries PlayerWeapons and GunSway
    bool removeRoot = false;  // the player object was taken out of the root it was created under
    bool zoomed = false;      // aiming down the sights

    // Use action.
    float useRange = 3.5f;
    unsigned int useMask = 0;  // 0: the bullet mask of the layers header

    // Hit feedback, read by the HUD.
    float lastHitTime = -100;
    engine::Vec3 lastHitDirection{0, 0, 1};  // world direction the hit came from
    float lastDamage = 0;
    int hitCount = 0;
    bool dead = false;  // hit points reached 0 (the managers decide what follows)

    static engine::Ref<PlayerCharacter> Instance;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onDestroyed() override;

    // Adds hit points, never past the maximum.
    void HealPlayer(float amount);
    // The health-pack button (the game's hook decides whether a pack is spent).
    void UseHealthPack();
    void ApplyDamage(float amount);
    void takeDamage(const DamageInfo& hit) override;
    // Presses use: a Usable in the aimed object's parents, else a point for the NPC registry.
    // Returns true when something took it.
    bool UseAction();

    bool isLowHealth() const { return hitPoints <= lowHealthThreshold; }

    engine::Ref<Walker> walker;
    engine::Ref<PlayerInput> input;

private:
    float regenAccumulator_ = 0;
};

}  // namespace kit
