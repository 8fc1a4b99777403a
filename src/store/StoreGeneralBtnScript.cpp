/*
 * Registers the widget references of a store item row under their names; the row has no behaviour
 * of its own, and StoreScript fills in its texts, pictures and click action.
 */
#include "store/StoreGeneralBtnScript.h"

#include "platform/engine/Reflection.h"

namespace sortie {

void StoreGeneralBtnScript::reflect(engine::TypeBuilder<StoreGeneralBtnScript>& t) {
    t.field("ItemName", &StoreGeneralBtnScript::ItemName)
        .field("ItemImage", &StoreGeneralBtnScript::ItemImage)
        .field("ItemPrice", &StoreGeneralBtnScript::ItemPrice)
        .field("pricelogo", &StoreGeneralBtnScript::pricelogo)
        .field("ItemDiscount", &StoreGeneralBtnScript::ItemDiscount)
        .field("ExtraItem", &StoreGeneralBtnScript::ExtraItem)
        .field("NoofItem", &StoreGeneralBtnScript::NoofItem);
}

}  // namespace sortie
