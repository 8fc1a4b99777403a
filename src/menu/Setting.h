#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"

namespace sortie {

// The settings panel: music and effects volume, look sensitivity, automatic fire.
// Every change is stored; the volumes apply at once only in the menu.
class Setting : public engine::Component {
    ENGINE_TYPE(Setting)
    static void reflect(engine::TypeBuilder<Setting>& t);

    engine::Ref<engine::Slider> MusicSlider;
    engine::Ref<engine::Slider> SoundsSlider;
    engine::Ref<engine::Slider> ControlSlider;
    engine::Ref<engine::Toggle> AutofireToggle;
    bool isAutoFire = true;
    engine::Ref<engine::Label> SencitivityText;
    static engine::Ref<Setting> Instence;

    void onCreated() override;
    void onFirstFrame() override;

    void ChangeBGVolume(float bgvolm);
    void ChangeSound(float Sound);
    void ChangeSensitivity(float Sensitivity);
    void AutoFireBtn();

    static constexpr const char* kAutofireOn = " Autofire is On";
    static constexpr const char* kAutofireOff = " Autofire is Off";
};

}  // namespace sortie
