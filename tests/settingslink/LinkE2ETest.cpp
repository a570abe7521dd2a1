// The driver link against a running driver: PenCoreSim, copied as PenCore.exe into a
// program folder of the test's own, is started by the link itself and runs as a separate
// process on simulated tablets; the settings window is a window of this test.
#include "LinkHarness.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/DriverProtocol.h"
#include "settings/core/PageController.h"
#include "settings/core/ProfileList.h"

#include "common/BrandConfig.h"
#include "common/JsonRead.h"
#include "common/PenCoreWnd.h"
#include "settings/core/KeySettings.h"
#include "common/Util.h"
#include "driver/road/Pressure.h"
#include "pencoresim/SimControl.h"
#include "sim/SimTablet.h"
#include "support/Wait.h"
#include "support/PeerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace {

const DWORD kFirstTouch = 0xC002;  // MOUSEEVENTF_ABSOLUTE | VIRTUALDESK | LEFTDOWN

size_t CountOf(const std::vector<int>& commands, int cmd)
{
    return static_cast<size_t>(std::count(commands.begin(), commands.end(), cmd));
}

// The settings file on disk.
Json::Value KeySettingsOnDisk()
{
    Json::Value document;
    Json::Reader().parse(ReadWholeFile(GetKeySettingsPath()).c_str(), document, false);
    return document;
}

struct Touch {
    DWORD flags = 0;
    int dx = 0, dy = 0;
    int64_t pressure = 0;
};

// One touch of the pen at (x, y) with pressure p, then its lift; the first-touch record.
Touch TouchOnce(LinkRig& rig, const char* id, int x, int y, uint16_t p)
{
    Touch touch;
    rig.Captured(true);
    Json::Value c;
    c["id"] = id;
    for (const std::vector<uint8_t>& report : {sim::SimPenReport(0x81, x, y, p), sim::SimPenReport(0x80, x, y, 0)}) {
        c["bytes"] = Json::Value(Json::arrayValue);
        for (uint8_t b : report)
            c["bytes"].append(b);
        if (!rig.Control(c, "report"))
            return touch;
    }
    Json::Value captured;
    PumpUntil(
        [&] {
            captured = rig.Captured(false);
            return JsonMember(captured, "mouse").size() >= 2;
        },
        30000);
    for (const Json::Value& m : JsonMember(captured, "mouse")) {
        if (JsonUInt(m, "flags") == kFirstTouch) {
            touch.flags = kFirstTouch;
            touch.dx = JsonInt(m, "dx");
            touch.dy = JsonInt(m, "dy");
            touch.pressure = JsonInt64(m, "extra");
        }
    }
    return touch;
}

// Waits until the driver has taken `count` reload commands (handled in order with the
// control channel, so the new settings apply to every later report).
bool WaitReloads(LinkRig& rig, size_t count)
{
    return PumpUntil([&] { return CountOf(rig.DriverCommands(), 4) >= count; }, 15000);
}

int CurveValue(const PressureCurvePoints& curve, int pressure)
{
    std::vector<int> table;
    BuildPressureTable(&curve, table);
    return table.at(std::min(pressure, 8192));
}

}  // namespace

