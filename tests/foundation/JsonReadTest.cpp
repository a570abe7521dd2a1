#include "common/JsonRead.h"

#include <gtest/gtest.h>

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
    EXPECT_DOUBLE_EQ(2.5, JsonDouble(doc, "d"));
    EXPECT_DOUBLE_EQ(7.0, JsonDouble(doc, "n"));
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
