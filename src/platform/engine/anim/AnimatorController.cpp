/*
 * Turns a controller's JSON into an AnimatorController and answers lookups on the result. load()
 * checks a cache keyed by content path, and on a miss reads the JSON and hands it to parse(),
 * which checks each entry and replaces names of clips, parameters and states with indices. The
 * first problem throws ContentError, so a half-built controller is never returned or cached. The
 * field loaders at the end let reflected content name a controller or model by path, and they pass
 * such errors on to the load context.
 */
#include "platform/engine/anim/AnimatorController.h"

#include <map>
#include <mutex>

#include "platform/engine/Content.h"

namespace engine {

namespace {

// Typed readers over a JSON map. `where` carries the path of the entry being read, such as
// "states[2]", so a failure can point at it.
struct Parser {
    std::string file;
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw ContentError(file + ": " + where + ": " + what);
    }
    const Value& need(const Value& map, const char* key, const std::string& where) const {
        const Value* v = map.find(key);
        if (!v) fail(where, std::string("needs \"") + key + "\"");
        return *v;
    }
    // An empty string is refused like a missing one, so names used in later lookups always have at
    // least one character.
    std::string text(const Value& map, const char* key, const std::string& where) const {
        const Value& v = need(map, key, where);
        if (!v.isString() || v.asString().empty()) fail(where + "." + key, "expected a non-empty string");
        return v.asString();
    }
    // The fallback covers only a missing key. A key present with the wrong kind of value is an
    // error, so a mistyped entry is not silently replaced by the default.
    float number(const Value& map, const char* key, const std::string& where, float fallback) const {
        const Value* v = map.find(key);
        if (!v) return fallback;
        if (!v->isNumber()) fail(where + "." + key, std::string("expected a number, got ") + v->kindName());
        return float(v->asNumber());
    }
    bool flag(const Value& map, const char* key, const std::string& where, bool fallback) const {
        const Value* v = map.find(key);
        if (!v) return fallback;
        if (!v->isBool()) fail(where + "." + key, std::string("expected true or false, got ") + v->kindName());
        return v->asBool();
    }
    // Returns a reference into `map`, or to the shared static empty list when an optional key is
    // missing, so callers can loop without a null check. The result must not outlive the JSON
    // value. An empty `where` means the top level and is left out of the message.
    const Value::List& list(const Value& map, const char* key, const std::string& where, bool required) const {
        static const Value::List empty;
        const Value* v = map.find(key);
        if (!v) {
            if (required) fail(where, std::string("needs a \"") + key + "\" list");
            return empty;
        }
        if (!v->isList()) fail(where.empty() ? key : where + "." + key, "expected a list");
        return v->asList();
    }
};

// Guards the map returned by cache(); hold it for every access to that map.
std::mutex g_mutex;
// A function-local static is built on the first call, so it is ready even if a controller is
// loaded during static initialisation.
std::map<std::string, AnimatorControllerRef>& cache() {
    static std::map<std::string, AnimatorControllerRef> c;
    return c;
}

}  // namespace