// No driver runs: the link starts PenCore.exe from the program folder with the command
// line {"BrandName", "CfgWnd", "DataPath"}, registers with the driver on a later tick,
// and at its stop the driver gets the exit command and ends.
TEST(DriverLink, StartsTheDriverRegistersAndEndsIt)
{
    LinkRig rig;
    ASSERT_TRUE(rig.Prepare());
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitRegistered());

    const std::vector<Json::Value> launches = rig.host->Launches();
    ASSERT_FALSE(launches.empty());
    Json::Value expected;
    expected["BrandName"] = WideToUtf8(GetBrandName());
    expected["CfgWnd"] = static_cast<Json::Int64>(rig.window.Value());
    expected["DataPath"] = WideToUtf8(rig.data.Path());
    EXPECT_EQ(Json::FastWriter().write(expected), Json::FastWriter().write(launches[0]));
    const std::wstring raw = rig.host->RawLaunches()[0];
    EXPECT_EQ(0u, raw.find(L"Json=")) << "the command line carries the text alone";
    EXPECT_EQ(std::wstring::npos, raw.find(L'"'));
    EXPECT_EQ(rig.program.File(L"PenCore.exe"), rig.link->DriverProgramPath());

    // Registered again on every tick, not started again; no tablet, so nothing became
    // current.
    const size_t registrations = CountOf(rig.DriverCommands(), 2);
    PumpUntil([&] { return CountOf(rig.DriverCommands(), 2) >= registrations + 2; }, 15000);
    EXPECT_GE(CountOf(rig.DriverCommands(), 2), registrations + 2);
    EXPECT_EQ(launches.size(), rig.host->Launches().size());
    EXPECT_EQ(0u, rig.bus.Count(BusEvent::kDevConnected));
    EXPECT_TRUE(GetCurrentUuid().empty());

    const DWORD pid = rig.DriverPid();
    ASSERT_NE(0u, pid);
    rig.link->Stop();
    EXPECT_TRUE(rig.WaitDriverExit(pid));
}

// Plugging, a second tablet, the user's choice, unplugging: the current tablet and the
// described list follow the driver; a model without a key layout is never described.
TEST(DriverLink, TabletsComeAndGo)
{
    LinkRig rig;
    ASSERT_TRUE(rig.Prepare());
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitRegistered());

    ASSERT_TRUE(rig.Control(SimTabletJson("A", "NVX", "P106"), "add"));
    ASSERT_TRUE(rig.bus.WaitFor(BusEvent::kDevConnected, 1));
    const std::wstring pathA = Utf8ToWide(rig.TabletPath("A"));
    DeviceRecord current = GetCurrentDevice();
    EXPECT_EQ(pathA, current.uuid);
    EXPECT_EQ(L"NVX_P106", current.deviceType);
    EXPECT_EQ(50800, current.maxX);
    EXPECT_EQ(8191, current.maxP);
    EXPECT_EQ(L"Norvex P106", current.productNameAbroad);
    EXPECT_EQ(L"PN06", current.penType);
    EXPECT_EQ(1, current.multiKeyCount);
    EXPECT_FALSE(current.HasCapability(DevCapMonitor));
    EXPECT_EQ(-1, GetCurrentAppIndex());
    EXPECT_EQ(std::vector<std::wstring>{pathA}, rig.link->ListDevices());
    EXPECT_TRUE(JsonMember(UserKeySettings(), "NVX_P106").isObject());

    // A second tablet becomes current although the first remains; being a battery
    // tablet, it is asked for its charge whenever it is made current, also when it is
    // chosen while already current (which announces nothing).
    ASSERT_TRUE(rig.Control(SimTabletJson("B", "NVX", "W140"), "add"));
    ASSERT_TRUE(rig.bus.WaitFor(BusEvent::kDevConnected, 2));
    const std::wstring pathB = Utf8ToWide(rig.TabletPath("B"));
    current = GetCurrentDevice();
    EXPECT_EQ(pathB, current.uuid);
    EXPECT_TRUE(current.HasCapability(DevCapBattery));
    EXPECT_EQ(2u, rig.link->ListDevices().size());
    Json::Value chooseB;
    chooseB["UUID"] = WideToUtf8(pathB);
    PostCmdMsg(BusEvent::kSwitchDev, chooseB);
    ASSERT_TRUE(PumpUntil([&] { return CountOf(rig.DriverCommands(), 17) >= 2; }, 15000));
    EXPECT_EQ(2u, rig.bus.Count(BusEvent::kDevConnected));

    // A model without a layout: listed by the driver in every cycle, never asked about.
    ASSERT_TRUE(rig.Control(SimTabletJson("C", "NVX", "X999"), "add"));
    rig.WaitStatus([](const Json::Value& s) { return StatusDevicePaths(s).size() == 3; });
    const size_t registrations = CountOf(rig.DriverCommands(), 2);
    const size_t descriptions = CountOf(rig.DriverCommands(), 3);
    PumpUntil([&] { return CountOf(rig.DriverCommands(), 2) >= registrations + 3; }, 15000);
    EXPECT_EQ(descriptions, CountOf(rig.DriverCommands(), 3));
    EXPECT_EQ(2u, rig.link->ListDevices().size());

    // The device list's choice.
    Json::Value choice;
    choice["UUID"] = WideToUtf8(pathA);
    PostCmdMsg(BusEvent::kSwitchDev, choice);
    ASSERT_TRUE(rig.bus.WaitFor(BusEvent::kDevConnected, 3));
    EXPECT_EQ(pathA, GetCurrentUuid());
    const std::vector<int> commands = rig.DriverCommands();
    EXPECT_EQ(2u, CountOf(commands, 23));
    EXPECT_EQ(3u, CountOf(commands, 8)) << "each tablet made current is announced\ndriver's journal (ours "
                                            << rig.window.Value() << "):\n"
                                            << rig.DriverJournal() << "heard:\n"
                                            << rig.window.heard;

    // The current tablet leaves: the other described one takes its place.
    Json::Value unplugA;
    unplugA["id"] = "A";
    ASSERT_TRUE(rig.Control(unplugA, "unplug"));
    ASSERT_TRUE(rig.bus.WaitFor(BusEvent::kDevConnected, 4))
        << "the other tablet did not become current; driver's journal (ours " << rig.window.Value() << "):\n"
        << rig.DriverJournal() << "heard:\n"
        << rig.window.heard;
    EXPECT_EQ(pathB, GetCurrentUuid());
    EXPECT_EQ(std::vector<std::wstring>{pathB}, rig.link->ListDevices());

    // The last described tablet leaves.
    Json::Value unplugB;
    unplugB["id"] = "B";
    ASSERT_TRUE(rig.Control(unplugB, "unplug"));
    ASSERT_TRUE(rig.bus.WaitFor(BusEvent::kDevDisConnected, 1));
    EXPECT_TRUE(GetCurrentUuid().empty());
    EXPECT_TRUE(GetCurrentDevice().deviceType.empty());
    EXPECT_TRUE(rig.link->ListDevices().empty());
    EXPECT_EQ(4u, rig.bus.Count(BusEvent::kDevConnected));
}

