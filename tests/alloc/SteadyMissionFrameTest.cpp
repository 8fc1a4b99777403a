// A mission in full swing allocates nothing once warmed up: the bot and the soldiers
// fighting, the camera, the HUD, and every shot, step, impact and shout through the mixer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/TypeCatalog.h"
#include "core/GamesManeger.h"
#include "core/GlobalValue.h"
#include "mission/LevelManager.h"
#include "mission/MissionBot.h"
#include "platform/engine/Content.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/RigidBody.h"
#include "platform/engine/ui/UISystem.h"
#include "platform/kit/Grenade.h"
#include "platform/kit/Layers.h"
#include "platform/kit/NPCDamage.h"
#include "platform/kit/NPCRecord.h"
#include "platform/kit/NPCRegistry.h"
#include "platform/kit/NPCSpawner.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/WeaponBehaviour.h"

#include "support/AllocationCounter.h"

using namespace engine;

namespace {

AudioClipRef tone(float seconds) {
    std::vector<int16_t> s(size_t(seconds * 44100));
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(9000 * std::sin(6.2831853 * 330 * double(i) / 44100));
    return AudioClip::fromSamples(std::move(s), 1, 44100, "test:burst");
}

class Voices : public ::testing::Test {
protected:
    void SetUp() override {
        audio = &rt.system<Audio>();
        if (!audio->openLoopback(44100)) GTEST_SKIP() << "no OpenAL loopback device";
        rt.createObject("Listener").addComponent<AudioListener>();
    }
    AudioSource& speaker(Vec3 at, int priority) {
        GameObject& o = rt.createObject("Speaker");
        o.transform().setPosition(at);
        auto* s = o.addComponent<AudioSource>();
        s->playOnEnable = false;
        s->spatialBlend = 1;
        s->rolloff = Rolloff::Linear;
        s->maxDistance = 50;
        s->priority = priority;
        return *s;
    }
    void mix(int frames = 735) {
        buffer.resize(size_t(frames) * 2);
        audio->renderLoopback(buffer.data(), frames);
    }
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    Audio* audio = nullptr;
    std::vector<float> buffer;
};

// With every voice taken, a newcomer cuts the least important, then quietest voice, or
// is dropped when all that plays matters more.
TEST_F(Voices, ABusyMixerKeepsWhatMattersMost) {
    struct Case {
        const char* what;
        int crowdPriority;
        float crowdAt, newAt;
        int newPriority;
        bool plays;
    } cases[] = {
        {"an important sound far away cuts an ordinary one", 128, 2, 45, 0, true},
        {"an unimportant sound is dropped", 128, 2, 2, 200, false},
        {"at the same rank a quieter, farther sound is dropped", 128, 2, 40, 128, false},
        {"at the same rank a louder, nearer sound cuts", 128, 40, 1, 128, true},
        {"an ordinary sound cuts background chatter", 250, 2, 30, 128, true},
    };
    AudioClipRef clip = tone(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioSource& crowd = speaker({0, 0, c.crowdAt}, c.crowdPriority);
        for (int i = 0; i < Audio::kVoices + 8; ++i) crowd.playOneShot(clip);
        rt.stepFrames(1);
        ASSERT_EQ(audio->voicesPlaying(), Audio::kVoices) << "a fixed set of voices, all busy";
        AudioSource& newcomer = speaker({0, 0, c.newAt}, c.newPriority);
        newcomer.playOneShot(clip);
        mix();
        EXPECT_EQ(audio->voicesOf(newcomer), c.plays ? 1 : 0);
        EXPECT_EQ(audio->voicesPlaying(), Audio::kVoices);
        crowd.stop();
        newcomer.stop();
        rt.destroy(crowd.gameObject());
        rt.destroy(newcomer.gameObject());
        rt.stepFrames(1);
        EXPECT_EQ(audio->voicesPlaying(), 0);
    }
}

// A firefight's worth of one-shots, and sources that come and go (effects spawned and
// put away), reuse the mixer's voices and sources.
TEST_F(Voices, AFirefightOfSoundsAllocatesNothing) {
    AudioClipRef shot = tone(0.2f), step = tone(0.05f);
    std::vector<AudioSource*> guns;
    for (int i = 0; i < 40; ++i) guns.push_back(&speaker({float(i % 8) * 3 - 12, 0, float(i / 8) * 5 + 2}, 64 + i));
    GameObject& effect = rt.createObject("Impact");
    auto* bang = effect.addComponent<AudioSource>();
    bang->playOnEnable = true;
    bang->clip = shot;
    auto frame = [&](int f) {
        for (size_t i = 0; i < guns.size(); ++i)
            if ((f + int(i)) % 3 == 0) guns[i]->playOneShot(i % 2 ? shot : step, 0.8f);
        effect.setActive(f % 4 != 0);
        rt.stepFrame();
        mix();
    };
    for (int f = 0; f < 120; ++f) frame(f);
    g_allocations = 0;
    g_counting = true;
    for (int f = 120; f < 480; ++f) frame(f);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_LE(audio->voicesPlaying(), Audio::kVoices) << "never more voices than the cap";
    EXPECT_GT(audio->voicesPlaying(), Audio::kVoices / 2);
    double energy = 0;
    for (float s : buffer) energy += double(s) * s;
    EXPECT_GT(energy, 0) << "the mixer was heard";
}

// Colliders switched off and on (a door, a pooled effect, a crate put away and back) and
// bodies coming to rest and moving again take back what they left in the physics world.
TEST(SteadyPhysics, CollidersSwitchedOffAndOnAllocateNothing) {
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    auto& physics = rt.system<PhysicsWorld>();
    GameObject& floor = rt.createObject("Floor");
    floor.addComponent<BoxCollider>()->setSize({40, 1, 40});
    floor.transform().setPosition({0, -0.5f, 0});
    GameObject& door = rt.createObject("Door");
    door.addComponent<BoxCollider>()->setSize({4, 3, 0.2f});
    door.transform().setPosition({0, 1.5f, 6});
    std::vector<GameObject*> crates;
    for (int i = 0; i < 8; ++i) {
        GameObject& c = rt.createObject("Crate");
        c.addComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
        c.addComponent<RigidBody>();
        c.transform().setPosition({float(i) * 1.5f - 6, 1 + 0.3f * float(i % 3), -4});
        crates.push_back(&c);
    }
    int blocked = 0, open = 0;
    auto frame = [&](int f) {
        const bool shut = f % 40 < 20;
        door.setActive(shut);
        GameObject& crate = *crates[size_t(f / 25) % crates.size()];
        if (f % 25 == 0) crate.setActive(false);  // put away a moment, then dropped back in
        if (f % 25 == 10) {
            crate.setActive(true);
            crate.transform().setPosition({crate.transform().position().x, 1.5f, -4});
        }
        rt.stepFrame();
        const bool hit = physics.raycast({0, 1, 0}, {0, 0, 1}, 10);
        EXPECT_EQ(hit, shut) << "frame " << f << ": a closed door stops a cast, an open one not";
        (hit ? blocked : open)++;
    };
    for (int f = 0; f < 400; ++f) frame(f);
    g_allocations = 0;
    g_counting = true;
    for (int f = 400; f < 1000; ++f) frame(f);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(blocked, 0);
    EXPECT_GT(open, 0);
    EXPECT_LT(crates[0]->transform().position().y, 0.5f) << "the crates fell and came to rest";
}

// A mission in the real gameplay scene under the bot, in a runtime and store of its own:
// its kills asked beyond its soldiers so it never ends while counted, the mixer running and
// the interface built as a drawn frame has them.
struct CountedMission {
    Prefs prefs;
    std::unique_ptr<Runtime> rt;
    Audio* audio = nullptr;
    bool mixing = false;
    std::vector<float> mixed = std::vector<float>(735 * 2);
    sortie::GamesManeger* game = nullptr;
    sortie::LevelManager* lm = nullptr;
    sortie::MissionBot* bot = nullptr;