// The order of the sections matters, because each resolves names against those before it: clips
// and bones need the model, speed parameters need the parameters, and transitions need both the
// parameters and the full list of states.
AnimatorControllerRef AnimatorController::parse(const Value& root, const std::string& name) {
    Parser p{name};
    if (!root.isMap()) p.fail("top", "expected an object");
    auto c = std::make_shared<AnimatorController>();
    c->path = name;
    std::string modelPath = p.text(root, "model", "top");
    // Rethrown through the parser so that the message names the controller as well as the model
    // problem.
    try {
        c->model = ModelAsset::load(modelPath);
    } catch (const ContentError& e) {
        p.fail("model", e.what());
    }

    const auto& params = p.list(root, "parameters", "", false);
    for (size_t i = 0; i < params.size(); ++i) {
        std::string where = "parameters[" + std::to_string(i) + "]";
        Parameter par;
        par.name = p.text(params[i], "name", where);
        std::string type = p.text(params[i], "type", where);
        if (type == "float") par.type = AnimParamType::Float;
        else if (type == "int") par.type = AnimParamType::Int;
        else if (type == "bool") par.type = AnimParamType::Bool;
        else if (type == "trigger") par.type = AnimParamType::Trigger;
        else p.fail(where + ".type", "'" + type + "' is not float, int, bool or trigger");
        // All parameter kinds share one float, so a bool default becomes 1 or 0. A trigger keeps
        // 0, and a "default" written for it is not read.
        if (par.type == AnimParamType::Bool) par.defaultValue = p.flag(params[i], "default", where, false) ? 1.f : 0.f;
        else if (par.type != AnimParamType::Trigger) par.defaultValue = p.number(params[i], "default", where, 0);
        // Checked before the push, so a match can only be an earlier entry.
        if (c->findParameter(par.name) >= 0) p.fail(where, "parameter '" + par.name + "' is declared twice");
        c->parameters.push_back(std::move(par));
    }

    const auto& states = p.list(root, "states", "top", true);
    if (states.empty()) p.fail("states", "needs at least one state");
    for (size_t i = 0; i < states.size(); ++i) {
        std::string where = "states[" + std::to_string(i) + "]";
        State s;
        s.name = p.text(states[i], "name", where);
        // Transitions use this word in "from", so a state with that name could not be told apart
        // there.
        if (s.name == "Any") p.fail(where + ".name", "'Any' stands for every state and cannot be a state's name");
        if (c->findState(s.name) >= 0) p.fail(where, "state '" + s.name + "' is declared twice");
        s.clip = p.text(states[i], "clip", where);
        s.clipIndex = c->model->clipIndex(s.clip);
        if (s.clipIndex < 0) p.fail(where + ".clip", "no clip '" + s.clip + "' in " + modelPath);
        s.loop = p.flag(states[i], "loop", where, true);
        s.speed = p.number(states[i], "speed", where, 1);
        // Must name a parameter declared as float; an int one is refused with the same message as
        // an unknown one.
        if (const Value* sp = states[i].find("speedParameter")) {
            if (!sp->isString()) p.fail(where + ".speedParameter", "expected a parameter name");
            s.speedParameter = c->findParameter(sp->asString());
            if (s.speedParameter < 0 || c->parameters[size_t(s.speedParameter)].type != AnimParamType::Float)
                p.fail(where + ".speedParameter", "no float parameter '" + sp->asString() + "'");
        }
        const auto& events = p.list(states[i], "events", where, false);
        for (size_t k = 0; k < events.size(); ++k) {
            std::string ew = where + ".events[" + std::to_string(k) + "]";
            Event e;
            e.time = p.number(events[k], "time", ew, 0);
            e.method = p.text(events[k], "call", ew);
            // Without "arg" the argument stays null, which marks a call that takes none.
            if (const Value* arg = events[k].find("arg")) e.argument = *arg;
            s.events.push_back(std::move(e));
        }
        if (const Value* up = states[i].find("upper")) {
            std::string uw = where + ".upper";
            s.upperClip = p.text(*up, "clip", uw);
            s.upperClipIndex = c->model->clipIndex(s.upperClip);
            if (s.upperClipIndex < 0) p.fail(uw + ".clip", "no clip '" + s.upperClip + "' in " + modelPath);
            const auto& bones = p.list(*up, "bones", uw, true);
            if (bones.empty()) p.fail(uw + ".bones", "names at least one bone");
            for (size_t k = 0; k < bones.size(); ++k) {
                std::string bw = uw + ".bones[" + std::to_string(k) + "]";
                if (!bones[k].isString()) p.fail(bw, "expected a bone name");
                if (c->model->findNode(bones[k].asString()) < 0)
                    p.fail(bw, "no node '" + bones[k].asString() + "' in " + modelPath);
                s.upperBones.push_back(bones[k].asString());
            }
        }
        c->states.push_back(std::move(s));
    }
    // When the key is missing, defaultState stays 0, the first state listed; the check above
    // guarantees that there is one.
    if (const Value* d = root.find("defaultState")) {
        if (!d->isString()) p.fail("defaultState", "expected a state name");
        c->defaultState = c->findState(d->asString());
        if (c->defaultState < 0) p.fail("defaultState", "no state '" + d->asString() + "'");
    }

    const auto& transitions = p.list(root, "transitions", "", false);
    for (size_t i = 0; i < transitions.size(); ++i) {
        std::string where = "transitions[" + std::to_string(i) + "]";
        const Value& tv = transitions[i];
        Transition t;
        std::string from = p.text(tv, "from", where), to = p.text(tv, "to", where);
        // -1 means any state here but is also findState's "not found", so the next line tests the
        // text too before reporting an unknown name.
        t.from = from == "Any" ? -1 : c->findState(from);
        if (from != "Any" && t.from < 0) p.fail(where + ".from", "no state '" + from + "'");
        t.to = c->findState(to);
        if (t.to < 0) p.fail(where + ".to", "no state '" + to + "'");
        // A negative duration is raised to 0; a missing one gives 0.1 seconds.
        t.duration = std::max(p.number(tv, "duration", where, 0.1f), 0.f);
        t.exitTime = p.number(tv, "exitTime", where, -1);
        t.toSelf = p.flag(tv, "toSelf", where, false);
        const auto& when = p.list(tv, "when", where, false);
        for (size_t k = 0; k < when.size(); ++k) {
            std::string cw = where + ".when[" + std::to_string(k) + "]";
            Condition cond;
            std::string param = p.text(when[k], "param", cw);
            cond.parameter = c->findParameter(param);
            if (cond.parameter < 0) p.fail(cw + ".param", "no parameter '" + param + "'");
            AnimParamType type = c->parameters[size_t(cond.parameter)].type;
            // A trigger condition stores only its parameter index; op and value keep the struct's
            // defaults.
            if (type == AnimParamType::Trigger) {
                if (when[k].find("op") || when[k].find("value")) p.fail(cw, "a trigger takes no op or value");
            } else {
                // A missing op means equality, but the value is still required. Ordering operators
                // are refused for bools, so "op": ">" on a bool parameter fails.
                std::string op = when[k].find("op") ? p.text(when[k], "op", cw) : "==";
                if (op == "==") cond.op = Condition::Op::Equals;
                else if (op == "!=") cond.op = Condition::Op::NotEqual;
                else if (op == ">" && type != AnimParamType::Bool) cond.op = Condition::Op::Greater;
                else if (op == "<" && type != AnimParamType::Bool) cond.op = Condition::Op::Less;
                else p.fail(cw + ".op", "'" + op + "' does not apply to this parameter");
                const Value& v = p.need(when[k], "value", cw);
                if (type == AnimParamType::Bool) {
                    if (!v.isBool()) p.fail(cw + ".value", "expected true or false");
                    cond.value = v.asBool() ? 1.f : 0.f;
                } else {
                    if (!v.isNumber()) p.fail(cw + ".value", "expected a number");
                    cond.value = float(v.asNumber());
                }
            }
            t.conditions.push_back(cond);
        }
        // Without conditions a transition waits for its state to end.
        if (t.conditions.empty() && t.exitTime < 0) t.exitTime = 1;
        // Tests conditions alone, so an "Any" transition with just an exitTime of 0.5 is refused
        // too.
        if (t.conditions.empty() && t.from < 0) p.fail(where, "a transition from any state needs a condition");
        c->transitions.push_back(std::move(t));
    }
    return c;
}