// Every sample model of data.rs is reachable from the simulated tablet and described
// with its capabilities; each gets its default settings section.
TEST(DriverLink, EverySampleModelIsDescribed)
{
    Json::Value startup;
    startup["SimTablets"].append(SimTabletJson("P", "NVX", "P106"));
    startup["SimTablets"].append(SimTabletJson("M", "NVX", "M156"));
    startup["SimTablets"].append(SimTabletJson("K", "DARVO", "K201"));
    startup["SimTablets"].append(SimTabletJson("W", "NVX", "W140"));
    LinkRig rig;
    ASSERT_TRUE(rig.Prepare(startup));
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.bus.WaitFor(BusEvent::kDevConnected, 4));
    ASSERT_EQ(4u, rig.link->ListDevices().size());
    const std::vector<std::wstring> listed = rig.link->ListDevices();
    EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), GetCurrentUuid())) << "the last one described";

    const struct {
        const char* id;
        const wchar_t* model;
        uint32_t flags;  // of DevCapMonitor, DevCapTouchMonitor, DevCapBattery, DevCapWireless, DevCapBluetooth
        int multiKeys;
        int firstKeyType;
        const wchar_t* pen;
        bool keypad;
    } models[] = {
        {"P", L"NVX_P106", 0, 1, 2, L"PN06", false},
        {"M", L"NVX_M156", DevCapMonitor | DevCapTouchMonitor, 0, 0, L"PN06", false},
        {"K", L"DARVO_K201", 0, 1, 2, L"", true},
        {"W", L"NVX_W140", DevCapBattery | DevCapWireless | DevCapBluetooth, 2, 4, L"PN06", false},
    };
    const uint32_t watched = DevCapMonitor | DevCapTouchMonitor | DevCapBattery | DevCapWireless | DevCapBluetooth;
    for (const auto& m : models) {
        SCOPED_TRACE(m.id);
        DeviceRecord record;
        ASSERT_TRUE(FindDevice(Utf8ToWide(rig.TabletPath(m.id)), record));
        EXPECT_EQ(m.model, record.deviceType);
        EXPECT_EQ(m.flags, record.capabilityFlags & watched);
        EXPECT_EQ(m.multiKeys, record.multiKeyCount);
        EXPECT_EQ(m.firstKeyType, record.multiKeyTypes[0]);
        EXPECT_EQ(m.pen, record.penType);
        EXPECT_EQ(m.keypad, IsKeypadModel(record.deviceType));
        EXPECT_FALSE(record.productNameAbroad.empty());
        EXPECT_TRUE(JsonMember(UserKeySettings(), WideToUtf8(m.model).c_str()).isObject());
    }
}