    CountedMission(int mission, uint64_t seed, bool sniper) {
        Prefs::setActive(&prefs);
        sortie::registerAllTypes();
        Settings::load();
        sortie::GlobalValue::TotalGernades(3);
        sortie::GlobalValue::TotalHealth(3);
        RuntimeOptions o;
        o.fixedFrameTime = 1.0 / 60;
        o.seed = seed;
        rt = std::make_unique<Runtime>(o);
        rt->loadBuildList();
        audio = &rt->system<Audio>();
        mixing = audio->openLoopback(44100);
        sortie::MissionBot::enableAutoplay(*rt);
        if (sniper) sortie::GlobalValue::Snipermission(mission);
        else sortie::GlobalValue::Assaultmission(mission);
        rt->loadSceneNow(sortie::GamesManeger::kGameplayScene);
        game = sortie::GamesManeger::Instance.get();
        lm = sortie::LevelManager::Instence.get();
        if (!game || !lm) return;
        // So kills count toward the mission, as in a real one.
        game->isAssault = !sniper;
        game->isSniper = sniper;
        for (auto& m : game->gamesMission) m.NoofEnemy = 1000;
        for (auto& m : game->SniperMission) m.NoofEnemy = 1000;
        bot = lm->Player ? lm->Player->getComponent<sortie::MissionBot>() : nullptr;
    }
    ~CountedMission() {
        rt.reset();
        Prefs::setActive(nullptr);
    }
    bool ready() const { return game && lm && bot; }
    void frame() {
        rt->stepFrame();
        rt->system<UISystem>().build();
        if (mixing) audio->renderLoopback(mixed.data(), 735);
    }
    // The player going down ends the mission: no steady frame, a count stops before.
    bool steady() const { return !lm->outcomeDecided() && bot->hitPoints() > 0; }
};

// The real gameplay scene, the bot at the controls against the soldiers, on a few missions
// and seeds. The counted stretch runs on until soldiers have died in it, so first deaths
// (falls, last shouts, colliders switched off, routines ended) are counted too.
TEST(SteadyMissionFrame, AFirefightAllocatesNothing) {
    struct Case {
        int mission;
        uint64_t seed;
        bool grenade;  // one lands among the soldiers before the fight is counted
        bool sniper = false;
    } cases[] = {{0, 7, false}, {0, 1234, false}, {3, 7, true}, {9, 42, true}, {12, 2, false}, {0, 5, false, true},
                 {4, 6, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sniper ? "sniper " : "") + "mission " + std::to_string(c.mission + 1) + ", seed " +
                     std::to_string(c.seed));
        CountedMission run(c.mission, c.seed, c.sniper);
        ASSERT_TRUE(run.ready());
        {
            Runtime& rt = *run.rt;
            auto* lm = run.lm;
            auto* bot = run.bot;
            std::vector<float>& mixed = run.mixed;
            const bool mixing = run.mixing;
            auto frame = [&] { run.frame(); };
            // Warm up until the fight is on: the bot has met soldiers and is shooting.
            int warm = 0;
            // (A sniper's rifle works the bolt between shots: a few make a fight.)
            const int fight = c.sniper ? 3 : 30;
            while (warm < 3600 && (bot->shotsFired < fight || warm < 600)) frame(), ++warm;
            ASSERT_GE(bot->shotsFired, fight) << "no fight after " << warm << " frames";
            auto steady = [&] { return run.steady(); };
            ASSERT_TRUE(steady()) << "the mission was all but over while warming up: " << lm->Enemynum << " of "
                                  << lm->enemiesNeeded() << " kills, " << bot->hitPoints() << " hit points";
            // A grenade lands by the nearest soldier (it is built as it leaves the hand): its
            // flight, the blast and what it does, and its going away allocate nothing.
            kit::NPCDamage* target = nullptr;
            if (c.grenade) {
            const Vec3 me = lm->Player->transform().position();
            for (auto& root : rt.activeScene().roots())
                for (auto* d : root->getComponentsInChildren<kit::NPCDamage>())
                    if (!d->dead() && (!target || glm::length(d->transform().position() - me) <
                                                      glm::length(target->transform().position() - me)))
                        target = d;
            ASSERT_NE(target, nullptr) << "no soldier left for the grenade";
            GameObject& thrown = rt.instantiate(*ContentLoader::loadTemplate("templates/player/Grenade.json"));
            thrown.transform().setPosition(target->transform().position() + Vec3(0.8f, 0.5f, 0));
            thrown.setLayer(kit::layers::kProjectile);
            Ref<kit::Grenade> grenade(thrown.getComponent<kit::Grenade>());
            ASSERT_TRUE(grenade);
            frame();  // its first frame starts what it was made with
            g_allocations = 0;
            bool exploded = false;
            for (int i = 0; i < 600 && grenade && steady(); ++i) {
                g_counting = true;
                frame();
                g_counting = false;
                exploded = exploded || (grenade && grenade->exploded);
            }
            EXPECT_TRUE(exploded) << "the grenade went off";
            EXPECT_FALSE(grenade) << "and was taken away";
            EXPECT_EQ(g_allocations.load(), 0) << "from the throw to the grenade's going";
            }

            // Then the fight itself.
            const int shots = bot->shotsFired, kills = lm->Enemynum;
            g_allocations = 0;
            int counted = 0;
            double heard = 0;
            while (counted < 2400 && (counted < 300 || lm->Enemynum == kills)) {
                if (!steady()) break;
                g_counting = true;
                frame();
                g_counting = false;
                ++counted;
                for (float v : mixed) heard += double(v) * v;
            }
            const long allocations = g_allocations.load();
            std::printf("%smission %d seed %llu: %ld allocations over %d frames (%d shots, %d kills)\n", c.sniper ? "sniper " : "", c.mission + 1,
                        (unsigned long long)c.seed, allocations, counted, bot->shotsFired - shots, lm->Enemynum - kills);
            EXPECT_EQ(allocations, 0);
            EXPECT_GE(counted, 300);
            EXPECT_GT(bot->shotsFired, shots) << "the fight went on while counted";
            EXPECT_GT(lm->Enemynum, kills) << "soldiers died while counted";
            EXPECT_FALSE(lm->resultsShown());
            if (mixing) {
                EXPECT_GT(heard, 0) << "the fight was heard";
            }
        }
    }
}

