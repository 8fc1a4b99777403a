#pragma once
// Hands the player, at the start of a mission or match, every weapon the store
// records as owned.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"

namespace sortie {

class unlockWeapon : public engine::Component {
    ENGINE_TYPE(unlockWeapon)
    static void reflect(engine::TypeBuilder<unlockWeapon>& t);

    static engine::Ref<unlockWeapon> Instance;

    void onCreated() override;
    void onDestroyed() override;

    // Marks the owned weapons of the player's weapon order as carried; clears nothing.
    void UpdateData();

    // Whether the weapon numbered `number` is owned under the unlock prefix (value exactly 1).
    static bool owned(const std::string& prefix, int number);
};

}  // namespace sortie
