// Text to Value in one pass: every kind of value, nesting, key order and repeated keys come
// out as written, and bad text is one message naming where it went wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/engine/Value.h"

using engine::Value;

namespace {

TEST(JsonParse, EveryKindNestedAndInOrder) {
    const Value v = engine::parseJson(
        R"({"z":1,"a":[true,null,-7,2.5,"t\u00e9\n",[],{}],"m":{"k":{"deep":[[1],[2,[3]]]}},)"
        R"("big":18446744073709551615,"top":9223372036854775807,"e":1e3,"z2":{"b":1,"b":2,"c":3}})");
    ASSERT_TRUE(v.isMap());
    const auto& m = v.asMap();
    std::string order;
    for (auto& [k, _] : m) order += k + ",";
    EXPECT_EQ(order, "z,a,m,big,top,e,z2,");

    EXPECT_EQ(v.find("z")->kind(), Value::Kind::Int);
    const auto& a = v.find("a")->asList();
    ASSERT_EQ(a.size(), 7u);
    EXPECT_TRUE(a[0].asBool());
    EXPECT_TRUE(a[1].isNull());
    EXPECT_EQ(a[2].asInt(), -7);
    EXPECT_EQ(a[3].kind(), Value::Kind::Float);
    EXPECT_DOUBLE_EQ(a[3].asNumber(), 2.5);
    EXPECT_EQ(a[4].asString(), "t\xc3\xa9\n");
    EXPECT_TRUE(a[5].isList() && a[5].asList().empty());
    EXPECT_TRUE(a[6].isMap() && a[6].asMap().empty());

    const Value* deep = v.find("m")->find("k")->find("deep");
    ASSERT_TRUE(deep && deep->isList());
    EXPECT_EQ(deep->asList()[1].asList()[1].asList()[0].asInt(), 3);

    // Past int64 a whole number becomes a number; int64's top stays whole.
    EXPECT_EQ(v.find("big")->kind(), Value::Kind::Float);
    EXPECT_EQ(v.find("top")->asInt(), INT64_MAX);
    EXPECT_EQ(v.find("e")->kind(), Value::Kind::Float);

    // A repeated key keeps its first place and takes the last value.
    const auto& z2 = v.find("z2")->asMap();
    ASSERT_EQ(z2.size(), 2u);
    EXPECT_EQ(z2[0].first, "b");
    EXPECT_EQ(z2[0].second.asInt(), 2);
    EXPECT_EQ(z2[1].first, "c");

    EXPECT_EQ(engine::parseJson("42").asInt(), 42);
    EXPECT_EQ(engine::parseJson(R"("x")").asString(), "x");
}

TEST(JsonParse, BadTextIsOneMessage) {
    const char* bad[] = {"", "{", R"({"a":})", "[1,2", R"({"a":1,})", "1e999", R"({"a":1} x)", "nul"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        try {
            engine::parseJson(text);
            ADD_FAILURE() << "parsed";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_FALSE(what.empty());
            EXPECT_EQ(what.find("[json.exception"), std::string::npos) << what;
        }
    }
}

}  // namespace
