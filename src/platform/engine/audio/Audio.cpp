#include "platform/engine/audio/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <utility>

#include "platform/engine/FrameProfiler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/render/Camera.h"

namespace engine {

namespace {
uint32_t g_generation = 0;  // bumped per opened device, so stale ids are never used
}

struct Audio::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // A device being started by beginOpenDevice: the thread alone writes these until joined.
    std::thread opening;
    std::string openingName;
    ALCdevice* openedDevice = nullptr;
    ALCcontext* openedContext = nullptr;
    bool openedStarted = false;
    bool openPending = false;  // begun, not yet finished
    bool loopback = false;
    int rate = 0;
    uint32_t generation = 0;
    bool paused = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    std::vector<ALuint> buffers;
    // Every source we make, capped: a busy firefight reuses them rather than asking the
    // library for more (each new one costs it memory, and a phone's mixer has a ceiling).
    // Sources keep the clip they last played: handing one a clip makes the library allocate.
    static constexpr int kMaxSources = 256;
    int made = 0;
    std::vector<ALuint> spare;  // stopped, ready for the next source that plays
    // One-shots (shots, steps, impacts, shouts) play at most kVoices at once; when all are
    // busy the least important, then quietest one is cut. Each clip has its own bank of
    // kVoices sources, bound to it once when the clip is loaded: handing a source another
    // clip makes the library allocate, so a firefight never does. A bank is cheap (a
    // source holds no samples), and every voice may be the same gunshot.
    static constexpr int kBankClips = 96;  // clips that get a bank
    static constexpr int kSourceBudget = kMaxSources + kBankClips * Audio::kVoices;  // asked of the library
    struct Voice {
        ALuint source = 0;
        int bankEnd = 0;  // one past the last voice of its bank
        Ref<AudioSource> owner;
        float scale = 0;
        int priority = 0;
        float loudness = 0;  // gain at the listener, refreshed each frame
        double endsAt = 0;   // on the mixer's clock, so a pick needs no query per voice
    };
    std::vector<Voice> voices;   // the banks, kVoices each, one after the other
    std::vector<int> started;  // voices started and not yet over, at most kVoices
    double clock = 0;
    size_t clipsSeen = 0;  // loaded clips already handed to the library
    bool bankWarned = false;

    // Every loaded clip goes to the library when it appears, with its bank, so a sound
    // first heard mid-fight costs nothing.
    void warm() {
        if (AssetCache<AudioClip>::size() == clipsSeen) return;
        clipsSeen = AssetCache<AudioClip>::size();
        AssetCache<AudioClip>::forEach([&](const AudioClip& c) {
            if (ALuint b = buffer(c)) bank(c, b);
        });
        warmUpdates();
    }

    // The library takes a block for each change to a playing source until its mixer next
    // runs, and keeps it for the next: a fight's worth of voices started and changed at
    // once, silently, when the first banks are made, leaves enough for the rest.
    bool updatesWarmed = false;
    void warmUpdates() {
        if (updatesWarmed || voices.empty()) return;
        updatesWarmed = true;
        const size_t n = std::min(voices.size(), size_t(3 * Audio::kVoices));
        for (size_t i = 0; i < n; ++i) {
            alSourcef(voices[i].source, AL_GAIN, 0);
            alSourcePlay(voices[i].source);
        }
        for (size_t i = 0; i < n; ++i) alSource3f(voices[i].source, AL_POSITION, 0, 0, -1);
        for (size_t i = 0; i < n; ++i) alSourceStop(voices[i].source);
    }

    Impl() {
        spare.reserve(kMaxSources);
        voices.reserve(size_t(kBankClips) * Audio::kVoices);
        started.reserve(Audio::kVoices);
    }

    // The first voice of the clip's bank, made on first sight; -1 when the budget is spent.
    int bank(const AudioClip& clip, ALuint buf) {
        if (clip.alGeneration == generation && clip.alBank >= 0) return clip.alBank;
        if (voices.size() + Audio::kVoices > voices.capacity()) {
            if (!bankWarned) Log::warning("Audio: more clips than one-shot banks; '" + clip.path() + "' is not heard as a one-shot");
            bankWarned = true;
            return -1;
        }
        // A mixer with fewer sources than asked for gets smaller banks, down to one voice.
        ALuint ids[Audio::kVoices] = {};
        int made = Audio::kVoices;
        for (; made > 0; made /= 2) {
            alGetError();
            alGenSources(made, ids);
            if (alGetError() == AL_NO_ERROR) break;
        }
        if (made == 0) {
            if (!bankWarned) Log::warning("Audio: the mixer has no more sources for one-shots");
            bankWarned = true;
            return -1;
        }
        const int first = int(voices.size()), end = first + made;
        for (int k = 0; k < made; ++k) {
            const ALuint src = ids[k];
            alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(src, AL_ROLLOFF_FACTOR, 0);
            alSourcei(src, AL_LOOPING, AL_FALSE);
            alSourcei(src, AL_BUFFER, ALint(buf));
            Voice& v = voices.emplace_back();
            v.source = src;
            v.bankEnd = end;
        }
        clip.alBank = first;
        return first;
    }

