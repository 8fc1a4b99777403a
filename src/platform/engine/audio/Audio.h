#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/audio/AudioClip.h"

namespace engine {

class AudioSource;
class AudioListener;

// The mixer (OpenAL Soft). Without a device everything still "plays" on a silent clock,
// so game logic that waits for a sound behaves the same headless.
class Audio : public RuntimeSystem {
public:
    Audio();
    ~Audio() override;

    // The default output (or the named one); false and one log line when none opens.
    bool openDevice(const std::string& name = {});
    // openDevice in two halves, for a launch: the system's start-up of the device (milliseconds
    // of driver work) runs on a thread of its own while the caller brings up its window; the
    // finish waits for it and makes the device the game's, on the caller's thread. Nothing may
    // use the mixer in between.
    void beginOpenDevice(const std::string& name = {});
    bool finishOpenDevice();  // with nothing begun: whether a device is open
    // An offline device that mixes only when asked (tests listen through it).
    bool openLoopback(int sampleRate = 44100);
    // Mixes `frames` stereo frames of float samples (left, right, left...).
    bool renderLoopback(float* out, int frames);
    void close();
    bool hasDevice() const;
    int sampleRate() const;

    void setPaused(bool paused);  // the app went to the background
    float masterVolume = 1;

    // Source plumbing.
    void add(AudioSource* s);
    void remove(AudioSource* s);
    void add(AudioListener* l);
    void remove(AudioListener* l);
    void play(AudioSource& s);
    void stop(AudioSource& s);
    void pause(AudioSource& s, bool paused);
    // Fire and forget on one of a fixed set of voices; when all are busy, the newcomer cuts
    // the least important (highest `priority` number), then quietest one, or is dropped.
    void oneShot(AudioSource& s, const AudioClipRef& clip, float scale);
    static constexpr int kVoices = 32;
    int voicesPlaying() const;
    int voicesOf(const AudioSource& s) const;  // one-shots of this source still sounding
    bool playing(const AudioSource& s) const;
    float playbackTime(const AudioSource& s) const;
    void release(AudioSource& s);
    size_t sourceCount() const { return sources_.size(); }  // registered sources (a leak check counts them)

    void afterFrame(Runtime& rt) override;

private:
    void listenerPose(Vec3& position, Quat& inverseRotation) const;
    static void place(unsigned src, AudioSource& s, float gainScale, bool track, Vec3 lp, Quat inv, float dt);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
};

}  // namespace engine
