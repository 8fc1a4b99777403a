#include "menu/SoundManager.h"

#include <string>

#include "core/GlobalValue.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/ui/UISystem.h"

namespace sortie {

engine::Ref<SoundManager> SoundManager::Instence;

void SoundManager::Sounds::reflect(engine::TypeBuilder<Sounds>& t) {
    t.ENGINE_FIELD(Sounds, SoundsType).ENGINE_FIELD(Sounds, audio);
}

void SoundManager::reflect(engine::TypeBuilder<SoundManager>& t) {
    t.ENGINE_FIELD(SoundManager, audiosource)
        .ENGINE_FIELD(SoundManager, ButtonSounds)
        .ENGINE_FIELD(SoundManager, BackGroundSounds)
        .ENGINE_FIELD(SoundManager, Music)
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
        // Only where nothing is stored: a volume the player chose is never reset.
        engine::Prefs& prefs = engine::Prefs::active();
        engine::Prefs::Transaction tx(prefs);
        if (!prefs.hasKey(GlobalValue::BackGroundVolume)) GlobalValue::BgVolume(1.0f);
        if (!prefs.hasKey(GlobalValue::volume)) GlobalValue::SoundVolume(1.0f);
        tx.commit();  // if it fails, the next launch is still a first run and tries again
    }
}

// Every button answers with a click: one whose action plays none of its own gets the
// plain one (closing a dialog, the exit panel's buttons, an ad's close button).
void SoundManager::onEnabled() {
    engine::Ref<SoundManager> self(this);
    runtime().system<engine::UISystem>().clickListener = [self](bool done) {
        SoundManager* s = self.get();
        if (!s) return;
        if (!done) s->clicksBeforePress_ = s->clicks_;
        else if (s->clicks_ == s->clicksBeforePress_) s->Audioclick(Audio::Sound2);
    };
}

void SoundManager::onDisabled() {
    if (auto* ui = runtime().findSystem<engine::UISystem>()) ui->clickListener = nullptr;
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
    // The volume goes on before the sound starts: a click must never sound at the
    // previous (or authored) level for the first moments.
    audiosource->clip = ButtonSounds[k].audio;
    audiosource->volume = GlobalValue::SoundVolume();
    audiosource->play();
}

void SoundManager::Background(Audio voice) {
    size_t k = size_t(voice);
    if (k >= BackGroundSounds.size()) {
        engine::Log::warning("SoundManager: no music track " + std::to_string(k + 1));
        return;
    }
    if (!Music) return;
    Music->clip = BackGroundSounds[k].audio;
    Music->volume = GlobalValue::BgVolume();
    Music->play();
}

void playClick(SoundManager::Audio voice) {
    if (SoundManager::Instence) SoundManager::Instence->Audioclick(voice);
}

}  // namespace sortie
