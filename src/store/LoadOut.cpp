/*
 * Handles weapon choice for the loadout and the store: it shows the chosen weapon, records the
 * equipped one through GlobalValue and points the start button at either buying or playing.
 * Selecting an unlocked weapon also equips it through Eqiupedweapon, while the store's equip path
 * works on the same weapon lists but leaves the start button alone. The saved unlock keys are read
 * into the isLock flags on the first frame, and selection afterwards looks at the flag, not the
 * key.
 */
#include "store/LoadOut.h"

#include <string>

#include "ads/AdsManager.h"
#include "core/GamesManeger.h"
#include "core/GlobalValue.h"
#include "menu/MainMenuUI.h"
#include "menu/MenuWidgets.h"
#include "menu/SoundManager.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "store/Purchase.h"
#include "store/StoreweaponsBtnprefebs.h"
#include "store/WeaponStats.h"
#include "store/weaponbtnlistprefebScript.h"

namespace sortie {

using namespace widgets;
using Audio = SoundManager::Audio;

// Empty until onCreated runs; a later LoadOut takes the place of an earlier one.
engine::Ref<LoadOut> LoadOut::Instence;

void LoadOut::WeaponType::reflect(engine::TypeBuilder<WeaponType>& t) {
    t.ENGINE_FIELD(WeaponType, WeaponName)
        .ENGINE_FIELD(WeaponType, WeaponID)
        .ENGINE_FIELD(WeaponType, TextureID)
        .ENGINE_FIELD(WeaponType, Enum)
        .ENGINE_FIELD(WeaponType, Weapontype)
        .ENGINE_FIELD(WeaponType, WeaponModel)
        .ENGINE_FIELD(WeaponType, WeaponsImage)
        .ENGINE_FIELD(WeaponType, Price)
        .ENGINE_FIELD(WeaponType, isLock)
        .ENGINE_FIELD(WeaponType, isEquiped)
        .ENGINE_FIELD(WeaponType, Damage)
        .ENGINE_FIELD(WeaponType, FireRate)
        .ENGINE_FIELD(WeaponType, ReloadTime)
        .ENGINE_FIELD(WeaponType, Range)
        .ENGINE_FIELD(WeaponType, Accuracy)
        .ENGINE_FIELD(WeaponType, Weight);
}

void LoadOut::reflect(engine::TypeBuilder<LoadOut>& t) {
    t.ENGINE_FIELD(LoadOut, Weaponimage)
        .ENGINE_FIELD(LoadOut, weaponname)
        .ENGINE_FIELD(LoadOut, Loadding)
        .ENGINE_FIELD(LoadOut, damageslider)
        .ENGINE_FIELD(LoadOut, damagetext)
        .ENGINE_FIELD(LoadOut, accuracyslider)
        .ENGINE_FIELD(LoadOut, accuracytext)
        .ENGINE_FIELD(LoadOut, firerateslider)
        .ENGINE_FIELD(LoadOut, fireratetext)
        .ENGINE_FIELD(LoadOut, rangeslider)
        .ENGINE_FIELD(LoadOut, rangetext)
        .ENGINE_FIELD(LoadOut, weightlider)
        .ENGINE_FIELD(LoadOut, weigthtext)
        .ENGINE_FIELD(LoadOut, reloadslider)
        .ENGINE_FIELD(LoadOut, reloadtext)
        .ENGINE_FIELD(LoadOut, NoOfGernade)
        .ENGINE_FIELD(LoadOut, NoOFHealth)
        .ENGINE_FIELD(LoadOut, StartBtn)
        .ENGINE_FIELD(LoadOut, Assaultweapons)
        .ENGINE_FIELD(LoadOut, Sniperweapons)
        .method("AssaultWeaponSelectBtn", &LoadOut::AssaultWeaponSelectBtn)
        .method("Eqiupedweapon", &LoadOut::Eqiupedweapon)
        .method("StoreEqiupedweapon", &LoadOut::StoreEqiupedweapon)
        .method("LoadLevel", &LoadOut::LoadLevel);
}

namespace {
// Gives an empty reference both for a missing row and for a row without the list script, so
// callers can pass rows on without checking them first.
engine::Ref<engine::GameObject> rowEquip(const engine::Ref<engine::GameObject>& row) {
    if (!row) return {};
    auto* r = row->getComponent<weaponbtnlistprefebScript>();
    return r ? r->Equiped : engine::Ref<engine::GameObject>();
}
}  // namespace

void LoadOut::onCreated() { Instence = this; }

// Owned weapons come back from their unlock keys, by the same rule as the purchase and play.
void LoadOut::onFirstFrame() {
    // This only ever clears the lock. A weapon that starts unlocked but has no saved key stays
    // unlocked, and equipping it in the loadout writes the key.
    for (auto& w : Assaultweapons)
        if (Purchase::owned(w, false)) w.isLock = false;
    for (auto& w : Sniperweapons)
        if (Purchase::owned(w, true)) w.isLock = false;
}

void LoadOut::onFrame() {
    // Counts bought in the store or paid by a video show up without a rebuild.
    int g = GlobalValue::TotalGernades(), h = GlobalValue::TotalHealth();
    // The text is rebuilt only when the count differs from the last frame's, so an unchanged count
    // costs no new string.
    if (g != lastGrenades_ && NoOfGernade) NoOfGernade->text = std::to_string(g);
    if (h != lastHealth_ && NoOFHealth) NoOFHealth->text = std::to_string(h);
    lastGrenades_ = g;
    lastHealth_ = h;
}

// The button keeps the index rather than the weapon, and the menu is looked up at the moment of
// the click, so a menu that is gone by then makes the click do nothing.
void LoadOut::startBuys(int index) {
    setChildText(StartBtn, std::string(kBuy));
    setOnlyAction(StartBtn, [index] {
        if (MainMenuUI::Instence) MainMenuUI::Instence->BuyAssaultWeapons(index);
    });
}

// With hideBanner false the click runs this class's own LoadLevel, which loads the gameplay scene
// directly. With true it goes through GamesManeger, and loads the scene itself only when no
// manager exists. The captured reference is tested on each click because the button may outlive
// this component.
void LoadOut::startPlays(bool hideBanner) {
    setChildText(StartBtn, std::string(kStart));
    engine::Ref<LoadOut> self(this);
    setOnlyAction(StartBtn, [self, hideBanner] {
        if (!self) return;
        if (!hideBanner) {
            self->LoadLevel();
            return;
        }
        show(self->Loadding, true);
        if (GamesManeger::Instance) GamesManeger::Instance->LoadLevel();
        else self->runtime().loadScene(GamesManeger::kGameplayScene);
    });
}

void LoadOut::AssaultWeaponSelectBtn(int index) {
    if (!inRange(index, Assaultweapons.size(), "Loadout weapon")) return;
    playClick(Audio::Sound2);
    const WeaponType& w = Assaultweapons[size_t(index)];
    setText(weaponname, w.WeaponName);
    if (Weaponimage) Weaponimage->sprite = w.WeaponsImage;
    WeaponStats::of(*this).show(w);
    if (auto* b = button(StartBtn)) b->onClick.removeAllListeners();
    if (w.isLock) {
        startBuys(index);
    } else {
        setChildText(StartBtn, std::string(kStart));
        // Order matters: Eqiupedweapon wires the button with startPlays(false), and the call after
        // it sets the action again with true, so a selected weapon starts through GamesManeger.
        // That second call also covers the case where Eqiupedweapon returns early, with no menu or
        // isAssaulttrue off, and wires nothing.
        Eqiupedweapon(index);
        startPlays(true);
    }
    setText(NoOfGernade, std::to_string(GlobalValue::TotalGernades()));
    setText(NoOFHealth, std::to_string(GlobalValue::TotalHealth()));
}

// Works only while the menu is on its assault list. Every flag is cleared before one is set, so a
// single assault weapon is equipped at a time.
void LoadOut::Eqiupedweapon(int index) {
    MainMenuUI* menu = MainMenuUI::Instence.get();
    if (!menu || !menu->isAssaulttrue) return;
    if (!inRange(index, Assaultweapons.size(), "Loadout weapon")) return;
    auto& rows = menu->WeaponSpawnbtn;
    for (size_t i = 0; i < Assaultweapons.size(); ++i) {
        Assaultweapons[i].isEquiped = false;
        // The menu may hold fewer rows than there are weapons: with 5 weapons and 3 rows, weapons
        // 3 and 4 still change their flags but have no label to update.
        if (i < rows.size()) setChildText(rowEquip(rows[i]), std::string(kEquip));
    }
    WeaponType& w = Assaultweapons[size_t(index)];
    w.isEquiped = true;
    GlobalValue::AssaultPlayerWeapon(w.WeaponID);
    GlobalValue::TempAssaultWeapon(w.TextureID);
    if (size_t(index) < rows.size()) setChildText(rowEquip(rows[size_t(index)]), std::string(kEquiped));
    if (w.isLock) {
        startBuys(index);
        return;
    }
    // Equipping in the loadout makes a starting weapon owned in the store too, so play carries it.
    engine::Prefs::active().setInt(Purchase::unlockKey(w, false), 1);
    startPlays(false);
}

// The open store page picks the list, with assault winning if both flags are set; with neither set
// nothing changes. Flags are cleared in that list alone, so an equipped sniper and an equipped
// assault weapon can stand side by side.
void LoadOut::StoreEqiupedweapon(int index) {
    StoreScript* store = StoreScript::Instence.get();
    if (!store) return;
    bool sniper;
    if (store->isAssault) sniper = false;
    else if (store->isSniper) sniper = true;  // the sniper page equips the weapon play uses
    else return;
    auto& list = sniper ? Sniperweapons : Assaultweapons;
    if (!inRange(index, list.size(), sniper ? "Store sniper weapon" : "Store assault weapon")) return;
    for (size_t i = 0; i < list.size(); ++i) {
        list[i].isEquiped = false;
        // A row can be past the end, empty or without its script; the label is then skipped, while
        // the equipped flag and the saved choice still change.
        if (i < store->destroybtn.size() && store->destroybtn[i])
            if (auto* r = store->destroybtn[i]->getComponent<StoreweaponsBtnprefebs>())
                setChildText(r->Equipedbtn, std::string(kEquip));
    }
    WeaponType& w = list[size_t(index)];
    w.isEquiped = true;
    if (size_t(index) < store->destroybtn.size() && store->destroybtn[size_t(index)])
        if (auto* r = store->destroybtn[size_t(index)]->getComponent<StoreweaponsBtnprefebs>())
            setChildText(r->Equipedbtn, std::string(kEquiped));
    if (sniper) {
        GlobalValue::SniperPlayerWeapon(w.WeaponID);
    } else {
        // Assault weapons store two values, the weapon and its texture, as Eqiupedweapon does;
        // snipers store just the weapon.
        GlobalValue::AssaultPlayerWeapon(w.WeaponID);
        GlobalValue::TempAssaultWeapon(w.TextureID);
    }
}

// The loading panel is switched on before the scene load is requested.
void LoadOut::LoadLevel() {
    show(Loadding, true);
    runtime().loadScene(GamesManeger::kGameplayScene);
}

}  // namespace sortie
