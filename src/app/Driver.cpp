/*
 * Answers automation requests against a running game: each input line is a JSON object whose "cmd"
 * picks a handler from a table, and each answer is one JSON line with "ok" and either results or
 * an error. The constructor fills the table with lambdas that find objects by path, then read,
 * change or call them through reflection. A handler reports a bad request by throwing, and handle
 * turns that into an error answer so the session goes on. The quit command and a content failure
 * instead set flags that end the loop in run.
 */
#include "app/Driver.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "platform/adnet/AdNetworks.h"
#include "platform/engine/Content.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectPath.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/TextInput.h"
#include "platform/engine/ui/UISystem.h"

namespace sortie {

using engine::GameObject;
using engine::Value;

namespace {

// A request that cannot be carried out; its text is the answer's error.
struct DriverError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The returned reference points into the request, so it must not outlive it. An integer passes
// where a float is asked for, since JSON writers often drop the fraction: 2 is as good as 2.0.
const Value& need(const Value& req, const char* key, Value::Kind kind, const char* what) {
    const Value* v = req.find(key);
    if (!v) throw DriverError(std::string("missing \"") + key + "\"");
    bool ok = v->kind() == kind || (kind == Value::Kind::Float && v->isInt());
    if (!ok) throw DriverError(std::string("\"") + key + "\" must be " + what);
    return *v;
}

const std::string& needString(const Value& req, const char* key) {
    return need(req, key, Value::Kind::String, "a string").asString();
}

// Puts "ok" first and appends the fields in the order given, without looking for duplicates, so a
// handler should not pass a field named "ok" itself.
Value ok(Value::Map fields = {}) {
    Value::Map m{{"ok", Value(true)}};
    for (auto& f : fields) m.push_back(std::move(f));
    return m;
}

// Resolves paths from anywhere in the loaded scenes and writes references as full paths.
class DriverLoad : public engine::LoadContext {
public:
    // handle takes a content error whose text starts with "driver:" as the caller's mistake and
    // not as fatal, so this name and that prefix have to change together.
    explicit DriverLoad(engine::Runtime& rt) : rt_(rt) { file = "driver"; }
    engine::Handle resolveObject(const std::string& path) override {
        std::string error;
        GameObject* o = engine::ObjectPath::find(rt_, path, &error);
        // The next line dereferences the object, so this relies on fail leaving by an exception.
        if (!o) fail(error);
        return o->handle();
    }

private:
    engine::Runtime& rt_;
};

// Turns the lookup's own message into a DriverError, so callers get a live object or never
// continue.
GameObject& findObject(engine::Runtime& rt, const Value& req) {
    std::string error;
    GameObject* o = engine::ObjectPath::find(rt, needString(req, "path"), &error);
    if (!o) throw DriverError(error);
    return *o;
}

// The reflected target of get/set/call: a component by type name, or the object itself.
struct Target {
    // A pointer to the object or component that the type info describes; the two must always
    // belong together, because getters, setters and methods are applied to it on the strength of
    // that type.
    engine::FieldTarget self;
    const engine::TypeInfo* type;
};

Target findTarget(engine::Runtime& rt, const Value& req) {
    GameObject& o = findObject(rt, req);
    const std::string& type = needString(req, "component");
    // "GameObject" is tested before the component lookup, since it names the object itself and not
    // something attached to it.
    if (type == "GameObject") return {&o, &engine::TypeRegistry::of<GameObject>()};
    engine::Component* c = o.getComponent(type);
    if (!c) throw DriverError("object '" + engine::ObjectPath::of(o) + "' has no " + type);
    return {c, &c->type()};
}

}  // namespace

// Most handlers capture this, so the Driver has to stay at one address for as long as its commands
// can run; a copy would hold handlers that still act on the first one.
Driver::Driver(engine::Runtime& rt) : runtime_(rt) {
    addCommand("scene", [this](const Value&) {
        auto& s = runtime_.activeScene();
        return ok({{"name", Value(s.name())}, {"index", Value(s.buildIndex())}});
    });

    // Takes a scene by name or by build index; when both are given the name wins and the index is
    // not even checked.
    addCommand("load", [this](const Value& req) {
        int index;
        if (const Value* name = req.find("scene")) {
            if (!name->isString()) throw DriverError("\"scene\" must be a string");
            index = runtime_.sceneIndex(name->asString());
            if (index < 0) throw DriverError("no scene named '" + name->asString() + "'");
        } else if (const Value* i = req.find("index")) {
            if (!i->isInt()) throw DriverError("\"index\" must be an integer");
            // The range is tested on the 64-bit value before narrowing. Cast first, 4294967296
            // would typically turn into 0 and load the first scene.
            if (i->asInt() < 0 || i->asInt() >= int64_t(runtime_.buildList().size()))
                throw DriverError("no scene at index " + std::to_string(i->asInt()));
            index = int(i->asInt());
        } else {
            throw DriverError("missing \"scene\" or \"index\"");
        }
        // The load completes before the answer is built, so the active scene is fetched afterwards
        // and the answer names the new one.
        runtime_.loadSceneNow(index);
        auto& s = runtime_.activeScene();
        return ok({{"name", Value(s.name())}, {"index", Value(s.buildIndex())}});
    });

    // Advances the game by a frame count or by game seconds, with frames taking precedence. The
    // answer carries the count the runtime returned, which is the one to trust over the number
    // requested.
    addCommand("step", [this](const Value& req) {
        int frames = 0;
        if (const Value* f = req.find("frames")) {
            if (!f->isInt() || f->asInt() < 0 || f->asInt() > 10'000'000)
                throw DriverError("\"frames\" must be an integer from 0 to 10000000");
            frames = runtime_.stepFrames(int(f->asInt()));
        } else if (const Value* s = req.find("seconds")) {
            // The finite test is needed besides the bounds: NaN compares false with both 0 and
            // 86400 and would slip through them.
            if (!s->isNumber() || !std::isfinite(s->asNumber()) || s->asNumber() < 0 || s->asNumber() > 86400)
                throw DriverError("\"seconds\" must be a number from 0 to 86400");
            frames = runtime_.stepSeconds(s->asNumber());
        } else {
            throw DriverError("missing \"seconds\" or \"frames\"");
        }
        return ok({{"time", Value(runtime_.time().time)}, {"frames", Value(frames)}});
    });

    addCommand("find", [this](const Value& req) {
        GameObject& o = findObject(runtime_, req);
        Value::List comps, kids;
        // Components already marked for destruction are still in the list, so they are left out of
        // the answer.
        for (auto& c : o.components())
            if (!c->isBeingDestroyed()) comps.push_back(Value(c->type().name));
        for (auto& ch : o.children()) kids.push_back(Value(ch->name()));
        return ok({{"active", Value(o.activeSelf())},
                   {"activeInHierarchy", Value(o.activeInHierarchy())},
                   {"components", Value(std::move(comps))},
                   {"children", Value(std::move(kids))}});
    });

    // Each state that rules out a click gets its own error before anything happens, so a script
    // learns why. The button is then pressed directly, with no screen position involved.
    addCommand("click", [this](const Value& req) {
        GameObject& o = findObject(runtime_, req);
        auto* b = o.getComponent<engine::Button>();
        if (!b) throw DriverError("object '" + engine::ObjectPath::of(o) + "' has no Button");
        if (!o.activeInHierarchy()) throw DriverError("object '" + engine::ObjectPath::of(o) + "' is not active");
        if (!b->enabled()) throw DriverError("the button on '" + engine::ObjectPath::of(o) + "' is disabled");
        if (!b->interactable) throw DriverError("the button on '" + engine::ObjectPath::of(o) + "' is not interactable");
        b->press();
        return ok();
    });

    addCommand("text", [this](const Value& req) {
        GameObject& o = findObject(runtime_, req);
        // A Label is tried first, so it answers for an object that has both. Inactive objects can
        // be read too, unlike with click and type.
        if (auto* l = o.getComponent<engine::Label>()) return ok({{"text", Value(l->text)}});
        if (auto* t = o.getComponent<engine::TextInput>()) return ok({{"text", Value(t->text)}});
        throw DriverError("object '" + engine::ObjectPath::of(o) + "' has no Label or TextInput");
    });

    addCommand("type", [this](const Value& req) {
        GameObject& o = findObject(runtime_, req);
        const std::string& text = needString(req, "text");
        auto* t = o.getComponent<engine::TextInput>();
        if (!t) throw DriverError("object '" + engine::ObjectPath::of(o) + "' has no TextInput");
        if (!o.activeInHierarchy()) throw DriverError("object '" + engine::ObjectPath::of(o) + "' is not active");
        if (!t->interactable) throw DriverError("the text input on '" + engine::ObjectPath::of(o) + "' is not interactable");
        t->typeText(text);
        // Answers with what the input holds after typing, not with an echo of the request.
        return ok({{"text", Value(t->text)}});
    });

    addCommand("set", [this](const Value& req) {
        Target t = findTarget(runtime_, req);
        const std::string& name = needString(req, "field");
        const Value* value = req.find("value");
        if (!value) throw DriverError("missing \"value\"");
        const engine::FieldInfo* f = t.type->field(name);
        if (!f) throw DriverError(t.type->name + " has no field '" + name + "'");
        // A field without a plain setter counts as read-only, even before the user variant is
        // considered. Where both exist, the user variant is the one called below.
        if (!f->set) throw DriverError(t.type->name + "." + name + " is read-only");
        // The context lets a value name another object by path, resolved across the loaded scenes.
        DriverLoad ctx(runtime_);
        ctx.fieldPath = t.type->name + "." + name;
        (f->setAsUser ? f->setAsUser : f->set)(t.self, *value, ctx);
        return ok();
    });

    addCommand("get", [this](const Value& req) {
        Target t = findTarget(runtime_, req);
        const std::string& name = needString(req, "field");
        const engine::FieldInfo* f = t.type->field(name);
        if (!f) throw DriverError(t.type->name + " has no field '" + name + "'");
        engine::SaveContext save;
        return ok({{"value", f->get(t.self, save)}});
    });

    addCommand("call", [this](const Value& req) {
        Target t = findTarget(runtime_, req);
        const std::string& name = needString(req, "method");
        std::vector<Value> args;
        if (const Value* a = req.find("args")) {
            if (!a->isList()) throw DriverError("\"args\" must be a list");
            args = a->asList();
        }
        // Methods are matched by name and argument count together; leaving out "args" means a
        // count of zero.
        const engine::MethodInfo* m = t.type->method(name, int(args.size()));
        if (!m) {
            // The second lookup, by name alone, only picks the message: two arguments to a method
            // that takes one gives "does not take 2 argument(s)", an unknown name gives "has no
            // operation".
            if (t.type->method(name))
                throw DriverError(t.type->name + "." + name + " does not take " + std::to_string(args.size()) +
                                  " argument(s)");
            throw DriverError(t.type->name + " has no operation '" + name + "'");
        }
        DriverLoad ctx(runtime_);
        ctx.fieldPath = t.type->name + "." + name;
        Value result = m->invoke(t.self, args, ctx);
        return ok({{"value", std::move(result)}});
    });

    addCommand("prefs.get", [](const Value& req) {
        const std::string& key = needString(req, "key");
        const std::string& type = needString(req, "type");
        auto& p = engine::Prefs::active();
        if (type == "int") return ok({{"value", Value(p.getInt(key))}});
        // The float widens to a double on its way out, so a stored 0.1 becomes about 0.1000000015.
        if (type == "float") return ok({{"value", Value(double(p.getFloat(key)))}});
        if (type == "string") return ok({{"value", Value(p.getString(key))}});
        throw DriverError("\"type\" must be \"int\", \"float\" or \"string\"");
    });

    addCommand("prefs.set", [](const Value& req) {
        const std::string& key = needString(req, "key");
        const std::string& type = needString(req, "type");
        const Value* v = req.find("value");
        if (!v) throw DriverError("missing \"value\"");
        auto& p = engine::Prefs::active();
        if (type == "int") {
            // A float with no fraction counts as an integer: 3.0 is stored as 3, while 3.5 is
            // refused. Infinity passes this test, being its own floor, and is stopped by the range
            // check.
            bool integral = v->isInt() || (v->isFloat() && std::floor(v->asNumber()) == v->asNumber());
            if (!integral || v->asNumber() < std::numeric_limits<int>::min() ||
                v->asNumber() > std::numeric_limits<int>::max())
                throw DriverError("\"value\" must be a 32-bit integer");
            p.setInt(key, int(v->asNumber()));
        } else if (type == "float") {
            if (!v->isNumber() || !std::isfinite(v->asNumber())) throw DriverError("\"value\" must be a finite number");
            // A double past a float's range narrows to infinity: check what would be stored.
            const float f = static_cast<float>(v->asNumber());
            // For example, 1e39 is finite as a double but lies beyond a float's largest value of
            // about 3.4e38.
            if (!std::isfinite(f)) throw DriverError("\"value\" is out of a 32-bit float's range");
            p.setFloat(key, f);
        } else if (type == "string") {
            if (!v->isString()) throw DriverError("\"value\" must be a string");
            p.setString(key, v->asString());
        } else {
            throw DriverError("\"type\" must be \"int\", \"float\" or \"string\"");
        }
        return ok();
    });

    addCommand("ads", [this](const Value& req) {
        auto network = adnet::parseNetwork(needString(req, "network"));
        if (!network) throw DriverError("\"network\" must be \"primary\" or \"video\"");
        auto mode = adnet::parseMode(needString(req, "next"));
        if (!mode) throw DriverError("\"next\" must be \"fill\", \"nofill\", \"error\", \"skip\" or \"finish\"");
        // Both words are parsed before this point, so a bad "next" leaves the network's mode as it
        // was.
        adnet::AdNetworks::of(runtime_).setMode(*network, *mode);
        return ok();
    });

    addCommand("log", [](const Value& req) {
        size_t since = 0;
        if (const Value* s = req.find("since")) {
            if (!s->isInt() || s->asInt() < 0) throw DriverError("\"since\" must be a line number");
            since = size_t(s->asInt());
        }
        size_t next = 0;
        Value::List lines;
        for (auto& l : engine::Log::linesSince(since, &next)) lines.push_back(Value(l));
        return ok({{"lines", Value(std::move(lines))}, {"next", Value(int64_t(next))}});
    });

    addCommand("quit", [this](const Value&) {
        // Only the flag is set here; run still writes this answer and then stops before reading
        // another line.
        quit_ = true;
        return ok();
    });
}

// Adding a name that exists replaces its handler, so a later caller can override a built-in
// command.
void Driver::addCommand(const std::string& name, Command command) { commands_[name] = std::move(command); }

std::string Driver::handle(const std::string& line) {
    auto error = [](const std::string& message) {
        return engine::toJson(Value(Value::Map{{"ok", Value(false)}, {"error", Value(message)}}));
    };
    Value req;
    try {
        // Parsing has its own try block, so only faults in the line's text are reported as
        // malformed JSON.
        req = engine::parseJson(line);
    } catch (const std::exception& e) {
        return error(std::string("malformed JSON: ") + e.what());
    }
    if (!req.isMap()) return error("a command is a JSON object");
    const Value* cmd = req.find("cmd");
    if (!cmd || !cmd->isString()) return error("missing \"cmd\"");
    auto it = commands_.find(cmd->asString());
    if (it == commands_.end()) return error("unknown command '" + cmd->asString() + "'");
    // The interface is laid out when read: what a command reads of it (a button's tint,
    // a list's rows) is what a drawn frame would show.
    if (auto* ui = runtime_.findSystem<engine::UISystem>()) ui->ensureLayout();
    try {
        // Serialising happens inside the try as well, so a result that cannot be written becomes
        // an error answer too.
        return engine::toJson(it->second(req));
    } catch (const DriverError& e) {
        return error(e.what());
    } catch (const engine::ContentError& e) {
        // A value that did not fit a field is the caller's mistake; a broken
        // content file met while stepping or loading stops the game.
        if (std::string(e.what()).rfind("driver:", 0) == 0 || std::string(e.what()).rfind("call:", 0) == 0)
            return error(e.what());
        // The flag does not cut the answer short: the caller still receives the error text, and
        // run then ends with exit code 1.
        fatal_ = true;
        engine::Log::error(e.what());
        return error(e.what());
    } catch (const std::exception& e) {
        return error(e.what());
    }
}

// Flushes after every answer, because the other side may wait for it before sending its next line.
// The flags are tested ahead of getline, so a finished session never blocks on input. A quit
// requested by the game itself is noticed after the answer is out. Failed commands do not affect
// the exit code; only a fatal content error makes it 1.
int Driver::run(std::istream& in, std::ostream& out) {
    std::string line;
    while (!quit_ && !fatal_ && std::getline(in, line)) {
        out << handle(line) << '\n';
        out.flush();
        if (runtime_.quitRequested()) break;
    }
    return fatal_ ? 1 : 0;
}

}  // namespace sortie
