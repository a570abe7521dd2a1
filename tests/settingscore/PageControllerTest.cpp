// The page controller functions on the current tablet and profile: first configuration of
// a model, stores and the reload they announce, resets, import and default restore (real
// files in a user data folder of the test's own), and the WinTab pressure events.
#include "CoreTestSupport.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/PageController.h"

#include "common/BrandConfig.h"
#include "common/DataArchive.h"
#include "common/JsonRead.h"
#include "settings/core/KeySettings.h"
#include "common/Util.h"
#include "support/Wait.h"

#include <deque>

namespace {

using PageControllerTest = SettingsCoreTest;

Json::Value ParseSettingsBytes(const std::string& bytes)
{
    Json::Value document;
    Json::Reader().parse(bytes.c_str(), document, false);  // up to the closing NUL
    return document;
}

}  // namespace

// A model seen for the first time gets the archive's default section, once; a model
// without a key layout, or without a section anywhere, is refused without a trace.
TEST_F(PageControllerTest, SwitchDeviceConfigTakesTheArchiveDefaultsOnce)
{
    ASSERT_TRUE(SwitchDeviceConfig(L"NVX_M156"));
    EXPECT_EQ(JsonMember(ArchiveDefaults(), "NVX_M156"), UserKeySettings()["NVX_M156"]);
    EXPECT_EQ(SerializeKeySettings(UserKeySettings()), KeySettingsFileBytes());
    ASSERT_TRUE(SwitchDeviceConfig(L"NVX_M156"));
    PumpPending();
    EXPECT_EQ(1u, bus_.Count(BusEvent::kUIConfigChanged));

    const std::string fileBefore = KeySettingsFileBytes();
    bus_.Clear();
    const wchar_t* refused[] = {
        L"PN06",      // a layout (the pen's) but no settings section in the archive
        L"NVX_X999",  // no layout
        L"",          // no model
        L"..\\NVX_P106",
    };
    for (const wchar_t* model : refused)
        EXPECT_FALSE(SwitchDeviceConfig(model)) << WideToUtf8(model);
    PumpPending();
    EXPECT_TRUE(bus_.events.empty());
    EXPECT_FALSE(UserKeySettings().isMember("PN06"));
    EXPECT_EQ(fileBefore, KeySettingsFileBytes());
}

// Key and pen settings go to the selected profile, the mapping to the device; each store
// saves the file and announces the change. Without a current tablet nothing is written,
// yet the file is saved and the change announced, so the driver rereads it.
TEST_F(PageControllerTest, StoresGoToTheSelectedProfileAndAnnounceTheChange)
{
    ASSERT_TRUE(SwitchDeviceConfig(L"NVX_P106"));
    MakeCurrent(L"NVX_P106");
    const int paint = AddCurrentApp(L"C:\\Apps\\Paint.exe");
    ASSERT_EQ(0, paint);
    SetCurrentAppIndex(paint);
    PumpPending();
    bus_.Clear();

    DeviceKeySettings keys;
    ASSERT_TRUE(LoadCurrentKeySettings(keys));
    KeyAction undo;
    undo.flags = 0x01;
    undo.modifiers = 1;
    undo.keys = {0x5A};
    keys.SetKeyByName("HKey3", undo);
    CommitKeySettings(keys);

    PenSettings pen;
    ASSERT_TRUE(LoadCurrentPenSettings(pen));
    pen.ctr0X = 1000;
    pen.ctr0Y = 4000;
    pen.ctr1X = 4000;
    pen.ctr1Y = 7500;
    SavePenSettings(pen);

    ScreenMapping mapping;
    ASSERT_TRUE(LoadCurrentScreenMapping(mapping));
    mapping.rotateAngle = 180;
    mapping.tabletArea.right = 0.5f;
    SaveMappingSettings(mapping);

    const Json::Value onDisk = ParseSettingsBytes(KeySettingsFileBytes());
    const Json::Value& device = onDisk["NVX_P106"];
    const Json::Value& app = device["Apps"][0];
    EXPECT_EQ(90, app["HKeys"]["key3"]["KeyValue"].asInt());
    EXPECT_EQ(1000, app["Ctr0X"].asInt());
    EXPECT_FALSE(device.isMember("Ctr0X")) << "the device curve stays";
    EXPECT_EQ(180, device["RotateAngle"].asInt());
    EXPECT_DOUBLE_EQ(0.5, device["Right"].asDouble());
    EXPECT_FALSE(app.isMember("RotateAngle"));
    PumpPending();
    EXPECT_EQ(3u, bus_.Count(BusEvent::kUIConfigChanged));

    ClearCurrentDevice();
    bus_.Clear();
    const Json::Value before = UserKeySettings();
    DeleteFileW(GetKeySettingsPath().c_str());
    CommitKeySettings(keys);
    EXPECT_EQ(before, UserKeySettings());
    EXPECT_EQ(SerializeKeySettings(before), KeySettingsFileBytes());
    PumpPending();
    EXPECT_EQ(1u, bus_.Count(BusEvent::kUIConfigChanged));
    DeviceKeySettings none;
    EXPECT_FALSE(LoadCurrentKeySettings(none));
}

