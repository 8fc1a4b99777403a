/*
 * Declares the component that owns both weapon lists, which store and purchase code reach through
 * the static Instence. A position in a list is the common handle: select, equip and buy calls pass
 * it along, and rows on screen are matched to entries by it. Lock and equipped flags live in the
 * entries, so the loadout and the store see the same state.
 */
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Slider.h"
#include "store/StoreScript.h"

namespace sortie {

// The loadout panel and the weapon catalogues: pick and equip an assault weapon,
// buy one, see the grenade and health counts, and start the mission.
class LoadOut : public engine::Component {
    ENGINE_TYPE(LoadOut)
    static void reflect(engine::TypeBuilder<LoadOut>& t);

    struct WeaponType {
        static constexpr std::string_view kTypeName = "WeaponType";
        static void reflect(engine::TypeBuilder<WeaponType>& t);
        std::string WeaponName;
        int WeaponID = 0;
        // Saved when an assault weapon is equipped and later compared with row numbers on the
        // store's assault page, so it has to match the entry's position in Assaultweapons for the
        // right row to read Equiped.
        int TextureID = 0;
        StoreScript::Storepanels Enum = StoreScript::Storepanels::Assault;
        std::string Weapontype;
        engine::TemplateRef WeaponModel;
        engine::TextureRef WeaponsImage;
        int Price = 0;
        // The copy in memory of the unlock state: cleared by the first-frame restore or a
        // committed purchase, while the unlock key keeps the lasting record.
        bool isLock = true;
        bool isEquiped = false;
        float Damage = 0;
        float FireRate = 0;
        float ReloadTime = 0;
        float Range = 0;
        float Accuracy = 0;
        float Weight = 0;
    };

    engine::Ref<engine::Image> Weaponimage;
    engine::Ref<engine::Label> weaponname;
    engine::Ref<engine::GameObject> Loadding;
    engine::Ref<engine::Slider> damageslider;
    engine::Ref<engine::Label> damagetext;
    engine::Ref<engine::Slider> accuracyslider;
    engine::Ref<engine::Label> accuracytext;
    engine::Ref<engine::Slider> firerateslider;
    engine::Ref<engine::Label> fireratetext;
    engine::Ref<engine::Slider> rangeslider;
    engine::Ref<engine::Label> rangetext;
    engine::Ref<engine::Slider> weightlider;
    engine::Ref<engine::Label> weigthtext;
    engine::Ref<engine::Slider> reloadslider;
    engine::Ref<engine::Label> reloadtext;
    engine::Ref<engine::Label> NoOfGernade;
    engine::Ref<engine::Label> NoOFHealth;
    engine::Ref<engine::GameObject> StartBtn;
    std::vector<WeaponType> Assaultweapons;
    std::vector<WeaponType> Sniperweapons;

    static engine::Ref<LoadOut> Instence;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;

    void AssaultWeaponSelectBtn(int index);
    void Eqiupedweapon(int index);
    void StoreEqiupedweapon(int index);
    void LoadLevel();

    static constexpr std::string_view kEquip = "Equip";
    static constexpr std::string_view kEquiped = "Equiped";
    static constexpr std::string_view kStart = "Start";
    static constexpr std::string_view kBuy = "BUY";

private:
    void startBuys(int index);
    void startPlays(bool hideBanner);
    // Starting at -1 makes the first frame write the label even when the count is 0.
    int lastGrenades_ = -1;
    int lastHealth_ = -1;
};

}  // namespace sortie
