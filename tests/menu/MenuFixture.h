/*
 * Drives the main menu scene from a test and reads back what a player would see. Everything runs
 * on the runtime rt from the base fixture, and the UI scripts are reached through their Instence
 * singletons, so a test opens the menu before it uses an accessor, a path lookup or a row helper.
 * Stored preferences outlive a scene load, which lets a second load stand in for a later launch.
 * Row helpers index the lists that the store, loadout and mission panels build, so the matching
 * panel has to be opened first.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/GlobalValue.h"
#include "game/SpineFixture.h"
#include "menu/MainMenuUI.h"
#include "menu/MissionBtnPrefeb.h"
#include "menu/Setting.h"
#include "menu/SoundManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectPath.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Label.h"
#include "store/LoadOut.h"
#include "store/StoreScript.h"
#include "store/StoreweaponsBtnprefebs.h"
#include "store/weaponbtnlistprefebScript.h"

// The authored main menu scene on the headless runtime, from a fresh install.
class MenuScene : public Spine {
protected:
    static constexpr int kMenu = 1;

    void openMenu() { start(kMenu); }
    // A later launch: the menu scene loads again over the same store.
    void relaunch() {
        // The accessors below read Instence on each call, so tests fetch the scripts again after
        // this instead of keeping references across the load.
        rt->loadSceneNow(kMenu);
        rt->stepFrame();
    }
    void frames(int n = 1) { rt->stepFrames(n); }
    void seconds(double s) { rt->stepSeconds(s); }

    sortie::MainMenuUI& menu() { return *sortie::MainMenuUI::Instence; }
    sortie::StoreScript& store() { return *sortie::StoreScript::Instence; }
    sortie::LoadOut& loadout() { return *sortie::LoadOut::Instence; }
    sortie::SoundManager& sounds() { return *sortie::SoundManager::Instence; }
    sortie::Setting& settings() { return *sortie::Setting::Instence; }

    // A path that finds nothing throws with the lookup's own error, so a mistyped path fails the
    // test with a reason. For the same reason shown(path) cannot be used to check that an object
    // is absent.
    engine::GameObject& at(const std::string& path) {
        std::string error;
        engine::GameObject* o = engine::ObjectPath::find(*rt, path, &error);
        if (!o) throw std::runtime_error("no object " + path + ": " + error);
        return *o;
    }
    bool shown(const std::string& path) { return at(path).activeInHierarchy(); }
    // A null reference counts as not shown here, where the path overload would throw.
    bool shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }
    std::string textOf(const std::string& path) { return at(path).getComponentInChildren<engine::Label>(true)->text; }
    std::string textOf(const engine::Ref<engine::GameObject>& o) { return o->getComponentInChildren<engine::Label>(true)->text; }
    // A tap on a button as a player makes it: nothing happens when it is hidden.
    bool press(const std::string& path) { return pressObject(at(path)); }
    bool press(const engine::Ref<engine::GameObject>& o) { return o && pressObject(*o); }
    // False means either that there is no Button or that the button refused the press, so
    // asserting the result proves the tap landed.
    bool pressObject(engine::GameObject& o) {
        auto* b = o.getComponent<engine::Button>();
        return b && b->press();
    }
    int sceneIndex() const { return rt->activeScene().buildIndex(); }

    // The list's at() throws for a row that was not built, for instance when another page is open.
    sortie::StoreweaponsBtnprefebs& storeRow(size_t i) {
        return *store().destroybtn.at(i)->getComponent<sortie::StoreweaponsBtnprefebs>();
    }
    sortie::weaponbtnlistprefebScript& loadoutRow(size_t i) {
        return *menu().WeaponSpawnbtn.at(i)->getComponent<sortie::weaponbtnlistprefebScript>();
    }
    sortie::MissionBtnPrefeb& missionButton(size_t i) {
        return *menu().Spawnbtn.at(i)->getComponent<sortie::MissionBtnPrefeb>();
    }
    int prefInt(const std::string& key) { return engine::Prefs::active().getInt(key); }
    void setPref(const std::string& key, int v) { engine::Prefs::active().setInt(key, v); }
    std::string assaultKey(int n) {
        return sortie::GlobalValue::compositeKey(sortie::GlobalValue::unlockAssaultweapon, n);
    }
    std::string sniperKey(int n) { return sortie::GlobalValue::compositeKey(sortie::GlobalValue::unlockSniperweapon, n); }
    std::string missionKey(int n) {
        return sortie::GlobalValue::compositeKey(sortie::GlobalValue::AssultsMissionsunlock, n);
    }
    // A returning player: first run done, notice read, a name given.
    void returningPlayer(int diamonds) {
        // The order matters: the first opening seeds a balance of 500, so the wanted balance is
        // written after it, and the relaunch makes the menu start from the new values.
        openMenu();
        menu().ClosePrivacy();
        sortie::GlobalValue::playername("Tester");
        sortie::GlobalValue::TotalDaimonds(diamonds);
        relaunch();
    }
};
