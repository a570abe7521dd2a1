// NorvexTablet as the user meets it, beside the driver's test build on simulated tablets:
// separate processes on the virtual display, driven from outside (xdotool, window
// messages another process may send) and observed through the program's log, its files,
// the driver's journal and the screen.
#include "ProgramRig.h"

#include "support/DriverHarness.h"

#include "settings/app/MainFrameLayout.h"
#include "settings/core/RunningPrograms.h"

#include "common/JsonRead.h"
#include "common/PenCoreWnd.h"
#include "common/Util.h"
#include "driver/road/Pressure.h"
#include "pencoresim/SimControl.h"
#include "sim/SimTablet.h"

#include "support/UnixCommand.h"
#include "support/WindowCapture.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace mainframe;

// The key settings section of a pen tablet that maps the whole tablet, with its own
// pressure curve.
const PressureCurvePoints kDeviceCurve{1000, 4000, 4000, 7500};

Json::Value SettingsWithDeviceCurve()
{
    Json::Value section = WholeTabletSection(0);
    section["Ctr0X"] = kDeviceCurve.ctr0x;
    section["Ctr0Y"] = kDeviceCurve.ctr0y;
    section["Ctr1X"] = kDeviceCurve.ctr1x;
    section["Ctr1Y"] = kDeviceCurve.ctr1y;
    Json::Value settings;
    settings["NVX_P106"] = section;
    return settings;
}

int CurveValue(const PressureCurvePoints& curve, int pressure)
{
    std::vector<int> table;
    BuildPressureTable(&curve, table);
    return table.at(std::min(pressure, 8192));
}

// One touch of the pen with the given program in front: the pressure the driver sent.
int64_t TouchPressure(ProgramRig& rig, const std::wstring& foregroundPath, uint16_t pressure)
{
    Json::Value foreground;
    foreground["pid"] = 4100;
    foreground["path"] = WideToUtf8(foregroundPath);
    if (!rig.Control(foreground, "foreground"))
        return -1;
    CopyDataWindow reply;
    const std::vector<HWND> controls = FindMessageOnlyWindows(kSimControlProp, kSimControlMarker, rig.DriverPid());
    if (controls.empty())
        return -1;
    Json::Value clear;
    clear["clear"] = true;
    RequestSimDocument(controls.front(), "captured", reply, clear);
    for (const std::vector<uint8_t>& report :
         {sim::SimPenReport(0x81, 20000, 15000, pressure), sim::SimPenReport(0x80, 20000, 15000, 0)}) {
        Json::Value c;
        c["id"] = "A";
        for (uint8_t b : report)
            c["bytes"].append(b);
        if (!rig.Control(c, "report"))
            return -1;
    }
    int64_t found = -1;
    PumpUntil(
        [&] {
            const Json::Value captured = RequestSimDocument(controls.front(), "captured", reply);
            for (const Json::Value& m : JsonMember(captured, "mouse"))
                if (JsonUInt(m, "flags") == 0xC002)  // the first touch: absolute, virtual desk, left down
                    found = JsonInt64(m, "extra");
            return found >= 0;
        },
        10000);
    return found;
}

std::vector<std::wstring> ProfilePaths(const Json::Value& settings, const char* model)
{
    std::vector<std::wstring> paths;
    for (const Json::Value& app : JsonMember(JsonMember(settings, model), "Apps"))
        paths.push_back(Utf8ToWide(JsonString(app, "AppPath")));
    return paths;
}

// A folder at the root of drive C:, so its programs come first in the chooser's sorted list.
class RootFolder {
public:
    RootFolder() : path_(L"C:\\0" + UniqueName(L"nvx")) { CreateDirectoryChain(path_); }
    ~RootFolder() { RemoveTree(path_); }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

}  // namespace