// A mapping stored through the page controller reaches the file and, through the reload
// command, the pen road: the same pen point lands mirrored once the tablet is turned.
TEST(DriverLink, SettingsChangeReachesThePenRoad)
{
    Json::Value settings;
    settings["NVX_P106"] = WholeTabletSection(0);
    Json::Value startup;
    startup["SimTablets"].append(SimTabletJson("A", "NVX", "P106"));
    startup["SimScreens"] = OneScreenList();
    LinkRig rig;
    ASSERT_TRUE(rig.Prepare(startup, settings));
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.bus.WaitFor(BusEvent::kDevConnected, 1));
    const std::string path = rig.TabletPath("A");
    rig.WaitStatus([&](const Json::Value& s) { return StatusOpenHandles(s, path) > 0; });

    const Touch before = TouchOnce(rig, "A", 12700, 7937, 3000);  // a quarter of the way in
    ASSERT_EQ(kFirstTouch, before.flags);

    ScreenMapping mapping;
    ASSERT_TRUE(LoadCurrentScreenMapping(mapping));
    mapping.rotateAngle = 180;
    const size_t reloads = CountOf(rig.DriverCommands(), 4);
    SaveMappingSettings(mapping);
    EXPECT_EQ(180, KeySettingsOnDisk()["NVX_P106"]["RotateAngle"].asInt());
    ASSERT_TRUE(WaitReloads(rig, reloads + 1));

    const Touch after = TouchOnce(rig, "A", 12700, 7937, 3000);
    ASSERT_EQ(kFirstTouch, after.flags);
    EXPECT_LE(std::abs(before.dx + after.dx - 65535), 1) << before.dx << " " << after.dx;
    EXPECT_LE(std::abs(before.dy + after.dy - 65535), 1) << before.dy << " " << after.dy;
}

