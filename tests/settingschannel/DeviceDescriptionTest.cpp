// The device description in-process: the capabilities document is set directly and the
// description cache emptied before each case.
#include "driver/DeviceDescription.h"
#include "driver/DriverConfig.h"
#include "driver/SettingsChannel.h"
#include "driver/road/SystemSeams.h"

#include "common/JsonRead.h"
#include "common/Util.h"

#include <gtest/gtest.h>

namespace {

// Flag names as the description spells them. The capabilities document spells some differently:
// "LED" comes out as "bLED", "hasTitl" as "bHasTitl" and "isTouchMonitor" as "bIsTouchMonitor".
// "bMonitor" is not listed because it follows from the RD code, not from the document.
const char* const kFlags[] = {"bIsTouchMonitor", "bOSD",     "bHasTitl", "bPassive",     "bWireless",  "bBluetooth",
                              "bDongle",         "bBattery", "bLED",     "bIsTouchHKey", "bMultimedia"};

// Entries are keyed by customer code, underscore and RD code, so Info(L"TST", L"M900") finds
// "TST_M900".
Json::Value CapsDocument()
{
    Json::Value m;
    m["hkeyNum"] = 6;
    m["mkeyNum"] = 2;
    // The named members "MKey0" and "MKey1" come out as elements 0 and 1 of the array "MKeyCfg".
    m["MKeyConfig"]["MKey0"]["MKeyType"] = 1;
    m["MKeyConfig"]["MKey0"]["FuncGroupCount"] = 3;
    m["MKeyConfig"]["MKey1"]["MKeyType"] = 32;
    m["MKeyConfig"]["MKey1"]["FuncGroupCount"] = 2;
    m["Multimedia"]["KeyCount"] = 1;
    m["Multimedia"]["Key0"]["KeyCode"] = 4;
    m["LED"] = true;
    m["bOSD"] = false;
    m["hasTitl"] = true;
    m["isTouchMonitor"] = true;
    m["bMultimedia"] = true;
    m["penModel"] = "PN09";
    m["ProductName"] = "\xe8\xaf\xba\xe7\xbb\xb4\xe6\x96\xaf M9";  // 诺维斯 M9
    m["ProductName_Abroad"] = "Norvex M9";
    Json::Value doc;
    doc["TST_M900"] = m;
    // Only "bOSD": the flags are read one by one.
    doc["TST_OSD"]["bOSD"] = true;
    return doc;
}

// Only the two codes vary between callers; the other values are fixed, so the tests can expect
// 44000, 6 or "231109" by number.
DeviceInfo Info(const wchar_t* customer, const wchar_t* rd)
{
    DeviceInfo info;
    info.maxX = 44000;
    info.maxY = 24750;
    info.maxPressure = 2047;
    info.ExpressKeys = 6;
    info.SoftKeys = 12;
    info.PenButtons = 3;
    info.strCustomerCode = customer;
    info.strRDCode = rd;
    info.strFirmwareDate = L"231109";
    return info;
}

// GoogleTest builds a new fixture for each test, so each starts with its own configuration and an
// empty description cache.
class DeviceDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override { config.SetCapabilitiesDocument(CapsDocument()); }
    // Goes through the fixture's one cache, so a second call in the same test for the same model
    // is answered from the first.
    Json::Value BuildDeviceDescription(const DeviceInfo& info) { return descriptions.BuildDeviceDescription(info); }

    // The order of these three members matters: config is constructed with screens and
    // descriptions with config, and members are built in the order they are declared.
    Win32ScreenSource screens;
    DriverConfig config{L"C:\\nowhere", L"", screens};
    DeviceDescriptions descriptions{config};
};

