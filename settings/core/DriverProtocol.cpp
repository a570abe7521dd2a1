#include "settings/core/DriverProtocol.h"

#include "common/JsonRead.h"
#include "common/Util.h"

#include <memory>

std::string BuildDriverCommandText(int cmd, DWORD pid, HWND window, const std::wstring& uuid)
{
    Json::Value document(Json::objectValue);
    document["cmd"] = cmd;
    Json::Value& param = document["param"];
    param["pid"] = static_cast<Json::UInt>(pid);
    param["hwnd"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(window));
    param["UUID"] = WideToUtf8(uuid);
    return Json::StyledWriter().write(document);
}

bool ParseDriverMessageText(const char* text, size_t size, DriverMessage& out)
{
    if (!text || size == 0 || size > kMaxDriverMessageBytes)
        return false;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["failIfExtra"] = true;
    builder["stackLimit"] = kMaxDriverMessageDepth;
    Json::Value document;
    try {
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (!reader->parse(text, text + size, &document, &errors))
            return false;
    } catch (...) {
        // Nesting beyond the limit.
        return false;
    }
    const Json::Value& cmd = JsonMember(document, "cmd");
    if (!cmd.isIntegral())
        return false;
    const int number = JsonAsInt(cmd, -1);
    if (number < static_cast<int>(DriverNotice::MonitorChanged) || number > static_cast<int>(DriverNotice::TouchHKeyUp))
        return false;
    out.cmd = static_cast<DriverNotice>(number);
    const Json::Value& param = JsonMember(document, "param");
    out.param = param.isObject() ? param : Json::Value(Json::objectValue);
    return true;
}

bool ReadDriverMessage(const COPYDATASTRUCT* data, DriverMessage& out)
{
    if (!data || data->dwData != kSettingsChannelCode || !data->lpData)
        return false;
    return ParseDriverMessageText(static_cast<const char*>(data->lpData), data->cbData, out);
}

std::wstring MessageText(const Json::Value& param, const char* key)
{
    const Json::Value& value = JsonMember(param, key);
    if (!value.isString())
        return std::wstring();
    return TrimWhiteSpace(Utf8ToWide(JsonAsString(value)));
}

std::wstring MessageUuid(const Json::Value& param)
{
    std::wstring uuid = MessageText(param, "UUID");
    if (uuid.size() > kMaxDeviceUuidChars)
        return std::wstring();
    return uuid;
}

int MessageInt(const Json::Value& param, const char* key)
{
    const Json::Value& value = JsonMember(param, key);
    return value.isIntegral() ? JsonAsInt(value) : 0;
}

bool MessageBool(const Json::Value& param, const char* key)
{
    const Json::Value& value = JsonMember(param, key);
    return value.isBool() && value.asBool();
}

int PowerRateFromBatteryValue(int batteryVal)
{
    if (batteryVal == 1)
        return 20;
    if (batteryVal >= 2 && batteryVal <= 7)
        return 40;
    if (batteryVal >= 8 && batteryVal <= 31)
        return 60;
    if (batteryVal >= 32 && batteryVal <= 127)
        return 80;
    if (batteryVal == 128)
        return 100;
    return 0;
}
