// The profile list of the caption bar without its window: rows, selection, adding an
// application chosen in the chooser, deleting a profile (the driver, a real second
// process here, is told to reload).
#include "CoreTestSupport.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/DriverLink.h"
#include "settings/core/PageController.h"
#include "settings/core/ProfileList.h"

#include "common/JsonRead.h"
#include "settings/core/KeySettings.h"
#include "common/PenCoreWnd.h"
#include "common/Util.h"
#include "support/ArchiveFlag.h"
#include "support/Wait.h"
#include "support/PeerProcess.h"

namespace {

class ProfileListTest : public SettingsCoreTest {
protected:
    void SetUp() override
    {
        SettingsCoreTest::SetUp();
        ASSERT_TRUE(SwitchDeviceConfig(L"NVX_P106"));
        MakeCurrent(L"NVX_P106");
        PumpPending();
        bus_.Clear();
    }

    static void AddApps(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(i, AddCurrentApp(L"C:\\Apps\\app" + std::to_wstring(i) + L".exe"));
    }

    static std::vector<ProfileRowKind> Kinds(const ProfileListModel& list)
    {
        std::vector<ProfileRowKind> kinds;
        for (const ProfileRow& row : list.rows)
            kinds.push_back(row.kind);
        return kinds;
    }
};

using K = ProfileRowKind;

}  // namespace

TEST_F(ProfileListTest, RowsAreAllProgramsTheApplicationsAndAnAddRowUpToSeven)
{
    ProfileListModel list = BuildProfileList();
    EXPECT_EQ((std::vector<K>{K::AllPrograms, K::AddApplication}), Kinds(list));
    EXPECT_EQ(0, list.selected);
    EXPECT_EQ(std::wstring(L"所有程序"), list.rows[0].userData);
    EXPECT_TRUE(ProfileIconIsAllPrograms(list.rows[0].userData));

    AddApps(7);
    list = BuildProfileList();
    ASSERT_EQ(8u, list.rows.size()) << "seven applications leave no add row";
    EXPECT_EQ(K::Application, list.rows[7].kind);
    EXPECT_EQ(L"app6", list.rows[7].displayName);
    EXPECT_FALSE(ProfileIconIsAllPrograms(list.rows[7].userData));

    DeleteProfile(L"C:\\Apps\\app3.exe");
    list = BuildProfileList();
    ASSERT_EQ(8u, list.rows.size());
    EXPECT_EQ(K::AddApplication, list.rows.back().kind);
}

