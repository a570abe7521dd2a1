#include "common/JsonRead.h"
#include "support/OutOfRangeNumbers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

TEST(JsonRead, MissingOrMistypedMembersGiveTheDefault)
{
    Json::Value doc;
    Json::Reader().parse(R"({"n": 7, "neg": -3, "big": 4294967295, "s": "x", "b": true,
                             "d": 2.5, "arr": [1, 2], "obj": {"k": 1}})",
                         doc);
    EXPECT_EQ(7, JsonInt(doc, "n"));
    EXPECT_EQ(-3, JsonInt(doc, "neg"));
    EXPECT_EQ(9, JsonInt(doc, "s", 9));  // string where a number belongs
    EXPECT_EQ(9, JsonInt(doc, "missing", 9));
    EXPECT_EQ(9, JsonInt(doc, "big", 9));  // does not fit a signed int
    EXPECT_EQ(4294967295u, JsonUInt(doc, "big"));
    EXPECT_EQ(5u, JsonUInt(doc, "neg", 5));  // negative where unsigned belongs
    EXPECT_EQ(0, JsonInt(doc, "d"));         // a fraction is not an integer
    EXPECT_DOUBLE_EQ(2.5, JsonFloat(doc, "d"));
    EXPECT_DOUBLE_EQ(7.0, JsonFloat(doc, "n"));
    EXPECT_TRUE(JsonBool(doc, "b"));
    EXPECT_TRUE(JsonBool(doc, "n"));
    EXPECT_FALSE(JsonBool(doc, "s"));
    EXPECT_EQ("x", JsonString(doc, "s"));
    EXPECT_EQ("", JsonString(doc, "n"));
    EXPECT_EQ(2, JsonAsInt(JsonElement(JsonMember(doc, "arr"), 1)));
    EXPECT_TRUE(JsonElement(JsonMember(doc, "arr"), 5).isNull());
    EXPECT_EQ(1, JsonInt(JsonMember(doc, "obj"), "k"));
    EXPECT_EQ(0, JsonInt(JsonMember(doc, "arr"), "k"));  // member of an array
}

TEST(JsonRead, NonObjectsNeverThrow)
{
    const Json::Value values[] = {Json::Value(), Json::Value(3), Json::Value("t"), Json::Value(Json::arrayValue)};
    // Numbers at the ends of the 64-bit ranges are read without an exception, whatever is asked.
    Json::Value edges;
    ASSERT_TRUE(Json::Reader().parse(R"({"huge": 18446744073709551615, "min": -9223372036854775808, "zero": 0,
                                         "whole": 3.0, "frac": 0.5, "far": 1e300})",
                                     edges));
    EXPECT_NO_THROW({
        EXPECT_TRUE(JsonBool(edges, "huge"));
        EXPECT_TRUE(JsonBool(edges, "min"));
        EXPECT_FALSE(JsonBool(edges, "zero", true));
        EXPECT_TRUE(JsonBool(edges, "whole"));
        EXPECT_TRUE(JsonBool(edges, "frac", true));  // not a whole number: the default
        EXPECT_TRUE(JsonBool(edges, "far"));
        EXPECT_EQ(5, JsonInt(edges, "huge", 5));
        EXPECT_EQ(5, JsonInt(edges, "far", 5));
        EXPECT_EQ(5u, JsonUInt(edges, "min", 5));
        EXPECT_EQ(7, JsonInt64(edges, "huge", 7));
        EXPECT_EQ(18446744073709551615ull, JsonUInt64(edges, "huge"));
        EXPECT_EQ(INT64_MIN, JsonInt64(edges, "min"));
        EXPECT_EQ(7u, JsonUInt64(edges, "min", 7));
    });
    for (const auto& v : values) {
        EXPECT_NO_THROW({
            EXPECT_TRUE(JsonMember(v, "a").isNull());
            EXPECT_EQ(4, JsonInt(v, "a", 4));
            EXPECT_EQ("", JsonString(v, "a"));
        });
    }
}

