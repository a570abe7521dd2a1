// The settings command channel across a real process boundary: PenCoreSim runs the
// driver with simulated tablets, this process sends the settings program's commands
// to the driver's main window and receives the answers, notifications and calibration
// points on its own windows.
#include "ChannelHarness.h"

#include "common/JsonRead.h"
#include "common/PenCoreWnd.h"
#include "common/Util.h"

#include "sim/SimTablet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

const ULONG_PTR kProtocol = 20200707;
const DWORD kFirstTouch = 0xC002;  // MOUSEEVENTF_ABSOLUTE | VIRTUALDESK | LEFTDOWN

// Answers of one kind that reached a window, parsed.
std::vector<Json::Value> Answers(const CopyDataWindow& window, int cmd)
{
    std::vector<Json::Value> out;
    for (const ReceivedCopy& r : window.With(kProtocol)) {
        Json::Value d = ParseChannelText(r.bytes);
        if (JsonInt(d, "cmd") == cmd)
            out.push_back(d);
    }
    return out;
}

// Every settings message sent by the driver: wParam and dwData 20200707, the styled
// text without a NUL.
void ExpectChannelFormat(const ReceivedCopy& r)
{
    EXPECT_EQ(kProtocol, static_cast<ULONG_PTR>(r.wParam));
    EXPECT_EQ(kProtocol, r.dwData);
    ASSERT_FALSE(r.bytes.empty());
    EXPECT_NE('\0', r.bytes.back());
    EXPECT_EQ(Json::StyledWriter().write(ParseChannelText(r.bytes)), r.bytes);
}

// Mouse records with the first-touch flags.
std::vector<Json::Value> FirstTouches(const Json::Value& captured)
{
    std::vector<Json::Value> out;
    for (const Json::Value& m : JsonMember(captured, "mouse")) {
        if (JsonUInt(m, "flags") == kFirstTouch)
            out.push_back(m);
    }
    return out;
}

// ---- 2: registration and the device list -------------------------------------------------------

TEST(SettingsChannel, RegisterAnswersTheDeviceListToTheLastRegisteredWindow)
{
    ChannelDriver driver;
    ASSERT_TRUE(driver.Start());
    ASSERT_TRUE(driver.WaitDevices(0).empty());

    // No tablet: the answer has no "param" at all.
    ASSERT_TRUE(driver.SendCommand(2, ChannelDriver::Param(driver.cfg.Value())));
    ASSERT_TRUE(PumpUntil([&]() { return !driver.cfg.received.empty(); }));
    ASSERT_EQ(1u, driver.cfg.received.size());
    ExpectChannelFormat(driver.cfg.received[0]);
    Json::Value empty = ParseChannelText(driver.cfg.received[0].bytes);
    EXPECT_EQ(257, JsonInt(empty, "cmd"));
    EXPECT_FALSE(empty.isMember("param"));
    EXPECT_EQ(1u, empty.size());

    // Two tablets plugged in.
    for (const char* id : {"B", "A"}) {
        Json::Value add = SimTabletEntry(id);
        ASSERT_TRUE(driver.Control(add, "add"));
    }
    const std::vector<std::string> paths = driver.WaitDevices(2);
    ASSERT_EQ(2u, paths.size());

    // A second window registers, its handle given with high bits set: only the low 32
    // bits count. The answer goes there, not to the first window.
    CopyDataWindow second;
    const int64_t withHighBits = static_cast<int64_t>((uint64_t(0x5A5A) << 32) | uint32_t(second.Value()));
    ASSERT_TRUE(driver.SendCommand(2, ChannelDriver::Param(withHighBits)));
    ASSERT_TRUE(PumpUntil([&]() { return !second.received.empty(); }));
    ASSERT_TRUE(driver.WaitMark("A"));  // nothing else is on its way
    EXPECT_EQ(1u, driver.cfg.received.size());
    ASSERT_EQ(1u, second.received.size());
    ExpectChannelFormat(second.received[0]);
    const Json::Value list = ParseChannelText(second.received[0].bytes);
    EXPECT_EQ(257, JsonInt(list, "cmd"));
    const Json::Value& devs = JsonMember(JsonMember(list, "param"), "devs");
    ASSERT_EQ(2u, devs.size());
    for (Json::ArrayIndex i = 0; i < devs.size(); ++i) {
        // The order of the device map.
        EXPECT_EQ(paths[i], JsonString(devs[i], "UUID"));
        EXPECT_EQ("NVX_P106", JsonString(devs[i], "sDevType"));
        EXPECT_EQ(2u, devs[i].size());
    }

    // A notification of a reader thread (touch keys released) goes to the last window too.
    ASSERT_TRUE(driver.Report("A", sim::SimKeyReport(0xE2, 0)));
    ASSERT_TRUE(PumpUntil([&]() { return !Answers(second, 267).empty(); }));
    ASSERT_TRUE(driver.WaitMark("A"));
    EXPECT_EQ(1u, driver.cfg.received.size());
    const std::vector<Json::Value> up = Answers(second, 267);
    ASSERT_EQ(1u, up.size());
    EXPECT_EQ(StatusTabletPath(driver.Status(), "A"), JsonString(JsonMember(up[0], "param"), "UUID"));
    ExpectChannelFormat(second.received.back());
}

