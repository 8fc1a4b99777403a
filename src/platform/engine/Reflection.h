#pragma once
// Reflection: each type registers its name, its authored fields and its
// operations callable by name. One table serves content loading, authored
// button actions, delayed calls by name and the driver.
#include <array>
#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Value.h"

namespace engine {

class Component;
class GameObject;
struct Template;
template <class T>
class TypeBuilder;
using TemplateRef = std::shared_ptr<const Template>;

// What a field or an operation works on. A component always travels as its Component
// part and is cast from there to its own type, so a type that lists another base before
// Component still reaches its fields at the right place. Anything else travels as itself.
class FieldTarget {
public:
    FieldTarget(const Component* component) : p_(const_cast<Component*>(component)) {}
    template <class R>
        requires(!std::is_base_of_v<Component, R> && !std::is_void_v<R>)
    FieldTarget(const R* other) : p_(const_cast<R*>(other)) {}

    template <class T>
    T* as() const {
        if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(static_cast<Component*>(p_));
        else return static_cast<T*>(p_);
    }

private:
    void* p_;
};

// A content or driver value that cannot go where it was sent. The message names
// the file, the object path and the field.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns values into fields: resolves object paths and assets, and names the
// place of any error.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual Handle resolveObject(const std::string& path);  // empty handle when not found
    // The `index`-th component of `type` on the object at `path` (0: the first).
    virtual Handle resolveComponent(const std::string& path, const struct TypeInfo& type, int index = 0);
    virtual std::shared_ptr<const Template> loadTemplate(const std::string& path);
    [[noreturn]] void fail(const std::string& message) const;
    std::string where() const;

    std::string file;        // content file, or "driver"
    std::string objectPath;  // object being filled
    std::string fieldPath;   // field being filled, with [i] and .sub for nested values
};

// Scope guard that extends the field path while a nested value is read.
class FieldScope {
public:
    FieldScope(LoadContext& ctx, std::string_view part) : ctx_(ctx), saved_(ctx.fieldPath.size()) {
        if (!ctx.fieldPath.empty() && part.front() != '[') ctx.fieldPath += '.';
        ctx.fieldPath += part;
    }
    ~FieldScope() { ctx_.fieldPath.resize(saved_); }

private:
    LoadContext& ctx_;
    size_t saved_;
};

// Turns fields into values: decides how object references are written.
class SaveContext {
public:
    virtual ~SaveContext() = default;
    virtual Value objectRef(Handle object);       // a path, or null
    // The path of its object (with its place among that object's components of `type`
    // when it is not the first), or null.
    virtual Value componentRef(Handle component, const struct TypeInfo& type);
};

struct FieldInfo {
    std::string name;
    std::string typeName;
    std::function<Value(FieldTarget self, SaveContext&)> get;
    std::function<void(FieldTarget self, const Value&, LoadContext&)> set;  // null when read-only
    // Set as a player would (a slider drag, a toggle tap): fires the widget's events.
    std::function<void(FieldTarget self, const Value&, LoadContext&)> setAsUser;
};

struct MethodInfo {
    std::string name;
    std::vector<std::string> argTypes;
    bool returnsValue = false;
    std::function<Value(FieldTarget self, const std::vector<Value>& args, LoadContext& ctx)> invoke;
    int arity() const { return static_cast<int>(argTypes.size()); }
    Value call(FieldTarget self, const std::vector<Value>& args) const;  // driver-less call site
};

struct TypeInfo {
    // A number of its own, for tables indexed by type.
    static size_t nextSerial();
    const size_t serial = nextSerial();
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // null for records and abstract types
    bool (*isInstance)(const Component*) = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    int executionOrder = 0;
    bool hasFrame = false;
    bool hasLateFrame = false;

    const FieldInfo* field(std::string_view name) const;
    // arity -1: any; the first match by name otherwise.
    const MethodInfo* method(std::string_view name, int arity = -1) const;
};

class TypeRegistry {
public:
    static TypeRegistry& instance();
    template <class T>
    static const TypeInfo& of();
    const TypeInfo* find(std::string_view name) const;
    std::vector<const TypeInfo*> components() const;

    TypeInfo& add(std::unique_ptr<TypeInfo> info);

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
};

// ---------------------------------------------------------------------------
// Field traits: how a C++ type becomes a Value and back.

template <class T, class = void>
struct FieldTraits;

