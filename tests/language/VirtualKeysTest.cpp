#include <gtest/gtest.h>

#include "common/Language.h"
#include "common/Util.h"
#include "common/VirtualKeys.h"

#include <string>

// ---- virtual-key names and capturable keys -------------------------------------------

TEST(VirtualKeyNames, TableEntriesAndGaps)
{
    EXPECT_EQ(104u, GetVirtualKeyNameTable().size());

    struct Case {
        unsigned code;
        const wchar_t* name;
    } cases[] = {
        {0x08, L"Backspace"},
        {0x09, L"Tab"},
        {0x0D, L"Enter"},
        {0x1B, L"Esc"},
        {0x20, L"Space"},
        {0x21, L"PageUp"},
        {0x22, L"PageDown"},
        {0x23, L"End"},
        {0x24, L"Home"},
        {0x25, L"\u2190"},
        {0x26, L"\u2191"},
        {0x27, L"\u2192"},
        {0x28, L"\u2193"},
        {0x2C, L"PrintScreen"},
        {0x2D, L"Insert"},
        {0x2E, L"Delete"},
        {0x30, L"0"},
        {0x35, L"5"},
        {0x39, L"9"},
        {0x41, L"A"},
        {0x4D, L"M"},
        {0x5A, L"Z"},
        {0x60, L"Numpad0"},
        {0x65, L"Numpad5"},
        {0x69, L"Numpad9"},
        {0x6A, L"Numpad*"},
        {0x6B, L"Numpad+"},
        {0x6D, L"Numpad-"},
        {0x6E, L"Numpad."},
        {0x6F, L"Numpad/"},
        {0x70, L"F1"},
        {0x7B, L"F12"},
        {0x7C, L"F13"},
        {0x87, L"F24"},
        {0xBA, L";"},
        {0xBB, L"="},
        {0xBC, L","},
        {0xBD, L"-"},
        {0xBE, L"."},
        {0xBF, L"/"},
        {0xC0, L"`"},
        {0xDB, L"["},
        {0xDC, L"\\"},
        {0xDD, L"]"},
        {0xDE, L"'"},
        {0xDF, L"!"},
        {0xE2, L"<"},
        // no entry: modifiers, the separator key, the gaps between the ranges, mouse buttons
        {0x00, L"ErrKeyCode"},
        {0x01, L"ErrKeyCode"},
        {0x10, L"ErrKeyCode"},
        {0x11, L"ErrKeyCode"},
        {0x12, L"ErrKeyCode"},
        {0x5B, L"ErrKeyCode"},
        {0xA0, L"ErrKeyCode"},
        {0xA5, L"ErrKeyCode"},
        {0x6C, L"ErrKeyCode"},
        {0x0C, L"ErrKeyCode"},
        {0x29, L"ErrKeyCode"},
        {0x2F, L"ErrKeyCode"},
        {0x3A, L"ErrKeyCode"},
        {0x40, L"ErrKeyCode"},
        {0x5F, L"ErrKeyCode"},
        {0x88, L"ErrKeyCode"},
        {0xB9, L"ErrKeyCode"},
        {0xC1, L"ErrKeyCode"},
        {0xDA, L"ErrKeyCode"},
        {0xE0, L"ErrKeyCode"},
        {0xE1, L"ErrKeyCode"},
        {0xE3, L"ErrKeyCode"},
        {0xFF, L"ErrKeyCode"},
        {0x141, L"ErrKeyCode"},
    };
    for (const Case& c : cases) {
        KeyNameEntry entry = GetVirtualKeyName(c.code);
        EXPECT_EQ(c.name, entry.GetName()) << std::hex << c.code;
        EXPECT_EQ(static_cast<uint8_t>(c.code), entry.code);
    }
    EXPECT_EQ(std::wstring(1, static_cast<wchar_t>(0x60)), GetVirtualKeyName(0xC0).name);
}