TEST_F(PageControllerTest, ResetPressureCurveFollowsTheTabletsPressureRange)
{
    struct Case {
        int maxP;
        int c0, c1x, c1y;
    } cases[] = {{8191, 819, 7289, 7371}, {2047, 204, 1821, 1842}};
    ASSERT_TRUE(SwitchDeviceConfig(L"NVX_P106"));
    for (const Case& c : cases) {
        MakeCurrent(L"NVX_P106", L"\\\\?\\hid#test", c.maxP);
        ResetPressureCurve();
        PenSettings pen;
        ASSERT_TRUE(LoadCurrentPenSettings(pen));
        EXPECT_EQ(c.c0, pen.ctr0X) << c.maxP;
        EXPECT_EQ(c.c0, pen.ctr0Y) << c.maxP;
        EXPECT_EQ(c.c1x, pen.ctr1X) << c.maxP;
        EXPECT_EQ(c.c1y, pen.ctr1Y) << c.maxP;
    }
}

// An import replaces the settings only with a settings document; anything else leaves
// the settings and the file as they were. The profile selection is reset in every case.
TEST_F(PageControllerTest, ImportRefusesAnythingButASettingsDocument)
{
    ASSERT_TRUE(SwitchDeviceConfig(L"NVX_P106"));
    PumpPending();
    bus_.Clear();
    const Json::Value before = UserKeySettings();
    const std::string fileBefore = KeySettingsFileBytes();
    struct Case {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"array root", "[{\"NVX_P106\": {}}]"},
        {"number root", "5"},
        {"text root", "\"NVX_P106\""},
        {"section that is not an object", "{\"NVX_P106\": 3}"},
        {"not JSON", "EKeySetting"},
        {"empty file", ""},
    };
    const std::wstring path = dir_.File(L"import.dt");
    for (const Case& c : refused) {
        ASSERT_TRUE(WriteWholeFile(path, c.bytes));
        SetCurrentAppIndex(2);
        EXPECT_FALSE(ImportConfig(path)) << c.what;
        EXPECT_EQ(-1, GetCurrentAppIndex()) << c.what;
        EXPECT_EQ(before, UserKeySettings()) << c.what;
    }
    EXPECT_FALSE(ImportConfig(dir_.File(L"missing.dt")));
    EXPECT_EQ(fileBefore, KeySettingsFileBytes());
    PumpPending();
    EXPECT_TRUE(bus_.events.empty());

    Json::Value imported(Json::objectValue);
    imported["NVX_W140"]["WinInk"] = true;
    std::string bytes = "\xEF\xBB\xBF" + Json::FastWriter().write(imported);
    bytes.push_back('\0');
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    ASSERT_TRUE(ImportConfig(path));
    EXPECT_EQ(imported, UserKeySettings());
    EXPECT_EQ(imported, ParseSettingsBytes(KeySettingsFileBytes()));
    PumpPending();
    EXPECT_EQ(1u, bus_.Count(BusEvent::kUIConfigChanged));
}

