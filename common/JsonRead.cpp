#include "common/JsonRead.h"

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

int JsonAsInt(const Json::Value& v, int def)
{
    if (v.isInt())
        return v.asInt();
    return def;
}

unsigned JsonAsUInt(const Json::Value& v, unsigned def)
{
    if (v.isUInt())
        return v.asUInt();
    return def;
}

int64_t JsonAsInt64(const Json::Value& v, int64_t def)
{
    if (v.isInt64())
        return v.asInt64();
    return def;
}

uint64_t JsonAsUInt64(const Json::Value& v, uint64_t def)
{
    if (v.isUInt64())
        return v.asUInt64();
    return def;
}

double JsonAsDouble(const Json::Value& v, double def)
{
    if (v.isNumeric() && !v.isBool())
        return v.asDouble();
    return def;
}

bool JsonAsBool(const Json::Value& v, bool def)
{
    if (v.isBool())
        return v.asBool();
    // Each range is read by its own accessor: a number above the signed 64-bit range
    // read as signed (or a negative one read as unsigned) would throw.
    if (v.isInt64())
        return v.asInt64() != 0;
    if (v.isUInt64())
        return v.asUInt64() != 0;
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