// A profile added for a program, given its own pressure curve: the driver applies that
// curve while the program is in front, and the device's curve otherwise.
TEST(DriverLink, ProfileAddedForAnApplicationIsUsedForIt)
{
    const PressureCurvePoints soft{1000, 4000, 4000, 7500};
    const PressureCurvePoints hard{5000, 500, 7500, 3000};
    Json::Value section = WholeTabletSection(0);
    section["Ctr0X"] = soft.ctr0x;
    section["Ctr0Y"] = soft.ctr0y;
    section["Ctr1X"] = soft.ctr1x;
    section["Ctr1Y"] = soft.ctr1y;
    Json::Value settings;
    settings["NVX_P106"] = section;
    Json::Value startup;
    startup["SimTablets"].append(SimTabletJson("A", "NVX", "P106"));
    startup["SimScreens"] = OneScreenList();
    LinkRig rig;
    ASSERT_TRUE(rig.Prepare(startup, settings));
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.bus.WaitFor(BusEvent::kDevConnected, 1));
    const std::string path = rig.TabletPath("A");
    rig.WaitStatus([&](const Json::Value& s) { return StatusOpenHandles(s, path) > 0; });

    // The program, chosen in the application chooser.
    const std::wstring program = rig.data.File(L"Paint.exe");
    ASSERT_TRUE(WriteWholeFile(program, "MZ"));
    const size_t reloads = CountOf(rig.DriverCommands(), 4);
    ASSERT_TRUE(AddProfileForApp(program));
    ASSERT_TRUE(rig.bus.WaitFor(BusEvent::kAddOneNewApp));
    const ProfileListModel list = BuildProfileList();
    SelectProfileRow(list, FindProfileRow(list, program));
    ASSERT_EQ(0, GetCurrentAppIndex());
    PenSettings pen;
    ASSERT_TRUE(LoadCurrentPenSettings(pen));
    pen.ctr0X = hard.ctr0x;
    pen.ctr0Y = hard.ctr0y;
    pen.ctr1X = hard.ctr1x;
    pen.ctr1Y = hard.ctr1y;
    SavePenSettings(pen);
    ASSERT_TRUE(WaitReloads(rig, reloads + 2)) << "one reload for the addition, one for the curve";
    const Json::Value onDisk = KeySettingsOnDisk();
    const Json::Value& app = onDisk["NVX_P106"]["Apps"][0];
    EXPECT_EQ(WideToUtf8(program), app["AppPath"].asString());
    EXPECT_EQ(hard.ctr0x, app["Ctr0X"].asInt());

    const int p = 3000;
    ASSERT_NE(CurveValue(soft, p), CurveValue(hard, p));
    struct Case {
        DWORD pid;
        std::wstring path;
        int pressure;
    } cases[] = {{4100, program, CurveValue(hard, p)}, {4200, L"C:\\Apps\\Other.exe", CurveValue(soft, p)}};
    for (const Case& c : cases) {
        Json::Value foreground;
        foreground["pid"] = static_cast<Json::UInt>(c.pid);
        foreground["path"] = WideToUtf8(c.path);
        ASSERT_TRUE(rig.Control(foreground, "foreground"));
        const Touch touch = TouchOnce(rig, "A", 20000, 15000, p);
        ASSERT_EQ(kFirstTouch, touch.flags);
        EXPECT_EQ(c.pressure, touch.pressure) << WideToUtf8(c.path);
    }
}

// A change of the display configuration ends the driver; the next tick starts a new one,
// which registers.
TEST(DriverLink, DisplayChangeRestartsTheDriver)
{
    LinkRig rig;
    ASSERT_TRUE(rig.Prepare());
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitRegistered());
    const DWORD first = rig.DriverPid();
    ASSERT_NE(0u, first);

    PostCmdMsg(BusEvent::kScreenTuneChanged, Json::Value());
    ASSERT_TRUE(rig.WaitDriverExit(first));
    ASSERT_TRUE(PumpUntil([&] { return rig.DriverPid() != 0 && rig.DriverPid() != first; }, 15000));
    EXPECT_TRUE(rig.WaitRegistered());
    EXPECT_GE(rig.host->Launches().size(), 2u);
}

// The driver's window is looked for among all windows once and then only checked before
// each use: commands, and the registrations of every tick, go out without a search; a
// driver that ended and started again is found anew, and then kept in the same way.
TEST(DriverLink, TheDriversWindowIsFoundOnceAndFoundAgainAfterARestart)
{
    LinkRig rig;
    ASSERT_TRUE(rig.Prepare());
    ASSERT_TRUE(rig.Start(50));
    ASSERT_TRUE(rig.WaitRegistered());
    const DWORD first = rig.DriverPid();
    ASSERT_NE(0u, first);

    auto commandsTaken = [&rig](size_t count) {
        const size_t before = CountOf(rig.DriverCommands(), 17);
        for (size_t i = 0; i < count; ++i) {
            if (!rig.link->SendCmdToDriver(std::wstring(), DriverCmd::CmdQueryPower, rig.window.Handle()))
                return false;
        }
        return PumpUntil([&] { return CountOf(rig.DriverCommands(), 17) >= before + count; }, 15000);
    };
    const long searches = rig.host->Searches();
    const size_t registrations = CountOf(rig.DriverCommands(), 2);
    ASSERT_TRUE(commandsTaken(64));
    ASSERT_TRUE(PumpUntil([&] { return CountOf(rig.DriverCommands(), 2) >= registrations + 3; }, 15000));
    EXPECT_EQ(searches, rig.host->Searches());

    PostCmdMsg(BusEvent::kScreenTuneChanged, Json::Value());
    ASSERT_TRUE(rig.WaitDriverExit(first));
    ASSERT_TRUE(PumpUntil([&] { return rig.DriverPid() != 0 && rig.DriverPid() != first; }, 15000));
    ASSERT_TRUE(rig.WaitRegistered());
    ASSERT_TRUE(commandsTaken(1));
    const long again = rig.host->Searches();
    EXPECT_GT(again, searches);
    ASSERT_TRUE(commandsTaken(64));
    EXPECT_EQ(again, rig.host->Searches());
}