// Reinforcements coming in and grenades leaving the player's hand mid-fight. The soldiers
// were built when the level came on and the grenades when the player was set up, so a
// spawn, a throw, the flight, the blast and the grenade going back allocate nothing.
TEST(SteadyMissionFrame, ReinforcementsAndThrownGrenadesAllocateNothing) {
    struct Case {
        int mission;
        uint64_t seed;
    } cases[] = {{23, 7}, {20, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.mission + 1) + ", seed " + std::to_string(c.seed));
        CountedMission run(c.mission, c.seed, false);
        ASSERT_TRUE(run.ready());
        {
            Runtime& rt = *run.rt;
            auto* bot = run.bot;
            auto frame = [&] { run.frame(); };
            auto steady = [&] { return run.steady(); };
            frame();
            frame();
            kit::NPCSpawner* spawner = nullptr;
            for (auto& root : rt.activeScene().roots())
                for (auto* s : root->getComponentsInChildren<kit::NPCSpawner>())
                    if (!spawner && s->totalToSpawn > 0) spawner = s;
            ASSERT_NE(spawner, nullptr) << "the mission has reinforcements";
            EXPECT_EQ(spawner->builtAhead(), spawner->totalToSpawn - spawner->spawnedCount());
            auto* registry = rt.findObjectOfType<kit::NPCRegistry>();
            ASSERT_NE(registry, nullptr);
            for (auto& n : registry->Npcs)
                EXPECT_TRUE(!n || n->gameObject().activeInHierarchy()) << "a soldier still waiting is not in the fight";
            auto* weapons = rt.findObjectOfType<kit::PlayerWeapons>(true);
            ASSERT_NE(weapons, nullptr);
            ASSERT_NE(weapons->grenadeWeapon(), nullptr);
            EXPECT_EQ(weapons->grenadesInHand(), kit::PlayerWeapons::kGrenadesAhead);
            spawner->maxAlive = 0;  // the limit alive is the spawner's loop's business, not this test's

            // A spawn and a throw at once, then their flight and fight until the grenade is back.
            auto spawnAndThrow = [&] {
                const int spawned = spawner->spawnedCount(), inHand = weapons->grenadesInHand();
                Ref<kit::NPCRecord> soldier = spawner->SpawnOne();
                ASSERT_TRUE(soldier) << "a reinforcement came in";
                EXPECT_EQ(spawner->spawnedCount(), spawned + 1);
                EXPECT_TRUE(soldier->gameObject().activeInHierarchy());
                frame();
                frame();
                EXPECT_TRUE(std::any_of(registry->Npcs.begin(), registry->Npcs.end(),
                                        [&](const Ref<kit::NPCRecord>& n) { return n && n.get() == soldier.get(); }))
                    << "the reinforcement joined the fight";
                // The last one carried: the bot throws no other while this one is out.
                weapons->grenadeWeapon()->ammo = 1;
                bool thrown = false;
                for (int i = 0; i < 120 && steady() && !(thrown = weapons->ThrowGrenade()); ++i) frame();
                EXPECT_TRUE(thrown) << "the throw began";
                Ref<kit::Grenade> out;
                for (int i = 0; i < 120 && steady() && !out; ++i) {
                    frame();
                    if (weapons->grenadesInHand() < inHand) out = rt.findObjectOfType<kit::Grenade>();
                }
                EXPECT_TRUE(out) << "a grenade left the hand";
                bool exploded = false;
                int flight = 0;
                for (; flight < 900 && steady() && weapons->grenadesInHand() < inHand; ++flight) {
                    frame();
                    exploded = exploded || (out && out->exploded);
                }
                if (!steady()) return;
                EXPECT_TRUE(exploded) << "it went off";
                EXPECT_GT(flight, 240) << "after its fuse and its blast";
                EXPECT_EQ(weapons->grenadesInHand(), inHand) << "and came back";
                EXPECT_EQ(rt.findObjectOfType<kit::Grenade>(), nullptr);
            };
            int warm = 0;
            while (warm < 3600 && (bot->shotsFired < 30 || warm < 600) && steady()) frame(), ++warm;
            ASSERT_TRUE(steady()) << "the mission was over while warming up";
            spawnAndThrow();  // the first of each goes the same way, but warms what a frame does once
            ASSERT_TRUE(steady());
            g_allocations = 0;
            g_counting = true;
            spawnAndThrow();
            g_counting = false;
            ASSERT_TRUE(steady()) << "the player went down while counted";
            const long allocations = g_allocations.load();
            std::printf("mission %d seed %llu: %ld allocations over a spawn and a throw\n", c.mission + 1,
                        (unsigned long long)c.seed, allocations);
            EXPECT_EQ(allocations, 0);
        }
    }
}