    ALuint buffer(const AudioClip& clip) {
        if (clip.alGeneration == generation && clip.alBuffer) return clip.alBuffer;
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(b, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.samples.data(),
                     ALsizei(clip.samples.size() * sizeof(int16_t)), clip.sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b);
            return 0;
        }
        buffers.push_back(b);
        clip.alBuffer = b;
        clip.alGeneration = generation;
        clip.alBank = -1;  // a bank of an earlier device is gone with it
        return b;
    }
    static ALuint bound(ALuint src) {
        ALint b = 0;
        alGetSourcei(src, AL_BUFFER, &b);
        return ALuint(b);
    }
    static void bind(ALuint src, ALuint buf) {
        if (bound(src) != buf) alSourcei(src, AL_BUFFER, ALint(buf));
    }
    // A spare source, preferably one that already holds `buf`, else a new one within the cap.
    ALuint acquire(ALuint buf) {
        if (!spare.empty()) {
            auto it = std::find_if(spare.begin(), spare.end(), [&](ALuint s) { return bound(s) == buf; });
            if (it == spare.end()) it = spare.end() - 1;
            ALuint src = *it;
            *it = spare.back();
            spare.pop_back();
            return src;
        }
        if (made >= kMaxSources) return 0;
        ALuint src = 0;
        alGenSources(1, &src);
        if (alGetError() != AL_NO_ERROR) return 0;
        ++made;
        alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(src, AL_ROLLOFF_FACTOR, 0);  // we fade with distance ourselves
        return src;
    }
    void recycle(ALuint src) {
        alSourceStop(src);
        spare.push_back(src);
    }
    ALuint source(unsigned& id, uint32_t& gen, ALuint buf) {
        if (gen == generation && id) return id;
        id = acquire(buf);
        gen = id ? generation : 0;
        return id;
    }
    bool busy(const Voice& v) const { return v.endsAt > clock; }
    static bool sounding(const Voice& v) {
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || state == AL_PAUSED;
    }
    // The voice in the bank starting at `first` for a new one-shot: a free one; when kVoices
    // play, the one this sound may cut. Null when everything playing matters more.
    Voice* pick(int first, int priority, float loudness) {
        std::erase_if(started, [&](int i) { return !busy(voices[size_t(i)]); });
        if (int(started.size()) >= Audio::kVoices) {
            auto worst = started.begin();
            for (auto it = started.begin(); it != started.end(); ++it) {
                const Voice &v = voices[size_t(*it)], &w = voices[size_t(*worst)];
                if (v.priority > w.priority || (v.priority == w.priority && v.loudness < w.loudness)) worst = it;
            }
            Voice& w = voices[size_t(*worst)];
            bool yields = w.priority > priority || (w.priority == priority && w.loudness <= loudness);
            if (!yields) return nullptr;
            alSourceStop(w.source);
            w.endsAt = 0;
            const int cut = *worst;
            started.erase(worst);
            if (cut >= first && cut < voices[size_t(first)].bankEnd) return &voices[size_t(cut)];
        }
        // Fewer than kVoices play in all, so a full bank has a free voice.
        const int end = voices[size_t(first)].bankEnd;
        for (int i = first; i < end; ++i)
            if (!busy(voices[size_t(i)])) return &voices[size_t(i)];
        // A small bank (a mixer short of sources): this clip's oldest gives way.
        Voice* oldest = nullptr;
        for (int i = first; i < end; ++i)
            if (!oldest || voices[size_t(i)].endsAt < oldest->endsAt) oldest = &voices[size_t(i)];
        if (oldest) {
            alSourceStop(oldest->source);
            oldest->endsAt = 0;
            std::erase(started, int(oldest - voices.data()));
        }
        return oldest;
    }
};

namespace {
// How loud a source of this scale reaches the listener.
float loudnessAt(const AudioSource& s, float scale, Vec3 lp) {
    if (s.mute) return 0;
    return std::max(0.0f, s.volume) * scale * s.attenuation(glm::length(s.transform().position() - lp));
}

// Our axes are left-handed (+Z ahead); OpenAL's are right-handed (-Z ahead).
Vec3 toAl(Vec3 v) { return {v.x, v.y, -v.z}; }

}  // namespace

