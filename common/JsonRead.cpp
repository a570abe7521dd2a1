#include "common/JsonRead.h"

#include <cfloat>
#include <cmath>

namespace {
const Json::Value& NullValue()
{
    static const Json::Value null;
    return null;
}
bool IsWhole(double d)
{
    return std::isfinite(d) && std::floor(d) == d;
}
// A number the reader took as a double beyond 2^53 is no longer the number the text
// gave (-2^63-1 reads as -2^63, 2^64+1 as 2^64): never an integer.
bool IsInexactDouble(const Json::Value& v)
{
    return v.type() == Json::realValue && std::fabs(v.asDouble()) > 9007199254740992.0;
}
}  // namespace

const Json::Value& JsonMember(const Json::Value& obj, const char* key)
{
    if (!obj.isObject() || key == nullptr)
        return NullValue();
    const Json::Value* found = obj.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : NullValue();
}

const Json::Value& JsonElement(const Json::Value& arr, Json::ArrayIndex index)
{
    if (!arr.isArray() || index >= arr.size())
        return NullValue();
    return arr[index];
}

// jsoncpp's is*() tests answer exactly whether the matching as*() can hold the value
// (for doubles: whole and in range), so each read asks the test of its own type first.
std::optional<int> JsonToInt(const Json::Value& v)
{
    if (v.isInt() && !IsInexactDouble(v))
        return v.asInt();
    return std::nullopt;
}

std::optional<unsigned> JsonToUInt(const Json::Value& v)
{
    if (v.isUInt() && !IsInexactDouble(v))
        return v.asUInt();
    return std::nullopt;
}

std::optional<int64_t> JsonToInt64(const Json::Value& v)
{
    if (v.isInt64() && !IsInexactDouble(v))
        return static_cast<int64_t>(v.asInt64());
    return std::nullopt;
}

std::optional<uint64_t> JsonToUInt64(const Json::Value& v)
{
    if (v.isUInt64() && !IsInexactDouble(v))
        return static_cast<uint64_t>(v.asUInt64());
    return std::nullopt;
}

std::optional<float> JsonToFloat(const Json::Value& v)
{
    switch (v.type()) {
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue: {
        // Every 64-bit integer lies within the float range; a double may not.
        const double d = v.asDouble();
        if (std::isfinite(d) && std::fabs(d) <= static_cast<double>(FLT_MAX))
            return static_cast<float>(d);
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

int JsonAsInt(const Json::Value& v, int def)
{
    return JsonToInt(v).value_or(def);
}

unsigned JsonAsUInt(const Json::Value& v, unsigned def)
{
    return JsonToUInt(v).value_or(def);
}

int64_t JsonAsInt64(const Json::Value& v, int64_t def)
{
    return JsonToInt64(v).value_or(def);
}

uint64_t JsonAsUInt64(const Json::Value& v, uint64_t def)
{
    return JsonToUInt64(v).value_or(def);
}

float JsonAsFloat(const Json::Value& v, float def)
{
    return JsonToFloat(v).value_or(def);
}

bool JsonAsBool(const Json::Value& v, bool def)
{
    if (v.isBool())
        return v.asBool();
    // Each range is read by its own accessor: a number above the signed 64-bit range
    // read as signed (or a negative one read as unsigned) would throw.
    if (const std::optional<int64_t> n = JsonToInt64(v))
        return *n != 0;
    if (const std::optional<uint64_t> n = JsonToUInt64(v))
        return *n != 0;
    if (v.isDouble() && IsWhole(v.asDouble()))
        return v.asDouble() != 0.0;
    return def;
}

std::string JsonAsString(const Json::Value& v, const std::string& def)
{
    if (v.isString())
        return v.asString();
    return def;
}
