#include "platform/engine/Value.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace engine {

const Value* Value::find(std::string_view key) const {
    if (!isMap()) return nullptr;
    for (auto& [k, v] : asMap())
        if (k == key) return &v;
    return nullptr;
}

Value& Value::set(std::string key, Value value) {
    if (isNull()) v_ = Map{};
    auto& m = asMap();
    for (auto& [k, v] : m)
        if (k == key) return v = std::move(value);
    m.emplace_back(std::move(key), std::move(value));
    return m.back().second;
}

const char* Value::kindName(Kind k) {
    switch (k) {
        case Kind::Null: return "null";
        case Kind::Bool: return "a boolean";
        case Kind::Int: return "an integer";
        case Kind::Float: return "a number";
        case Kind::String: return "a string";
        case Kind::List: return "a list";
        case Kind::Map: return "an object";
        case Kind::Handle: return "a live reference";
    }
    return "?";
}

namespace {

using json = nlohmann::ordered_json;

Value fromJson(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return {};
        case json::value_t::boolean: return Value(j.get<bool>());
        case json::value_t::number_integer: return Value(j.get<int64_t>());
        case json::value_t::number_unsigned: {
            auto u = j.get<uint64_t>();
            if (u > uint64_t(INT64_MAX)) return Value(double(u));
            return Value(int64_t(u));
        }
        case json::value_t::number_float: return Value(j.get<double>());
        case json::value_t::string: return Value(j.get<std::string>());
        case json::value_t::array: {
            Value::List l;
            l.reserve(j.size());
            for (auto& e : j) l.push_back(fromJson(e));
            return Value(std::move(l));
        }
        case json::value_t::object: {
            Value::Map m;
            m.reserve(j.size());
            for (auto it = j.begin(); it != j.end(); ++it) m.emplace_back(it.key(), fromJson(it.value()));
            return Value(std::move(m));
        }
        default: return {};
    }
}

json toJsonValue(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: return nullptr;
        case Value::Kind::Bool: return v.asBool();
        case Value::Kind::Int: return v.asInt();
        case Value::Kind::Float: return v.asNumber();
        case Value::Kind::String: return v.asString();
        case Value::Kind::List: {
            json a = json::array();
            for (auto& e : v.asList()) a.push_back(toJsonValue(e));
            return a;
        }
        case Value::Kind::Map: {
            json o = json::object();
            for (auto& [k, e] : v.asMap()) o[k] = toJsonValue(e);
            return o;
        }
        case Value::Kind::Handle: return nullptr;
    }
    return nullptr;
}

}  // namespace

Value parseJson(std::string_view text) {
    try {
        return fromJson(json::parse(text));
    } catch (const json::exception& e) {
        // nlohmann's text starts with "[json.exception.parse_error.101] parse error at ...";
        // a number too big for a double ("1e999") is its out_of_range, still just bad text.
        std::string what = e.what();
        auto pos = what.find("] ");
        throw std::runtime_error(pos == std::string::npos ? what : what.substr(pos + 2));
    }
}

std::string toJson(const Value& value) {
    return toJsonValue(value).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace engine
