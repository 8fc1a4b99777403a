#include "menu/SoundManager.h"

#include <string>

#include "core/GlobalValue.h"
#include "platform/engine/Log.h"

namespace sortie {

engine::Ref<SoundManager> SoundManager::Instence;

void SoundManager::Sounds::reflect(engine::TypeBuilder<Sounds>& t) {
    t.field("SoundsType", &Sounds::SoundsType).field("audio", &Sounds::audio);
}

void SoundManager::reflect(engine::TypeBuilder<SoundManager>& t) {
    t.field("audiosource", &SoundManager::audiosource)
        .field("ButtonSounds", &SoundManager::ButtonSounds)
        .field("BackGroundSounds", &SoundManager::BackGroundSounds)
        .field("Music", &SoundManager::Music)
        .property("lastClick", &SoundManager::lastClick)
        .property("clickCount", &SoundManager::clickCount)
        .method("Audioclick", &SoundManager::AudioclickIndex)
        .method("Background", &SoundManager::BackgroundIndex)
        // The first-run volumes must be written while the first-run flag is still unset,
        // that is before the main menu's first frame marks the first run done.
        .executionOrder(-50);
}

void SoundManager::onCreated() { Instence = this; }

void SoundManager::onFirstFrame() {
    if (GlobalValue::Onetime() != 1) {
        GlobalValue::BgVolume(1.0f);
        GlobalValue::SoundVolume(1.0f);
    }
}

void SoundManager::Audioclick(Audio voice) {
    size_t k = size_t(voice);
    lastClick_ = int(voice);
    ++clicks_;
    if (k >= ButtonSounds.size()) {
        engine::Log::warning("SoundManager: no click sound " + std::to_string(k + 1));
        return;
    }
    if (!audiosource) return;
    audiosource->clip = ButtonSounds[k].audio;
    audiosource->play();
    audiosource->volume = GlobalValue::SoundVolume();
}

void SoundManager::Background(Audio voice) {
    size_t k = size_t(voice);
    if (k >= BackGroundSounds.size()) {
        engine::Log::warning("SoundManager: no music track " + std::to_string(k + 1));
        return;
    }
    if (!Music) return;
    Music->clip = BackGroundSounds[k].audio;
    Music->play();
    Music->volume = GlobalValue::BgVolume();
}

void playClick(SoundManager::Audio voice) {
    if (SoundManager::Instence) SoundManager::Instence->Audioclick(voice);
}

}  // namespace sortie