// ---- 3: the device description -------------------------------------------------------------------

TEST(SettingsChannel, GetDevInfoAnswersTheDescriptionToTheNamedWindow)
{
    ChannelDriver driver;
    Json::Value tablets(Json::arrayValue);
    tablets.append(SimTabletEntry("A"));
    Json::Value display = SimTabletEntry("D", "M106");
    display["firmwareDate"] = "250101";
    tablets.append(display);
    ASSERT_TRUE(driver.Start(Json::Value(), tablets));
    ASSERT_EQ(2u, driver.WaitDevices(2).size());
    const Json::Value status = driver.Status();
    const std::string pathA = StatusTabletPath(status, "A");
    const std::string pathD = StatusTabletPath(status, "D");

    // Registered window: cfg. The description goes to the window command 3 names.
    ASSERT_TRUE(driver.SendCommand(2, ChannelDriver::Param(driver.cfg.Value())));
    CopyDataWindow asker;
    const std::string unknown = "\\\\?\\hid#vid_3a91&pid_006e#n\xc3\xa4here";
    for (const std::string& path : {pathA, pathD, unknown})
        ASSERT_TRUE(driver.SendCommand(3, ChannelDriver::Param(asker.Value(), path)));
    ASSERT_TRUE(PumpUntil([&]() { return asker.received.size() >= 3; }));
    ASSERT_TRUE(driver.WaitMark("A"));
    EXPECT_TRUE(Answers(driver.cfg, 258).empty());
    ASSERT_EQ(3u, asker.received.size());
    for (const ReceivedCopy& r : asker.received)
        ExpectChannelFormat(r);

    // By path: a command that arrives while the driver waits in an answer runs inside
    // that wait, so answers may come in another order than the commands.
    std::map<std::string, Json::Value> answers;
    for (const Json::Value& answer : Answers(asker, 258))
        answers[JsonString(JsonMember(answer, "param"), "UUID")] = JsonMember(answer, "param");
    ASSERT_EQ(3u, answers.size());
    const Json::Value& a = answers[pathA];
    EXPECT_EQ(pathA, JsonString(a, "UUID"));
    EXPECT_EQ(50800, JsonInt(a, "maxX"));
    EXPECT_EQ(31750, JsonInt(a, "maxY"));
    EXPECT_EQ(8191, JsonInt(a, "maxP"));
    EXPECT_EQ(8, JsonInt(a, "hbtnNum"));
    EXPECT_EQ(16, JsonInt(a, "sbtnNum"));
    EXPECT_EQ(2, JsonInt(a, "pbtnNum"));
    EXPECT_FALSE(JsonBool(a, "bMonitor", true));
    EXPECT_TRUE(JsonBool(a, "bLED"));
    EXPECT_FALSE(JsonBool(a, "bOSD", true));
    EXPECT_TRUE(JsonBool(a, "bHasTitl"));
    EXPECT_TRUE(JsonBool(a, "bPassive"));
    EXPECT_TRUE(JsonBool(a, "bMultimedia"));
    EXPECT_FALSE(JsonBool(a, "bIsTouchHKey", true));
    EXPECT_FALSE(JsonBool(a, "bWireless", true));
    EXPECT_EQ(2, JsonInt(JsonMember(a, "Multimedia"), "KeyCount"));
    EXPECT_EQ("NVX_P106", JsonString(a, "sDevType"));
    EXPECT_EQ("240315", JsonString(a, "sDevVer"));
    EXPECT_EQ("PN06", JsonString(a, "sPenType"));
    EXPECT_EQ("\xe8\xaf\xba\xe7\xbb\xb4\xe6\x96\xaf P106", JsonString(a, "sProductName"));
    EXPECT_EQ("Norvex P106", JsonString(a, "sProductName_Abroad"));
    const Json::Value& mkeys = JsonMember(a, "MKeyCfg");
    ASSERT_EQ(1u, mkeys.size());
    EXPECT_EQ(2, JsonInt(mkeys[0], "MKeyType"));
    EXPECT_EQ(3, JsonInt(mkeys[0], "FuncGroupCount"));

    // A pen display of a model the capabilities do not list.
    const Json::Value& d = answers[pathD];
    EXPECT_EQ(pathD, JsonString(d, "UUID"));
    EXPECT_TRUE(JsonBool(d, "bMonitor"));
    EXPECT_EQ("NVX_M106", JsonString(d, "sDevType"));
    EXPECT_EQ("250101", JsonString(d, "sDevVer"));
    EXPECT_FALSE(JsonBool(d, "bLED", true));
    EXPECT_TRUE(d.isMember("Multimedia") && JsonMember(d, "Multimedia").isNull());
    EXPECT_EQ("", JsonString(d, "sProductName", "x"));
    EXPECT_FALSE(d.isMember("MKeyCfg"));

    // A path that is not connected: an empty record, with the path asked for.
    const Json::Value& u = answers[unknown];
    EXPECT_EQ(unknown, JsonString(u, "UUID"));
    EXPECT_EQ("_", JsonString(u, "sDevType"));
    EXPECT_EQ(0, JsonInt(u, "maxX", -1));
    EXPECT_EQ(8191, JsonInt(u, "maxP"));
}

