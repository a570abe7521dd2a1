#include "common/VirtualKeys.h"

#include "common/JsonRead.h"
#include "common/Language.h"
#include "common/Util.h"

#include <cstdio>

// ---- virtual-key names ---------------------------------------------------------

namespace {

std::map<uint8_t, std::wstring> BuildKeyNameTable()
{
    std::map<uint8_t, std::wstring> table;
    for (int c = 0x30; c <= 0x39; ++c)
        table[static_cast<uint8_t>(c)] = std::wstring(1, static_cast<wchar_t>(c));
    for (int c = 0x41; c <= 0x5A; ++c)
        table[static_cast<uint8_t>(c)] = std::wstring(1, static_cast<wchar_t>(c));
    for (int n = 1; n <= 24; ++n)
        table[static_cast<uint8_t>(0x70 + n - 1)] = L"F" + std::to_wstring(n);
    for (int n = 0; n <= 9; ++n)
        table[static_cast<uint8_t>(0x60 + n)] = L"Numpad" + std::to_wstring(n);

    static const struct {
        uint8_t code;
        const wchar_t* name;
    } named[] = {
        {0x08, L"Backspace"}, {0x09, L"Tab"},      {0x0D, L"Enter"},   {0x1B, L"Esc"},         {0x20, L"Space"},
        {0x21, L"PageUp"},    {0x22, L"PageDown"}, {0x23, L"End"},     {0x24, L"Home"},        {0x25, L"\u2190"},
        {0x26, L"\u2191"},    {0x27, L"\u2192"},   {0x28, L"\u2193"},  {0x2C, L"PrintScreen"}, {0x2D, L"Insert"},
        {0x2E, L"Delete"},    {0x6A, L"Numpad*"},  {0x6B, L"Numpad+"}, {0x6D, L"Numpad-"},     {0x6E, L"Numpad."},
        {0x6F, L"Numpad/"},   {0xBA, L";"},        {0xBB, L"="},       {0xBC, L","},           {0xBD, L"-"},
        {0xBE, L"."},         {0xBF, L"/"},        {0xC0, L"`"},       {0xDB, L"["},           {0xDC, L"\\"},
        {0xDD, L"]"},         {0xDE, L"'"},        {0xDF, L"!"},       {0xE2, L"<"},
    };
    for (const auto& entry : named)
        table[entry.code] = entry.name;
    return table;
}

}  // namespace

const std::map<uint8_t, std::wstring>& GetVirtualKeyNameTable()
{
    static const std::map<uint8_t, std::wstring> table = BuildKeyNameTable();
    return table;
}

KeyNameEntry GetVirtualKeyName(unsigned code)
{
    KeyNameEntry entry;
    entry.code = static_cast<uint8_t>(code);
    const auto& table = GetVirtualKeyNameTable();
    auto found = code <= 0xFF ? table.find(static_cast<uint8_t>(code)) : table.end();
    entry.name = found != table.end() ? found->second : std::wstring(L"ErrKeyCode");
    return entry;
}

bool IsModifierKey(unsigned code)
{
    return (code >= 16 && code <= 18) || (code >= 160 && code <= 165) || (code >= 91 && code <= 92);
}

bool IsCapturableKey(unsigned code)
{
    if (IsModifierKey(code))
        return true;
    return code == 8 || code == 9 || code == 13 || code == 27 || (code >= 32 && code <= 40) ||
           (code >= 44 && code <= 46) || (code >= 48 && code <= 57) || (code >= 65 && code <= 90) ||
           (code >= 96 && code <= 123) || (code >= 186 && code <= 226);
}

// ---- device record ----------------------------------------------------------------

namespace {

// The index n of a member named "Key%d" (decimal, as that format writes it); false for
// any other name.
bool MultimediaKeyIndex(const std::string& member, int& index)
{
    if (member.size() < 4 || member.size() > 12 || member.compare(0, 3, "Key") != 0)
        return false;
    if (member[3] == '0' && member.size() > 4)
        return false;
    long long value = 0;
    for (size_t i = 3; i < member.size(); ++i) {
        if (member[i] < '0' || member[i] > '9')
            return false;
        value = value * 10 + (member[i] - '0');
    }
    if (value > 0x7FFFFFFF)
        return false;
    index = static_cast<int>(value);
    return true;
}

}  // namespace