// A driver that takes each command a second and a half late (busy with other work
// meanwhile) while its key notifications come: the settings window, waiting in its send
// to the driver, takes no message all that time, and every notification still reaches
// it, in order.
TEST(DriverLink, KeyNoticesReachTheSettingsWindowWhileItWaitsOnASlowDriver)
{
    Json::Value startup;
    startup["SimTablets"].append(SimTabletJson("A", "NVX", "P106"));
    LinkRig rig;
    ASSERT_TRUE(rig.Prepare(startup, KeyNoticeSettings()));
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.bus.WaitFor(BusEvent::kDevConnected, 1));
    const std::string path = rig.TabletPath("A");
    rig.WaitStatus([&](const Json::Value& s) { return StatusOpenHandles(s, path) > 0; });
    const std::vector<HWND> controls = FindMessageOnlyWindows(kSimControlProp, kSimControlMarker, rig.DriverPid());
    ASSERT_EQ(1u, controls.size());
    const HWND control = controls[0];
    auto press = [control](uint8_t kind, uint32_t mask) {
        Json::Value report;
        report["cmd"] = "report";
        report["id"] = "A";
        for (uint8_t b : sim::SimKeyReport(kind, mask))
            report["bytes"].append(b);
        return SendSimControl(control, report);
    };

    Json::Value slow;
    slow["ms"] = 1500;
    ASSERT_TRUE(rig.Control(slow, "slow"));
    std::vector<std::string> expected;
    for (int round = 0; round < 3; ++round) {
        // From here until its send returns this thread takes no message: the keys are
        // pressed from another thread while the link waits on the driver.
        std::atomic<bool> pressed{true};
        std::thread keys([&] {
            for (uint32_t mask : {kNoticeGroupKey, 0u, kNoticeShowKey, 0u})
                pressed = press(0xE0, mask) && pressed;
            pressed = press(0xE2, 0) && pressed;
        });
        rig.link->SendCmdToDriver(std::wstring(), DriverCmd::CmdQueryPower, rig.window.Handle());
        keys.join();
        ASSERT_TRUE(pressed.load());
        expected.insert(expected.end(), {"263 g" + std::to_string((round + 1) % 3), "264", "267"});
    }
    slow["ms"] = 0;
    ASSERT_TRUE(rig.Control(slow, "slow"));
    EXPECT_TRUE(PumpUntil([&] { return rig.window.notices.size() >= expected.size(); }, 30000));
    EXPECT_EQ(expected, rig.window.notices) << "heard:\n" << rig.window.heard;
}

namespace {

// A "driver" that is whatever window the test gives.
class WindowDriverHost : public IDriverHost {
public:
    explicit WindowDriverHost(HWND window) : window_(window) {}
    HWND FindDriverWindow() override { return window_; }
    bool LaunchDriver(const std::wstring&, const std::wstring&, DWORD& error) override
    {
        error = ERROR_FILE_NOT_FOUND;
        return false;
    }

private:
    HWND window_;
};

}  // namespace