template <class T>
concept Reflected = requires(TypeBuilder<T>& b) { T::reflect(b); };

template <class T>
concept ComponentType = std::is_base_of_v<Component, T>;

[[noreturn]] void failKind(LoadContext& ctx, const char* expected, const Value& got);

// Any value, kept as authored (an action's argument, say).
template <>
struct FieldTraits<Value> {
    static std::string name() { return "value"; }
    static Value save(const Value& v, SaveContext&) { return v; }
    static void load(Value& out, const Value& v, LoadContext&) { out = v; }
};

template <>
struct FieldTraits<bool> {
    static std::string name() { return "bool"; }
    static Value save(bool v, SaveContext&) { return v; }
    static void load(bool& out, const Value& v, LoadContext& ctx) {
        if (!v.isBool()) failKind(ctx, "a boolean", v);
        out = v.asBool();
    }
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct FieldTraits<T> {
    static std::string name() { return "int"; }
    static Value save(T v, SaveContext&) { return Value(int64_t(v)); }
    static void load(T& out, const Value& v, LoadContext& ctx) {
        int64_t i;
        if (v.isInt()) i = v.asInt();
        else if (v.isFloat() && std::isfinite(v.asNumber()) && std::floor(v.asNumber()) == v.asNumber() &&
                 std::abs(v.asNumber()) < 9e18)
            i = int64_t(v.asNumber());
        else failKind(ctx, "an integer", v);
        if (!std::in_range<T>(i)) ctx.fail("integer " + std::to_string(i) + " is out of range");
        out = T(i);
    }
};

template <class T>
    requires std::is_floating_point_v<T>
struct FieldTraits<T> {
    static std::string name() { return "float"; }
    static Value save(T v, SaveContext&) { return Value(double(v)); }
    static void load(T& out, const Value& v, LoadContext& ctx) {
        if (!v.isNumber()) failKind(ctx, "a number", v);
        double d = v.asNumber();
        if (!std::isfinite(d)) ctx.fail("number is not finite");
        out = T(d);
    }
};

template <>
struct FieldTraits<std::string> {
    static std::string name() { return "string"; }
    static Value save(const std::string& v, SaveContext&) { return v; }
    static void load(std::string& out, const Value& v, LoadContext& ctx) {
        if (!v.isString()) failKind(ctx, "a string", v);
        out = v.asString();
    }
};

// Optional enum names: specialise to let content use names besides numbers.
template <class E>
struct EnumNames {
    static constexpr std::array<std::string_view, 0> names{};
};

template <class E>
    requires std::is_enum_v<E>
struct FieldTraits<E> {
    using U = std::underlying_type_t<E>;
    static std::string name() { return "enum"; }
    static Value save(E v, SaveContext&) { return Value(int64_t(v)); }
    static void load(E& out, const Value& v, LoadContext& ctx) {
        constexpr auto& names = EnumNames<E>::names;
        if (v.isString()) {
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == v.asString()) {
                    out = E(i);
                    return;
                }
            ctx.fail("unknown name '" + v.asString() + "'");
        }
        U raw{};
        FieldTraits<U>::load(raw, v, ctx);
        if (names.size() > 0 && (int64_t(raw) < 0 || size_t(raw) >= names.size()))
            ctx.fail("value " + std::to_string(int64_t(raw)) + " is not one of its " + std::to_string(names.size()) +
                     " values");
        out = E(raw);
    }
};

template <class V, int N>
struct VecTraits {
    static Value save(const V& v, SaveContext&) {
        Value::List l;
        for (int i = 0; i < N; ++i) l.push_back(Value(double(v[i])));
        return l;
    }
    static void load(V& out, const Value& v, LoadContext& ctx) {
        if (!v.isList() || int(v.asList().size()) != N)
            ctx.fail("expected a list of " + std::to_string(N) + " numbers");
        for (int i = 0; i < N; ++i) {
            if (!v.asList()[i].isNumber()) ctx.fail("expected a list of " + std::to_string(N) + " numbers");
            out[i] = float(v.asList()[i].asNumber());
            if (!std::isfinite(out[i])) ctx.fail("number is not finite");
        }
    }
};
template <>
struct FieldTraits<Vec2> : VecTraits<Vec2, 2> {
    static std::string name() { return "vec2"; }
};
template <>
struct FieldTraits<Vec3> : VecTraits<Vec3, 3> {
    static std::string name() { return "vec3"; }
};
template <>
struct FieldTraits<Vec4> : VecTraits<Vec4, 4> {
    static std::string name() { return "vec4"; }
};
// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<Quat> {
    static std::string name() { return "rotation"; }
    static Value save(const Quat& q, SaveContext& c) { return FieldTraits<Vec3>::save(math::eulerAngles(q), c); }
    static void load(Quat& out, const Value& v, LoadContext& ctx) {
        Vec3 e;
        FieldTraits<Vec3>::load(e, v, ctx);
        out = math::euler(e);
    }
};
template <>
struct FieldTraits<Color> {
    static std::string name() { return "color"; }
    static Value save(const Color& c, SaveContext&);
    static void load(Color& out, const Value& v, LoadContext& ctx);  // [r,g,b(,a)] or "#rrggbb(aa)"
};