// The program starts hidden in the tray ("no tablet" picture) and starts the driver from
// its folder; a second start brings the first copy's window forward and ends without a
// window, a log or a tray icon of its own.
TEST(Program, StartsInTheTrayAndASecondStartBringsItForward)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.Prepare());
    ASSERT_TRUE(rig.Start());
    EXPECT_FALSE(IsWindowVisible(rig.MainWindow()));
    EXPECT_TRUE(rig.WaitLog("Open PenCore"));
    EXPECT_TRUE(PumpUntil([] { return ReadTrayPicture() == TrayPicture::NoTablet; }, 10000));
    const std::vector<std::string> logBefore = rig.LogLines();

    PeerProcess second;
    ASSERT_TRUE(second.Start(rig.ProgramPath(), L""));
    DWORD code = 99;
    ASSERT_TRUE(second.WaitExit(20000, &code));
    EXPECT_EQ(0u, code);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(rig.MainWindow()) != FALSE; }, 10000));
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == rig.MainWindow(); }, 10000)) << "in front";
    EXPECT_EQ(rig.MainWindow(), FindMarkedWindow(rig.MarkName(), rig.MarkValue()));
    EXPECT_EQ(logBefore.size(), rig.LogLines().size()) << "the second copy wrote no log";
    EXPECT_TRUE(rig.Stop());
}

// Plugging a tablet shows the device view with its name and the "connected" tray picture;
// with two tablets the device list switches between them (the driver is told); unplugging
// the current one makes the other current, unplugging the last one shows the disconnected
// page.
TEST(Program, TabletsComeAndGoAndTheDeviceListSwitches)
{
    REQUIRE_XDOTOOL();
    ProgramRig rig;
    ASSERT_TRUE(rig.Prepare());
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Show());
    const Image32 disconnected = rig.CaptureWindow();
    const MainFrameMetrics m = ProgramMetrics();
    const POINT navigation = {kBorder + kNavBarWidth / 2, m.height / 2};
    EXPECT_NE(0xFFF8F8F8u, disconnected.At(navigation.x, navigation.y) | 0xFF000000);

    ASSERT_TRUE(rig.Plug("A", "NVX", "P106"));
    ASSERT_TRUE(rig.WaitLog("Device connected: Norvex P106"));
    EXPECT_TRUE(PumpUntil([] { return ReadTrayPicture() == TrayPicture::Connected; }, 10000));
    EXPECT_TRUE(PumpUntil(
        [&] { return ColourDelta(rig.CaptureWindow().At(navigation.x, navigation.y), 0xFFF8F8F8) < 4; }, 10000))
        << "the navigation bar of the device view";

    ASSERT_TRUE(rig.Plug("B", "NVX", "W140"));
    ASSERT_TRUE(rig.WaitLog("Device connected: Norvex W140"));
    const size_t switches = rig.DriverCommandCount(23);
    ASSERT_TRUE(XClick(DeviceButton(rig)));
    ASSERT_TRUE(PumpUntil([&] { return DeviceListOpen(rig, 2); }, 10000)) << "the device list is open";
    // The list is in the order of the tablets' interface paths.
    const Json::Value status = rig.Status();
    const int entry = StatusTabletPath(status, "A") < StatusTabletPath(status, "B") ? 0 : 1;
    const size_t before = rig.LogCount("Device connected: Norvex P106");
    ASSERT_TRUE(XClick(DeviceListEntry(rig, entry, 2)));
    ASSERT_TRUE(rig.WaitLog("Device connected: Norvex P106", before + 1));
    EXPECT_TRUE(PumpUntil([&] { return rig.DriverCommandCount(23) > switches; }, 10000))
        << "the driver is told which tablet was chosen";

    ASSERT_TRUE(rig.Unplug("A"));
    ASSERT_TRUE(rig.WaitLog("Device connected: Norvex W140", 2));
    ASSERT_TRUE(rig.Unplug("B"));
    ASSERT_TRUE(rig.WaitLog("No device connected"));
    EXPECT_TRUE(PumpUntil([] { return ReadTrayPicture() == TrayPicture::NoTablet; }, 10000));
    EXPECT_TRUE(PumpUntil(
        [&] { return ColourDelta(rig.CaptureWindow().At(navigation.x, navigation.y), 0xFFF8F8F8) > 16; }, 10000))
        << "the disconnected page again";
    EXPECT_TRUE(rig.Stop());
}

