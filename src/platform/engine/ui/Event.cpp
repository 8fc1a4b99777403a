/*
 * Checks and runs actions that name an object, a component type and a method as data. validate()
 * reports bad names through the load context; run() looks everything up again on each call,
 * because the target may have gone since, and turns failures into log lines.
 */
#include "platform/engine/ui/Event.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace engine {

void AuthoredAction::reflect(TypeBuilder<AuthoredAction>& t) {
    t.ENGINE_FIELD(AuthoredAction, target)
        .ENGINE_FIELD(AuthoredAction, component)
        .ENGINE_FIELD(AuthoredAction, method)
        .ENGINE_FIELD(AuthoredAction, argument)
        .ENGINE_FIELD(AuthoredAction, dynamic);
}

void AuthoredAction::validate(LoadContext& ctx) const {
    GameObject* o = target.get();
    // The lines below use o and type unchecked, so they count on fail() not returning.
    if (!o) ctx.fail("an action needs a target object");
    const TypeInfo* type = TypeRegistry::instance().find(component);
    if (!type) ctx.fail("unknown component type '" + component + "'");
    if (!o->getComponent(*type)) ctx.fail("object '" + o->name() + "' has no " + component);
    // A dynamic action counts as taking one argument even when none is authored, since the event
    // supplies it.
    int arity = (dynamic || !argument.isNull()) ? 1 : 0;
    if (!type->method(method, arity))
        ctx.fail(component + " has no operation '" + method + "' taking " + std::to_string(arity) + " argument" +
                 (arity == 1 ? "" : "s"));
}

void AuthoredAction::run(const Value* eventValue) const {
    GameObject* o = target.get();
    const TypeInfo* type = TypeRegistry::instance().find(component);
    Component* c = o && type ? o->getComponent(*type) : nullptr;
    if (!c) {
        Log::warning("Action " + component + "." + method + " has no target any more");
        return;
    }
    std::vector<Value> args;
    // The event's value wins over the authored argument. A dynamic action run without one falls
    // back to that argument, or to none.
    if (dynamic && eventValue) args.push_back(*eventValue);
    else if (!argument.isNull()) args.push_back(argument);
    const MethodInfo* m = type->method(method, int(args.size()));
    if (!m) {
        Log::warning("Action " + component + "." + method + " cannot take " + std::to_string(args.size()) + " argument(s)");
        return;
    }
    try {
        m->call(c, args);
    } catch (const ContentError& e) {
        Log::error(std::string("Action failed: ") + e.what());
    } catch (const std::exception& e) {
        Log::error("Action " + component + "." + method + " failed: " + e.what());
    }
}

}  // namespace engine