TEST_F(DeviceDescriptionTest, JoinsDeviceInfoAndModelCapabilities)
{
    const Json::Value d = BuildDeviceDescription(Info(L"TST", L"M900"));
    EXPECT_EQ(44000, JsonInt(d, "maxX"));
    EXPECT_EQ(24750, JsonInt(d, "maxY"));
    // The device's 2047 does not show: every pressure is rescaled to 0..8191.
    EXPECT_EQ(8191, JsonInt(d, "maxP"));
    EXPECT_EQ(6, JsonInt(d, "hbtnNum"));
    EXPECT_EQ(12, JsonInt(d, "sbtnNum"));
    EXPECT_EQ(3, JsonInt(d, "pbtnNum"));
    // The type is checked apart from the value, so a number or a missing member cannot pass as a
    // flag.
    EXPECT_TRUE(JsonMember(d, "bMonitor").isBool());
    EXPECT_TRUE(JsonBool(d, "bMonitor"));
    // "LED" and "bOSD" are independent.
    EXPECT_TRUE(JsonBool(d, "bLED"));
    EXPECT_FALSE(JsonBool(d, "bOSD", true));
    EXPECT_TRUE(JsonBool(d, "bHasTitl"));
    EXPECT_TRUE(JsonBool(d, "bIsTouchMonitor"));
    EXPECT_TRUE(JsonBool(d, "bMultimedia"));
    // The "TST_M900" entry has no "bPassive". The fallback true makes this fail if the flag were
    // left out instead of written as false.
    EXPECT_FALSE(JsonBool(d, "bPassive", true));
    EXPECT_EQ(4, JsonInt(JsonMember(JsonMember(d, "Multimedia"), "Key0"), "KeyCode"));
    EXPECT_EQ("TST_M900", JsonString(d, "sDevType"));
    EXPECT_EQ("231109", JsonString(d, "sDevVer"));
    EXPECT_EQ("PN09", JsonString(d, "sPenType"));
    EXPECT_EQ("\xe8\xaf\xba\xe7\xbb\xb4\xe6\x96\xaf M9", JsonString(d, "sProductName"));
    EXPECT_EQ("Norvex M9", JsonString(d, "sProductName_Abroad"));
    const Json::Value& mkeys = JsonMember(d, "MKeyCfg");
    // Both checks must stop the test before mkeys[0] and mkeys[1] are read.
    ASSERT_TRUE(mkeys.isArray());
    ASSERT_EQ(2u, mkeys.size());
    EXPECT_EQ(1, JsonInt(mkeys[0], "MKeyType"));
    EXPECT_EQ(3, JsonInt(mkeys[0], "FuncGroupCount"));
    EXPECT_EQ(32, JsonInt(mkeys[1], "MKeyType"));
    EXPECT_EQ(2, JsonInt(mkeys[1], "FuncGroupCount"));
    // The answer 258 adds the path.
    EXPECT_FALSE(d.isMember("UUID"));
}

TEST_F(DeviceDescriptionTest, OnlyACapitalMAtTheStartMakesAPenDisplay)
{
    struct Case {
        const wchar_t* rd;
        // None but "M900" has an entry in the document, yet "M" expects true: the code's first
        // letter decides, not the capabilities.
        bool monitor;
    } cases[] = {{L"M900", true}, {L"m900", false}, {L"PM06", false}, {L"", false}, {L"M", true}};
    for (const Case& c : cases) {
        DeviceDescriptions fresh(config);
        const Json::Value d = fresh.BuildDeviceDescription(Info(L"TST", c.rd));
        // The fallback is the opposite of the expected value, so a missing "bMonitor" fails in
        // either direction.
        EXPECT_EQ(c.monitor, JsonBool(d, "bMonitor", !c.monitor)) << WideToUtf8(c.rd);
    }
}

TEST_F(DeviceDescriptionTest, AnUnlistedModelHasFalseFlagsAndEmptyTexts)
{
    // "TST_X1" has no entry at all; "TST_OSD" has one with a single member. Both must still give
    // the full set of flags.
    for (const wchar_t* rd : {L"X1", L"OSD"}) {
        const Json::Value d = BuildDeviceDescription(Info(L"TST", rd));
        const bool osdOnly = std::wstring(rd) == L"OSD";
        for (const char* flag : kFlags) {
            ASSERT_TRUE(JsonMember(d, flag).isBool()) << flag;
            // For "OSD" true is expected at "bOSD" alone; for "X1" every flag is expected false.
            EXPECT_EQ(osdOnly && std::string(flag) == "bOSD", JsonBool(d, flag)) << flag << " " << WideToUtf8(rd);
        }
        // isMember tells a member that holds null from one that is absent; "Multimedia" must be
        // there, while "MKeyCfg" below must not.
        EXPECT_TRUE(d.isMember("Multimedia"));
        EXPECT_TRUE(JsonMember(d, "Multimedia").isNull());
        EXPECT_EQ("", JsonString(d, "sPenType", "x"));
        EXPECT_EQ("", JsonString(d, "sProductName", "x"));
        EXPECT_EQ("", JsonString(d, "sProductName_Abroad", "x"));
        EXPECT_FALSE(d.isMember("MKeyCfg"));
    }
}

TEST_F(DeviceDescriptionTest, CacheIsKeyedByModelOnly)
{
    DeviceInfo first = Info(L"TST", L"M900");
    DeviceInfo second = first;
    second.maxX = 1000;
    second.ExpressKeys = 1;
    second.strFirmwareDate = L"990101";
    // The order of the calls is the point: the first description fills the entry "TST_M900", so
    // 1000, 1 and "990101" of the second device never show.
    BuildDeviceDescription(first);
    const Json::Value d = BuildDeviceDescription(second);
    EXPECT_EQ(44000, JsonInt(d, "maxX"));
    EXPECT_EQ(6, JsonInt(d, "hbtnNum"));
    EXPECT_EQ("231109", JsonString(d, "sDevVer"));

    // A copy is handed out: changing it leaves the cache alone.
    Json::Value copy = BuildDeviceDescription(first);
    copy["maxX"] = 5;
    EXPECT_EQ(44000, JsonInt(BuildDeviceDescription(first), "maxX"));
}

