/*
 * Supplies the objects and helpers the mission tests share. SetUp() prepares an empty preference
 * store and the mission tables, make() creates and wires the scene without running it, and build()
 * adds the first frame. Tests adjust stored values, flags or objects between these steps, then
 * drive the outcome with kills() or win() and read it back through text() and pref(). The scene
 * pointers are null until make() has run, and after reset() they are stale until the next make()
 * or build().
 */
#pragma once
// A small mission scene built in code: a ladder of missions, one level and start point
// per mission, the results panel, the pause and rating screens, the managers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GlobalValue.h"
#include "game/SpineFixture.h"
#include "mission/GameFinish.h"
#include "mission/LevelManager.h"
#include "store/unlockWeapon.h"
#include "platform/engine/Content.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Slider.h"

class MissionScene : public Spine {
protected:
    static constexpr int kMissions = 24;
    // Every entry of the mission tables asks for this many deaths, so kills(kNeeded) wins on
    // either ladder.
    static constexpr int kNeeded = 5;

    void SetUp() override {
        // The base goes first because the lines below already use rt.
        Spine::SetUp();
        store = std::make_unique<engine::Prefs>();  // fresh for every case of a table
        // The active store is set through a raw pointer, so it must be pointed at the new object
        // as soon as the old one is replaced, and before any component reads a preference.
        engine::Prefs::setActive(store.get());
        auto& gm = rt->createObject("GameManager");
        game = gm.addComponent<sortie::GamesManeger>();
        for (int i = 0; i < kMissions; ++i) {
            sortie::GamesManeger::GamesMission m;
            m.MissionName = "Mission " + std::to_string(i + 1);
            m.missionnum = i;
            // Pay differs per entry so that a result shows which mission it came from: entry 3
            // pays 130 Xp and 23 coins.
            m.Xp = 100 + 10 * i;
            m.Coins = 20 + i;
            // Only the first mission starts open.
            m.isLock = i != 0;
            m.NoofEnemy = kNeeded;
            game->gamesMission.push_back(m);
            // The first ten entries also form the sniper ladder. The assault copy has already been
            // stored, so changing the mode here touches only the sniper one.
            if (i < 10) {
                m.modes = sortie::GamesManeger::Modestype::SniperMission;
                game->SniperMission.push_back(m);
            }
        }
        // Assault is the default mode; a sniper test must clear this flag as well as set its own.
        game->isAssault = true;
        rt->createObject("AdsManager").addComponent<sortie::AdsManager>();
    }