// The real main menu, music playing, once its screens have been drawn.
TEST(SteadyMenuFrame, TheMainMenuAllocatesNothing) {
    Prefs prefs;
    Prefs::setActive(&prefs);
    sortie::registerAllTypes();
    Settings::load();
    {
        RuntimeOptions o;
        o.fixedFrameTime = 1.0 / 60;
        o.seed = 7;
        Runtime rt(o);
        rt.loadBuildList();
        Audio& audio = rt.system<Audio>();
        const bool mixing = audio.openLoopback(44100);
        std::vector<float> mixed(735 * 2);
        int menu = rt.sceneIndex("MainMenu");
        ASSERT_GE(menu, 0);
        rt.loadSceneNow(menu);
        auto frame = [&] {
            rt.stepFrame();
            rt.system<UISystem>().build();  // the interface's quads, as a drawn frame has them
            if (mixing) audio.renderLoopback(mixed.data(), 735);
        };
        for (int i = 0; i < 600; ++i) frame();
        g_allocations = 0;
        g_counting = true;
        for (int i = 0; i < 300; ++i) frame();
        g_counting = false;
        EXPECT_EQ(g_allocations.load(), 0);
        EXPECT_EQ(rt.activeScene().buildIndex(), menu);
    }
    Prefs::setActive(nullptr);
}

}  // namespace
