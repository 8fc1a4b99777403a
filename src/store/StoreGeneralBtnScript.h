#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Label.h"

namespace sortie {

// The parts of a grenade, health or reward row; the row object is its own button.
class StoreGeneralBtnScript : public engine::Component {
    ENGINE_TYPE(StoreGeneralBtnScript)
    static void reflect(engine::TypeBuilder<StoreGeneralBtnScript>& t);

    engine::Ref<engine::Label> ItemName;
    engine::Ref<engine::Image> ItemImage;
    engine::Ref<engine::Label> ItemPrice;
    engine::Ref<engine::Image> pricelogo;
    engine::Ref<engine::Label> ItemDiscount;
    engine::Ref<engine::Label> ExtraItem;
    engine::Ref<engine::Label> NoofItem;
};

}  // namespace sortie
