// Through the real game under the driver: a scoped shot with the reticle on a soldier hits
// it and shows the marker, near and far; a fallen player sees the death before the results.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "e2e/DrivenSteps.h"

using engine::Value;

namespace {

class Driven : public ::testing::Test, protected DrivenSteps {
protected:
    TempDir data;
    std::unique_ptr<DrivenGame> game;
    DrivenGame& driven() override { return *game; }
    void start(std::vector<std::string> flags) {
        std::vector<std::string> all{"--data-dir", data.path, "--seed", "7", "--scene", "Gameplay"};
        all.insert(all.end(), flags.begin(), flags.end());
        game = std::make_unique<DrivenGame>(all);
    }
    Value get(const std::string& path, const std::string& component, const std::string& field) {
        Value v = ok(R"({"cmd":"get","path":")" + path + R"(","component":")" + component + R"(","field":")" + field +
                     R"("})");
        const Value* r = v.find("value");
        return r ? *r : Value();
    }
    void set(const std::string& path, const std::string& component, const std::string& field, const std::string& json) {
        ok(R"({"cmd":"set","path":")" + path + R"(","component":")" + component + R"(","field":")" + field +
           R"(","value":)" + json + "}");
    }
    std::vector<double> vec(const std::string& path) {
        std::vector<double> out;
        Value v = get(path, "Transform", "position");
        if (v.isList())
            for (const Value& x : v.asList()) out.push_back(x.asNumber());
        out.resize(3);
        return out;
    }
    static std::string list(const std::vector<double>& v) {
        return "[" + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "]";
    }
    double number(const std::string& path, const std::string& component, const std::string& field) {
        Value v = get(path, component, field);
        return v.isNumber() ? v.asNumber() : NAN;
    }
    bool flag(const std::string& path, const std::string& component, const std::string& field) {
        Value v = get(path, component, field);
        return v.isBool() && v.asBool();
    }
    // Puts the view's centre (the scope's reticle) on a point; the camera follows next frame.
    double aimAt(const std::vector<double>& target) {
        const std::vector<double> eye = vec("//MainCamera");
        const double dx = target[0] - eye[0], dy = target[1] - eye[1], dz = target[2] - eye[2];
        const double yaw = std::atan2(dx, dz) * 180 / M_PI, pitch = std::atan2(dy, std::hypot(dx, dz)) * 180 / M_PI;
        set("//CameraPivot", "Look", "yaw", std::to_string(yaw));
        set("//CameraPivot", "Look", "pitch", std::to_string(pitch));
        ok(R"({"cmd":"step","frames":1})");
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
};

const char* kNpcs = "SniperLevels/Sniper01/Level/NPCs/";
const char* kTorso = "Model/Soldier/Root/Hips/Spine/TorsoHit";
const char* kHead = "Model/Soldier/Root/Hips/Spine/Chest/Neck/Head/HeadHit";

TEST_F(Driven, AScopedShotOnTheReticleHitsNearAndFarAndShowsTheMarker) {
    start({"--mode", "sniper", "--mission", "0"});
    step(1);
    ok(R"({"cmd":"input","action":"aim","down":true})");
    step(1);
    ASSERT_TRUE(flag("//@PlayerHud", "PlayerHud", "scopeShown"));
    const std::string rifle = get("//@PlayerWeapons", "PlayerWeapons", "CurrentWeaponBehaviour").asString();
    // The mission's objective and kill count step aside while the scope is up.
    EXPECT_TRUE(flag("MobCanvas/Mission/Kills", "HideInScope", "hidden"));
    EXPECT_TRUE(flag("MobCanvas/Hud/Grenades", "HideInScope", "hidden"));

    struct Case {
        const char* soldier;
        double distance;  // from the eyes, in the open before the vantage point; 0: where the level has it
        double bearing;   // degrees off straight ahead, where nothing stands between
        const char* part;  // the hit box aimed at, below the soldier
        bool hit;
    };
    const Case cases[] = {
        {"Rifleman2", 50, 8, kTorso, true},
        {"Rifleman4", 130, 8, kTorso, true},
        {"Rifleman3", 250, 0, kTorso, true},
        // The level's own layout: a head that shows over a tent's ridge is hit; a chest behind
        // a truck is not (cover is cover).
        {"Rifleman5", 0, 0, kHead, true},
        {"Rifleman1", 0, 0, kTorso, false},
    };
    const std::vector<double> eye = vec("//MainCamera");
    for (const Case& c : cases) {
        const std::string npc = std::string(kNpcs) + c.soldier;
        SCOPED_TRACE(npc);
        if (c.distance > 0) {
            const double drop = eye[1] - 1.3, flat = std::sqrt(c.distance * c.distance - drop * drop),
                         yaw = c.bearing * M_PI / 180;
            set(npc, "Transform", "position", list({eye[0] + flat * std::sin(yaw), 0.1, eye[2] + flat * std::cos(yaw)}));
        }
        step(1.2);  // the bolt is worked between shots
        const double before = number(npc, "NPCDamage", "hitPoints");
        // The reticle follows it to the shot (it may be walking back to its post).
        double distance = 0;
        for (int i = 0; i < 3; ++i) distance = aimAt(vec(npc + "/" + c.part));
        if (c.distance > 0) {
            EXPECT_NEAR(distance, c.distance, 6);
        }
        const double hitsBefore = number(rifle, "WeaponBehaviour", "hitsLanded");
        EXPECT_TRUE(call(rifle, "WeaponBehaviour", "Fire").asBool());
        ok(R"({"cmd":"step","frames":2})");
        EXPECT_EQ(number(npc, "NPCDamage", "hitPoints") < before, c.hit) << before;
        EXPECT_EQ(number(rifle, "WeaponBehaviour", "hitsLanded") > hitsBefore, c.hit);
        EXPECT_EQ(flag("//@PlayerHud", "PlayerHud", "hitMarkerShown"), c.hit);
        step(0.4);
    }
}

TEST_F(Driven, AFallenPlayerSeesTheDeathBeforeTheResults) {
    start({});
    step(2);
    ASSERT_TRUE(active("Levels/Assault01"));
    ok(R"({"cmd":"call","path":"//@PlayerCharacter","component":"PlayerCharacter","method":"ApplyDamage","args":[1000]})");
    step(0.5);
    // The level goes as it always did; the death is shown over it, the HUD and controls aside.
    EXPECT_FALSE(active("Levels/Assault01"));
    EXPECT_TRUE(flag("MobCanvas", "DeathScreen", "shown"));
    EXPECT_TRUE(active("MobCanvas/Death"));
    EXPECT_NE(text("MobCanvas/Death/Caption").find("KILLED"), std::string::npos);
    for (const char* aside : {"MobCanvas/Hud", "MobCanvas/Controls", "MobCanvas/Mission", "MobCanvas/HealthPack"})
        EXPECT_FALSE(active(aside)) << aside;
    EXPECT_TRUE(flag("//@CameraControl", "CameraControl", "fallen"));
    EXPECT_FALSE(active("GameCanvas/Results"));
    step(1.6);
    EXPECT_TRUE(active("GameCanvas/Results"));
    EXPECT_EQ(text("GameCanvas/Results/Card/Outcome"), "Mission Failed");
}

}  // namespace