void Audio::place(unsigned src, AudioSource& s, float gainScale, bool track, Vec3 lp, Quat inv, float dt) {
    Vec3 rel = inv * (s.transform().position() - lp);
    float d = glm::length(rel);
    float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
    Vec3 dir = d > 1e-4f ? rel / d : Vec3(0, 0, 1);
    // Partly flat sources lean towards straight ahead rather than panning fully.
    Vec3 mixed = glm::mix(Vec3(0, 0, 1), dir, blend);
    if (glm::length(mixed) < 1e-4f) mixed = {0, 0, 1};
    mixed = glm::normalize(mixed);
    alSource3f(src, AL_POSITION, toAl(mixed).x, toAl(mixed).y, toAl(mixed).z);
    Vec3 vel(0);
    if (track && s.hasLast_ && dt > 0) vel = (rel - s.lastRelative_) / dt * std::max(0.0f, s.dopplerLevel) * blend;
    if (track) {
        s.lastRelative_ = rel;
        s.hasLast_ = true;
    }
    // OpenAL's Doppler works on the line to the source; give it the approach speed along `mixed`.
    Vec3 v = mixed * glm::dot(vel, dir);
    alSource3f(src, AL_VELOCITY, toAl(v).x, toAl(v).y, toAl(v).z);
    float gain = s.mute ? 0.0f : std::max(0.0f, s.volume) * gainScale * s.attenuation(d);
    alSourcef(src, AL_GAIN, gain);
    alSourcef(src, AL_PITCH, std::clamp(s.pitch, 0.01f, 10.0f));
}


Audio::Audio() : impl_(std::make_unique<Impl>()) {
    sources_.reserve(256);
    listeners_.reserve(4);
}
Audio::~Audio() { close(); }

bool Audio::hasDevice() const { return impl_->context != nullptr; }
int Audio::sampleRate() const { return impl_->rate; }

namespace {
// The library's half of opening a device; no game state, no log (either thread may run it).
void startDevice(const std::string& name, int sources, ALCdevice*& device, ALCcontext*& context, bool& started) {
    device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    context = nullptr;
    started = false;
    if (!device) return;
    const ALCint attrs[] = {ALC_MONO_SOURCES, sources, 0};
    context = alcCreateContext(device, attrs);
    started = context && alcMakeContextCurrent(context);
}
}  // namespace

bool Audio::openDevice(const std::string& name) {
    Impl& m = *impl_;
    close();
    m.openingName = name;
    startDevice(name, Impl::kSourceBudget, m.openedDevice, m.openedContext, m.openedStarted);
    m.openPending = true;
    return finishOpenDevice();
}

void Audio::beginOpenDevice(const std::string& name) {
    Impl& m = *impl_;
    close();
    m.openingName = name;
    m.openPending = true;
    m.opening = std::thread(
        [&m] { startDevice(m.openingName, Impl::kSourceBudget, m.openedDevice, m.openedContext, m.openedStarted); });
}

bool Audio::finishOpenDevice() {
    Impl& m = *impl_;
    if (!m.openPending) return hasDevice();
    m.openPending = false;
    if (m.opening.joinable()) m.opening.join();
    ALCdevice* d = std::exchange(m.openedDevice, nullptr);
    ALCcontext* c = std::exchange(m.openedContext, nullptr);
    const std::string name = std::move(m.openingName);
    m.openingName.clear();
    if (!d) {
        Log::warning("Audio: no output device" + (name.empty() ? std::string() : " '" + name + "'") + "; the game plays silently");
        return false;
    }
    if (!m.openedStarted) {
        if (c) alcDestroyContext(c);
        alcCloseDevice(d);
        Log::warning("Audio: the output device would not start; the game plays silently");
        return false;
    }
    impl_->device = d;
    impl_->context = c;
    impl_->generation = ++g_generation;
    ALCint rate = 0;
    alcGetIntegerv(d, ALC_FREQUENCY, 1, &rate);
    impl_->rate = rate;
    alDistanceModel(AL_NONE);
    Log::info("Audio: playing through " + std::string(alcGetString(d, ALC_DEVICE_SPECIFIER)));
    return true;
}