TEST_F(PageControllerTest, RestoreDefaultsCreatesTheDataFolderAndWritesTheArchiveFile)
{
    const std::wstring folder = dir_.File(L"not\\yet");
    SetUserDataDir(folder);
    UserKeySettings()["NVX_P106"]["WinInk"] = true;
    ASSERT_TRUE(RestoreDefaultConfig());

    ByteBuffer member;
    ASSERT_TRUE(ReadDataRsMember(GetDataRsPath(), kKeySettingsMemberName, member));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(member.data), static_cast<size_t>(member.size)),
              KeySettingsFileBytes());
    EXPECT_EQ(ArchiveDefaults(), UserKeySettings());
    // Written through a temporary file that is gone again.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*.tmp").c_str(), &found);
    EXPECT_EQ(INVALID_HANDLE_VALUE, search);
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
    PumpPending();
    EXPECT_EQ(1u, bus_.Count(BusEvent::kUIConfigChanged));
}

TEST_F(PageControllerTest, ProfilesOfTheCurrentModel)
{
    ASSERT_TRUE(SwitchDeviceConfig(L"NVX_W140"));
    MakeCurrent(L"NVX_W140");
    EXPECT_EQ(0, AddCurrentApp(L"C:\\Apps\\Paint.exe"));
    EXPECT_EQ(1, AddCurrentApp(L"C:\\Apps\\Ink.exe"));
    EXPECT_EQ(0, AddCurrentApp(L"C:\\Apps\\Paint.exe"));  // not added twice
    EXPECT_EQ((std::vector<std::wstring>{L"C:\\Apps\\Paint.exe", L"C:\\Apps\\Ink.exe"}), ListCurrentAppPaths());
    EXPECT_EQ(L"C:\\Apps\\Ink.exe", GetCurrentAppPath(1));
    EXPECT_EQ(L"", GetCurrentAppPath(2));
    EXPECT_EQ(L"", GetCurrentAppPath(-1));

    EXPECT_FALSE(RemoveCurrentApp(L"C:\\Apps\\Other.exe"));
    SetCurrentAppIndex(1);
    ASSERT_TRUE(RemoveCurrentApp(L"C:\\Apps\\Ink.exe"));
    EXPECT_EQ(-1, GetCurrentAppIndex()) << "the selected profile was removed";
    EXPECT_EQ(-1, FindCurrentAppIndex(L"C:\\Apps\\Ink.exe"));
}

namespace {

class ScriptedPackets : public IWintabPacketReader {
public:
    std::deque<std::pair<bool, UINT>> packets;  // read result, pressure
    bool ReadPacket(LPARAM, WPARAM, WintabPenPacket& out) override
    {
        if (packets.empty())
            return false;
        const auto next = packets.front();
        packets.pop_front();
        out.pressure = next.second;
        return next.first;
    }
};

}  // namespace

// The pressure test hears of a pressure only when it changes.
TEST_F(PageControllerTest, WintabPacketsPostEachNewPressureOnce)
{
    ResetLastPostedPressure();
    ScriptedPackets reader;
    reader.packets = {{true, 0}, {true, 100}, {true, 100}, {false, 700}, {true, 250}};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(1, OnWintabPacket(reader, kWintabPacketMessage, i, 77));
    reader.packets = {{true, 900}};
    EXPECT_EQ(1, OnWintabPacket(reader, WM_USER, 0, 77));  // another message: not read
    PumpPending();
    const std::vector<RecordedEvent> events = bus_.Named(BusEvent::kPenPreesureChanged);
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(100u, events[0].param["Preesure"].asUInt());
    EXPECT_EQ(250u, events[1].param["Preesure"].asUInt());
    EXPECT_EQ(1u, reader.packets.size());
}
