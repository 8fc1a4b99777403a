#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/audio/AudioClip.h"

namespace engine {

enum class Rolloff { Logarithmic = 0, Linear = 1 };
template <>
struct EnumNames<Rolloff> {
    static constexpr std::array<std::string_view, 2> names{"Logarithmic", "Linear"};
};

// Plays clips at its object's place. Spatial blend 0 is flat (music, clicks), 1 fully
// positional: panned around the listener and faded with distance by the roll-off.
class AudioSource : public Component {
    ENGINE_TYPE(AudioSource)
    static void reflect(TypeBuilder<AudioSource>& t);

    AudioClipRef clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnEnable = true;
    float spatialBlend = 0;
    float dopplerLevel = 1;
    float minDistance = 1;
    float maxDistance = 500;
    Rolloff rolloff = Rolloff::Logarithmic;
    // 0 matters most, 256 least: who keeps a voice when too many one-shots play at once.
    int priority = 128;
    // Kept for authored data; the mixer has no effect chain to bypass.
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;

    void play();
    void stop();  // also ends its one-shots
    void pause();
    void unpause();
    void playOneShot(AudioClipRef clip, float volumeScale = 1);
    void playOneShotClip(AudioClipRef c) { playOneShot(std::move(c), 1); }
    bool isPlaying() const;
    float playbackTime() const;  // seconds into the clip

    // Gain this source gets for a listener `distance` away, before volume (roll-off and blend).
    float attenuation(float distance) const;

    void onEnabled() override;
    void onDisabled() override;

private:
    friend class Audio;
    bool listed_ = false;  // in the mixer's list: a level of thousands joins it without a search each
    unsigned alSource_ = 0;
    uint32_t alGeneration_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    double playhead_ = 0;  // for the silent mixer
    Vec3 lastRelative_{0};
    bool hasLast_ = false;
};

// Hears for the player; put it on the main camera. Without one, the main camera hears.
class AudioListener : public Component {
    ENGINE_TYPE(AudioListener)
    static void reflect(TypeBuilder<AudioListener>&) {}
    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace engine
