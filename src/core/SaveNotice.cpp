#include "core/SaveNotice.h"

#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/ui/Label.h"

namespace sortie {

engine::Ref<SaveNotice> SaveNotice::Instance;

void SaveNotice::reflect(engine::TypeBuilder<SaveNotice>& t) {
    t.ENGINE_FIELD(SaveNotice, Notice).method("showing", &SaveNotice::showing);
}

void SaveNotice::onCreated() {
    // One strip for the whole game: a copy placed in a later scene goes, object and all.
    if (Instance && Instance.get() != this) {
        runtime().destroy(gameObject());
        return;
    }
    Instance = this;
    runtime().keepAcrossLoads(gameObject());
    if (Notice)
        if (auto* label = Notice->getComponentInChildren<engine::Label>(true)) label->text = kText;
    if (Notice) Notice->setActive(false);
}

bool SaveNotice::showing() const { return Notice && Notice->activeSelf(); }

void SaveNotice::onFrame() {
    engine::Prefs& prefs = engine::Prefs::active();
    if (prefs.unsavedCount() > 0) {
        // Every write retries on its own; this covers the quiet times in between, so the
        // strip goes once the device takes the save again.
        sinceTry_ += time().unscaledDeltaTime;
        if (sinceTry_ >= kRetrySeconds) {
            sinceTry_ = 0;
            prefs.retryUnsaved(true);
        }
    } else {
        sinceTry_ = 0;
    }
    const bool waiting = prefs.unsavedCount() > 0 || !prefs.keptByDevice();
    if (Notice && waiting != showing()) Notice->setActive(waiting);
}

void SaveNotice::onDestroyed() {
    if (Instance.get() == this) Instance.reset();
}

}  // namespace sortie