// ---- 4: reload ------------------------------------------------------------------------------------

TEST(SettingsChannel, ReloadRereadsTheSettingsAndReappliesThemToEveryTablet)
{
    ChannelDriver driver;
    Json::Value tablets(Json::arrayValue);
    tablets.append(SimTabletEntry("A"));
    ASSERT_TRUE(driver.Start(PenSettings(0), tablets, OneScreenExtra()));
    ASSERT_EQ(1u, driver.WaitDevices(1).size());

    // A touch a quarter into the tablet.
    auto stroke = [&]() {
        return driver.Report("A", sim::SimPenReport(0x81, 12700, 7937, 3000)) &&
               driver.Report("A", sim::SimPenReport(0x80, 12700, 7937, 0)) &&
               driver.Report("A", sim::SimLeaveReport()) && driver.WaitMark("A");
    };
    auto firstTouchX = [&]() {
        std::vector<Json::Value> touches;
        PumpUntil([&]() {
            touches = FirstTouches(driver.Captured(false));
            return !touches.empty();
        });
        driver.Captured(true);
        return touches.empty() ? -1 : JsonInt(touches[0], "dx");
    };
    ASSERT_TRUE(stroke());
    const int before = firstTouchX();
    EXPECT_NEAR(16384, before, 64);

    // The file changes: nothing happens until command 4, which names no tablet.
    ASSERT_TRUE(driver.WriteSettings(PenSettings(180)));
    ASSERT_TRUE(stroke());
    EXPECT_NEAR(16384, firstTouchX(), 64);
    ASSERT_TRUE(driver.SendCommand(4, ChannelDriver::Param(driver.cfg.Value(), "no such tablet")));
    ASSERT_TRUE(stroke());
    EXPECT_NEAR(49151, firstTouchX(), 64);
}

