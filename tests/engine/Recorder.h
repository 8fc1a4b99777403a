/*
 * The hooks and Bump of Recorder append strings such as "r.enabled" to the one vector that
 * journal() owns. A test steps its runtime, then calls take() to compare what was written since
 * the last take(). The vector outlives each Runtime, so entries nobody took show up in the next
 * check.
 */
#pragma once
// Test components that write what happened to them into a shared journal.
#include <string>
#include <vector>

#include "platform/engine/Content.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"

namespace enginetest {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public engine::Component {
    ENGINE_TYPE(Recorder)
    static void reflect(engine::TypeBuilder<Recorder>& t) {
        t.ENGINE_FIELD(Recorder, label)
            .ENGINE_FIELD(Recorder, count)
            .ENGINE_FIELD(Recorder, speed)
            .ENGINE_FIELD(Recorder, other)
            .ENGINE_FIELD(Recorder, peer)
            .method("Bump", &Recorder::Bump)
            .method("Add", &Recorder::Add);
    }
    std::string label = "r";
    int count = 0;
    float speed = 0;
    engine::Ref<engine::GameObject> other;
    engine::Ref<Recorder> peer;

    void Bump() {
        ++count;
        // Adding 0.5 before the cast rounds to the nearest whole number: a time held as 0.29999 is
        // written as 300, where plain truncation would give 299.
        journal().push_back(label + ".Bump@" + std::to_string(int(time().time * 1000 + 0.5)));
    }
    int Add(int a, int b) { return a + b + count; }

    void onCreated() override { journal().push_back(label + ".created"); }
    void onEnabled() override { journal().push_back(label + ".enabled"); }
    void onFirstFrame() override { journal().push_back(label + ".first"); }
    void onFrame() override { journal().push_back(label + ".frame"); }
    void onLateFrame() override { journal().push_back(label + ".late"); }
    void onDisabled() override { journal().push_back(label + ".disabled"); }
    void onDestroyed() override { journal().push_back(label + ".destroyed"); }
};

inline std::vector<std::string> take() {
    // Plain auto copies the vector; a reference here would be emptied by the clear below.
    auto j = journal();
    journal().clear();
    return j;
}

inline void useTestContent() { engine::ContentLoader::setRoot(SORTIE_TEST_DATA); }

inline engine::RuntimeOptions fixed() {
    engine::RuntimeOptions o;
    o.fixedFrameTime = 0.1;
    return o;
}

}  // namespace enginetest