bool DeviceRecord::GetMultimediaFuncType(int keyCode, int& funcType) const
{
    if (!multimedia.isObject())
        return false;
    // "KeyCount" arrives with the driver's device description: only the "Key%d" members
    // that exist are looked at, so a huge count costs nothing. The lowest matching index
    // below "KeyCount" wins, as a walk from "Key0" upwards finds it.
    const int count = JsonInt(multimedia, "KeyCount");
    int best = -1;
    const Json::Value* bestKey = nullptr;
    for (const std::string& member : multimedia.getMemberNames()) {
        int index = 0;
        if (!MultimediaKeyIndex(member, index) || index >= count || (best >= 0 && index >= best))
            continue;
        const Json::Value& key = JsonMember(multimedia, member.c_str());
        if (!key.isObject() || JsonInt(key, "KeyCode") != keyCode)
            continue;
        best = index;
        bestKey = &key;
    }
    if (!bestKey)
        return false;
    funcType = JsonInt(*bestKey, "FuncType");
    return true;
}

std::wstring DeviceRecord::GetProductName() const
{
    std::wstring lang = GetCurrentLanguage();
    if (lang == L"CN" || lang == L"TCN")
        return productName.empty() ? productNameAbroad : productName;
    return productNameAbroad.empty() ? productName : productNameAbroad;
}

DeviceRecord ReadDeviceInfo(const Json::Value& description)
{
    DeviceRecord record;
    record.maxX = JsonInt(description, "maxX");
    record.maxY = JsonInt(description, "maxY");
    record.maxP = JsonInt(description, "maxP");
    record.hardKeyCount = JsonInt(description, "hbtnNum");
    record.softKeyCount = JsonInt(description, "sbtnNum");
    record.penKeyCount = JsonInt(description, "pbtnNum");

    const Json::Value& multiKeys = JsonMember(description, "MKeyCfg");
    if (multiKeys.isArray()) {
        int count = static_cast<int>(multiKeys.size());
        record.multiKeyCount = count < DeviceRecord::kMaxMultiKeys ? count : DeviceRecord::kMaxMultiKeys;
        for (int i = 0; i < record.multiKeyCount; ++i)
            record.multiKeyTypes[i] = JsonInt(JsonElement(multiKeys, static_cast<Json::ArrayIndex>(i)), "MKeyType");
    }

    static const struct {
        uint32_t bit;
        const char* member;
    } flags[] = {
        {DevCapMonitor, "bMonitor"},
        {DevCapOSD, "bOSD"},
        {DevCapHasTitle, "bHasTitl"},
        {DevCapPassive, "bPassive"},
        {DevCapWireless, "bWireless"},
        {DevCapBluetooth, "bBluetooth"},
        {DevCapDongle, "bDongle"},
        {DevCapBattery, "bBattery"},
        {DevCapLED, "bLED"},
        {DevCapMultimedia, "bMultimedia"},
        {DevCapTouchHKey, "bIsTouchHKey"},
        {DevCapTouchMonitor, "bIsTouchMonitor"},
    };
    for (const auto& flag : flags) {
        if (JsonBool(description, flag.member))
            record.capabilityFlags |= flag.bit;
    }

    record.multimedia = JsonMember(description, "Multimedia");
    record.deviceType = Utf8ToWide(JsonString(description, "sDevType"));
    record.penType = Utf8ToWide(JsonString(description, "sPenType"));
    record.deviceVersion = Utf8ToWide(JsonString(description, "sDevVer"));
    record.uuid = Utf8ToWide(JsonString(description, "UUID"));
    record.productName = Utf8ToWide(JsonString(description, "sProductName"));
    record.productNameAbroad = Utf8ToWide(JsonString(description, "sProductName_Abroad"));
    return record;
}
