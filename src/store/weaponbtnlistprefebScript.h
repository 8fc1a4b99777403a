#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Label.h"

namespace sortie {

// The parts of a loadout row; the row object is its own button.
class weaponbtnlistprefebScript : public engine::Component {
    ENGINE_TYPE(weaponbtnlistprefebScript)
    static void reflect(engine::TypeBuilder<weaponbtnlistprefebScript>& t);

    engine::Ref<engine::Label> weaponname;
    engine::Ref<engine::Image> weaponimage;
    engine::Ref<engine::GameObject> Equiped;
    engine::Ref<engine::Label> EquipedText;
    engine::Ref<engine::GameObject> BUy;
    engine::Ref<engine::Label> Price;
};

}  // namespace sortie