TEST(VirtualKeyNames, CapturableAndModifierRangesAtTheirBoundaries)
{
    struct Case {
        unsigned code;
        bool capturable;
        bool modifier;
    } cases[] = {
        {0, false, false},        {1, false, false},   {2, false, false},   {4, false, false},  // mouse buttons
        {7, false, false},        {8, true, false},    {9, true, false},    {10, false, false},  {12, false, false},
        {13, true, false},        {14, false, false},  {15, false, false},  {16, true, true},    {17, true, true},
        {18, true, true},         {19, false, false},  {26, false, false},  {27, true, false},   {28, false, false},
        {31, false, false},       {32, true, false},   {40, true, false},   {41, false, false},  {43, false, false},
        {44, true, false},        {46, true, false},   {47, false, false},  {48, true, false},   {57, true, false},
        {58, false, false},       {64, false, false},  {65, true, false},   {90, true, false},   {91, true, true},
        {92, true, true},         {93, false, false},  {95, false, false},  {96, true, false},   {108, true, false},
        {123, true, false},       {124, false, false}, {135, false, false},  // F13, F24
        {159, false, false},      {160, true, true},   {165, true, true},   {166, false, false}, {185, false, false},
        {186, true, false},       {226, true, false},  {227, false, false}, {255, false, false}, {256, false, false},
        {256 + 65, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.capturable, IsCapturableKey(c.code)) << c.code;
        EXPECT_EQ(c.modifier, IsModifierKey(c.code)) << c.code;
    }
}

// ---- device record ------------------------------------------------------------------------

namespace {

Json::Value Parse(const char* text)
{
    Json::Value value;
    EXPECT_TRUE(ParseJsonText(text, value, 1)) << text;
    return value;
}

}  // namespace

TEST(DeviceRecord, ReadFromDeviceDescription)
{
    Json::Value description = Parse(R"({
        "maxX": 50800, "maxY": 31750, "maxP": 8191, "hbtnNum": 8, "sbtnNum": 16, "pbtnNum": 2,
        "MKeyCfg": [{"MKeyType": 2, "FuncGroupCount": 3}, {"MKeyType": 1}, {"MKeyType": 4}, {"MKeyType": 32},
                    {"MKeyType": 2}, {"MKeyType": 1}, {"MKeyType": 4}],
        "bMonitor": true, "bOSD": false, "bHasTitl": true, "bBattery": true, "bMultimedia": true,
        "bIsTouchMonitor": true, "bLED": "yes",
        "Multimedia": {"KeyCount": 1, "Key0": {"KeyCode": 6, "FuncType": 3}},
        "sDevType": "NVX_P106", "sPenType": "PN06", "sDevVer": "1.0.3", "UUID": "\\\\?\\hid#vid_1234",
        "sProductName": "绘画板 P106", "sProductName_Abroad": "Pen Tablet P106"
    })");
    DeviceRecord r = ReadDeviceInfo(description);
    EXPECT_EQ(50800, r.maxX);
    EXPECT_EQ(31750, r.maxY);
    EXPECT_EQ(8191, r.maxP);
    EXPECT_EQ(8, r.hardKeyCount);
    EXPECT_EQ(16, r.softKeyCount);
    EXPECT_EQ(2, r.penKeyCount);
    EXPECT_EQ(5, r.multiKeyCount);  // seven entries, at most five kept
    const int types[5] = {2, 1, 4, 32, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(types[i], r.multiKeyTypes[i]) << i;
    EXPECT_EQ(DevCapMonitor | DevCapHasTitle | DevCapBattery | DevCapMultimedia | DevCapTouchMonitor,
              r.capabilityFlags);
    EXPECT_TRUE(r.multimedia.isObject());
    EXPECT_EQ(L"NVX_P106", r.deviceType);
    EXPECT_EQ(L"PN06", r.penType);
    EXPECT_EQ(L"1.0.3", r.deviceVersion);
    EXPECT_EQ(L"\\\\?\\hid#vid_1234", r.uuid);
    EXPECT_EQ(L"绘画板 P106", r.productName);
    EXPECT_EQ(L"Pen Tablet P106", r.productNameAbroad);

    // A new record and one read from a sparse or mistyped description are empty.
    for (const Json::Value& sparse : {Json::Value(), Parse(R"({"maxX": "wide", "MKeyCfg": {"a": 1}, "UUID": 7,
                                                               "MKeyCfg2": [], "bMonitor": null})"),
                                      Parse(R"({"MKeyCfg": [{"MKeyType": 1}, 5]})")}) {
        DeviceRecord empty = ReadDeviceInfo(sparse);
        EXPECT_EQ(0, empty.maxX);
        EXPECT_EQ(0u, empty.capabilityFlags);
        EXPECT_TRUE(empty.uuid.empty());
        EXPECT_TRUE(empty.multimedia.isNull());
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(0, empty.multiKeyTypes[i]);
    }
    DeviceRecord two = ReadDeviceInfo(Parse(R"({"MKeyCfg": [{"MKeyType": 1}, 5]})"));
    EXPECT_EQ(2, two.multiKeyCount);
    EXPECT_EQ(1, two.multiKeyTypes[0]);
    EXPECT_EQ(0, two.multiKeyTypes[1]);
    DeviceRecord fresh;
    EXPECT_EQ(0, fresh.multiKeyCount);
    EXPECT_TRUE(fresh.multimedia.isNull());
    EXPECT_TRUE(fresh.productName.empty());
}