template <>
struct FieldTraits<Ref<GameObject>> {
    static std::string name() { return "object"; }
    static Value save(const Ref<GameObject>& r, SaveContext& c) { return c.objectRef(r.handle()); }
    static void load(Ref<GameObject>& out, const Value& v, LoadContext& ctx);
};

template <ComponentType C>
struct FieldTraits<Ref<C>> {
    static std::string name() { return std::string(C::kTypeName); }
    static Value save(const Ref<C>& r, SaveContext& c) { return c.componentRef(r.handle(), TypeRegistry::of<C>()); }
    // A path; {"path", "index"} for a later one of its type on that object; or a live handle.
    static void load(Ref<C>& out, const Value& v, LoadContext& ctx) {
        if (v.isNull()) {
            out.reset();
            return;
        }
        Handle h;
        if (v.isHandle()) {
            h = v.asHandle();
        } else if (v.isString()) {
            h = ctx.resolveComponent(v.asString(), TypeRegistry::of<C>());
        } else if (v.isMap()) {
            const Value* path = v.find("path");
            const Value* index = v.find("index");
            if (!path || !path->isString() || !index || !index->isInt() || index->asInt() < 0 ||
                index->asInt() > 1 << 20 || v.asMap().size() != 2)
                ctx.fail("expected {\"path\": an object path, \"index\": a component number}");
            h = ctx.resolveComponent(path->asString(), TypeRegistry::of<C>(), int(index->asInt()));
        } else {
            failKind(ctx, "an object path", v);
        }
        out = Ref<C>::fromHandle(h);
        if (!out && ObjectTable::get(h)) ctx.fail("refers to something that is not a " + std::string(C::kTypeName));
    }
};

// Object templates are written as their content path.
template <>
struct FieldTraits<TemplateRef> {
    static std::string name() { return "template"; }
    static Value save(const TemplateRef& t, SaveContext&);
    static void load(TemplateRef& out, const Value& v, LoadContext& ctx);
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static std::string name() { return "list of " + FieldTraits<T>::name(); }
    static Value save(const std::vector<T>& v, SaveContext& c) {
        Value::List l;
        l.reserve(v.size());
        for (auto& e : v) l.push_back(FieldTraits<T>::save(e, c));
        return l;
    }
    static void load(std::vector<T>& out, const Value& v, LoadContext& ctx) {
        if (!v.isList()) failKind(ctx, "a list", v);
        std::vector<T> result(v.asList().size());
        for (size_t i = 0; i < result.size(); ++i) {
            // Built by appending: g++ 12 at -O2 warns (-Wrestrict) on "[" + to_string(i).
            std::string index = "[";
            index += std::to_string(i);
            index += ']';
            FieldScope scope(ctx, index);
            FieldTraits<T>::load(result[i], v.asList()[i], ctx);
        }
        out = std::move(result);
    }
};

// Records that register fields of their own load from and save to objects.
Value saveRecord(const TypeInfo& info, FieldTarget self, SaveContext& ctx);
void loadRecord(const TypeInfo& info, FieldTarget self, const Value& v, LoadContext& ctx);

template <Reflected R>
    requires(!ComponentType<R>)
struct FieldTraits<R> {
    static std::string name() { return std::string(R::kTypeName); }
    static Value save(const R& r, SaveContext& c) { return saveRecord(TypeRegistry::of<R>(), &r, c); }
    static void load(R& out, const Value& v, LoadContext& ctx) {
        loadRecord(TypeRegistry::of<R>(), &out, v, ctx);
        // Records may check their fields together once all are read.
        if constexpr (requires { out.validate(ctx); }) out.validate(ctx);
    }
};

