#pragma once
// Tells the player, over every scene, when progress could not be saved; keeps trying.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"

namespace sortie {

class SaveNotice : public engine::Component {
    ENGINE_TYPE(SaveNotice)
    static void reflect(engine::TypeBuilder<SaveNotice>& t);

    // The strip shown while something is kept only in memory.
    engine::Ref<engine::GameObject> Notice;
    static engine::Ref<SaveNotice> Instance;

    void onCreated() override;
    void onFrame() override;
    void onDestroyed() override;

    bool showing() const;

    // Seconds of real time between tries while nothing else saves.
    static constexpr double kRetrySeconds = 5.0;
    static constexpr const char* kText = "Progress not saved: the device would not store it. It is kept and saved as soon as it can be.";

private:
    double sinceTry_ = 0;
};

}  // namespace sortie
