/*
 * Builds the store's tab pages by cloning row templates into scroll views and carries a tap on a
 * row through to a purchase. A tab method destroys the objects spawned earlier, then creates rows
 * from that page's list; a row's Buy action goes to Confirm, which puts the matching Buy method on
 * the shared yesBuy button. Purchase decides the outcome, and afterwards just the affected widgets
 * are refreshed. Weapon data belongs to LoadOut, while packs and rewards are lists of this
 * component. The flags isAssault, isSniper and isSubStore steer BackBtn and the refresh after a
 * weapon purchase.
 */
#include "store/StoreScript.h"

#include <string>

#include "ads/AdsManager.h"
#include "core/GlobalValue.h"
#include "menu/MainMenuUI.h"
#include "menu/MenuWidgets.h"
#include "menu/SoundManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "store/LoadOut.h"
#include "store/Purchase.h"
#include "store/StoreGeneralBtnScript.h"
#include "store/StoreweaponsBtnprefebs.h"
#include "store/WeaponStats.h"

namespace sortie {

using namespace widgets;
using Audio = SoundManager::Audio;

engine::Ref<StoreScript> StoreScript::Instence;

// A member added to the struct has to be added here as well, or the reflection system does not
// know of it.
void StoreScript::GeneralStoreitem::reflect(engine::TypeBuilder<GeneralStoreitem>& t) {
    t.ENGINE_FIELD(GeneralStoreitem, WeaponName)
        .ENGINE_FIELD(GeneralStoreitem, storepanels)
        .ENGINE_FIELD(GeneralStoreitem, Image)
        .ENGINE_FIELD(GeneralStoreitem, Price)
        .ENGINE_FIELD(GeneralStoreitem, Extra)
        .ENGINE_FIELD(GeneralStoreitem, CurrenyLogo)
        .ENGINE_FIELD(GeneralStoreitem, NoOfItem)
        .ENGINE_FIELD(GeneralStoreitem, Discount);
}

void StoreScript::rewards::reflect(engine::TypeBuilder<rewards>& t) {
    t.ENGINE_FIELD(rewards, rewardstype)
        .ENGINE_FIELD(rewards, Grenade)
        .ENGINE_FIELD(rewards, Health)
        .ENGINE_FIELD(rewards, Daimonds)
        .ENGINE_FIELD(rewards, Coins);
}

// Each method is registered as a text name beside a member pointer. The compiler checks the
// pointer but not the text, so a rename that touches one of them goes unnoticed.
void StoreScript::reflect(engine::TypeBuilder<StoreScript>& t) {
    t.ENGINE_FIELD(StoreScript, StoreWeaponBtn)
        .ENGINE_FIELD(StoreScript, ButtonsScrollviewLocation)
        .ENGINE_FIELD(StoreScript, weaponScrollview)
        .ENGINE_FIELD(StoreScript, GEneralScrollview)
        .ENGINE_FIELD(StoreScript, GrenadeText)
        .ENGINE_FIELD(StoreScript, healthText)
        .ENGINE_FIELD(StoreScript, SelectedImage)
        .ENGINE_FIELD(StoreScript, SubStorepanel)
        .ENGINE_FIELD(StoreScript, SubStoreBG)
        .ENGINE_FIELD(StoreScript, Weaponname)
        .ENGINE_FIELD(StoreScript, WeaponTypeTExt)
        .ENGINE_FIELD(StoreScript, BUyByCoinBtn)
        .ENGINE_FIELD(StoreScript, ownedBtn)
        .ENGINE_FIELD(StoreScript, WeaponSpawnloc)
        .ENGINE_FIELD(StoreScript, damageslider)
        .ENGINE_FIELD(StoreScript, damagetext)
        .ENGINE_FIELD(StoreScript, accuracyslider)
        .ENGINE_FIELD(StoreScript, accuracytext)
        .ENGINE_FIELD(StoreScript, firerateslider)
        .ENGINE_FIELD(StoreScript, fireratetext)
        .ENGINE_FIELD(StoreScript, rangeslider)
        .ENGINE_FIELD(StoreScript, rangetext)
        .ENGINE_FIELD(StoreScript, weightlider)
        .ENGINE_FIELD(StoreScript, weigthtext)
        .ENGINE_FIELD(StoreScript, reloadslider)
        .ENGINE_FIELD(StoreScript, reloadtext)
        .ENGINE_FIELD(StoreScript, scaleChange)
        .ENGINE_FIELD(StoreScript, Conformpanel)
        .ENGINE_FIELD(StoreScript, yesBuy)
        .ENGINE_FIELD(StoreScript, ConformText)
        .ENGINE_FIELD(StoreScript, isAssault)
        .ENGINE_FIELD(StoreScript, isSniper)
        .ENGINE_FIELD(StoreScript, isSubStore)
        .ENGINE_FIELD(StoreScript, destroybtn)
        .ENGINE_FIELD(StoreScript, destroywepon)
        .ENGINE_FIELD(StoreScript, StoreObjectBtn)
        .ENGINE_FIELD(StoreScript, ObjectButtonsScrollviewLocation)
        .ENGINE_FIELD(StoreScript, Grenade)
        .ENGINE_FIELD(StoreScript, Health)
        .ENGINE_FIELD(StoreScript, Rewards)
        .method("AssaultBtn", &StoreScript::AssaultBtn)
        .method("SniperBtn", &StoreScript::SniperBtn)
        .method("OpenAssaultWeapon", &StoreScript::OpenAssaultWeapon)
        .method("OpenSniperWeapon", &StoreScript::OpenSniperWeapon)
        .method("Confirm", &StoreScript::Confirm)
        .method("BuyAssaultWeapons", &StoreScript::BuyAssaultWeapons)
        .method("BuySniperWeapons", &StoreScript::BuySniperWeapons)
        .method("BackBtn", &StoreScript::BackBtn)
        .method("DestroySpawnbtn", &StoreScript::DestroySpawnbtn)
        .method("SeletedImage", &StoreScript::SeletedImage)
        .method("CloseConform", &StoreScript::CloseConform)
        .method("GrenadeBtn", &StoreScript::GrenadeBtn)
        .method("HealthBtn", &StoreScript::HealthBtn)
        .method("LoadOutGrenadeBtn", &StoreScript::LoadOutGrenadeBtn)
        .method("LoadOutHealthBtn", &StoreScript::LoadOutHealthBtn)
        .method("RewardsBtn", &StoreScript::RewardsBtn)
        .method("BuyGernade", &StoreScript::BuyGernade)
        .method("BuyHealth", &StoreScript::BuyHealth);
}

namespace {
// Returns a pointer into the loadout's own vector, so callers read and change the live catalogue
// and must not free it. The result is null while no LoadOut exists, and each caller tests for
// that.
std::vector<LoadOut::WeaponType>* catalogue(bool sniper) {
    if (!LoadOut::Instence) {
        engine::Log::warning("Store: no loadout controller holds the weapon catalogues");
        return nullptr;
    }
    return sniper ? &LoadOut::Instence->Sniperweapons : &LoadOut::Instence->Assaultweapons;
}
}  // namespace

// The component created last is the one reached through Instence.
void StoreScript::onCreated() { Instence = this; }

// Hides every highlight before showing one, so at most one tab is lit. An index outside the list
// leaves them all dark.
void StoreScript::SeletedImage(int index) {
    for (auto& o : SelectedImage) show(o, false);
    if (inRange(index, SelectedImage.size(), "Store tab")) show(SelectedImage[size_t(index)], true);
}

// Clears whatever the current page or detail view spawned. Both lists are emptied after the
// destroy calls, so a second call in a row finds nothing to do; BackBtn depends on this, because
// the tab method it calls clears again.
void StoreScript::DestroySpawnbtn() {
    for (auto& o : destroybtn)
        if (o) runtime().destroy(*o);
    destroybtn = {};
    for (auto& o : destroywepon)
        if (o) runtime().destroy(*o);
    destroywepon = {};
}

void StoreScript::AssaultBtn() {
    playClick(Audio::Sound4);
    highlight(Tab::Assault);
    weaponPage(false);
}

// The sniper tab lights like every other tab: the page shown is the page highlighted.
void StoreScript::SniperBtn() {
    playClick(Audio::Sound4);
    highlight(Tab::Sniper);
    weaponPage(true);
}

// Shared body of the two weapon tabs. The flags are set first because BackBtn later reads them to
// find the page to rebuild, and isSubStore is cleared because rows, not the detail view, are what
// a purchase must now refresh.
void StoreScript::weaponPage(bool sniper) {
    isAssault = !sniper;
    isSniper = sniper;
    isSubStore = false;
    DestroySpawnbtn();
    show(weaponScrollview, true);
    show(GEneralScrollview, false);
    show(GrenadeText, false);
    show(healthText, false);
    auto* list = catalogue(sniper);
    // Tested after the panels are switched and the old rows are gone, so a missing catalogue,
    // template or parent gives an empty page instead of the previous tab's rows.
    if (!list || !StoreWeaponBtn || !ButtonsScrollviewLocation) return;
    // The two weapon kinds keep separate stored choices. With a stored index of 2, row 2 gets the
    // equipped caption if it is unlocked, and other unlocked rows get the equip caption.
    const int equipped =
        storedIndex(sniper ? GlobalValue::SniperPlayerWeapon() : GlobalValue::TempAssaultWeapon(), list->size(),
                    sniper ? "SniperPlayerWeapon" : "TempAssaultWeapon");
    const Storepanels kind = sniper ? Storepanels::Sniper : Storepanels::Assault;
    engine::Ref<StoreScript> self(this);
    for (int x = 0; x < int(list->size()); ++x) {
        const LoadOut::WeaponType& w = (*list)[size_t(x)];
        engine::GameObject& rowObject = runtime().instantiate(*StoreWeaponBtn, ButtonsScrollviewLocation.get());
        auto* row = rowObject.getComponent<StoreweaponsBtnprefebs>();
        // Recorded before the component check, so even a row that is skipped below takes its place
        // in the list. That keeps destroybtn[x] in step with catalogue entry x, which buyWeapon
        // relies on to find the row it sold.
        destroybtn.push_back(engine::Ref<engine::GameObject>(&rowObject));
        if (!row) {
            engine::Log::warning("Store: the weapon row template has no StoreweaponsBtnprefebs");
            continue;
        }
        setText(row->Weaponname, w.WeaponName);
        setText(row->Weaponid, std::to_string(w.WeaponID));
        setText(row->WeaponType, w.Weapontype);
        // A bar missing from the template is skipped. The stats are passed on unscaled, so each
        // slider's range has to suit the catalogue's numbers.
        for (auto [bar, value] : {std::pair{&row->damageBar, w.Damage}, std::pair{&row->accuracyBar, w.Accuracy},
                                  std::pair{&row->firerateBar, w.FireRate}, std::pair{&row->rangeBar, w.Range}})
            if (*bar) (*bar)->setValueWithoutNotify(value);
        // A preview model is tracked apart from its row. Entries without a model add nothing, so
        // positions in destroywepon do not match row numbers.
        if (w.WeaponModel && row->WeaponsSpawnLocation) {
            engine::GameObject& model = runtime().instantiate(*w.WeaponModel, row->WeaponsSpawnLocation.get());
            destroywepon.push_back(engine::Ref<engine::GameObject>(&model));
        }
        // A locked weapon offers its price and a purchase, an owned one offers equipping. The
        // hidden Equipedbtn of a locked row gets no action here; buyWeapon supplies it once the
        // weapon is bought.
        if (w.isLock) {
            show(row->BuyBtn, true);
            setChildText(row->BuyBtn, std::to_string(w.Price));
            setOnlyAction(row->BuyBtn, [self, x, kind] {
                if (self) self->Confirm(x, kind);
            });
            show(row->Equipedbtn, false);
        } else {
            show(row->BuyBtn, false);
            show(row->Equipedbtn, true);
            setOnlyAction(row->Equipedbtn, [x] {
                if (LoadOut::Instence) LoadOut::Instence->StoreEqiupedweapon(x);
            });
            setChildText(row->Equipedbtn, std::string(x == equipped ? LoadOut::kEquiped : LoadOut::kEquip));
        }
        // The action holds the index by value and a Ref that is tested when the tap comes, so it
        // uses neither the loop variable nor a raw pointer to this component.
        setOnlyAction(row->MainButton, [self, x, sniper] {
            if (self) self->openWeapon(x, sniper);
        });
    }
}

void StoreScript::OpenAssaultWeapon(int index) { openWeapon(index, false); }
void StoreScript::OpenSniperWeapon(int index) { openWeapon(index, true); }

// Replaces the rows with a detail view of one weapon. The index is checked before anything
// changes, so a bad one leaves the current page as it was.
void StoreScript::openWeapon(int index, bool sniper) {
    auto* list = catalogue(sniper);
    if (!list || !inRange(index, list->size(), sniper ? "Store sniper weapon" : "Store assault weapon")) return;
    const LoadOut::WeaponType& w = (*list)[size_t(index)];
    engine::Vec3 scale{0.5f, 0.5f, 0.5f};
    // Assault models are shown at 0.7 and sniper models at 0.5. scaleChange is overwritten before
    // it is read, so a value set on the component beforehand has no effect on this view.
    if (!sniper) {
        scaleChange = {0.7f, 0.7f, 0.7f};
        scale = scaleChange;
    }
    isSubStore = true;
    // Must run before the model is created below, since it would otherwise destroy that model too.
    // From here destroybtn is empty, which is why a purchase in this view updates the panel's own
    // buttons.
    DestroySpawnbtn();
    show(SubStoreBG, true);
    show(SubStorepanel, true);
    if (w.WeaponModel && WeaponSpawnloc) {
        engine::GameObject& model = runtime().instantiate(*w.WeaponModel, WeaponSpawnloc.get());
        model.transform().setLocalPose({0, 0, 0}, engine::math::euler(engine::Vec3(0.0f)));
        model.transform().setLocalScale(scale);
        destroywepon.push_back(engine::Ref<engine::GameObject>(&model));
    }
    setText(Weaponname, w.WeaponName);
    setText(WeaponTypeTExt, w.Weapontype);
    if (w.isLock) {
        show(BUyByCoinBtn, true);
        setChildText(BUyByCoinBtn, std::to_string(w.Price));
        show(ownedBtn, false);
        engine::Ref<StoreScript> self(this);
        const Storepanels kind = sniper ? Storepanels::Sniper : Storepanels::Assault;
        // The detail view reuses one Buy button for all weapons, so its action is replaced on each
        // opening; otherwise it could still ask about the weapon viewed before.
        setOnlyAction(BUyByCoinBtn, [self, index, kind] {
            if (self) self->Confirm(index, kind);
        });
    } else {
        show(BUyByCoinBtn, false);
        show(ownedBtn, true);
    }
    // The template picks this component's sliders and labels by member name, so those names must
    // stay the same as the ones WeaponStats::of expects.
    WeaponStats::of(*this).show(w);
}

// Opens the question dialog and prepares the purchase without spending anything. The index is
// checked again by the Buy method when the player agrees.
void StoreScript::Confirm(int index, Storepanels type) {
    show(Conformpanel, true);
    std::function<void()> purchase;
    engine::Ref<StoreScript> self(this);
    switch (type) {
        case Storepanels::Assault: purchase = [self, index] { if (self) self->BuyAssaultWeapons(index); }; break;
        case Storepanels::Sniper: purchase = [self, index] { if (self) self->BuySniperWeapons(index); }; break;
        case Storepanels::Health: purchase = [self, index] { if (self) self->BuyHealth(index); }; break;
        case Storepanels::Gernade: purchase = [self, index] { if (self) self->BuyGernade(index); }; break;
        default: return;
    }
    // yesBuy serves every item, so the new purchase has to take the place of the last one. Adding
    // it alongside would let one tap buy an item the player had earlier declined.
    setOnlyAction(yesBuy, std::move(purchase));
    // The player sees what the tap on Buy spends, and on what.
    auto packText = [&](const std::vector<GeneralStoreitem>& list, const char* one, const char* many) {
        if (index < 0 || size_t(index) >= list.size()) return std::string();
        const GeneralStoreitem& p = list[size_t(index)];
        // A pack named Frag with NoOfItem 3 and Price 20 reads as Buy Frag (3 grenades) for 20
        // diamonds? while a NoOfItem of 1 selects the singular word.
        return confirmText(p.WeaponName + " (" + std::to_string(p.NoOfItem) + " " + (p.NoOfItem == 1 ? one : many) + ")",
                           p.Price);
    };
    std::string question;
    if (type == Storepanels::Assault || type == Storepanels::Sniper) {
        auto* list = catalogue(type == Storepanels::Sniper);
        if (list && index >= 0 && size_t(index) < list->size())
            question = confirmText((*list)[size_t(index)].WeaponName, (*list)[size_t(index)].Price);
    } else if (type == Storepanels::Health) {
        question = packText(Health, "med kit", "med kits");
    } else {
        question = packText(Grenade, "grenade", "grenades");
    }
    // The question stays empty when the catalogue is absent or the index lies outside its list,
    // and the label is then left untouched.
    if (!question.empty()) setText(ConformText, question);
    playClick(Audio::Sound1);
}

void StoreScript::CloseConform() { show(Conformpanel, false); }

// The tags are rich text for the label: the item is bold and the price bold and coloured. Only a
// price of exactly 1 gives the singular, so 0 reads as 0 diamonds.
std::string StoreScript::confirmText(const std::string& item, int price) {
    return "Buy <b>" + item + "</b> for <color=#f2a900><b>" + std::to_string(price) + "</b></color> " +
           (price == 1 ? "diamond?" : "diamonds?");
}

// The confirmation is hidden in every case, the detail view only if it is open. No rows are
// rebuilt, and a detail model stays in destroywepon until the next DestroySpawnbtn.
void StoreScript::closeDialogs() {
    show(Conformpanel, false);
    if (!isSubStore) return;
    show(SubStoreBG, false);
    show(SubStorepanel, false);
    isSubStore = false;
}

void StoreScript::BuyAssaultWeapons(int index) { buyWeapon(index, false); }
void StoreScript::BuySniperWeapons(int index) { buyWeapon(index, true); }

// Runs one weapon purchase and brings the screen in line with its result. A bad index or missing
// catalogue skips the purchase but still closes the confirmation at the end.
void StoreScript::buyWeapon(int index, bool sniper) {
    playClick(Audio::Sound3);
    auto* list = catalogue(sniper);
    if (list && inRange(index, list->size(), sniper ? "Store sniper weapon" : "Store assault weapon")) {
        // Bound to the catalogue entry itself, not a copy, so a change made to it during the
        // purchase is what the next page build reads.
        LoadOut::WeaponType& w = (*list)[size_t(index)];
        const Purchase::Result result = Purchase::weapon(w, sniper);
        if (result == Purchase::Result::TooFewDiamonds) {
            if (MainMenuUI::Instence)
                MainMenuUI::Instence->ShowMsg(std::string(sniper ? kSniperShortage : kAssaultShortage));
        } else if (result == Purchase::Result::NotSaved) {
            if (MainMenuUI::Instence) MainMenuUI::Instence->ShowMsg(std::string(Purchase::kNotSaved));
        } else if (result == Purchase::Result::Bought) {
            if (MainMenuUI::Instence) MainMenuUI::Instence->AssignedCurrency();
            // With the detail view open there are no rows, so its two buttons are swapped. On the
            // list page the row at the same index is patched in place, which avoids rebuilding the
            // page and its models.
            if (isSubStore) {
                show(BUyByCoinBtn, false);
                show(ownedBtn, true);
            } else if (size_t(index) < destroybtn.size() && destroybtn[size_t(index)]) {
                if (auto* row = destroybtn[size_t(index)]->getComponent<StoreweaponsBtnprefebs>()) {
                    show(row->BuyBtn, false);
                    show(row->Equipedbtn, true);
                    // Buying does not equip here, so the caption is the plain equip one. The
                    // action must be set as well, because the row was built locked and its button
                    // had none.
                    setChildText(row->Equipedbtn, std::string(LoadOut::kEquip));
                    setOnlyAction(row->Equipedbtn, [index] {
                        if (LoadOut::Instence) LoadOut::Instence->StoreEqiupedweapon(index);
                    });
                }
            }
        }
    }
    show(Conformpanel, false);
}

// Leaves the detail view by calling the tab method of the last weapon page, which plays the click,
// lights the tab and builds the rows afresh. If no weapon page was opened yet, both flags are
// false and nothing is rebuilt.
void StoreScript::BackBtn() {
    show(SubStoreBG, false);
    show(SubStorepanel, false);
    isSubStore = false;
    DestroySpawnbtn();
    if (isAssault) AssaultBtn();
    else if (isSniper) SniperBtn();
}

// The holder is an object with a label beneath it, so the number goes to the child's text.
void StoreScript::showCount(const engine::Ref<engine::GameObject>& holder, int count) {
    setChildText(holder, std::to_string(count));
}

void StoreScript::GrenadeBtn() { generalPage(true); }
void StoreScript::HealthBtn() { generalPage(false); }

// Shared body of the grenade and health tabs. Unlike weaponPage it leaves isAssault and isSniper
// alone, so they keep naming the last weapon page.
void StoreScript::generalPage(bool grenades) {
    playClick(Audio::Sound4);
    highlight(grenades ? Tab::Grenades : Tab::Health);
    DestroySpawnbtn();
    show(GEneralScrollview, true);
    show(weaponScrollview, false);
    show(GrenadeText, grenades);
    show(healthText, !grenades);
    if (grenades) showCount(GrenadeText, GlobalValue::TotalGernades());
    else showCount(healthText, GlobalValue::TotalHealth());
    if (!StoreObjectBtn || !ObjectButtonsScrollviewLocation) return;
    const auto& list = grenades ? Grenade : Health;
    const Storepanels kind = grenades ? Storepanels::Gernade : Storepanels::Health;
    engine::Ref<StoreScript> self(this);
    // The loop index goes on to Confirm and then to the Buy method, so it has to be the item's
    // position in the same list that buyPack will read.
    for (int x = 0; x < int(list.size()); ++x) {
        const GeneralStoreitem& item = list[size_t(x)];
        engine::GameObject& rowObject = runtime().instantiate(*StoreObjectBtn, ObjectButtonsScrollviewLocation.get());
        engine::Ref<engine::GameObject> rowRef(&rowObject);
        destroybtn.push_back(rowRef);
        auto* row = rowObject.getComponent<StoreGeneralBtnScript>();
        if (!row) {
            engine::Log::warning("Store: the item row template has no StoreGeneralBtnScript");
            continue;
        }
        setText(row->ItemName, item.WeaponName);
        if (row->ItemImage) row->ItemImage->sprite = item.Image;
        setText(row->ItemPrice, std::to_string(item.Price));
        setText(row->NoofItem, std::to_string(item.NoOfItem));
        // Only health rows take their currency picture from the item; grenade rows keep the one in
        // the template.
        if (!grenades && row->pricelogo) row->pricelogo->sprite = item.CurrenyLogo;
        // The action sits on the row object itself, so a tap on the row opens the confirmation.
        setOnlyAction(rowRef, [self, x, kind] {
            if (self) self->Confirm(x, kind);
        });
    }
}

// Switches the menu to the store panel before building the page. Without a MainMenuUI the switch
// is skipped and the page is still built.
void StoreScript::LoadOutGrenadeBtn() {
    if (MainMenuUI::Instence) MainMenuUI::Instence->openPanel(MainMenuUI::Panel::Store);
    GrenadeBtn();
}

void StoreScript::LoadOutHealthBtn() {
    if (MainMenuUI::Instence) MainMenuUI::Instence->openPanel(MainMenuUI::Panel::Store);
    HealthBtn();
}

void StoreScript::BuyGernade(int index) { buyPack(index, true); }
void StoreScript::BuyHealth(int index) { buyPack(index, false); }

// Runs one pack purchase. As with weapons, the confirmation closes whatever the result, including
// an index outside the list.
void StoreScript::buyPack(int index, bool grenades) {
    playClick(Audio::Sound3);
    const auto& list = grenades ? Grenade : Health;
    if (inRange(index, list.size(), grenades ? "Grenade pack" : "Health pack")) {
        const GeneralStoreitem& item = list[size_t(index)];
        const Purchase::Result result = Purchase::pack(item, grenades);
        if (result == Purchase::Result::Bought) {
            if (MainMenuUI::Instence) MainMenuUI::Instence->AssignedCurrency();
            const auto& holder = grenades ? GrenadeText : healthText;
            // The total is read again after the purchase instead of adding NoOfItem to the old
            // text, so the label shows the stored count.
            showCount(holder, grenades ? GlobalValue::TotalGernades() : GlobalValue::TotalHealth());
            // The pack's gain rises from the count it went to.
            if (MainMenuUI::Instence)
                if (auto* label = childLabel(holder)) MainMenuUI::Instence->ShowGain(item.NoOfItem, engine::Ref<engine::Label>(label));
        } else if (result == Purchase::Result::NotSaved && MainMenuUI::Instence) {
            MainMenuUI::Instence->ShowMsg(std::string(Purchase::kNotSaved));
        }
    }
    show(Conformpanel, false);
}

// Builds one row per reward group, using the same row template as the packs. These rows lead to a
// video and bypass Confirm, since no diamonds are spent.
void StoreScript::RewardsBtn() {
    highlight(Tab::Rewards);
    DestroySpawnbtn();
    show(GEneralScrollview, true);
    show(weaponScrollview, false);
    playClick(Audio::Sound4);
    show(GrenadeText, false);
    show(healthText, false);
    // Asked for when the page opens, ahead of any tap on a row. The rows are built even if there
    // is no ads manager.
    if (AdsManager::Instence) AdsManager::Instence->RequestRewarded();
    if (!StoreObjectBtn || !ObjectButtonsScrollviewLocation) return;
    for (const rewards& group : Rewards) {
        engine::GameObject& rowObject = runtime().instantiate(*StoreObjectBtn, ObjectButtonsScrollviewLocation.get());
        engine::Ref<engine::GameObject> rowRef(&rowObject);
        destroybtn.push_back(rowRef);
        auto* row = rowObject.getComponent<StoreGeneralBtnScript>();
        if (!row) continue;
        // The offer code follows the list an item sits in, not the group's label.
        const std::pair<const std::vector<GeneralStoreitem>*, RewardOffer> lists[] = {
            {&group.Health, RewardOffer::HealthPacks},
            {&group.Grenade, RewardOffer::Grenades},
            {&group.Daimonds, RewardOffer::Diamonds},
            {&group.Coins, RewardOffer::Coins}};
        for (auto& [items, code] : lists) {
            for (const GeneralStoreitem& item : *items) {
                setText(row->ItemName, item.WeaponName);
                if (row->ItemImage) row->ItemImage->sprite = item.Image;
                setText(row->NoofItem, std::to_string(item.NoOfItem));
                if (row->pricelogo) row->pricelogo->sprite = item.CurrenyLogo;
                setText(row->ItemPrice, std::string(kWatchVideo));
                // These labels are blanked so that text left in the template does not show on a
                // reward row.
                setText(row->ItemDiscount, "");
                setText(row->ExtraItem, "");
                // An item in the Grenade list sends 1 and one in the Health list sends 0, whatever
                // rewardstype says. The code is copied into the action as a plain int, so it does
                // not depend on the loop's variables.
                int offer = int(code);
                addAction(rowRef, [offer] {
                    if (AdsManager::Instence) AdsManager::Instence->ShowRewardedAD(offer);
                });
            }
        }
    }
}

}  // namespace sortie