// ---------------------------------------------------------------------------
// Builder used by each type's static reflect().

// A field under its member's own name, so the two cannot drift apart:
// t.ENGINE_FIELD(AI, attackRange) registers AI::attackRange as "attackRange"; a range
// follows the member (ENGINE_FIELD(NPCSpawner, maxAlive, 0, kMaxCount)). A field content
// knows by another name than its member's is registered with field() in full.
#define ENGINE_FIELD(Type, member, ...) field(#member, &Type::member __VA_OPT__(, ) __VA_ARGS__)

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class C, class F>
        requires std::is_base_of_v<C, T>
    TypeBuilder& field(std::string name, F C::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldTraits<F>::name();
        f.get = [member](FieldTarget self, SaveContext& c) { return FieldTraits<F>::save(self.as<T>()->*member, c); };
        f.set = [member](FieldTarget self, const Value& v, LoadContext& c) {
            FieldTraits<F>::load(self.as<T>()->*member, v, c);
        };
        replaceOrAdd(info_.fields, std::move(f));
        return *this;
    }

    // A number content may only give within [lo, hi]: a count that sizes what is built
    // (soldiers to spawn) refuses the value that would build until memory runs out.
    template <class C, class F>
        requires(std::is_base_of_v<C, T> && std::is_arithmetic_v<F> && !std::is_same_v<F, bool>)
    TypeBuilder& field(std::string name, F C::*member, F lo, F hi) {
        field(name, member);
        FieldInfo* f = nullptr;
        for (auto& e : info_.fields)
            if (e.name == name) f = &e;
        f->set = [member, lo, hi](FieldTarget self, const Value& v, LoadContext& c) {
            F value{};
            FieldTraits<F>::load(value, v, c);
            if (value < lo || value > hi)
                c.fail(std::to_string(value) + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
            self.as<T>()->*member = value;
        };
        return *this;
    }

    // A value reached through a getter and an optional setter.
    template <class C, class G, class S = std::nullptr_t>
        requires std::is_base_of_v<C, T>
    TypeBuilder& property(std::string name, G (C::*getter)() const, S setter = nullptr) {
        using F = std::decay_t<G>;
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldTraits<F>::name();
        f.get = [getter](FieldTarget self, SaveContext& c) { return FieldTraits<F>::save((self.as<T>()->*getter)(), c); };
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            f.set = [getter, setter](FieldTarget self, const Value& v, LoadContext& c) {
                T* t = self.as<T>();
                F value = (t->*getter)();
                FieldTraits<F>::load(value, v, c);
                (t->*setter)(value);
            };
        }
        replaceOrAdd(info_.fields, std::move(f));
        return *this;
    }

    template <class C, class R, class... A>
        requires std::is_base_of_v<C, T>
    TypeBuilder& method(std::string name, R (C::*fn)(A...)) {
        return addMethod<R, A...>(std::move(name), [fn](T* self, std::decay_t<A>&... a) -> R {
            return (self->*fn)(a...);
        });
    }
    template <class C, class R, class... A>
        requires std::is_base_of_v<C, T>
    TypeBuilder& method(std::string name, R (C::*fn)(A...) const) {
        return addMethod<R, A...>(std::move(name), [fn](T* self, std::decay_t<A>&... a) -> R {
            return (self->*fn)(a...);
        });
    }

    // How the driver sets `name` as a player would; the field itself stays a plain write.
    template <class C, class F>
        requires std::is_base_of_v<C, T>
    TypeBuilder& userSetter(std::string_view name, void (C::*setter)(F)) {
        using V = std::decay_t<F>;
        for (auto& f : info_.fields)
            if (f.name == name)
                f.setAsUser = [setter](FieldTarget self, const Value& v, LoadContext& c) {
                    V value{};
                    FieldTraits<V>::load(value, v, c);
                    (self.as<T>()->*setter)(value);
                };
        return *this;
    }

    TypeBuilder& executionOrder(int order) {
        info_.executionOrder = order;
        return *this;
    }

    // Takes the fields and operations a base type registered. A base that is not a
    // component gets its own part of the object, wherever that part sits.
    template <class B>
        requires std::is_base_of_v<B, T>
    TypeBuilder& base() {
        const TypeInfo& b = TypeRegistry::of<B>();
        for (auto& f : b.fields) {
            if constexpr (std::is_base_of_v<Component, B>) {
                replaceOrAdd(info_.fields, f);
            } else {
                FieldInfo own = f;
                auto part = [](FieldTarget self) { return FieldTarget(static_cast<B*>(self.as<T>())); };
                if (f.get) own.get = [g = f.get, part](FieldTarget self, SaveContext& c) { return g(part(self), c); };
                if (f.set)
                    own.set = [s = f.set, part](FieldTarget self, const Value& v, LoadContext& c) { s(part(self), v, c); };
                if (f.setAsUser)
                    own.setAsUser = [s = f.setAsUser, part](FieldTarget self, const Value& v, LoadContext& c) {
                        s(part(self), v, c);
                    };
                replaceOrAdd(info_.fields, std::move(own));
            }
        }
        for (auto& m : b.methods) {
            if constexpr (std::is_base_of_v<Component, B>) {
                info_.methods.push_back(m);
            } else {
                MethodInfo own = m;
                own.invoke = [call = m.invoke](FieldTarget self, const std::vector<Value>& args, LoadContext& c) {
                    return call(FieldTarget(static_cast<B*>(self.as<T>())), args, c);
                };
                info_.methods.push_back(std::move(own));
            }
        }
        return *this;
    }

