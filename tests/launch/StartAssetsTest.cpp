// The first scene's sounds and pictures decoded ahead of the scene, and the sound device
// started on a thread of its own: what the scene then finds must be what it would have made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/StartAssets.h"
#include "platform/engine/Asset.h"
#include "platform/engine/Content.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/render/Texture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A mono 16-bit WAV of `n` samples counting up from `first`.
std::vector<uint8_t> wav(int n, int16_t first) {
    auto u32 = [](std::vector<uint8_t>& b, uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [](std::vector<uint8_t>& b, uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    u32(b, uint32_t(36 + 2 * n));
    for (char c : std::string("WAVEfmt ")) b.push_back(uint8_t(c));
    u32(b, 16);
    u16(b, 1), u16(b, 1), u32(b, 22050), u32(b, 44100), u16(b, 2), u16(b, 16);
    for (char c : std::string("data")) b.push_back(uint8_t(c));
    u32(b, uint32_t(2 * n));
    for (int i = 0; i < n; ++i) u16(b, uint16_t(first + i));
    return b;
}

class StartAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        shipped = ContentLoader::root();
        dir = fs::temp_directory_path() / ("sortie_ahead_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "sounds");
        fs::create_directories(dir / "pictures");
        write("sounds/beep.wav", wav(64, 100));
        write("sounds/Loud.WAV", wav(8, -300));
        fs::copy_file(fs::path(shipped) / "textures/level/plaster.png", dir / "pictures/plaster.png");
        write("pictures/broken.png", {1, 2, 3, 4});
        ContentLoader::setRoot(dir.string());
        AssetCache<AudioClip>::clear();
        AssetCache<Texture>::clear();
    }
    void TearDown() override {
        AssetCache<AudioClip>::clear();
        AssetCache<Texture>::clear();
        ContentLoader::setRoot(shipped);
        fs::remove_all(dir);
    }
    void write(const std::string& p, const std::vector<uint8_t>& bytes) {
        std::ofstream out(dir / p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void writeText(const std::string& p, const std::string& text) { write(p, std::vector<uint8_t>(text.begin(), text.end())); }
    std::string shipped;
    fs::path dir;
};

TEST_F(StartAssetsTest, TheSceneFindsWhatItNamesDecodedAsItWouldHaveDecodedIt) {
    // Paths anywhere in the scene (fields, lists, nested records), named twice, in any case;
    // with files that are missing, damaged or outside the content folder beside them.
    writeText("scene.json", R"({"objects": [
        {"name": "Menu", "components": [{"type": "Sounds", "click": "sounds/beep.wav",
            "list": [{"audio": "sounds/beep.wav"}, {"audio": "sounds/Loud.WAV"}, {"audio": "sounds/gone.wav"}],
            "pictures": {"wall": "pictures/plaster.png", "bad": "pictures/broken.png"},
            "outside": "../secret.png", "absolute": "/etc/picture.png", "title": "Sortie", "count": 3}]}]})");
    sortie::StartAssets ahead;
    ahead.begin("scene.json");
    EXPECT_EQ(ahead.finish(), 3u);  // beep, Loud, plaster

    // Read as the scene's own load would, for comparison.
    std::string error;
    auto beep = AudioClip::read("sounds/beep.wav", &error);
    auto loud = AudioClip::read("sounds/Loud.WAV", &error);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ContentLoader::readBytes("pictures/plaster.png", bytes));
    auto wall = Texture::decode(bytes.data(), bytes.size(), "pictures/plaster.png", &error);
    ASSERT_TRUE(beep && loud && wall);

    // The files go: what the caches hand out now can only be what was decoded ahead.
    fs::remove(dir / "sounds/beep.wav");
    fs::remove(dir / "sounds/Loud.WAV");
    fs::remove(dir / "pictures/plaster.png");
    auto aheadBeep = AudioClip::load("sounds/beep.wav", &error);
    auto aheadLoud = AudioClip::load("sounds/Loud.WAV", &error);
    auto aheadWall = Texture::load("pictures/plaster.png", &error);
    ASSERT_TRUE(aheadBeep && aheadLoud && aheadWall) << error;
    EXPECT_EQ(aheadBeep->samples, beep->samples);
    EXPECT_EQ(aheadBeep->sampleRate, 22050);
    EXPECT_EQ(aheadLoud->samples, loud->samples);
    EXPECT_EQ(aheadBeep->path(), "sounds/beep.wav");
    EXPECT_EQ(aheadWall->width, wall->width);
    EXPECT_EQ(aheadWall->height, wall->height);
    EXPECT_EQ(aheadWall->rgba(), wall->pixels);
    EXPECT_EQ(aheadWall->path(), "pictures/plaster.png");

    // What could not be read ahead is left to the scene's load, which says what is wrong as ever.
    struct Refused {
        const char* path;
        const char* says;
    } refused[] = {{"sounds/gone.wav", "was not found"}, {"pictures/broken.png", "cannot be decoded"},
                   {"../secret.png", "not a path inside the content folder"}};
    for (const Refused& r : refused) {
        error.clear();
        bool loaded = std::string(r.path).ends_with(".wav") ? bool(AudioClip::load(r.path, &error))
                                                            : bool(Texture::load(r.path, &error));
        EXPECT_FALSE(loaded) << r.path;
        EXPECT_NE(error.find(r.says), std::string::npos) << r.path << ": " << error;
    }
    EXPECT_EQ(AssetCache<AudioClip>::size(), 2u);
    EXPECT_EQ(AssetCache<Texture>::size(), 1u);
}