bool Audio::openLoopback(int rate) {
    close();
    auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") || !openLoop || !render) {
        Log::warning("Audio: the loopback device is not available");
        return false;
    }
    ALCdevice* d = openLoop(nullptr);
    if (!d) {
        Log::warning("Audio: the loopback device would not open");
        return false;
    }
    // Plain stereo panning, no head model: what a test measures is left against right.
    ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, rate,
                      ALC_HRTF_SOFT, ALC_FALSE, ALC_MONO_SOURCES, Impl::kSourceBudget, 0};
    ALCcontext* c = alcCreateContext(d, attrs);
    if (!c || !alcMakeContextCurrent(c)) {
        if (c) alcDestroyContext(c);
        alcCloseDevice(d);
        Log::warning("Audio: the loopback device would not start");
        return false;
    }
    impl_->device = d;
    impl_->context = c;
    impl_->loopback = true;
    impl_->renderSamples = render;
    impl_->rate = rate;
    impl_->generation = ++g_generation;
    alDistanceModel(AL_NONE);
    return true;
}

bool Audio::renderLoopback(float* out, int frames) {
    if (!impl_->loopback || !impl_->device) return false;
    impl_->renderSamples(impl_->device, out, frames);
    return true;
}

void Audio::close() {
    if (impl_->openPending) finishOpenDevice();  // a device half open is closed whole
    if (!impl_->context) return;
    for (auto* s : sources_) {
        if (s->alSource_ && s->alGeneration_ == impl_->generation) alDeleteSources(1, &s->alSource_);
        s->alSource_ = 0;
    }
    for (auto& v : impl_->voices) alDeleteSources(1, &v.source);
    impl_->voices.clear();
    impl_->started.clear();
    impl_->bankWarned = false;
    impl_->updatesWarmed = false;
    impl_->clock = 0;
    impl_->clipsSeen = 0;
    if (!impl_->spare.empty()) alDeleteSources(ALsizei(impl_->spare.size()), impl_->spare.data());
    impl_->spare.clear();
    impl_->made = 0;
    if (!impl_->buffers.empty()) alDeleteBuffers(ALsizei(impl_->buffers.size()), impl_->buffers.data());
    impl_->buffers.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(impl_->context);
    alcCloseDevice(impl_->device);
    impl_->context = nullptr;
    impl_->device = nullptr;
    impl_->loopback = false;
    impl_->generation = 0;
}

