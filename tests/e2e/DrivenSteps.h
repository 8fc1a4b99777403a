/*
 * Wraps driver commands as short steps for a test class to inherit. Each step builds one JSON
 * line, sends it through ok to the game that driven() supplies, and picks the needed field from
 * the answer. A refused command records a test failure but does not stop the test, so readers fall
 * back to a default.
 */
#pragma once
// The steps a driven test takes on the real game, each expected to be answered ok.
#include <gtest/gtest.h>

#include <string>

#include "e2e/DrivenGame.h"

class DrivenSteps {
protected:
    virtual ~DrivenSteps() = default;
    virtual DrivenGame& driven() = 0;

    engine::Value ok(const std::string& line) {
        engine::Value v = driven().send(line);
        EXPECT_TRUE(isOk(v)) << line << " -> " << engine::toJson(v);
        return v;
    }
    // The path goes into the JSON unescaped, so it must not hold quotes or backslashes.
    void click(const std::string& path) { ok(R"({"cmd":"click","path":")" + path + R"("})"); }
    std::string text(const std::string& path) {
        engine::Value v = ok(R"({"cmd":"text","path":")" + path + R"("})");
        const engine::Value* t = v.find("text");
        return t && t->isString() ? t->asString() : "";
    }
    bool active(const std::string& path) {
        engine::Value v = ok(R"({"cmd":"find","path":")" + path + R"("})");
        const engine::Value* a = v.find("activeInHierarchy");
        return a && a->isBool() && a->asBool();
    }
    int pref(const std::string& key) {
        engine::Value v = ok(R"({"cmd":"prefs.get","key":")" + key + R"(","type":"int"})");
        const engine::Value* f = v.find("value");
        // A missing or non-numeric value gives -1, the same as a stored -1.
        return f && f->isNumber() ? int(f->asNumber()) : -1;
    }
    // to_string keeps six decimals, so 1 / 60 is sent as 0.016667.
    void step(double seconds) { ok(R"({"cmd":"step","seconds":)" + std::to_string(seconds) + "}"); }
    int sceneIndex() { return int(ok(R"({"cmd":"scene"})").find("index")->asNumber()); }
    // A method without arguments on a component; what it answered (null when nothing).
    engine::Value call(const std::string& path, const std::string& component, const std::string& method) {
        engine::Value v = ok(R"({"cmd":"call","path":")" + path + R"(","component":")" + component +
                             R"(","method":")" + method + R"(","args":[]})");
        const engine::Value* r = v.find("value");
        return r ? *r : engine::Value();
    }
};