// ---- 6, 7: the calibration point stream ---------------------------------------------------------------

TEST(SettingsChannel, CalibrationStreamSendsTouchDownPointsAndMovesNoPointer)
{
    ChannelDriver driver;
    Json::Value tablets(Json::arrayValue);
    tablets.append(SimTabletEntry("A"));
    ASSERT_TRUE(driver.Start(PenSettings(0), tablets, OneScreenExtra()));
    const std::vector<std::string> paths = driver.WaitDevices(1);
    ASSERT_EQ(1u, paths.size());
    const std::string path = paths[0];
    CopyDataWindow calib;

    // A window handle that names no window starts nothing: the pen still moves the pointer.
    ASSERT_TRUE(driver.SendCommand(6, ChannelDriver::Param(0x7FFF0321, path)));
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x81, 1000, 1000, 500)));
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x80, 1000, 1000, 0)));
    ASSERT_TRUE(driver.WaitMark("A"));
    EXPECT_TRUE(PumpUntil([&]() { return !FirstTouches(driver.Captured(false)).empty(); }));
    driver.Captured(true);

    // Stream on for another path: nothing changes for this tablet.
    ASSERT_TRUE(driver.SendCommand(6, ChannelDriver::Param(calib.Value(), path + "x")));
    // Stream on: hover, two touching samples, lift: exactly one point, the first touch.
    // A stop for another path leaves this tablet's stream on.
    ASSERT_TRUE(driver.SendCommand(6, ChannelDriver::Param(calib.Value(), path)));
    ASSERT_TRUE(driver.SendCommand(7, ChannelDriver::Param(0, path + "x")));
    for (const auto& r : {sim::SimPenReport(0x80, 100, 200, 0), sim::SimPenReport(0x81, 1234, 5678, 900),
                          sim::SimPenReport(0x81, 1300, 5700, 1500), sim::SimPenReport(0x80, 1300, 5700, 0)})
        ASSERT_TRUE(driver.Report("A", r));
    ASSERT_TRUE(PumpUntil([&]() { return !CalibrationPoints(calib).empty(); }));
    ASSERT_TRUE(driver.WaitMark("A"));
    std::vector<CalibrationPoint> points = CalibrationPoints(calib);
    ASSERT_EQ(1u, points.size());
    EXPECT_EQ(1234, points[0].x);
    EXPECT_EQ(5678, points[0].y);

    // Pen down, stream stopped and started again while it is down: nothing until the
    // pen is lifted and put down again.
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x81, 2000, 3000, 700)));
    ASSERT_TRUE(PumpUntil([&]() { return CalibrationPoints(calib).size() == 2; }));
    ASSERT_TRUE(driver.SendCommand(7, ChannelDriver::Param(0, path)));
    ASSERT_TRUE(driver.SendCommand(6, ChannelDriver::Param(calib.Value(), path)));
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x81, 2100, 3100, 800)));
    ASSERT_TRUE(driver.WaitMark("A"));
    EXPECT_EQ(2u, CalibrationPoints(calib).size());
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x80, 2100, 3100, 0)));
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x81, 4321, 8765, 800)));
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x80, 4321, 8765, 0)));
    ASSERT_TRUE(PumpUntil([&]() { return CalibrationPoints(calib).size() == 3; }));
    ASSERT_TRUE(driver.WaitMark("A"));
    points = CalibrationPoints(calib);
    ASSERT_EQ(3u, points.size());
    EXPECT_EQ(2000, points[1].x);
    EXPECT_EQ(3000, points[1].y);
    EXPECT_EQ(4321, points[2].x);
    EXPECT_EQ(8765, points[2].y);
    // Meanwhile no pointer movement at all.
    EXPECT_EQ(0u, JsonMember(driver.Captured(false), "mouse").size());

    // Stream off: strokes move the pointer again and send no points.
    ASSERT_TRUE(driver.SendCommand(7, ChannelDriver::Param(0, path)));
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x81, 5000, 5000, 900)));
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x80, 5000, 5000, 0)));
    ASSERT_TRUE(driver.WaitMark("A"));
    EXPECT_TRUE(PumpUntil([&]() { return !FirstTouches(driver.Captured(false)).empty(); }));
    EXPECT_EQ(3u, CalibrationPoints(calib).size());
}

