/*
 * Holds one value of any JSON kind, or a live object handle, in a variant whose active alternative
 * is the kind. Lists and maps own their elements by value, so copying a Value copies the whole
 * tree below it. Callers check the kind first, then use the matching accessor, which throws
 * std::bad_variant_access on a mismatch. parseJson() and toJson() convert between such a tree and
 * text.
 */
#pragma once
// A dynamic value: what content files, the driver and reflection exchange.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class Value {
public:
    using List = std::vector<Value>;
    using Map = std::vector<std::pair<std::string, Value>>;  // keeps authored order
    // Same order as the alternatives of v_: kind() casts the variant's index straight to this
    // enum, so both lists must change together.
    enum class Kind { Null, Bool, Int, Float, String, List, Map, Handle };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(int64_t{i}) {}
    Value(int64_t i) : v_(i) {}
    Value(float f) : v_(double{f}) {}
    Value(double d) : v_(d) {}
    // Without this overload a string literal would pick the bool constructor, since pointer to
    // bool is a built-in conversion.
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(List l) : v_(std::move(l)) {}
    Value(Map m) : v_(std::move(m)) {}
    Value(Handle h) : v_(h) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInt() const { return kind() == Kind::Int; }
    bool isFloat() const { return kind() == Kind::Float; }
    bool isNumber() const { return isInt() || isFloat(); }
    bool isString() const { return kind() == Kind::String; }
    bool isList() const { return kind() == Kind::List; }
    bool isMap() const { return kind() == Kind::Map; }
    bool isHandle() const { return kind() == Kind::Handle; }

    bool asBool() const { return std::get<bool>(v_); }
    int64_t asInt() const { return std::get<int64_t>(v_); }
    double asNumber() const { return isInt() ? double(std::get<int64_t>(v_)) : std::get<double>(v_); }
    const std::string& asString() const { return std::get<std::string>(v_); }
    const List& asList() const { return std::get<List>(v_); }
    List& asList() { return std::get<List>(v_); }
    const Map& asMap() const { return std::get<Map>(v_); }
    Map& asMap() { return std::get<Map>(v_); }
    Handle asHandle() const { return std::get<Handle>(v_); }

    // Map access; nullptr when absent or not a map.
    const Value* find(std::string_view key) const;
    // A null value becomes an empty map first. The returned reference points into the map's
    // vector, so a later append may invalidate it.
    Value& set(std::string key, Value value);  // map only; replaces or appends

    static const char* kindName(Kind k);
    const char* kindName() const { return kindName(kind()); }

    // Kinds must match too: integer 1 differs from float 1.0, and maps with the same entries in
    // another order are unequal.
    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, List, Map, Handle> v_;
};

// JSON text <-> Value. Parse errors throw std::runtime_error with the position; so does
// text nested deeper than kMaxJsonDepth lists and objects.
inline constexpr size_t kMaxJsonDepth = 256;
Value parseJson(std::string_view text);
// Handles have no text form and are written as null.
std::string toJson(const Value& value);

}  // namespace engine
