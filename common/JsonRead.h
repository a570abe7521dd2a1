#pragma once
// Type-safe reading of JSON members. jsoncpp throws when a value is read as the
// wrong type, and also when a number is read as a type that cannot hold it (2^63 read
// as a signed 64-bit value, -1 read as unsigned, 1e300 read as any integer); everything
// the suite reads from files and messages goes through these helpers, which give the
// caller's default for a missing or mistyped member. A number outside the range of the
// type asked for is a mistyped member, never an exception; so is a fraction that is not
// finite or lies beyond the float range (1e300 held in a float is undefined).
#include <json/json.h>
#include <cstdint>
#include <optional>
#include <string>

// The member `key` of `obj`, or a null value when `obj` is not an object or lacks it.
const Json::Value& JsonMember(const Json::Value& obj, const char* key);
// The element `index` of `arr`, or a null value when `arr` is not an array or too short.
const Json::Value& JsonElement(const Json::Value& arr, Json::ArrayIndex index);

// The checked reads every other number reader goes through: the number when the value is
// one the type holds exactly (an integer in range, or a whole double of at most 2^53 in
// range), nothing otherwise (another type, a fraction, a number out of the type's range,
// a double too large to stand for one integer).
std::optional<int> JsonToInt(const Json::Value& v);
std::optional<unsigned> JsonToUInt(const Json::Value& v);
std::optional<int64_t> JsonToInt64(const Json::Value& v);
std::optional<uint64_t> JsonToUInt64(const Json::Value& v);
// The fraction read: any number (integer or not) that is finite and within the float
// range, as a float; nothing for another type or a number beyond that range.
std::optional<float> JsonToFloat(const Json::Value& v);

// Values read as themselves (numbers that fit, booleans, strings); anything else gives def.
int JsonAsInt(const Json::Value& v, int def = 0);
unsigned JsonAsUInt(const Json::Value& v, unsigned def = 0);
int64_t JsonAsInt64(const Json::Value& v, int64_t def = 0);
uint64_t JsonAsUInt64(const Json::Value& v, uint64_t def = 0);
float JsonAsFloat(const Json::Value& v, float def = 0.0f);
bool JsonAsBool(const Json::Value& v, bool def = false);
std::string JsonAsString(const Json::Value& v, const std::string& def = std::string());

// The same, for a member of an object.
inline int JsonInt(const Json::Value& obj, const char* key, int def = 0)
{
    return JsonAsInt(JsonMember(obj, key), def);
}
inline unsigned JsonUInt(const Json::Value& obj, const char* key, unsigned def = 0)
{
    return JsonAsUInt(JsonMember(obj, key), def);
}
inline int64_t JsonInt64(const Json::Value& obj, const char* key, int64_t def = 0)
{
    return JsonAsInt64(JsonMember(obj, key), def);
}
inline uint64_t JsonUInt64(const Json::Value& obj, const char* key, uint64_t def = 0)
{
    return JsonAsUInt64(JsonMember(obj, key), def);
}
inline float JsonFloat(const Json::Value& obj, const char* key, float def = 0.0f)
{
    return JsonAsFloat(JsonMember(obj, key), def);
}
inline bool JsonBool(const Json::Value& obj, const char* key, bool def = false)
{
    return JsonAsBool(JsonMember(obj, key), def);
}
inline std::string JsonString(const Json::Value& obj, const char* key, const std::string& def = std::string())
{
    return JsonAsString(JsonMember(obj, key), def);
}
