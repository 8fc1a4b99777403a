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

namespace {

// Builds the Value straight from the parser's events, without a json tree in between (a
// scene file is parsed once instead of twice). A key met again in one object takes the new
// value in the first one's place, as the tree did.
struct ValueBuilder final : nlohmann::json_sax<json> {
    std::vector<Value> open;          // lists and maps being filled, innermost last
    std::vector<std::string> keys;    // per open map: the key its next value goes under
    Value result;

    bool put(Value v) {
        if (open.empty()) {
            result = std::move(v);
        } else if (open.back().isList()) {
            open.back().asList().push_back(std::move(v));
        } else {
            open.back().set(std::move(keys.back()), std::move(v));
        }
        return true;
    }
    bool null() override { return put(Value()); }
    bool boolean(bool b) override { return put(Value(b)); }
    bool number_integer(number_integer_t i) override { return put(Value(int64_t(i))); }
    bool number_unsigned(number_unsigned_t u) override {
        return put(u > uint64_t(INT64_MAX) ? Value(double(u)) : Value(int64_t(u)));
    }
    bool number_float(number_float_t d, const string_t&) override { return put(Value(double(d))); }
    bool string(string_t& s) override { return put(Value(std::move(s))); }
    bool binary(binary_t&) override { return put(Value()); }
    // Values nest by value and are freed by recursion: a hostile file a million levels
    // deep would take the stack with it. Shipped files nest under twenty.
    void deeper() {
        if (open.size() >= kMaxJsonDepth)
            throw std::runtime_error("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    bool start_object(std::size_t) override {
        deeper();
        open.emplace_back(Value::Map{});
        keys.emplace_back();
        return true;
    }
    bool key(string_t& k) override {
        keys.back() = std::move(k);
        return true;
    }
    bool end_object() override {
        Value done = std::move(open.back());
        open.pop_back();
        keys.pop_back();
        return put(std::move(done));
    }
    bool start_array(std::size_t) override {
        deeper();
        open.emplace_back(Value::List{});
        return true;
    }
    bool end_array() override {
        Value done = std::move(open.back());
        open.pop_back();
        return put(std::move(done));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override { throw e; }
};

}  // namespace

Value parseJson(std::string_view text) {
    try {
        ValueBuilder b;
        json::sax_parse(text, &b);
        return std::move(b.result);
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