// Each number as every integer type: present only where the type holds it, and never an
// exception, whether read checked, with a default or as a member.
TEST(JsonRead, OutOfRangeNumbersAreMistypedForEveryType)
{
    struct Case {
        const char* literal;
        bool isInt, isUInt, isInt64, isUInt64;
    } cases[] = {
        {"2147483647", true, true, true, true},
        {"2147483648", false, true, true, true},
        {"-2147483649", false, false, true, false},
        {"4294967296", false, false, true, true},
        {"9223372036854775807", false, false, true, true},
        {"9223372036854775808", false, false, false, true},
        {"18446744073709551615", false, false, false, true},
        {"-9223372036854775808", false, false, true, false},
        {"-9223372036854775809", false, false, false, false},
        {"1e300", false, false, false, false},
        {"-1e300", false, false, false, false},
        {"9007199254740992.0", false, false, true, true},
        {"9007199254740994.0", false, false, false, false},
        {"4.0", true, true, true, true},
        {"4.5", false, false, false, false},
        {"-1", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        Json::Value doc;
        ASSERT_TRUE(Json::Reader().parse(std::string("{\"n\":") + c.literal + "}", doc));
        const Json::Value& n = JsonMember(doc, "n");
        EXPECT_NO_THROW({
            EXPECT_EQ(c.isInt, JsonToInt(n).has_value());
            EXPECT_EQ(c.isUInt, JsonToUInt(n).has_value());
            EXPECT_EQ(c.isInt64, JsonToInt64(n).has_value());
            EXPECT_EQ(c.isUInt64, JsonToUInt64(n).has_value());
            if (!c.isInt) {
                EXPECT_EQ(-5, JsonInt(doc, "n", -5));
            }
            if (!c.isUInt) {
                EXPECT_EQ(5u, JsonUInt(doc, "n", 5));
            }
            if (!c.isInt64) {
                EXPECT_EQ(-5, JsonInt64(doc, "n", -5));
            }
            if (!c.isUInt64) {
                EXPECT_EQ(5u, JsonUInt64(doc, "n", 5));
            }
            JsonFloat(doc, "n");
            JsonBool(doc, "n");
        });
    }
    // A value that fits is read exactly, also at the ends of the ranges.
    Json::Value ends;
    ASSERT_TRUE(
        Json::Reader().parse(R"({"a": 2147483647, "b": 18446744073709551615, "c": -9223372036854775808})", ends));
    EXPECT_EQ(2147483647, JsonToInt(JsonMember(ends, "a")).value_or(0));
    EXPECT_EQ(18446744073709551615ull, JsonToUInt64(JsonMember(ends, "b")).value_or(0));
    EXPECT_EQ(INT64_MIN, JsonToInt64(JsonMember(ends, "c")).value_or(0));
}

// A fraction is any number that a float holds: integers and fractions within the float
// range. Beyond it, or not finite, the member is mistyped and the default is read.
TEST(JsonRead, FractionsOutsideTheFloatRangeAreMistyped)
{
    for (const OutOfRangeNumber& n : OutOfRangeNumbers()) {
        SCOPED_TRACE(n.what);
        Json::Value doc;
        ASSERT_TRUE(Json::Reader().parse(WithNumber("{\"n\":NUMBER}", n.literal), doc));
        EXPECT_NO_THROW({
            EXPECT_EQ(!n.beyondFloat, JsonToFloat(JsonMember(doc, "n")).has_value());
            if (n.beyondFloat) {
                EXPECT_EQ(-5.0f, JsonFloat(doc, "n", -5.0f));
            } else {
                EXPECT_EQ(std::stof(n.literal), JsonFloat(doc, "n", -5.0f));
            }
        });
    }
    struct Case {
        const char* literal;
        bool isFloat;
        float value;
    } cases[] = {
        {"0.25", true, 0.25f},
        {"7", true, 7.0f},
        {"-2", true, -2.0f},
        {"3.4e38", true, 3.4e38f},
        {"-3.4e38", true, -3.4e38f},
        {"1e-50", true, 0.0f},  // below the smallest float: zero, still a number
        {"true", false, 0.0f},
        {"\"0.5\"", false, 0.0f},
        {"null", false, 0.0f},
        {"[0.5]", false, 0.0f},
        {"{\"n\":0.5}", false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        Json::Value doc;
        ASSERT_TRUE(Json::Reader().parse(std::string("{\"n\":") + c.literal + "}", doc));
        const std::optional<float> read = JsonToFloat(JsonMember(doc, "n"));
        EXPECT_EQ(c.isFloat, read.has_value());
        EXPECT_EQ(c.isFloat ? c.value : 9.0f, JsonFloat(doc, "n", 9.0f));
    }
    // No text reads as an infinity or not-a-number, but a document built in memory may hold one.
    for (double d : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(JsonToFloat(Json::Value(d)).has_value());
        EXPECT_EQ(0.5f, JsonAsFloat(Json::Value(d), 0.5f));
    }
}