// ---- 24-29: device commands ----------------------------------------------------------------------------

TEST(SettingsChannel, DeviceCommandsReachTheTabletAsModeRequests)
{
    ChannelDriver driver;
    Json::Value tablets(Json::arrayValue);
    tablets.append(SimTabletEntry("A"));
    ASSERT_TRUE(driver.Start(Json::Value(), tablets));
    const std::vector<std::string> paths = driver.WaitDevices(1);
    ASSERT_EQ(1u, paths.size());
    const std::string path = paths[0];
    ASSERT_TRUE(driver.WaitOpen(path));

    auto modeRequests = [&]() {
        std::vector<int> out;
        for (int index : StringsOf(driver.Status(), path)) {
            if (index >= 211 && index <= 214)
                out.push_back(index);
        }
        return out;
    };
    ASSERT_TRUE(modeRequests().empty());

    struct Case {
        int cmd;
        std::vector<int> requests;
    } cases[] = {
        // Multimedia off while it is off: the toggling device is asked again.
        {24, {213, 213}}, {25, {213}}, {24, {213}}, {26, {211}}, {27, {212}}, {28, {214}}, {29, {214}},
    };
    std::vector<int> expected;
    for (const Case& c : cases) {
        // A path that is not connected does nothing.
        ASSERT_TRUE(driver.SendCommand(c.cmd, ChannelDriver::Param(driver.cfg.Value(), path + "#other")));
        ASSERT_TRUE(driver.SendCommand(c.cmd, ChannelDriver::Param(driver.cfg.Value(), path)));
        expected.insert(expected.end(), c.requests.begin(), c.requests.end());
        // Commands run on the driver's thread before it handles the next status request.
        EXPECT_EQ(expected, modeRequests()) << "command " << c.cmd;
    }
}

// ---- exit ------------------------------------------------------------------------------------------------

TEST(SettingsChannel, ExitCommandsCloseTheDriver)
{
    for (int cmd : {5, 21}) {
        ChannelDriver driver;
        ASSERT_TRUE(driver.Start());
        ASSERT_TRUE(driver.SendCommand(cmd, ChannelDriver::Param(0)));
        // Well before the watchdog's tick would notice anything (the settings window lives).
        DWORD code = 99;
        EXPECT_TRUE(driver.run.WaitExit(1500, &code)) << "command " << cmd;
        EXPECT_EQ(0u, code);
    }
}

// ---- what the channel refuses -----------------------------------------------------------------------------