// A driver that has stopped handling messages: the program's own sends give up, its bus
// and tick go on, and stopping the link (the exit) completes although the registration
// job may still be waiting on the driver.
TEST(DriverLink, AHungDriverNeitherFreezesTheProgramNorHoldsUpItsExit)
{
    TempDir data(L"lnkhung");
    SetUserDataDir(data.Path());
    MarkerWindowPeer hung;
    ASSERT_TRUE(hung.Start(kPenCoreWndProp, kPenCoreMarkerValue, false, data.File(L"hung.rec"), L"--no-pump"));
    BusRecorder bus;
    SettingsWindowStandIn window;
    DriverLinkEnv env;
    env.host = std::make_shared<WindowDriverHost>(hung.Window());
    env.sendTimeoutMs = 500;
    env.stopWaitMs = 100;
    env.tickMs = 50;
    {
        ZVirtualDevice link(env);
        link.SetWindow(window.Handle());
        ASSERT_TRUE(link.Start());
        EXPECT_FALSE(link.SendCmdToDriver(L"", DriverCmd::CmdReloadSettings, window.Handle()));
        PostCmdMsg(BusEvent::kUIConfigChanged, Json::Value());  // the link sends the reload on the bus
        PostCmdMsg(L"Probe", Json::Value(1));
        EXPECT_TRUE(bus.WaitFor(L"Probe"));
        EXPECT_EQ(1u, bus.Count(BusEvent::kUIConfigChanged));
        link.Stop();
    }
    EXPECT_TRUE(hung.Process().Running());
    EXPECT_TRUE(hung.Records().empty()) << "the hung window never took a message";
    hung.Stop();
}

namespace {

// A driver stand-in: a message-only window on a thread of its own, which hands every
// WM_COPYDATA to `onCommand` there. The window goes when the stand-in does, or when the
// handler destroys it.
class StandInDriver {
public:
    using Handler = std::function<void(HWND window, const COPYDATASTRUCT* data)>;
    explicit StandInDriver(Handler onCommand) : onCommand_(std::move(onCommand))
    {
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this] { Run(); });
        WaitForSingleObject(ready_, 10000);
    }
    ~StandInDriver()
    {
        if (window_)
            PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
        CloseHandle(ready_);
    }
    HWND Window() const { return window_; }

private:
    void Run()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &StandInDriver::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"NvxStandInDriver";
        RegisterClassW(&wc);
        HWND window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                      nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        window_ = window;
        SetEvent(ready_);
        MSG msg;
        while (window && GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
    }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<StandInDriver*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (message == WM_DESTROY) {
            if (self)
                self->window_ = nullptr;
            PostQuitMessage(0);
        }
        if (message != WM_COPYDATA || !self)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        self->onCommand_(hwnd, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        return TRUE;
    }

    Handler onCommand_;
    std::atomic<HWND> window_{nullptr};
    HANDLE ready_ = nullptr;
    std::thread thread_;
};

int CommandOf(const COPYDATASTRUCT* data)
{
    Json::Value document;
    if (!data || !data->lpData ||
        !Json::Reader().parse(static_cast<const char*>(data->lpData),
                              static_cast<const char*>(data->lpData) + data->cbData, document, false))
        return 0;
    return JsonInt(document, "cmd");
}

// Finds the stand-in while its window lives; keeps the link's worker thread (the thread
// that looks for the driver besides the test's) and counts the driver starts asked for.
class ExitDriverHost : public IDriverHost {
public:
    ExitDriverHost() : testThread_(GetCurrentThreadId()), launched_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~ExitDriverHost() override
    {
        CloseHandle(launched_);
        if (worker_)
            CloseHandle(worker_);
    }
    std::atomic<HWND> driver{nullptr};
    std::atomic<int> launches{0};

    HWND FindDriverWindow() override
    {
        if (GetCurrentThreadId() != testThread_) {
            std::lock_guard<std::mutex> hold(lock_);
            if (!worker_)
                worker_ = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
        }
        HWND window = driver.load();
        return window && IsWindow(window) ? window : nullptr;
    }
    bool LaunchDriver(const std::wstring&, const std::wstring&, DWORD& error) override
    {
        ++launches;
        SetEvent(launched_);
        error = ERROR_FILE_NOT_FOUND;
        return false;
    }
    // Waits until the worker asked for a start or ended (the driver gone meanwhile).
    void WaitStartOrWorkerEnd()
    {
        HANDLE worker = nullptr;
        {
            std::lock_guard<std::mutex> hold(lock_);
            worker = worker_;
        }
        HANDLE waits[2] = {launched_, worker};
        WaitForMultipleObjects(worker ? 2 : 1, waits, FALSE, 15000);
    }

private:
    const DWORD testThread_;
    HANDLE launched_;
    std::mutex lock_;
    HANDLE worker_ = nullptr;
};

}  // namespace

