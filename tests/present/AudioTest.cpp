// Audio through OpenAL Soft's loopback device: what a listener would have heard.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/Reflection.h"

using namespace engine;

namespace {

// Reading a reflected field takes a save context; the one read at the end of this file needs
// nothing beyond the base's own behaviour.
struct NullSave : SaveContext {};

// Makes a mono 16-bit sine of amplitude 12000, about 0.37 of full scale. Its RMS before any gain
// is about 0.26, which leaves plenty of room above the 0.01 the tests take as audible.
AudioClipRef tone(float seconds, float hz = 440) {
    std::vector<int16_t> s(size_t(seconds * 44100));
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(12000 * std::sin(6.2831853 * hz * double(i) / 44100));
    return AudioClip::fromSamples(std::move(s), 1, 44100, "test:tone");
}

// RMS level per ear over one rendered stretch, in float samples where 1 is full scale.
struct Heard {
    double left = 0, right = 0;
};

class Loopback : public ::testing::Test {
protected:
    void SetUp() override {
        audio = &rt.system<Audio>();
        // Skipping here also keeps the test body from running, so no test renders from a device
        // that did not open.
        if (!audio->openLoopback(44100)) GTEST_SKIP() << "no OpenAL loopback device";
        GameObject& ear = rt.createObject("Listener");
        ear.addComponent<AudioListener>();
    }
    // Nothing sounds until a test calls play(). A blend of 1 is fully positional and 0 is flat;
    // positional sound fades linearly to nothing at 50 units.
    AudioSource& source(Vec3 at, float blend) {
        GameObject& o = rt.createObject("Speaker");
        o.transform().setPosition(at);
        AudioSource* s = o.addComponent<AudioSource>();
        s->playOnEnable = false;
        s->clip = tone(1);
        s->spatialBlend = blend;
        s->rolloff = Rolloff::Linear;
        s->maxDistance = 50;
        return *s;
    }
    // Renders the next stretch of sound, 4410 frames or a tenth of a second by default, as
    // interleaved left and right samples. A loopback device advances by what is rendered, not by
    // the clock, so a one-second tone lasts for ten calls.
    Heard listen(int frames = 4410) {
        rt.stepFrames(1);  // places the sources
        std::vector<float> buf(size_t(frames) * 2);
        audio->renderLoopback(buf.data(), frames);
        Heard h;
        for (int i = 0; i < frames; ++i) {
            h.left += buf[i * 2] * buf[i * 2];
            h.right += buf[i * 2 + 1] * buf[i * 2 + 1];
        }
        h.left = std::sqrt(h.left / frames), h.right = std::sqrt(h.right / frames);
        return h;
    }
    // The fixed step makes movement per frame an exact speed, which the Doppler test depends on.
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    Audio* audio = nullptr;
};

TEST_F(Loopback, APositionalSourceToTheRightIsLouderOnTheRight) {
    AudioSource& s = source({5, 0, 0}, 1);
    s.play();
    Heard h = listen();
    EXPECT_GT(h.right, 0.01);
    EXPECT_GT(h.right, h.left * 2);
}

TEST_F(Loopback, TurningTheListenerSwapsTheSides) {
    AudioSource& s = source({5, 0, 0}, 1);
    rt.find("Listener")->transform().setEulerAngles({0, 180, 0});  // now facing -Z: +X is on the left
    s.play();
    Heard h = listen();
    EXPECT_GT(h.left, h.right * 2);
}

TEST_F(Loopback, AFlatSourceIsCentredAndDistanceFadesOnlyPositionalOnes) {
    // At 40 of 50 units a positional source would have faded a good deal; a flat one must still be
    // audible and equal in both ears.
    AudioSource& flat = source({40, 0, 0}, 0);
    flat.play();
    Heard h = listen();
    EXPECT_GT(h.left, 0.01);
    EXPECT_NEAR(h.left, h.right, h.left * 0.05);
    flat.stop();
    listen();  // drain

    AudioSource& far = source({0, 0, 60}, 1);  // beyond the maximum distance
    far.play();
    Heard gone = listen();
    EXPECT_LT(gone.left + gone.right, 1e-4);
}

TEST_F(Loopback, OneShotsPlayOverTheSourceAndStopEndsThem) {
    AudioSource& s = source({0, 0, 2}, 1);
    // play() is never called, so what is heard is the one-shot alone. It lasts 0.5 s and the first
    // listen uses 0.1 s, so the later silence comes from stop() and not from the clip running out.
    s.playOneShot(tone(0.5f, 660));
    EXPECT_GT(listen().left, 0.01);
    s.stop();
    Heard h = listen();
    EXPECT_LT(h.left + h.right, 1e-4);
}

TEST_F(Loopback, AnApproachingSourceSoundsHigherWithDoppler) {
    // Counts upward zero crossings on the left channel: the pitch heard.
    auto pitchHeard = [&](float doppler) {
        AudioSource& s = source({0, 0, 40}, 1);
        s.dopplerLevel = doppler;
        s.loop = true;
        s.play();
        // No velocity is set anywhere; the movement from frame to frame has to supply it. Three
        // moves bring the source from 40 to 35 units away, still well inside its range.
        for (int i = 0; i < 3; ++i) {
            s.transform().translate({0, 0, -100.0f / 60});  // 100 units a second towards the listener
            rt.stepFrames(1);
        }
        // Rendered here and not through listen(), which would step one more frame with the source
        // standing still.
        std::vector<float> buf(4410 * 2);
        audio->renderLoopback(buf.data(), 4410);
        int crossings = 0;
        for (int i = 1; i < 4410; ++i) crossings += buf[(i - 1) * 2] < 0 && buf[i * 2] >= 0;
        s.stop();
        // The tone loops, so the first source is also switched off to keep it out of the second
        // measurement.
        s.gameObject().setActive(false);
        return crossings;
    };
    int still = pitchHeard(0), shifted = pitchHeard(1);
    EXPECT_NEAR(still, 44, 2);                 // 440 Hz over a tenth of a second
    // 343 / 243 is about 1.41, or some 62 crossings; the bound of 1.3 allows for counting in whole
    // cycles.
    EXPECT_GT(shifted, still * 1.3);           // about 343 / (343 - 100) higher
}

TEST(AudioRolloff, LinearAndLogarithmicCurves) {
    AudioSource s;
    s.minDistance = 1;
    s.maxDistance = 11;
    s.spatialBlend = 1;
    s.rolloff = Rolloff::Linear;
    struct Case {
        // Full volume up to minDistance, zero from maxDistance on, a straight line between: at 6
        // the gain is (11 - 6) / (11 - 1) = 0.5.
        float d, want;
    } linear[] = {{0, 1}, {1, 1}, {6, 0.5f}, {11, 0}, {30, 0}};
    for (auto c : linear) EXPECT_NEAR(s.attenuation(c.d), c.want, 1e-5) << c.d;
    s.rolloff = Rolloff::Logarithmic;
    // The logarithmic curve is minDistance / distance, here 1 / 4.
    EXPECT_NEAR(s.attenuation(4), 0.25f, 1e-5);
    s.spatialBlend = 0.5f;  // half flat: half the fade
    // Half of the flat gain 1 plus half of the faded 0.25 makes 0.625.
    EXPECT_NEAR(s.attenuation(4), 0.625f, 1e-5);
}

TEST(AudioWithoutDevice, PlaysSilentlyForTheClipsLengthAndSaysSoOnce) {
    Runtime rt({.fixedFrameTime = 0.1});
    Audio& a = rt.system<Audio>();
    // Taken before the device is opened, so that only lines logged from here on are counted.
    size_t before = Log::nextLine();
    EXPECT_FALSE(a.openDevice("no such sound card"));
    auto lines = Log::linesSince(before);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("silently"), std::string::npos);

    GameObject& o = rt.createObject("Music");
    AudioSource* s = o.addComponent<AudioSource>();
    s->playOnEnable = false;
    s->clip = tone(0.45f);
    s->play();
    EXPECT_TRUE(s->isPlaying());
    rt.stepFrames(4);  // the first frame takes no time: 0.3 s played
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->playbackTime(), 0.3f, 1e-4);
    // Two more frames bring the time to 0.5 s, past the 0.45 s clip.
    rt.stepFrames(2);
    EXPECT_FALSE(s->isPlaying());
    // What the driver reads back.
    NullSave save;
    EXPECT_EQ(s->type().field("isPlaying")->get(s, save), Value(false));
    s->loop = true;
    s->play();
    // Two seconds, more than four lengths of the clip, so the loop has to restart it several
    // times.
    rt.stepFrames(20);
    EXPECT_TRUE(s->isPlaying());
}

}  // namespace
