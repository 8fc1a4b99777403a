/*
 * Passes a component's playback calls on to the runtime's Audio system and works out how loud a
 * source is at a distance. Enabling registers the component there and disabling takes it off
 * again. In between, the playback controls and queries reach the mixer only while the component is
 * active and enabled; otherwise controls do nothing and queries give false or 0.
 */
#include "platform/engine/audio/AudioSource.h"

#include <algorithm>

#include "platform/engine/Runtime.h"
#include "platform/engine/audio/Audio.h"

namespace engine {

// PlayOneShot is bound to the one-argument wrapper, so calls by that name play at scale 1.
void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
    t.ENGINE_FIELD(AudioSource, clip)
        .ENGINE_FIELD(AudioSource, volume)
        .ENGINE_FIELD(AudioSource, pitch)
        .ENGINE_FIELD(AudioSource, loop)
        .ENGINE_FIELD(AudioSource, mute)
        .ENGINE_FIELD(AudioSource, playOnEnable)
        .ENGINE_FIELD(AudioSource, spatialBlend)
        .ENGINE_FIELD(AudioSource, dopplerLevel)
        .ENGINE_FIELD(AudioSource, minDistance)
        .ENGINE_FIELD(AudioSource, maxDistance)
        .ENGINE_FIELD(AudioSource, rolloff)
        .ENGINE_FIELD(AudioSource, priority)
        .ENGINE_FIELD(AudioSource, bypassEffects)
        .ENGINE_FIELD(AudioSource, bypassListenerEffects)
        .ENGINE_FIELD(AudioSource, bypassReverbZones)
        .method("Play", &AudioSource::play)
        .method("Stop", &AudioSource::stop)
        .method("Pause", &AudioSource::pause)
        .method("UnPause", &AudioSource::unpause)
        .method("PlayOneShot", &AudioSource::playOneShotClip)
        .method("IsPlaying", &AudioSource::isPlaying)
        .property("isPlaying", &AudioSource::isPlaying)
        .property("time", &AudioSource::playbackTime);
}

void AudioSource::onEnabled() {
    Audio& a = runtime().system<Audio>();
    a.add(this);
    // Registration comes first, then the start; without a clip nothing is started.
    if (playOnEnable && clip) a.play(*this);
}

// Calls the mixer directly, because stop() does nothing once isActiveAndEnabled() is false.
// Unregistering comes last.
void AudioSource::onDisabled() {
    Audio& a = runtime().system<Audio>();
    a.stop(*this);
    a.release(*this);
    a.remove(this);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) return;
    runtime().system<Audio>().play(*this);
}
void AudioSource::stop() {
    if (isActiveAndEnabled()) runtime().system<Audio>().stop(*this);
}
void AudioSource::pause() {
    if (isActiveAndEnabled()) runtime().system<Audio>().pause(*this, true);
}
void AudioSource::unpause() {
    if (isActiveAndEnabled()) runtime().system<Audio>().pause(*this, false);
}
void AudioSource::playOneShot(AudioClipRef c, float scale) {
    if (isActiveAndEnabled() && c) runtime().system<Audio>().oneShot(*this, c, scale);
}
bool AudioSource::isPlaying() const { return isActiveAndEnabled() && runtime().system<Audio>().playing(*this); }
float AudioSource::playbackTime() const {
    return isActiveAndEnabled() ? runtime().system<Audio>().playbackTime(*this) : 0.0f;
}

float AudioSource::attenuation(float d) const {
    // Keeps the near limit above zero and the far one beyond it, since both shape the divisions
    // below.
    float lo = std::max(0.001f, minDistance), hi = std::max(lo + 0.001f, maxDistance);
    float a;
    // Linear fades to silence: with limits 1 and 11, distance 6 gives 0.5. Logarithmic gives 1/4
    // at distance 4 and stops falling at the far limit, so with limits 1 and 500 it never drops
    // below 0.002.
    if (rolloff == Rolloff::Linear) a = std::clamp(1 - (d - lo) / (hi - lo), 0.0f, 1.0f);
    else a = d <= lo ? 1.0f : lo / std::min(d, hi);
    float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    // Blends between full gain and the faded one: a fade of 0.25 at blend 0.5 gives 0.625.
    return 1 + (a - 1) * blend;
}

void AudioListener::onEnabled() { runtime().system<Audio>().add(this); }
void AudioListener::onDisabled() { runtime().system<Audio>().remove(this); }

}  // namespace engine
