/*
 * Declares the data the store pages are built from, the widgets they fill and the calls that drive
 * them. Tab calls rebuild the rows, Open calls swap them for the detail view, and a purchase from
 * either goes through Confirm to a Buy call. Most public calls come in pairs that forward to one
 * private method with a bool for the kind. Spawned objects are held in destroybtn and
 * destroywepon, so a new kind of spawned object must join one of them to be removed at the next
 * page change.
 */
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Slider.h"

namespace sortie {

// The store panel: weapon pages with a detail view, grenade and health packs,
// reward offers paid by a video, and the purchase confirmation.
class StoreScript : public engine::Component {
    ENGINE_TYPE(StoreScript)
    static void reflect(engine::TypeBuilder<StoreScript>& t);

    // Confirm prepares a purchase for Assault, Sniper, Health and Gernade only. The numbers also
    // index the EnumNames table below.
    enum class Storepanels { Assault = 0, Sniper = 1, Bullets = 2, Coins = 3, Gold = 4, Health = 5, Gernade = 6, Passes = 7, Rewards = 8 };
    // Grenade and Health have the opposite numbers to those in RewardOffer, so a value must not be
    // cast from one enum to the other.
    enum class RewardsType { Grenade = 0, Health = 1, Daimonds = 2, Coins = 3 };
    // Positions in `SelectedImage`: one highlight per tab.
    enum class Tab { Assault = 0, Sniper = 1, Grenades = 2, Health = 3, Rewards = 4 };
    // The offer codes the ads manager pays by.
    enum class RewardOffer { HealthPacks = 0, Grenades = 1, Diamonds = 2, Coins = 3 };

    // One pack or reward entry. Its position in its list is its identity: the pages pass that
    // index on, and the list it sits in decides what kind it is.
    struct GeneralStoreitem {
        static constexpr std::string_view kTypeName = "GeneralStoreitem";
        static void reflect(engine::TypeBuilder<GeneralStoreitem>& t);
        std::string WeaponName;
        Storepanels storepanels = Storepanels::Gernade;
        engine::TextureRef Image;
        // In diamonds for packs; reward rows show the video caption in its place.
        int Price = 0;
        int Extra = 0;
        engine::TextureRef CurrenyLogo;
        int NoOfItem = 0;
        int Discount = 0;
    };

    // One row on the rewards page. The list that holds an item determines the offer code sent for
    // it.
    struct rewards {
        static constexpr std::string_view kTypeName = "rewards";
        static void reflect(engine::TypeBuilder<rewards>& t);
        RewardsType rewardstype = RewardsType::Grenade;
        std::vector<GeneralStoreitem> Grenade;
        std::vector<GeneralStoreitem> Health;
        std::vector<GeneralStoreitem> Daimonds;
        std::vector<GeneralStoreitem> Coins;
    };

    // Weapon pages.
    engine::TemplateRef StoreWeaponBtn;
    engine::Ref<engine::GameObject> ButtonsScrollviewLocation;
    engine::Ref<engine::GameObject> weaponScrollview;
    engine::Ref<engine::GameObject> GEneralScrollview;
    // Holds the count in a child label, as does healthText; each is shown only on its own page.
    engine::Ref<engine::GameObject> GrenadeText;
    engine::Ref<engine::GameObject> healthText;
    // Needs five entries to cover Tab values 0 to 4. With fewer, choosing a tab beyond the end
    // lights nothing.
    std::vector<engine::Ref<engine::GameObject>> SelectedImage;
    // Detail view.
    engine::Ref<engine::GameObject> SubStorepanel;
    engine::Ref<engine::GameObject> SubStoreBG;
    engine::Ref<engine::Label> Weaponname;
    engine::Ref<engine::Label> WeaponTypeTExt;
    engine::Ref<engine::GameObject> BUyByCoinBtn;
    engine::Ref<engine::GameObject> ownedBtn;
    engine::Ref<engine::GameObject> WeaponSpawnloc;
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
    engine::Vec3 scaleChange{1, 1, 1};
    // Confirmation.
    engine::Ref<engine::GameObject> Conformpanel;
    engine::Ref<engine::GameObject> yesBuy;
    engine::Ref<engine::Label> ConformText;  // names what is bought and what it costs
    // Page state.
    bool isAssault = false;
    bool isSniper = false;
    // True while the detail view is open; tells buyWeapon whether to update the panel or a row.
    bool isSubStore = false;
    // Rows of the current page in list order, so an index into the catalogue is also an index
    // here. Anything else added to it would break that match.
    std::vector<engine::Ref<engine::GameObject>> destroybtn;
    std::vector<engine::Ref<engine::GameObject>> destroywepon;
    // General pages and catalogues.
    engine::TemplateRef StoreObjectBtn;
    engine::Ref<engine::GameObject> ObjectButtonsScrollviewLocation;
    std::vector<GeneralStoreitem> Grenade;
    std::vector<GeneralStoreitem> Health;
    std::vector<rewards> Rewards;

    static engine::Ref<StoreScript> Instence;

    void onCreated() override;

    void AssaultBtn();
    void SniperBtn();
    void OpenAssaultWeapon(int index);
    void OpenSniperWeapon(int index);
    void Confirm(int index, Storepanels type);
    void BuyAssaultWeapons(int index);
    void BuySniperWeapons(int index);
    void BackBtn();
    void DestroySpawnbtn();
    void SeletedImage(int index);
    void highlight(Tab tab) { SeletedImage(int(tab)); }
    void CloseConform();
    // The detail view and the confirmation are dialogs over the whole menu: leaving the
    // store panel closes them.
    void closeDialogs();

    void GrenadeBtn();
    void HealthBtn();
    void LoadOutGrenadeBtn();
    void LoadOutHealthBtn();
    void RewardsBtn();
    void BuyGernade(int index);
    void BuyHealth(int index);

    static constexpr std::string_view kAssaultShortage = "You Dont Have Enough CP";
    static constexpr std::string_view kSniperShortage = "You Dont Have Enough GP";
    static constexpr std::string_view kWatchVideo = "      Watch Video";
    // The confirmation's question for an item and its price in diamonds.
    static std::string confirmText(const std::string& item, int price);

private:
    // In these methods the bool chooses the list, the stored values and the widgets together, so
    // both kinds follow the same steps.
    void weaponPage(bool sniper);
    void openWeapon(int index, bool sniper);
    void buyWeapon(int index, bool sniper);
    void generalPage(bool grenades);
    void buyPack(int index, bool grenades);
    void showCount(const engine::Ref<engine::GameObject>& holder, int count);
};

}  // namespace sortie

// Names are found by position, so their order and number must follow the enum: entry 6 is Gernade,
// whose value is 6.
template <>
struct engine::EnumNames<sortie::StoreScript::Storepanels> {
    static constexpr std::array<std::string_view, 9> names{"Assault", "Sniper", "Bullets", "Coins", "Gold",
                                                           "Health", "Gernade", "Passes", "Rewards"};
};
// Also ordered by value: entry 0 is Grenade and entry 1 is Health, as in RewardsType and not as in
// RewardOffer.
template <>
struct engine::EnumNames<sortie::StoreScript::RewardsType> {
    static constexpr std::array<std::string_view, 4> names{"Grenade", "Health", "Daimonds", "Coins"};
};