private:
    template <class R, class... A, class Fn>
    TypeBuilder& addMethod(std::string name, Fn fn) {
        MethodInfo m;
        m.name = std::move(name);
        (m.argTypes.push_back(FieldTraits<std::decay_t<A>>::name()), ...);
        m.returnsValue = !std::is_void_v<R>;
        m.invoke = [fn](FieldTarget self, const std::vector<Value>& args, LoadContext& ctx) -> Value {
            constexpr size_t n = sizeof...(A);
            if (args.size() != n)
                ctx.fail("takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") + ", got " +
                         std::to_string(args.size()));
            return callWith<R, std::decay_t<A>...>(fn, self.as<T>(), args, ctx,
                                                   std::index_sequence_for<A...>{});
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }

    template <class R, class... A, class Fn, size_t... I>
    static Value callWith(Fn& fn, T* self, const std::vector<Value>& args, LoadContext& ctx,
                          std::index_sequence<I...>) {
        std::tuple<A...> values;
        (loadArg<I>(std::get<I>(values), args[I], ctx), ...);
        if constexpr (std::is_void_v<R>) {
            fn(self, std::get<I>(values)...);
            return {};
        } else {
            NullSave save;
            return FieldTraits<std::decay_t<R>>::save(fn(self, std::get<I>(values)...), save);
        }
    }
    template <size_t I, class V>
    static void loadArg(V& out, const Value& v, LoadContext& ctx) {
        FieldScope scope(ctx, "argument " + std::to_string(I + 1));
        FieldTraits<V>::load(out, v, ctx);
    }
    struct NullSave : SaveContext {};

    static void replaceOrAdd(std::vector<FieldInfo>& fields, FieldInfo f) {
        for (auto& e : fields)
            if (e.name == f.name) {
                e = std::move(f);
                return;
            }
        fields.push_back(std::move(f));
    }

    TypeInfo& info_;
};

template <class T>
const TypeInfo& TypeRegistry::of() {
    static TypeInfo* info = [] {
        auto ti = std::make_unique<TypeInfo>();
        ti->name = std::string(T::kTypeName);
        ti->type = typeid(T);
        if constexpr (ComponentType<T>) {
            ti->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
            if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
                ti->create = [] { return std::unique_ptr<Component>(new T()); };
            ti->hasFrame = !std::is_same_v<decltype(&T::onFrame), void (Component::*)()>;
            ti->hasLateFrame = !std::is_same_v<decltype(&T::onLateFrame), void (Component::*)()>;
        }
        TypeInfo& added = instance().add(std::move(ti));
        if constexpr (Reflected<T>) {
            TypeBuilder<T> builder(added);
            T::reflect(builder);
        }
        return &added;
    }();
    return *info;
}

// Makes content-only types known by name before any content is read.
template <class... T>
void registerTypes() {
    (TypeRegistry::of<T>(), ...);
}

}  // namespace engine
