// The payload text form, byte for byte.
#include "json_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(JsonTextTest, WritesTheFixedTextForm) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        JsonValue value;
        const char* text;
    } cases[] = {
        {"keys in byte order, no whitespace", {{"b", 1}, {"a", JsonValue::array({1, 2})}, {"B", true}},
         R"({"B":true,"a":[1,2],"b":1})"},
        {"empty containers", {{"o", JsonValue::object()}, {"a", JsonValue::array()}}, R"({"a":[],"o":{}})"},
        {"null and false", JsonValue::array({nullptr, false}), "[null,false]"},
        {"double one versus integer one", JsonValue::array({1.0, 1, -1, -1.0}), "[1.0,1,-1,-1.0]"},
        {"zeros", JsonValue::array({0.0, -0.0}), "[0.0,-0.0]"},
        {"NaN and infinities", JsonValue::array({std::nan(""), inf, -inf}), "[null,null,null]"},
        {"shortest round trip", JsonValue::array({0.1, 0.30000001192092896, 1.0 / 3}),
         "[0.1,0.30000001192092896,0.3333333333333333]"},
        {"plain decimal range", JsonValue::array({0.0001, 0.5, 123456789012345.0, 999999999999999.9}),
         "[0.0001,0.5,123456789012345.0,999999999999999.9]"},
        {"exponent range", JsonValue::array({1e15, 1.5e-5, 9.9e-5, -2.5e300, 5e-324}),
         "[1e+15,1.5e-05,9.9e-05,-2.5e+300,5e-324]"},
        {"escapes", "q\"b\\ \b\f\n\r\t \x01\x1f\x7f/", R"("q\"b\\ \b\f\n\r\t \u0001\u001f)" "\x7f/\""},
        {"multi-byte UTF-8 unchanged", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xae", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xae\""},
        {"large integers", JsonValue::array({std::int64_t{-9223372036854775807 - 1}, 2147483647}),
         "[-9223372036854775808,2147483647]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToJsonText(c.value), c.text) << c.name;
    }
}

TEST(JsonTextTest, InvalidUtf8IsReplacedInsteadOfFailingTheDocument) {
    const JsonValue document = {{"id", "ok\xff" "end\xc3"}, {"n", 1}};
    EXPECT_EQ(ToJsonText(document), "{\"id\":\"ok\xef\xbf\xbd" "end\xef\xbf\xbd\",\"n\":1}");
}

}  // namespace