// The link stops while its worker's period is due over and over: the driver, ending on the
// exit command, is not started again by a run of the worker that finds it gone. (The
// stand-in ends as the driver does and answers only once the worker has asked for a new
// driver or has ended.)
TEST(DriverLink, ExitStartsNoNewDriver)
{
    TempDir data(L"lnkexit");
    SetUserDataDir(data.Path());
    SettingsWindowStandIn window;
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        auto host = std::make_shared<ExitDriverHost>();
        std::atomic<int> registrations{0};
        StandInDriver driver([&](HWND self, const COPYDATASTRUCT* data) {
            const int cmd = CommandOf(data);
            if (cmd == static_cast<int>(DriverCmd::CmdRegisterCfgWnd))
                ++registrations;
            if (cmd != static_cast<int>(DriverCmd::CmdExitDriverAtStop))
                return;
            DestroyWindow(self);
            host->WaitStartOrWorkerEnd();
        });
        ASSERT_NE(nullptr, driver.Window());
        host->driver = driver.Window();
        DriverLinkEnv env;
        env.host = host;
        env.tickMs = 1;
        env.sendTimeoutMs = 20000;
        ZVirtualDevice link(env);
        link.SetWindow(window.Handle());
        ASSERT_TRUE(link.Start());
        ASSERT_TRUE(PumpUntil([&] { return registrations.load() >= 2; }, 10000));
        link.Stop();
        EXPECT_FALSE(IsWindow(host->driver.load())) << "the exit command reached the driver";
        EXPECT_EQ(0, host->launches.load()) << "a driver was started after the exit";
    }
}

namespace {

// A driver stand-in that, while it handles a command, sends a device list to the settings
// window itself, as any other process may do at that moment; notes whether the settings
// window took it before the driver answered.
class TalkingDriver {
public:
    explicit TalkingDriver(HWND settings)
        : settings_(settings), driver_([this](HWND, const COPYDATASTRUCT*) { Talk(); })
    {
    }
    HWND Window() const { return driver_.Window(); }
    bool Answered() const { return answered_; }

private:
    void Talk()
    {
        const std::string text = "{\"cmd\":257,\"param\":{}}";
        COPYDATASTRUCT data = {};
        data.dwData = kSettingsChannelCode;
        data.cbData = static_cast<DWORD>(text.size());
        data.lpData = const_cast<char*>(text.data());
        DWORD_PTR result = 0;
        answered_ = SendMessageTimeoutW(settings_, WM_COPYDATA, kSettingsChannelCode, reinterpret_cast<LPARAM>(&data),
                                        SMTO_NORMAL, 1000, &result) != 0;
    }

    HWND settings_;
    std::atomic<bool> answered_{false};
    StandInDriver driver_;
};

}  // namespace

// A message that reaches the settings window while the link waits on the driver is not
// handled inside that wait: handled there, it could send again and wait again, and a steady
// stream from several senders would nest ever deeper until the window's thread ran out of
// stack.
TEST(DriverLink, AMessageSentWhileTheLinkWaitsOnTheDriverIsNotHandledInsideTheWait)
{
    TempDir data(L"lnknest");
    SetUserDataDir(data.Path());
    SettingsWindowStandIn window;
    TalkingDriver driver(window.Handle());
    ASSERT_NE(nullptr, driver.Window());
    DriverLinkEnv env;
    env.host = std::make_shared<WindowDriverHost>(driver.Window());
    env.sendTimeoutMs = 10000;
    ZVirtualDevice link(env);
    link.SetWindow(window.Handle());
    EXPECT_TRUE(link.SendCmdToDriver(L"", DriverCmd::CmdReloadSettings, window.Handle()));
    EXPECT_TRUE(window.heard.empty()) << "handled inside the send:\n" << window.heard;
    EXPECT_FALSE(driver.Answered());
}
