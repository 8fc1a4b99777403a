#pragma once
// A crate the player uses to restock: grenades, and ammunition for every weapon carried;
// a practice crate can hand out every weapon too.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/kit/Hits.h"

namespace kit {

class SupplyCrate : public engine::Component, public Usable {
    ENGINE_TYPE(SupplyCrate)
    static void reflect(engine::TypeBuilder<SupplyCrate>& t);

    int grenades = 3;          // added, up to maxGrenades
    int maxGrenades = 9;
    bool refillAmmo = true;
    bool grantWeapons = false;
    int uses = -1;             // -1: never runs out
    float cooldown = 1;        // seconds between uses
    float lastUseTime = -100;
    float reach = 0;           // > 0: walking this close restocks too (metres), no button needed

    void onUsed(engine::GameObject& user) override;
    void onFrame() override;
    // The driver's and tests' way in: as if the player used it.
    void Use();
};

}  // namespace kit