    // A fresh install and a fresh scene, for the next case of a table.
    void reset() {
        // Runs the whole fixture cycle again inside one test. SetUp() is virtual, so a derived
        // fixture's additions are applied again too.
        TearDown();
        SetUp();
    }
    // Builds the scene's objects and runs its first frame.
    void build(int levels = kMissions, int starts = kMissions) {
        make(levels, starts);
        rt->stepFrame();
    }
    void make(int levels = kMissions, int starts = kMissions) {
        auto& root = rt->createObject("Gameplay");
        mob = &rt->createObject("MobCanvas", &root);
        auto hidden = [&](const char* name) {
            auto& o = rt->createObject(name, &root);
            // Panels start switched off, so whatever they do on activation happens when the
            // manager shows them and not while the scene is being built.
            o.setActive(false);
            return &o;
        };
        pause = hidden("Pause");
        settingScreen = hidden("Settings");
        rate = hidden("RateUs");
        results = hidden("Results");
        finish = results->addComponent<sortie::GameFinish>();
        auto label = [&](const char* name, engine::GameObject* parent) {
            return rt->createObject(name, parent).addComponent<engine::Label>();
        };
        finish->MissionDetail = label("Outcome", results);
        finish->PlayerName = label("Name", results);
        finish->PLayerLevel = label("Level", results);
        finish->PlayerXp = label("PlayerXp", results);
        finish->TotalXP = label("TotalXp", results);
        finish->Xp = label("Xp", results);
        finish->Coins = label("Coins", results);
        finish->TotalDaimonds = label("Diamonds", results);
        finish->ScoreSlider = rt->createObject("Score", results).addComponent<engine::Slider>();
        next = &rt->createObject("Next", results);
        next->addComponent<engine::Button>();
        // A recognisable caption, so a test can tell whether the results replaced it or left it
        // alone.
        label("Label", next)->text = "Authored";
        back = &rt->createObject("Back", results);
        back->addComponent<engine::Button>();
        finish->NextBTn = next;
        finish->Back = back;
        // Read only here, so a test has to choose the player before calling make().
        if (withPlayer) {
            // The real player, with its weapons and input, as the gameplay scene has it.
            player = &rt->instantiate(*engine::ContentLoader::loadTemplate("templates/player/Player.json"), &root);
        } else {
            player = &rt->createObject("Player", &root);
        }
        auto& lm = rt->createObject("LevelManager", &root);
        manager = lm.addComponent<sortie::LevelManager>();
        lm.addComponent<sortie::unlockWeapon>();
        manager->GameFinishpanel = results;
        manager->MobCanvas = mob;
        manager->PauseScreen = pause;
        manager->SettingScreen = settingScreen;
        manager->RateUsScreen = rate;
        manager->Player = player;
        manager->TotalGrenade = label("Grenades", mob);
        manager->TotalHealth = label("Health", mob);
        for (int i = 0; i < levels; ++i) {
            auto& l = rt->createObject("Level" + std::to_string(i), &root);
            l.setActive(false);
            manager->Levels.push_back(&l);
        }
        for (int i = 0; i < starts; ++i) {
            auto& s = rt->createObject("Start" + std::to_string(i), &root);
            // The x position encodes the index: start point 3 lies at x = 30.
            s.transform().setPosition({10.0f * i, 0, 5});
            manager->PlayerPostion.push_back(&s.transform());
        }
        for (int i = 0; i < 10; ++i) {
            auto& l = rt->createObject("Sniper" + std::to_string(i), &root);
            l.setActive(false);
            manager->SniperLevels.push_back(&l);
            auto& s = rt->createObject("SniperStart" + std::to_string(i), &root);
            // Height 3 and z 0 keep even entry 0 apart from the assault start at (0, 0, 5).
            s.transform().setPosition({-10.0f * i, 3, 0});
            manager->SniperPostion.push_back(&s.transform());
        }
    }

    void kills(int n) {
        // Reports deaths straight to the manager, so no soldiers are needed in the scene.
        for (int i = 0; i < n; ++i) manager->EnemyCount();
    }
    // Kills enough for the win and waits out the win and the unlock.
    void win() {
        kills(kNeeded);
        // Returns 0.1 s after the unlock is due, so the index has already moved. To look between
        // the results and the unlock, use kills() and step the time by hand.
        rt->stepSeconds(sortie::LevelManager::kWinDelay + sortie::LevelManager::kUnlockDelay + 0.1);
    }
    // An unset label gives a readable mismatch instead of a crash.
    std::string text(const engine::Ref<engine::Label>& l) const { return l ? l->text : "<none>"; }
    std::string nextCaption() const { return next->getComponentInChildren<engine::Label>(true)->text; }
    static std::string missionKey(int n) {
        return sortie::GlobalValue::compositeKey(sortie::GlobalValue::AssultsMissionsunlock, n);
    }
    // Tests take 0 to mean that no unlock was stored under the key.
    static int pref(const std::string& key) { return engine::Prefs::active().getInt(key); }

    // Off by default: a bare object is enough to check where the player is placed.
    bool withPlayer = false;
    std::unique_ptr<engine::Prefs> store;
    sortie::GamesManeger* game = nullptr;
    sortie::LevelManager* manager = nullptr;
    sortie::GameFinish* finish = nullptr;
    engine::GameObject *mob = nullptr, *pause = nullptr, *settingScreen = nullptr, *rate = nullptr, *results = nullptr,
                       *next = nullptr, *back = nullptr, *player = nullptr;
};