AnimatorControllerRef AnimatorController::load(const std::string& contentPath) {
    {
        // The lock is released before the file is read, so a slow parse does not hold up other
        // lookups. Two threads missing on the same path may both parse it; the later one replaces
        // the cache entry, and the earlier result lives on through its shared pointer.
        std::lock_guard lock(g_mutex);
        if (auto it = cache().find(contentPath); it != cache().end()) return it->second;
    }
    AnimatorControllerRef c = parse(ContentLoader::readJson(contentPath), contentPath);
    std::lock_guard lock(g_mutex);
    cache()[contentPath] = c;
    return c;
}

// Drops only the cache's own references. Controllers still held elsewhere stay alive, and the next
// load() of a path reads it again.
void AnimatorController::clearCache() {
    std::lock_guard lock(g_mutex);
    cache().clear();
}

int AnimatorController::findParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return int(i);
    return -1;
}

const std::vector<int>& AnimatorController::transitionsFrom(int state) const {
    // Made on first use (and again if the lists were edited since), so a controller put
    // together in code is served as one read from a file.
    if (byFrom_.size() != states.size() + 1 || indexed_ != transitions.size()) {
        // One list per state plus one in front for "any state", hence the shift by one. With 3
        // states there are 4 lists: from -1 goes to list 0 and from 2 to list 3. Indices are added
        // in ascending order, which keeps the authored order within each list.
        byFrom_.assign(states.size() + 1, {});
        for (size_t i = 0; i < transitions.size(); ++i) {
            int from = transitions[i].from;
            // A `from` outside the state list is left out of the index, so that transition is
            // never returned.
            if (from >= -1 && from < int(states.size())) byFrom_[size_t(from + 1)].push_back(int(i));
        }
        indexed_ = transitions.size();
    }
    static const std::vector<int> none;
    return state >= -1 && state < int(states.size()) ? byFrom_[size_t(state + 1)] : none;
}

// Exact match, first hit wins, -1 if none. While parse() is running it sees only the states added
// so far.
int AnimatorController::findState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

// Null clears the reference. If loading throws, the assignment never happens and `out` keeps its
// earlier value while the error goes to the context.
void FieldTraits<AnimatorControllerRef>::load(AnimatorControllerRef& out, const Value& v, LoadContext& ctx) {
    if (v.isNull()) {
        out.reset();
        return;
    }
    if (!v.isString()) failKind(ctx, "a controller path", v);
    try {
        out = AnimatorController::load(v.asString());
    } catch (const ContentError& e) {
        ctx.fail(e.what());
    }
}

// Follows the same steps as the controller loader above, with the path resolved by
// ModelAsset::load.
void FieldTraits<ModelAssetRef>::load(ModelAssetRef& out, const Value& v, LoadContext& ctx) {
    if (v.isNull()) {
        out.reset();
        return;
    }
    if (!v.isString()) failKind(ctx, "a model path", v);
    try {
        out = ModelAsset::load(v.asString());
    } catch (const ContentError& e) {
        ctx.fail(e.what());
    }
}

}  // namespace engine