void Audio::setPaused(bool paused) {
    if (paused == impl_->paused) return;
    impl_->paused = paused;
    if (!impl_->device) return;
    auto pause = reinterpret_cast<void (*)(ALCdevice*)>(
        alcGetProcAddress(impl_->device, paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT"));
    if (pause && alcIsExtensionPresent(impl_->device, "ALC_SOFT_pause_device")) pause(impl_->device);
}

void Audio::add(AudioSource* s) {
    if (s->listed_) return;
    s->listed_ = true;
    sources_.push_back(s);
}
void Audio::remove(AudioSource* s) {
    if (!s->listed_) return;
    s->listed_ = false;
    std::erase(sources_, s);
}
void Audio::add(AudioListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void Audio::remove(AudioListener* l) { std::erase(listeners_, l); }

void Audio::release(AudioSource& s) {
    if (impl_->context && s.alSource_ && s.alGeneration_ == impl_->generation) impl_->recycle(s.alSource_);
    s.alSource_ = 0;
    s.hasLast_ = false;
}

void Audio::play(AudioSource& s) {
    s.playing_ = s.clip != nullptr;
    s.paused_ = false;
    s.playhead_ = 0;
    s.hasLast_ = false;
    if (!impl_->context || !s.clip) return;
    ALuint buf = impl_->buffer(*s.clip);
    ALuint src = buf ? impl_->source(s.alSource_, s.alGeneration_, buf) : 0;
    if (!src || !buf) return;
    alSourceStop(src);
    Impl::bind(src, buf);
    alSourcei(src, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    Vec3 lp;
    Quat inv;
    listenerPose(lp, inv);
    place(src, s, 1, true, lp, inv, 0);
    alSourcePlay(src);
}

void Audio::stop(AudioSource& s) {
    s.playing_ = false;
    s.paused_ = false;
    s.playhead_ = 0;
    if (!impl_->context) return;
    if (s.alSource_ && s.alGeneration_ == impl_->generation) alSourceStop(s.alSource_);
    for (int i : impl_->started)
        if (auto& v = impl_->voices[size_t(i)]; v.owner.get() == &s) {
            alSourceStop(v.source);
            v.endsAt = 0;
        }
}

void Audio::pause(AudioSource& s, bool paused) {
    if (!s.playing_) return;
    s.paused_ = paused;
    if (impl_->context && s.alSource_ && s.alGeneration_ == impl_->generation) {
        if (paused) alSourcePause(s.alSource_);
        else alSourcePlay(s.alSource_);
    }
}

void Audio::oneShot(AudioSource& s, const AudioClipRef& clip, float scale) {
    if (!impl_->context || !clip) return;
    ALuint buf = impl_->buffer(*clip);
    if (!buf) return;
    scale = std::max(0.0f, scale);
    Vec3 lp;
    Quat inv;
    listenerPose(lp, inv);
    float loud = loudnessAt(s, scale, lp);
    const int first = impl_->bank(*clip, buf);
    if (first < 0) return;
    Impl::Voice* v = impl_->pick(first, s.priority, loud);
    if (!v) return;
    alSourceStop(v->source);
    place(v->source, s, scale, false, lp, inv, 0);
    v->owner = Ref<AudioSource>(&s);
    v->scale = scale;
    v->priority = s.priority;
    v->loudness = loud;
    v->endsAt = impl_->clock + clip->length() / std::clamp(s.pitch, 0.01f, 10.0f);
    impl_->started.push_back(int(v - impl_->voices.data()));
    alSourcePlay(v->source);
}

int Audio::voicesPlaying() const {
    if (!impl_->context) return 0;
    int n = 0;
    for (auto& v : impl_->voices) n += Impl::sounding(v);
    return n;
}

int Audio::voicesOf(const AudioSource& s) const {
    if (!impl_->context) return 0;
    int n = 0;
    for (auto& v : impl_->voices) n += v.owner.get() == &s && Impl::sounding(v);
    return n;
}

bool Audio::playing(const AudioSource& s) const {
    if (!s.playing_) return false;
    if (impl_->context && s.alSource_ && s.alGeneration_ == impl_->generation && !s.paused_) {
        ALint state = 0;
        alGetSourcei(s.alSource_, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || state == AL_PAUSED || impl_->paused;
    }
    return true;
}

float Audio::playbackTime(const AudioSource& s) const {
    if (!s.playing_) return 0;
    if (impl_->context && s.alSource_ && s.alGeneration_ == impl_->generation) {
        ALfloat t = 0;
        alGetSourcef(s.alSource_, AL_SEC_OFFSET, &t);
        return t;
    }
    return float(s.playhead_);
}

void Audio::listenerPose(Vec3& lp, Quat& inv) const {
    lp = Vec3(0);
    Quat lr(1, 0, 0, 0);
    if (!listeners_.empty()) {
        lp = listeners_.back()->transform().position();
        lr = listeners_.back()->transform().rotation();
    } else if (Camera* cam = Camera::main()) {
        lp = cam->transform().position();
        lr = cam->transform().rotation();
    }
    inv = glm::inverse(lr);
}

void Audio::afterFrame(Runtime& rt) {
    ProfileScope scope(ProfileSection::Audio);
    float dt = rt.time().unscaledDeltaTime;
    // The silent clock: sounds end when their clip would have.
    for (AudioSource* s : sources_) {
        if (!s->playing_ || s->paused_ || !s->clip) continue;
        bool real = impl_->context && s->alSource_ && s->alGeneration_ == impl_->generation;
        if (real) {
            ALint state = 0;
            alGetSourcei(s->alSource_, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED && !impl_->paused) s->playing_ = false;
            continue;
        }
        s->playhead_ += double(dt) * std::max(0.0f, s->pitch);
        float len = s->clip->length();
        if (s->playhead_ >= len) {
            if (s->loop && len > 0) s->playhead_ = std::fmod(s->playhead_, double(len));
            else s->playing_ = false, s->playhead_ = 0;
        }
    }
    if (!impl_->context) return;
    if (!impl_->paused) impl_->clock += dt;
    impl_->warm();

    Vec3 lp;
    Quat inv;
    listenerPose(lp, inv);
    alListenerf(AL_GAIN, std::max(0.0f, masterVolume));

    for (AudioSource* s : sources_)
        if (s->alSource_ && s->alGeneration_ == impl_->generation && s->playing_) {
            alSourcei(s->alSource_, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
            place(s->alSource_, *s, 1, true, lp, inv, dt);
        }
    // Only what may still sound follows its source; the banks' idle voices are left be.
    std::erase_if(impl_->started, [&](int i) { return !impl_->busy(impl_->voices[size_t(i)]); });
    for (int i : impl_->started)
        if (auto& v = impl_->voices[size_t(i)]; AudioSource* s = v.owner.get()) {
            place(v.source, *s, v.scale, false, lp, inv, dt);
            v.loudness = loudnessAt(*s, v.scale, lp);
        }
}

}  // namespace engine