// A running program chosen in the application chooser gets a profile: the settings file
// holds it, the driver reloads, and the driver applies that profile while the program is
// in front (the profile has no curve of its own, the device section has one).
TEST(Program, ProfileOfARunningProgramIsUsedByTheDriver)
{
    REQUIRE_XDOTOOL();
    RootFolder apps;
    const std::wstring paint = apps.File(L"Paint.exe");
    ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_icon_app").c_str(), paint.c_str(), FALSE));
    PeerProcess running;
    ASSERT_TRUE(running.Start(paint, L"--timeout 120000", UniqueName(L"e2e_ready")));

    ProgramRig rig;
    ASSERT_TRUE(rig.Prepare(SettingsWithDeviceCurve()));
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Plug("A", "NVX", "P106"));
    ASSERT_TRUE(rig.WaitLog("Device connected: Norvex P106"));
    ASSERT_TRUE(rig.Show());

    const std::vector<std::wstring> offered = ListRunningProgramPaths(rig.program.Path());
    const auto at = std::find(offered.begin(), offered.end(), paint);
    ASSERT_NE(offered.end(), at);
    const int index = static_cast<int>(at - offered.begin());
    ASSERT_LT(index, 6) << "the program's row is in view";

    const size_t reloads = rig.DriverCommandCount(4);
    HWND chooser = OpenChooser(rig, 2);
    ASSERT_NE(nullptr, chooser);
    const RECT dialog = ScreenRect(chooser);
    ASSERT_TRUE(XClick({dialog.left + 100, dialog.top + 50 + 46 * index + 18}, 1, 2));
    ASSERT_TRUE(PumpUntil([&] { return ProfilePaths(rig.KeySettingsOnDisk(), "NVX_P106").size() == 1; }, 10000));
    EXPECT_EQ(std::vector<std::wstring>{paint}, ProfilePaths(rig.KeySettingsOnDisk(), "NVX_P106"));
    ASSERT_TRUE(PumpUntil([&] { return rig.DriverCommandCount(4) > reloads; }, 10000)) << "the driver reloads";

    const std::string path = StatusTabletPath(rig.Status(), "A");
    ASSERT_TRUE(PumpUntil([&] { return StatusOpenHandles(rig.Status(), path) > 0; }, 10000));
    const int p = 3000;
    const int64_t other = TouchPressure(rig, L"C:\\Apps\\Other.exe", p);
    const int64_t inPaint = TouchPressure(rig, paint, p);
    EXPECT_EQ(CurveValue(kDeviceCurve, p), other) << "the device's curve for other programs";
    EXPECT_NE(other, inPaint) << "the program's own profile while it is in front";
    EXPECT_TRUE(rig.Stop());
    running.Kill();
}

// A program file chosen with the chooser's browse button gets a profile; the delete button
// of the open profile list removes one; the settings file follows each change.
TEST(Program, ProfileFromAFileAndItsRemoval)
{
    REQUIRE_XDOTOOL();
    RootFolder apps;
    const std::wstring sketch = apps.File(L"Sketch.exe");
    ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_icon_app").c_str(), sketch.c_str(), FALSE));
    ProgramRig rig;
    ASSERT_TRUE(rig.Prepare(SettingsWithDeviceCurve()));
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Plug("A", "NVX", "P106"));
    ASSERT_TRUE(rig.WaitLog("Device connected: Norvex P106"));
    ASSERT_TRUE(rig.Show());

    HWND chooser = OpenChooser(rig, 2);
    ASSERT_NE(nullptr, chooser);
    const RECT dialog = ScreenRect(chooser);
    ASSERT_TRUE(XClick({dialog.left + 100, dialog.bottom - 20}));
    HWND files = WaitForProcessWindow(rig.Program().Pid(), L"#32770", 10000);
    ASSERT_NE(nullptr, files);
    // The file name goes into the dialog's name box and OK is pressed, again while the
    // dialog is still there (it may not have taken the first one while it was being made).
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (IsWindow(files)) {
                HWND name = GetDlgItem(files, 0x47C);  // the file name box (cmb13), an edit inside it
                if (HWND inner = name ? FindWindowExW(name, nullptr, L"Edit", nullptr) : nullptr)
                    name = inner;
                if (!name)
                    name = GetDlgItem(files, 0x480);  // edt1
                if (name) {
                    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(sketch.c_str()));
                    PostMessageW(files, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetDlgItem(files, IDOK)));
                }
            }
            return ProfilePaths(rig.KeySettingsOnDisk(), "NVX_P106").size() == 1;
        },
        15000));
    EXPECT_EQ(std::vector<std::wstring>{sketch}, ProfilePaths(rig.KeySettingsOnDisk(), "NVX_P106"));

    // Rows: all programs, Sketch, add.
    const size_t reloads = rig.DriverCommandCount(4);
    HWND drop = OpenProfileList(rig);
    ASSERT_NE(nullptr, drop);
    ASSERT_TRUE(XMove(ProfileRow(drop, 1)));
    ASSERT_TRUE(XClick(ProfileRowDelete(drop, 1)));
    ASSERT_TRUE(PumpUntil([&] { return ProfilePaths(rig.KeySettingsOnDisk(), "NVX_P106").empty(); }, 10000));
    EXPECT_TRUE(PumpUntil([&] { return rig.DriverCommandCount(4) > reloads; }, 10000)) << "the driver reloads";
    EXPECT_TRUE(rig.Stop());
}

