/*
 * Adds tap, input, debugDraw and screenshot to a driver as lambdas that turn one request map into
 * one answer map. A handler checks the request's fields first and throws std::runtime_error with a
 * message about the bad one, then acts on an engine system and answers with "ok". The lambdas that
 * need the runtime hold it by reference, so it has to outlive the driver they are added to.
 */
#include "app/PresentationCommands.h"

#include <cmath>
#include <stdexcept>

#include "app/Driver.h"
#include "platform/engine/ObjectPath.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/RenderWorld.h"
#include "platform/engine/ui/UISystem.h"
#include "platform/engine/window/Window.h"

namespace sortie {

using engine::Value;

namespace {

// The finite test matters to tap: every comparison with NaN is false, so a NaN would otherwise
// pass its range check.
double needNumber(const Value& req, const char* key) {
    const Value* v = req.find(key);
    if (!v) throw std::runtime_error(std::string("missing \"") + key + "\"");
    if (!v->isNumber() || !std::isfinite(v->asNumber())) throw std::runtime_error(std::string("\"") + key + "\" must be a number");
    return v->asNumber();
}

}  // namespace

void addPresentationCommands(Driver& driver, engine::Runtime& rt) {
    driver.addCommand("tap", [&rt](const Value& req) {
        double x = needNumber(req, "x"), y = needNumber(req, "y");
        // Both edges count as on screen: 1 passes, 1.01 is refused.
        if (x < 0 || x > 1 || y < 0 || y > 1) throw std::runtime_error("\"x\" and \"y\" are from 0 to 1 of the screen");
        engine::GameObject* hit = rt.system<engine::UISystem>().tap(float(x), float(y));
        // A tap that lands on nothing still answers "ok"; "hit" is then an empty Value instead of
        // an object path.
        return Value(Value::Map{{"ok", Value(true)}, {"hit", hit ? Value(engine::ObjectPath::of(*hit)) : Value()}});
    });

    driver.addCommand("input", [&rt](const Value& req) {
        engine::Input& in = rt.system<engine::Input>();
        // "action" wins when a request carries both keys, and "axis" is then ignored.
        if (const Value* action = req.find("action")) {
            if (!action->isString()) throw std::runtime_error("\"action\" must be a string");
            if (!in.knowsAction(action->asString())) throw std::runtime_error("unknown action '" + action->asString() + "'");
            const Value* down = req.find("down");
            if (!down || !down->isBool()) throw std::runtime_error("\"down\" must be true or false");
            in.setAction(action->asString(), down->asBool());
        } else if (const Value* axis = req.find("axis")) {
            if (!axis->isString()) throw std::runtime_error("\"axis\" must be a string");
            if (!in.knowsAxis(axis->asString())) throw std::runtime_error("unknown axis '" + axis->asString() + "'");
            // needNumber runs before setAxis, so a missing or bad "value" leaves the axis as it
            // was. No range is enforced here.
            in.setAxis(axis->asString(), float(needNumber(req, "value")));
        } else {
            throw std::runtime_error("missing \"action\" or \"axis\"");
        }
        return Value(Value::Map{{"ok", Value(true)}});
    });

    // What F3 does in a played run: the debug shapes (soldiers' sight lines and the like).
    driver.addCommand("debugDraw", [](const Value& req) {
        const Value* on = req.find("on");
        if (!on || !on->isBool()) throw std::runtime_error("\"on\" must be true or false");
        engine::DebugDraw::setEnabled(on->asBool());
        // "on" is read back from the engine, not echoed from the request.
        return Value(Value::Map{{"ok", Value(true)}, {"on", Value(engine::DebugDraw::enabled())}});
    });

    driver.addCommand("screenshot", [&rt](const Value& req) {
        const Value* file = req.find("file");
        if (!file || !file->isString() || file->asString().empty()) throw std::runtime_error("\"file\" must be a path");
        engine::Window* w = rt.findSystem<engine::Window>();
        std::string error;
        if (!w || !w->isOpen()) throw std::runtime_error("screenshots need a windowed run (this one is headless)");
        if (!w->screenshot(file->asString(), &error)) throw std::runtime_error(error);
        return Value(Value::Map{{"ok", Value(true)}});
    });
}

}  // namespace sortie