TEST_F(StartAssetsTest, WhatTheSceneAlreadyHoldsIsKeptAndABrokenSceneIsLeftToItsLoad) {
    // A clip the caches hold already (a persistent object's, say) is not replaced.
    std::string error;
    auto held = AudioClip::load("sounds/beep.wav", &error);
    ASSERT_TRUE(held);
    writeText("scene.json", R"({"objects": [{"name": "A", "sound": "sounds/beep.wav"}]})");
    sortie::StartAssets ahead;
    ahead.begin("scene.json");
    ahead.finish();
    EXPECT_EQ(AudioClip::load("sounds/beep.wav", &error), held);

    // A scene that does not parse, or is not there: nothing is read ahead, nothing thrown.
    writeText("broken.json", R"({"objects": [{"name": "A", "sound": "sounds/Loud.WAV")");
    for (const char* scene : {"broken.json", "missing.json"}) {
        sortie::StartAssets again;
        again.begin(scene);
        EXPECT_EQ(again.finish(), 0u) << scene;
    }
    EXPECT_EQ(AssetCache<AudioClip>::size(), 1u);
    // Never finished: the worker is still waited for, with nothing handed over.
    {
        sortie::StartAssets abandoned;
        abandoned.begin("scene.json");
    }
    EXPECT_EQ(AssetCache<AudioClip>::size(), 1u);
}

TEST(AudioDeviceAhead, OpensInTwoHalvesAsInOneAndClosesWhileStarting) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    Runtime rt;
    Audio& a = rt.system<Audio>();
    if (!a.openDevice()) GTEST_SKIP() << "no sound device here, not even the silent one";
    const int rate = a.sampleRate();
    a.close();
    ASSERT_FALSE(a.hasDevice());

    a.beginOpenDevice();
    EXPECT_FALSE(a.hasDevice());  // not the game's until finished
    ASSERT_TRUE(a.finishOpenDevice());
    EXPECT_TRUE(a.hasDevice());
    EXPECT_EQ(a.sampleRate(), rate);

    // Closed (or opened again) while the device is still starting: no device is left behind.
    a.beginOpenDevice();
    a.close();
    EXPECT_FALSE(a.hasDevice());
    a.beginOpenDevice();
    EXPECT_TRUE(a.openDevice());
    EXPECT_TRUE(a.hasDevice());
    a.beginOpenDevice();  // and the system goes with its runtime, still starting
}

TEST(AudioDeviceAhead, ADeviceThatWillNotOpenIsReportedOnceAtTheFinish) {
    Runtime rt;
    Audio& a = rt.system<Audio>();
    size_t before = Log::nextLine();
    a.beginOpenDevice("no such sound card");
    EXPECT_EQ(Log::linesSince(before).size(), 0u);  // the worker says nothing
    EXPECT_FALSE(a.finishOpenDevice());
    auto lines = Log::linesSince(before);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("silently"), std::string::npos);
    EXPECT_FALSE(a.finishOpenDevice());  // nothing pending: the same answer, no second line
}

}  // namespace