TEST_F(ProfileListTest, DisplayNameIsTheFileNameWithoutExe)
{
    const struct {
        const wchar_t* path;
        const wchar_t* name;
    } cases[] = {
        {L"C:\\Tools\\paint.exe", L"paint"},
        {L"C:\\Tools\\a.exe.exe", L"a"},
        {L"C:/Tools/ink.exe", L"ink"},
        {L"C:\\Tools\\Paint.EXE", L"Paint.EXE"},
        {L"C:\\Tools\\my.exeditor.exe", L"myditor"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, AppDisplayName(c.path)) << WideToUtf8(c.path);
}

// Selecting follows the application, not the row number; a deletion keeps the selected
// application selected, or falls back to all programs when it was the one deleted.
TEST_F(ProfileListTest, SelectionFollowsTheApplicationThroughDeletions)
{
    AddApps(4);
    ProfileListModel list = BuildProfileList();
    SelectProfileRow(list, 3);  // app2
    EXPECT_EQ(2, GetCurrentAppIndex());
    EXPECT_EQ(3, BuildProfileList().selected);

    DeleteProfile(L"C:\\Apps\\app0.exe");
    EXPECT_EQ(1, GetCurrentAppIndex());
    EXPECT_EQ(L"C:\\Apps\\app2.exe", GetCurrentAppPath(GetCurrentAppIndex()));
    EXPECT_EQ(2, BuildProfileList().selected);

    DeleteProfile(L"C:\\Apps\\app2.exe");
    EXPECT_EQ(-1, GetCurrentAppIndex());
    EXPECT_EQ(0, BuildProfileList().selected);

    list = BuildProfileList();
    SelectProfileRow(list, static_cast<int>(list.rows.size()) - 1);  // the add row
    EXPECT_EQ(-1, GetCurrentAppIndex());
    SelectProfileRow(list, 99);  // outside: nothing
    PumpPending();
    EXPECT_EQ(4u, bus_.Count(BusEvent::kConfigIndexChanged));
}

// Only an existing file gets a profile (whatever its attributes); a second addition of the same program (its path
// in other letter case included) adds nothing, and the list then selects the existing row.
TEST_F(ProfileListTest, AddingAnApplicationChosenInTheChooser)
{
    const std::wstring program = dir_.File(L"Sketch.exe");
    ASSERT_TRUE(WriteWholeFile(program, "MZ"));
    EXPECT_FALSE(AddProfileForApp(dir_.File(L"Missing.exe")));
    EXPECT_FALSE(AddProfileForApp(L""));
    PumpPending();
    EXPECT_TRUE(bus_.events.empty());

    // A program a backup has saved (its archive attribute cleared) is a program all the same.
    const std::wstring saved = dir_.File(L"Saved.exe");
    ASSERT_TRUE(WriteWholeFile(saved, "MZ"));
    {
        ArchiveFlagCleared backup;
        ASSERT_TRUE(backup.Clear(saved));
        ASSERT_TRUE(ArchiveFlagCleared::LooksCleared(saved));
        EXPECT_TRUE(AddProfileForApp(saved));
    }
    EXPECT_EQ(std::vector<std::wstring>{saved}, ListCurrentAppPaths());
    ASSERT_TRUE(RemoveCurrentApp(saved));
    PumpPending();
    bus_.Clear();

    ASSERT_TRUE(AddProfileForApp(program));
    std::wstring otherCase = program;
    CharUpperBuffW(&otherCase[0], static_cast<DWORD>(otherCase.size()));
    ASSERT_TRUE(AddProfileForApp(otherCase));  // the same program
    EXPECT_EQ(std::vector<std::wstring>{program}, ListCurrentAppPaths());
    PumpPending();
    const std::vector<RecordedEvent> added = bus_.Named(BusEvent::kAddOneNewApp);
    ASSERT_EQ(2u, added.size());
    EXPECT_EQ(WideToUtf8(program), JsonString(added[0].param, "app"));
    const ProfileListModel list = BuildProfileList();
    EXPECT_EQ(1, FindProfileRow(list, program));
    EXPECT_EQ(1, FindProfileRow(list, otherCase)) << "the existing row is selected";
    EXPECT_EQ(-1, FindProfileRow(list, L"C:\\Other.exe"));

    // With no current tablet there is no model to add a profile to: no section named ""
    // appears, the file is not written, nothing is announced.
    ClearCurrentDevice();
    bus_.Clear();
    const std::string file = ReadWholeFile(GetKeySettingsPath());
    const std::wstring other = dir_.File(L"Other.exe");
    ASSERT_TRUE(WriteWholeFile(other, "MZ"));
    EXPECT_FALSE(AddProfileForApp(other));
    EXPECT_EQ(-1, AddCurrentApp(other));
    EXPECT_FALSE(UserKeySettings().isMember(""));
    EXPECT_EQ(file, ReadWholeFile(GetKeySettingsPath()));
    PumpPending();
    EXPECT_TRUE(bus_.events.empty());
}

// Deleting tells the running driver to reload its settings, for the current tablet.
TEST_F(ProfileListTest, DeletingAProfileMakesTheDriverReload)
{
    MarkerWindowPeer driver;
    ASSERT_TRUE(driver.Start(kPenCoreWndProp, kPenCoreMarkerValue, false, dir_.File(L"driver.rec")));
    DriverLinkEnv env;
    env.host = std::make_shared<FixedDriverHost>(driver.Window());
    ZVirtualDevice link(env);
    ASSERT_EQ(&link, GetDriverLink());
    HWND settingsWindow = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    link.SetWindow(settingsWindow);

    AddApps(2);
    DeleteProfile(L"C:\\Apps\\app1.exe");
    DeleteProfile(L"C:\\Apps\\never.exe");  // nothing removed: reloads all the same

    const std::vector<Json::Value> commands = CommandsIn(driver.Records());
    ASSERT_EQ(2u, commands.size());
    for (const Json::Value& c : commands) {
        EXPECT_EQ(4, c["cmd"].asInt());
        EXPECT_EQ("\\\\?\\hid#test", c["param"]["UUID"].asString());
        EXPECT_EQ(0x1234, c["param"]["hwnd"].asInt64());
        EXPECT_EQ(GetCurrentProcessId(), c["param"]["pid"].asUInt());
    }
    EXPECT_EQ(std::vector<std::wstring>{L"C:\\Apps\\app0.exe"}, ListCurrentAppPaths());
}
