#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"

namespace sortie {

// Menu music and clicks, at the volumes the player chose.
class SoundManager : public engine::Component {
    ENGINE_TYPE(SoundManager)
    static void reflect(engine::TypeBuilder<SoundManager>& t);

    enum class Audio { Sound1 = 0, Sound2 = 1, Sound3 = 2, Sound4 = 3, Sound5 = 4 };

    struct Sounds {
        static constexpr std::string_view kTypeName = "Sounds";
        static void reflect(engine::TypeBuilder<Sounds>& t);
        Audio SoundsType = Audio::Sound1;
        engine::AudioClipRef audio;
    };

    engine::Ref<engine::AudioSource> audiosource;
    std::vector<Sounds> ButtonSounds;
    std::vector<Sounds> BackGroundSounds;
    engine::Ref<engine::AudioSource> Music;
    static engine::Ref<SoundManager> Instence;

    void onCreated() override;
    void onFirstFrame() override;
    void onEnabled() override;
    void onDisabled() override;

    void Audioclick(Audio voice);
    void Background(Audio voice);

    // Same calls, by number, for buttons and the driver.
    void AudioclickIndex(int voice) { Audioclick(Audio(voice)); }
    void BackgroundIndex(int voice) { Background(Audio(voice)); }

    // The clip last asked for, so tests can tell the clicks apart.
    int lastClick() const { return lastClick_; }
    int clickCount() const { return clicks_; }

private:
    int lastClick_ = -1;
    int clicks_ = 0;
    int clicksBeforePress_ = 0;
};

// Plays a click when the manager exists (the gameplay scenes have none).
void playClick(SoundManager::Audio voice);

}  // namespace sortie

template <>
struct engine::EnumNames<sortie::SoundManager::Audio> {
    static constexpr std::array<std::string_view, 5> names{"Sound1", "Sound2", "Sound3", "Sound4", "Sound5"};
};
