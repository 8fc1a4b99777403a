#pragma once
// A widget event: actions authored in content (an operation of a component
// on some object, by name) run first, in order, then listeners added at run time.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Reflection.h"

namespace engine {

struct AuthoredAction {
    static constexpr std::string_view kTypeName = "AuthoredAction";
    static void reflect(TypeBuilder<AuthoredAction>& t);

    Ref<GameObject> target;
    std::string component;  // type name of a component on target
    std::string method;     // an operation of that component
    Value argument;         // its one argument, or null for none
    bool dynamic = false;   // pass the event's own value (a slider's value) instead

    void validate(LoadContext& ctx) const;
    void run(const Value* eventValue) const;  // logs, never throws, when it cannot run
};

template <class... Args>
class Event {
public:
    std::vector<AuthoredAction> actions;

    void addListener(std::function<void(Args...)> listener) { listeners_.push_back(std::move(listener)); }
    // Clears both the authored actions and the run-time listeners.
    void removeAllListeners() {
        actions.clear();
        listeners_.clear();
    }
    size_t count() const { return actions.size() + listeners_.size(); }

    void invoke(Args... args) const {
        // Copies: an action may rebuild the list it came from.
        auto authored = actions;
        auto added = listeners_;
        for (auto& a : authored) {
            if constexpr (sizeof...(Args) == 1) {
                NullSave save;
                Value v = (FieldTraits<std::decay_t<Args>>::save(args, save), ...);
                a.run(&v);
            } else {
                a.run(nullptr);
            }
        }
        for (auto& l : added) l(args...);
    }

private:
    struct NullSave : SaveContext {};
    std::vector<std::function<void(Args...)>> listeners_;
};

template <class... Args>
struct FieldTraits<Event<Args...>> {
    static std::string name() { return "event"; }
    static Value save(const Event<Args...>& e, SaveContext& c) { return FieldTraits<std::vector<AuthoredAction>>::save(e.actions, c); }
    static void load(Event<Args...>& out, const Value& v, LoadContext& ctx) {
        FieldTraits<std::vector<AuthoredAction>>::load(out.actions, v, ctx);
    }
};

}  // namespace engine