TEST(DeviceRecord, MultimediaFunctionByKeyCode)
{
    DeviceRecord r;
    int func = -1;
    EXPECT_FALSE(r.GetMultimediaFuncType(6, func));  // null multimedia

    r.multimedia = Parse(R"({"KeyCount": 3,
        "Key0": {"KeyCode": 6, "FuncType": 3},
        "Key2": {"KeyCode": 7, "FuncType": 9},
        "Key3": {"KeyCode": 8, "FuncType": 4},
        "Key4": {"KeyCode": 7, "FuncType": 1}})");
    EXPECT_TRUE(r.GetMultimediaFuncType(7, func));  // Key1 missing, Key2 still found
    EXPECT_EQ(9, func);
    EXPECT_TRUE(r.GetMultimediaFuncType(6, func));
    EXPECT_EQ(3, func);
    func = -1;
    EXPECT_FALSE(r.GetMultimediaFuncType(8, func));  // Key3 lies beyond "KeyCount"
    EXPECT_EQ(-1, func);
    EXPECT_FALSE(r.GetMultimediaFuncType(0, func));

    // The count comes from another process: a huge one must not make the lookup walk
    // every index. The lowest matching index wins; names that "Key%d" cannot write
    // ("Key01", "Key-1") are no keys.
    r.multimedia = Parse(R"({"KeyCount": 2147483647,
        "Key01": {"KeyCode": 5, "FuncType": 8},
        "Key-1": {"KeyCode": 5, "FuncType": 8},
        "Key2147483646": {"KeyCode": 7, "FuncType": 6},
        "Key2147483647": {"KeyCode": 5, "FuncType": 8},
        "Key20": {"KeyCode": 7, "FuncType": 2},
        "Key3": {"KeyCode": 7, "FuncType": 5}})");
    EXPECT_TRUE(r.GetMultimediaFuncType(7, func));
    EXPECT_EQ(5, func);
    EXPECT_FALSE(r.GetMultimediaFuncType(5, func));

    r.multimedia = Parse(R"({"KeyCount": "2", "Key0": {"KeyCode": 6, "FuncType": 3}})");
    EXPECT_FALSE(r.GetMultimediaFuncType(6, func));
    r.multimedia = Parse(R"([{"KeyCode": 6}])");
    EXPECT_FALSE(r.GetMultimediaFuncType(6, func));
}

TEST(DeviceRecord, ProductNameFollowsTheCurrentLanguage)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* abroad;
        const wchar_t* language;
        const wchar_t* expected;
    } cases[] = {
        {L"绘画板", L"Pen Tablet", L"CN", L"绘画板"},
        {L"绘画板", L"Pen Tablet", L"TCN", L"绘画板"},
        {L"绘画板", L"Pen Tablet", L"English", L"Pen Tablet"},
        {L"绘画板", L"Pen Tablet", L"Japan", L"Pen Tablet"},
        {L"", L"Pen Tablet", L"CN", L"Pen Tablet"},
        {L"绘画板", L"", L"German", L"绘画板"},
        {L"", L"", L"CN", L""},
        {L"", L"", L"English", L""},
    };
    for (const Case& c : cases) {
        SetCurrentLanguage(c.language);
        DeviceRecord r;
        r.productName = c.name;
        r.productNameAbroad = c.abroad;
        EXPECT_EQ(c.expected, r.GetProductName()) << WideToUtf8(c.language);
    }
    SetCurrentLanguage(L"CN");
}