// The tray icon's menu ends the program, which ends its driver. A "ScreenTune.exe" the user
// started on their own (it may hold unsaved work) is left running.
TEST(Program, TrayMenuExitEndsTheProgramAndTheDriver)
{
    REQUIRE_XDOTOOL();
    ProgramRig rig;
    ASSERT_TRUE(rig.Prepare());
    TempDir users(L"e2euser");
    const std::wstring screenTune = users.File(L"ScreenTune.exe");
    ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_sleeper").c_str(), screenTune.c_str(), FALSE));
    PeerProcess usersOwn;
    ASSERT_TRUE(usersOwn.Start(screenTune, L"--timeout 120000", UniqueName(L"e2e_screentune")));
    ASSERT_TRUE(rig.Start());
    const DWORD driver = rig.DriverPid();
    ASSERT_NE(0u, driver);
    ASSERT_TRUE(PumpUntil([] { return ReadTrayPicture() == TrayPicture::NoTablet; }, 10000));
    ASSERT_TRUE(XClick(kTrayIconPoint, 3));
    HWND menu = WaitForProcessWindow(rig.Program().Pid(), L"ZMenuUI", 8000);
    ASSERT_NE(nullptr, menu);
    const RECT rc = ScreenRect(menu);
    ASSERT_TRUE(XClick({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
    DWORD code = 99;
    ASSERT_TRUE(rig.Program().WaitExit(15000, &code));
    EXPECT_EQ(0u, code);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, driver);
    if (process) {
        EXPECT_TRUE(PumpUntil([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, 15000))
            << "the driver ends with the program";
        CloseHandle(process);
    }
    EXPECT_TRUE(PumpUntil([] { return ReadTrayPicture() == TrayPicture::None; }, 10000)) << "the tray icon is gone";
    EXPECT_TRUE(usersOwn.Running()) << "the user's own ScreenTune.exe runs on";
    usersOwn.Kill();
}

// A driver that stops answering never freezes the program: its window keeps answering
// while the program's sends to the driver time out, and the program still ends.
TEST(Program, AHungDriverNeverFreezesTheWindow)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.Prepare(Json::Value(), false));
    MarkerWindowPeer hung;
    ASSERT_TRUE(hung.Start(kPenCoreWndProp, kPenCoreMarkerValue, false, rig.program.File(L"hung.rec"), L"--no-pump"));
    ASSERT_TRUE(rig.Start(false));
    HWND window = rig.MainWindow();

    // A display change: the program tells the driver to end (a send on its window's thread).
    PostMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800));
    for (int i = 0; i < 3; ++i) {
        DWORD_PTR result = 0;
        EXPECT_NE(0, SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result)) << "round " << i;
    }
    ASSERT_TRUE(rig.Show()) << "the window comes up and paints while the driver hangs";
    EXPECT_TRUE(hung.Process().Running());
    EXPECT_TRUE(hung.Records().empty()) << "the hung window never took a message";

    PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD code = 99;
    EXPECT_TRUE(rig.Program().WaitExit(20000, &code)) << "the exit completes";
    hung.Stop();
}
