/*
 * Turns typed fields into Values and back, driven by TypeInfo tables. saveRecord and loadRecord
 * hand each field to its get or set function, along with a context that deals with references to
 * objects, components and templates. Loading errors raised here go through LoadContext::fail,
 * which throws a ContentError naming the file, object and field being read. The registry at the
 * end owns the tables and finds component types by name.
 */
#include "platform/engine/Reflection.h"

#include <atomic>
#include <cstdio>

#include "platform/engine/Content.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectPath.h"

namespace engine {

// ---------------------------------------------------------------------------
// Contexts

Handle LoadContext::resolveObject(const std::string&) { return {}; }

// Picks the component by its zero-based place among those that have the type or pass its
// isInstance test, leaving out any being destroyed. SaveContext::componentRef must count by the
// same rule, or a saved index would load a different component.
Handle LoadContext::resolveComponent(const std::string& path, const TypeInfo& type, int index) {
    Handle h = resolveObject(path);
    auto* o = dynamic_cast<GameObject*>(ObjectTable::get(h));
    if (!o) fail("no object at path '" + path + "'");
    int seen = 0;
    for (auto& c : o->components()) {
        if (c->isBeingDestroyed() || !(&c->type() == &type || (type.isInstance && type.isInstance(c.get())))) continue;
        if (seen++ == index) return c->handle();
    }
    if (index == 0) fail("object '" + path + "' has no " + type.name);
    // The message counts from one: asking for index 1 on an object with a single match reads "has
    // 1 ..., not 2".
    fail("object '" + path + "' has " + std::to_string(seen) + " " + type.name + ", not " + std::to_string(index + 1));
}

TemplateRef LoadContext::loadTemplate(const std::string& path) {
    try {
        return ContentLoader::loadTemplate(path);
    } catch (const ContentError& e) {
        // Thrown again through this context, so the message names the place that refers to the
        // template as well as the loader's reason.
        fail(e.what());
    }
}

std::string LoadContext::where() const {
    std::string w = file.empty() ? std::string("?") : file;
    if (!objectPath.empty()) w += ": " + objectPath;
    if (!fieldPath.empty()) w += ": " + fieldPath;
    return w;
}

void LoadContext::fail(const std::string& message) const { throw ContentError(where() + ": " + message); }

void failKind(LoadContext& ctx, const char* expected, const Value& got) {
    ctx.fail(std::string("expected ") + expected + ", got " + got.kindName());
}

Value SaveContext::objectRef(Handle object) {
    auto* o = dynamic_cast<GameObject*>(ObjectTable::get(object));
    // A handle that does not lead to a GameObject is saved as null, not reported as an error.
    return o ? Value(ObjectPath::of(*o)) : Value();
}

Value SaveContext::componentRef(Handle component, const TypeInfo& type) {
    auto* c = dynamic_cast<Component*>(ObjectTable::get(component));
    if (!c) return {};
    Value path = objectRef(c->gameObject().handle());
    // An object kept live (not written as a path) keeps its component live too.
    if (!path.isString()) return path.isNull() ? path : Value(component);
    // Its place among the object's components of the field's type, as resolveComponent counts.
    int index = 0;
    for (auto& other : c->gameObject().components()) {
        if (other.get() == c) break;
        if (!other->isBeingDestroyed() && (&other->type() == &type || (type.isInstance && type.isInstance(other.get()))))
            ++index;
    }
    // The first match is written as a bare path. A component with two matches ahead of it becomes
    // a map with the path and index 2.
    if (index == 0) return path;
    Value v;
    v.set("path", std::move(path));
    v.set("index", index);
    return v;
}

// ---------------------------------------------------------------------------
// Traits that need the object model

void FieldTraits<Ref<GameObject>>::load(Ref<GameObject>& out, const Value& v, LoadContext& ctx) {
    if (v.isNull()) {
        out.reset();
        return;
    }
    if (v.isHandle()) {
        out = Ref<GameObject>::fromHandle(v.asHandle());
        // A handle to something that is not an object is an error, but one that finds nothing in
        // the table passes, unlike a path that finds nothing.
        if (!out && ObjectTable::get(v.asHandle())) ctx.fail("refers to something that is not an object");
        return;
    }
    if (!v.isString()) failKind(ctx, "an object path", v);
    Handle h = ctx.resolveObject(v.asString());
    if (!ObjectTable::get(h)) ctx.fail("no object at path '" + v.asString() + "'");
    out = Ref<GameObject>::fromHandle(h);
}

Value FieldTraits<TemplateRef>::save(const TemplateRef& t, SaveContext&) { return t ? Value(t->path) : Value(); }

void FieldTraits<TemplateRef>::load(TemplateRef& out, const Value& v, LoadContext& ctx) {
    if (v.isNull()) {
        out.reset();
        return;
    }
    if (!v.isString()) failKind(ctx, "a template path", v);
    out = ctx.loadTemplate(v.asString());
}

Value FieldTraits<Color>::save(const Color& c, SaveContext&) {
    return Value::List{Value(double(c.r)), Value(double(c.g)), Value(double(c.b)), Value(double(c.a))};
}

void FieldTraits<Color>::load(Color& out, const Value& v, LoadContext& ctx) {
    if (v.isString()) {
        const std::string& s = v.asString();
        unsigned r, g, b, a = 255;
        // The length, with the '#', picks the format: 7 characters leave alpha at 255, 9 must
        // supply it. "#ff8000" gives 1, about 0.502, 0 and alpha 1.
        bool ok = s.size() == 7 ? std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3
                : s.size() == 9 ? std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4
                                : false;
        if (!ok) ctx.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got '" + s + "'");
        out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        return;
    }
    if (!v.isList() || (v.asList().size() != 3 && v.asList().size() != 4))
        ctx.fail("expected a colour as [r, g, b] or [r, g, b, a]");
    // Starting at 1 makes a three-number list opaque. List numbers are taken as they stand,
    // without the division by 255.
    float f[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v.asList().size(); ++i) {
        if (!v.asList()[i].isNumber()) ctx.fail("expected a colour as [r, g, b] or [r, g, b, a]");
        f[i] = float(v.asList()[i].asNumber());
    }
    out = {f[0], f[1], f[2], f[3]};
}

Value saveRecord(const TypeInfo& info, FieldTarget self, SaveContext& ctx) {
    Value::Map m;
    for (auto& f : info.fields) m.emplace_back(f.name, f.get(self, ctx));
    return m;
}

// Walks the keys of the value, not the fields of the type, so a field the value leaves out keeps
// what it held. A failure partway throws with the earlier fields already set.
void loadRecord(const TypeInfo& info, FieldTarget self, const Value& v, LoadContext& ctx) {
    if (!v.isMap()) failKind(ctx, "an object", v);
    for (auto& [key, value] : v.asMap()) {
        const FieldInfo* f = info.field(key);
        if (!f) ctx.fail(info.name + " has no field '" + key + "'");
        FieldScope scope(ctx, key);
        // A field without a setter can be saved but not loaded. The message has no subject because
        // where() puts the field path before it.
        if (!f->set) ctx.fail("is read-only");
        f->set(self, value, ctx);
    }
}

// ---------------------------------------------------------------------------
// Tables

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n, int arity) const {
    // A negative arity takes the first method of that name; otherwise the argument count must
    // match too, which tells overloads apart.
    for (auto& m : methods)
        if (m.name == n && (arity < 0 || m.arity() == arity)) return &m;
    return nullptr;
}

Value MethodInfo::call(FieldTarget self, const std::vector<Value>& args) const {
    // The plain context resolves every object path to an empty handle, so object arguments have to
    // come as live handles. Its errors begin with "call: " and the method name.
    LoadContext ctx;
    ctx.file = "call";
    ctx.fieldPath = name;
    return invoke(self, args, ctx);
}

TypeRegistry& TypeRegistry::instance() {
    // Built on first use, so types registered during static initialisation find it ready.
    static TypeRegistry r;
    return r;
}

size_t TypeInfo::nextSerial() {
    static std::atomic<size_t> next{0};
    return next++;
}

TypeInfo& TypeRegistry::add(std::unique_ptr<TypeInfo> info) {
    // Taken before the move below; it stays valid because only the owning pointer moves, not the
    // TypeInfo. A later component of the same name replaces the earlier one in lookups, though
    // both stay owned.
    TypeInfo& ref = *info;
    // Only components are looked up by name; records may share names across owners.
    if (ref.isInstance) byName_[ref.name] = &ref;
    types_.push_back(std::move(info));
    return ref;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::components() const {
    std::vector<const TypeInfo*> out;
    for (auto& t : types_)
        if (t->isInstance) out.push_back(t.get());
    return out;
}

}  // namespace engine
