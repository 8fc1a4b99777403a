/*
 * Links the settings widgets to the values stored through GlobalValue. The first frame copies the
 * stored values into the widgets; after that the Change methods and AutoFireBtn, registered by
 * name, store each new value. Volumes also reach the SoundManager's live audio sources, but only
 * outside gameplay. The static Instence is set on creation and refers to the latest panel created.
 */
#include "menu/Setting.h"

#include <cmath>
#include <string>

#include "core/GamesManeger.h"
#include "core/GlobalValue.h"
#include "menu/MainMenuUI.h"
#include "menu/SoundManager.h"

namespace sortie {

engine::Ref<Setting> Setting::Instence;

void Setting::reflect(engine::TypeBuilder<Setting>& t) {
    t.ENGINE_FIELD(Setting, MusicSlider)
        .ENGINE_FIELD(Setting, SoundsSlider)
        .ENGINE_FIELD(Setting, ControlSlider)
        .ENGINE_FIELD(Setting, AutofireToggle)
        .ENGINE_FIELD(Setting, isAutoFire)
        .ENGINE_FIELD(Setting, SencitivityText)
        .method("ChangeBGVolume", &Setting::ChangeBGVolume)
        .method("ChangeSound", &Setting::ChangeSound)
        .method("ChangeSensitivity", &Setting::ChangeSensitivity)
        .method("AutoFireBtn", &Setting::AutoFireBtn)
        // Reads what the first run stores (volumes, automatic fire), so it goes after it.
        .executionOrder(10);
}

namespace {
bool inGameplay() { return GamesManeger::Instance && GamesManeger::Instance->ISGamePlay; }

// Scales by 100 and rounds down, not to the nearest: 0.5 gives "50", while 0.129 gives "12".
std::string wholeHundredths(float v) {
    float product = v * 100.0f;
    return std::to_string(static_cast<long long>(std::floor(product)));
}
}  // namespace

void Setting::onCreated() { Instence = this; }

// The widgets take the stored values quietly: showing the panel is not a change.
void Setting::onFirstFrame() {
    if (MusicSlider) MusicSlider->setValueWithoutNotify(GlobalValue::BgVolume());
    if (SoundsSlider) SoundsSlider->setValueWithoutNotify(GlobalValue::SoundVolume());
    // Shown as the look plays: a player who never moved it sees the speed they have.
    if (ControlSlider) ControlSlider->setValueWithoutNotify(GlobalValue::LookSpeed());
    // Taken from the slider, not the store, so the number matches what the slider holds.
    if (SencitivityText && ControlSlider) SencitivityText->text = wholeHundredths(ControlSlider->value());
    // Only a stored 1 means on; any other number reads as off.
    isAutoFire = GlobalValue::Autofire() == 1;
    if (AutofireToggle) AutofireToggle->setIsOnWithoutNotify(isAutoFire);
}

void Setting::ChangeBGVolume(float bgvolm) {
    // During gameplay the source is left alone and the value is only stored;
    // SoundManager::Background reads it when it next starts a track.
    if (!inGameplay() && SoundManager::Instence && SoundManager::Instence->Music)
        SoundManager::Instence->Music->volume = bgvolm;
    GlobalValue::BgVolume(bgvolm);
}

void Setting::ChangeSound(float Sound) {
    if (!inGameplay() && SoundManager::Instence && SoundManager::Instence->audiosource)
        SoundManager::Instence->audiosource->volume = Sound;
    GlobalValue::SoundVolume(Sound);
}

void Setting::ChangeSensitivity(float Sensitivity) {
    if (SencitivityText) SencitivityText->text = wholeHundredths(Sensitivity);
    GlobalValue::Sensitivityvalue(Sensitivity);
}

void Setting::AutoFireBtn() {
    const char* message;
    // A missing toggle takes the else branch, so it stores 0.
    if (AutofireToggle && AutofireToggle->isOn()) {
        isAutoFire = true;
        GlobalValue::Autofire(1);
        message = kAutofireOn;
    } else {
        isAutoFire = false;
        GlobalValue::Autofire(0);
        message = kAutofireOff;
    }
    if (!inGameplay() && MainMenuUI::Instence) MainMenuUI::Instence->ShowMsg(message);
}

}  // namespace sortie