TEST(SettingsChannel, MalformedAndIgnoredMessagesDoNothing)
{
    ChannelDriver driver;
    Json::Value tablets(Json::arrayValue);
    tablets.append(SimTabletEntry("A"));
    ASSERT_TRUE(driver.Start(Json::Value(), tablets));
    ASSERT_EQ(1u, driver.WaitDevices(1).size());
    const WPARAM cfgValue = static_cast<WPARAM>(driver.cfg.Value());

    Json::Value good;
    good["cmd"] = 2;
    good["param"] = ChannelDriver::Param(driver.cfg.Value());
    const std::string goodText = Json::StyledWriter().write(good);
    // Registered first: nothing below may replace the registration.
    EXPECT_TRUE(driver.SendRaw(goodText.data(), static_cast<DWORD>(goodText.size()), cfgValue, kProtocol));
    ASSERT_TRUE(PumpUntil([&]() { return driver.cfg.received.size() == 1; }));

    // Wrong protocol numbers (the WinTab feed's, 0) and a text cut short.
    EXPECT_TRUE(driver.SendRaw(goodText.data(), static_cast<DWORD>(goodText.size()), cfgValue, 20200731));
    EXPECT_TRUE(driver.SendRaw(goodText.data(), static_cast<DWORD>(goodText.size()), cfgValue, 0));
    EXPECT_TRUE(driver.SendRaw(goodText.data(), static_cast<DWORD>(goodText.size() / 2), cfgValue, kProtocol));
    EXPECT_TRUE(driver.SendRaw(nullptr, 0, cfgValue, kProtocol));
    EXPECT_TRUE(driver.SendRaw("\xff\xfe{", 3, cfgValue, kProtocol));

    // Texts that parse but whose members are of the wrong type.
    std::vector<std::string> texts;
    {
        Json::Value d = good;
        d["cmd"] = "2";
        texts.push_back(Json::StyledWriter().write(d));
        d = good;
        d["cmd"] = 2.5;
        texts.push_back(Json::StyledWriter().write(d));
        d = good;
        d["param"] = Json::Value(Json::arrayValue);
        d["param"].append(driver.cfg.Value());
        texts.push_back(Json::StyledWriter().write(d));
        d = good;
        d["param"]["hwnd"] = std::to_string(driver.cfg.Value());
        texts.push_back(Json::StyledWriter().write(d));
        d = good;
        d["param"]["hwnd"] = true;
        texts.push_back(Json::StyledWriter().write(d));
        texts.push_back("[2, {\"hwnd\": " + std::to_string(driver.cfg.Value()) + "}]");
        texts.push_back("2");
        texts.push_back("\"cmd\"");
        texts.push_back("{\"cmd\": 2, \"param\": null}");
        // Nested deeper than the JSON reader's stack limit, complete and cut short.
        texts.push_back("{\"cmd\": 2, \"param\": " + std::string(5000, '[') + std::string(5000, ']') + "}");
        texts.push_back(std::string(5000, '['));
    }
    for (const std::string& t : texts)
        EXPECT_TRUE(driver.SendRaw(t.data(), static_cast<DWORD>(t.size()), cfgValue, kProtocol)) << t;

    // Window handles that name no window, for every command that answers to a window.
    for (int cmd : {2, 3}) {
        for (int64_t bogus : {int64_t(0), int64_t(0x7FFF0123), int64_t(-1), int64_t(0x123456789ABCLL)})
            EXPECT_TRUE(driver.SendCommand(cmd, ChannelDriver::Param(bogus, StatusDevicePaths(driver.Status())[0])));
    }
    // Numbers the driver does not handle, among them those the settings program sends.
    for (int cmd : {0, 1, 8, 17, 23, 30, 256, 257, 999, -4})
        EXPECT_TRUE(driver.SendCommand(cmd, ChannelDriver::Param(driver.cfg.Value(), "")));

    ASSERT_TRUE(driver.WaitMark("A"));
    EXPECT_TRUE(driver.run.Running());
    EXPECT_EQ(1u, driver.cfg.received.size());

    // The registration stands: a notification still reaches the settings window.
    ASSERT_TRUE(driver.Report("A", sim::SimKeyReport(0xE2, 0)));
    EXPECT_TRUE(PumpUntil([&]() { return Answers(driver.cfg, 267).size() == 1; }, 20000));

    // The channel still works.
    EXPECT_TRUE(driver.SendRaw(goodText.data(), static_cast<DWORD>(goodText.size()), cfgValue, kProtocol));
    ASSERT_TRUE(PumpUntil([&]() { return Answers(driver.cfg, 257).size() == 2; }));
}

}  // namespace
