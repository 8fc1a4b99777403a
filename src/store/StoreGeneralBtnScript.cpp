/*
 * Registers the fields of a general store item's button, its name, image, price, discount and
 * counts, with the engine's reflection; it holds no behaviour of its own here.
 */
#include "store/StoreGeneralBtnScript.h"

#include "platform/engine/Reflection.h"

namespace sortie {

void StoreGeneralBtnScript::reflect(engine::TypeBuilder<StoreGeneralBtnScript>& t) {
    t.ENGINE_FIELD(StoreGeneralBtnScript, ItemName)
        .ENGINE_FIELD(StoreGeneralBtnScript, ItemImage)
        .ENGINE_FIELD(StoreGeneralBtnScript, ItemPrice)
        .ENGINE_FIELD(StoreGeneralBtnScript, pricelogo)
        .ENGINE_FIELD(StoreGeneralBtnScript, ItemDiscount)
        .ENGINE_FIELD(StoreGeneralBtnScript, ExtraItem)
        .ENGINE_FIELD(StoreGeneralBtnScript, NoofItem);
}

}  // namespace sortie