TEST_F(DeviceDescriptionTest, EmptyRecordIsDescribedAndCachedUnderUnderscore)
{
    const Json::Value d = BuildDeviceDescription(DeviceInfo());
    EXPECT_EQ("_", JsonString(d, "sDevType"));
    // The fallback -1 separates a stored 0 from a missing member.
    EXPECT_EQ(0, JsonInt(d, "maxX", -1));
    EXPECT_EQ(0, JsonInt(d, "maxY", -1));
    EXPECT_EQ(8191, JsonInt(d, "maxP"));
    EXPECT_EQ(0, JsonInt(d, "hbtnNum", -1));
    EXPECT_EQ(0, JsonInt(d, "sbtnNum", -1));
    EXPECT_EQ(0, JsonInt(d, "pbtnNum", -1));
    EXPECT_FALSE(JsonBool(d, "bMonitor", true));
    EXPECT_EQ("", JsonString(d, "sDevVer", "x"));

    // Cached under "_": a later model document does not change it.
    Json::Value doc = CapsDocument();
    // Built afresh, this entry would turn "bLED" true; false shows that setting a new document
    // does not empty the description cache.
    doc["_"]["LED"] = true;
    config.SetCapabilitiesDocument(doc);
    EXPECT_FALSE(JsonBool(BuildDeviceDescription(DeviceInfo()), "bLED", true));
}

TEST(SettingsChannelParts, DeviceListAnswer)
{
    // With no devices "param" is left out altogether, not sent as an empty list. The newline comes
    // from FastWriter.
    EXPECT_EQ("{\"cmd\":257}\n", Json::FastWriter().write(BuildDeviceListAnswer({})));

    DeviceEntry a;
    // The non-ASCII letters check the conversion to UTF-8. Each \x00e9 ends where it should
    // because "t" and the closing quote are not hex digits.
    a.path = L"\\\\?\\hid#vid_3a91&pid_006e#\x00e9t\x00e9";
    a.info.strCustomerCode = L"NVX";
    a.info.strRDCode = L"P106";
    DeviceEntry b;
    b.path = L"\\\\?\\hid#b";
    const Json::Value answer = BuildDeviceListAnswer({a, b});
    EXPECT_EQ(257, JsonInt(answer, "cmd"));
    const Json::Value& devs = JsonMember(JsonMember(answer, "param"), "devs");
    ASSERT_EQ(2u, devs.size());
    EXPECT_EQ(WideToUtf8(a.path), JsonString(devs[0], "UUID"));
    EXPECT_EQ("NVX_P106", JsonString(devs[0], "sDevType"));
    EXPECT_EQ("\\\\?\\hid#b", JsonString(devs[1], "UUID"));
    EXPECT_EQ("_", JsonString(devs[1], "sDevType"));
}

TEST(SettingsChannelParts, CommandWindowIsCheckedAndTakesTheLow32Bits)
{
    // A message-only window is never shown but has a real handle, which the window check needs.
    HWND own = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, own);
    const int64_t value = static_cast<int64_t>(reinterpret_cast<intptr_t>(own));
    Json::Value p;
    p["hwnd"] = static_cast<Json::Int64>(value);
    EXPECT_EQ(own, SettingsCommandWindow(p));
    // Puts other bits above the handle: 0x00050A2C would become 0x0000ABCD00050A2C and must still
    // give the same window.
    p["hwnd"] = static_cast<Json::UInt64>((uint64_t(0xABCD) << 32) | static_cast<uint32_t>(value));
    EXPECT_EQ(own, SettingsCommandWindow(p));

    // In turn: null, text, zero, a number that should name no window, a boolean, and the real
    // handle plus a half, which must not be rounded to it.
    const Json::Value bad[] = {Json::Value(),     Json::Value("1234"),
                               Json::Value(0),    Json::Value(0x7FFF0123),
                               Json::Value(true), Json::Value(static_cast<double>(value) + 0.5)};
    for (const Json::Value& v : bad) {
        Json::Value q;
        q["hwnd"] = v;
        EXPECT_EQ(nullptr, SettingsCommandWindow(q)) << v.toStyledString();
    }
    EXPECT_EQ(nullptr, SettingsCommandWindow(Json::Value(Json::arrayValue)));
    DestroyWindow(own);
    // The same value that was accepted above is refused once the window is destroyed, so the check
    // is made at each call.
    p["hwnd"] = static_cast<Json::Int64>(value);
    EXPECT_EQ(nullptr, SettingsCommandWindow(p));

    Json::Value u;
    // The two UTF-8 bytes c3 a9 become the one wide character 00e9.
    u["UUID"] = "\\\\?\\hid#\xc3\xa9";
    EXPECT_EQ(L"\\\\?\\hid#\x00e9", SettingsCommandPath(u));
    u["UUID"] = 5;
    EXPECT_EQ(L"", SettingsCommandPath(u));
}

}  // namespace
