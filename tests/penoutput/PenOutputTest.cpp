// Pen output: the choice between the virtual pen device and mouse events with WinTab
// packets, the virtual pen report's bytes, the mouse event, the WinTab sample per
// mapping mode, brush modes, the device link (VMInterface) and its real device
// functions under Wine, the whole road from a tablet report, and a steady state
// without allocations.
#include "AllocationCounter.h"
#include "PenOutputFakes.h"
#include "penroad/PenRoadFakes.h"
#include "sim/SimTablet.h"

#include "common/Display.h"
#include "common/Util.h"
#include "driver/DriverConfig.h"
#include "driver/output/OutputGeometry.h"
#include "driver/output/PenOutput.h"
#include "driver/road/TabletObj.h"
#include "support/TempDir.h"

#include "common/LogFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>

using sim::SimPenReport;

using namespace penoutput_test;

namespace {

// The JSON documents in these tests use this text as the name of the model's section, and the two
// codes in TabletEntry spell its two halves. Change them together, or the "Apps" entry is no
// longer found for this model.
const wchar_t kModel[] = L"NVX_P106";
const wchar_t kPaint[] = L"C:\\Apps\\Paint.exe";  // has its own "Apps" entry
const wchar_t kOther[] = L"C:\\Apps\\Other.exe";
// Each point built by the fixture carries this process id, and the fake WinTab is keyed by it, so
// a test gives the foreground program a context by setting contexts[kPid].
const DWORD kPid = 4242;

RECT Rect(LONG l, LONG t, LONG r, LONG b)
{
    RECT rc = {l, t, r, b};
    return rc;
}

// Joins two report bytes, low byte first. The bytes widen to int before the shift, so the result
// is between 0 and 65535: FF 7F reads as 32767.
int ReportX(const Report& r)
{
    return r[4] | (r[5] << 8);
}
int ReportY(const Report& r)
{
    return r[6] | (r[7] << 8);
}
int ReportPressure(const Report& r)
{
    return r[8] | (r[9] << 8);
}

// One monitor of 1920 x 1080 at 150 %.
class OneMonitor : public IScreenSource {
public:
    float scale = 1.5f;
    void ListDisplays(std::vector<DisplayInfo>& out) override
    {
        DisplayInfo d;
        d.width = 1920;
        d.height = 1080;
        d.deviceName = L"\\\\.\\DISPLAY1\\Monitor0";
        // assign replaces whatever the caller's list held, so asking again still leaves exactly
        // one entry.
        out.assign(1, d);
    }
    void ListMonitors(std::vector<MonitorInfo>& out) override
    {
        MonitorInfo m;
        m.monitorRect = Rect(0, 0, 1920, 1080);
        m.workRect = m.monitorRect;
        m.primary = true;
        m.deviceName = L"\\\\.\\DISPLAY1";
        out.assign(1, m);
    }
    float MonitorScale(const MonitorInfo&) override { return scale; }
};

class PenOutputTest : public ::testing::Test {
protected:
    // Runs before each fixture test and leaves the link connected, so a test that wants the mouse
    // road has to turn WinInk off, add a WinTab context or point link at another device.
    void SetUp() override
    {
        Json::Value doc;
        // The path has blanks around it and different letter case on purpose. The brush tests
        // expect kPaint to be recognised as this entry, so the lookup has to ignore both.
        ASSERT_TRUE(ParseJsonText(R"({"NVX_P106": {"Apps": [{"AppPath": " c:\\apps\\PAINT.exe "}]}})", doc, 1));
        config.SetSettingsDocument(doc);
        ASSERT_TRUE(vm.Connect());
        // The virtual pen report is computed from desktopMapArea and the mouse event from
        // monitorMapArea. The two screen rectangles matter for WinTab contexts in Monitor mode.
        geometry.desktopMapArea = Rect(0, 0, 65535, 65535);
        geometry.monitorMapArea = Rect(0, 0, 65535, 65535);
        geometry.screenArea = Rect(0, 0, 1920, 1080);
        geometry.monitorBounds = Rect(0, 0, 1920, 1080);
    }

    // The output writes the new pressure back into previousPressure through the target. That is
    // how one call to Send knows whether the pen was already down in the call before.
    PenOutputTarget Target(bool winInk = true) { return PenOutputTarget{model, geometry, winInk, previousPressure}; }

    // The defaults land on (32768, 16384) in the mouse event with the fixture's areas. The point
    // holds a pointer to the fixture's appPath, not a copy, so the string has to outlive the
    // point.
    PenOutputPoint Point(int pressure, float u = 0.5f, float v = 0.25f, int8_t tiltX = 0, int8_t tiltY = 0)
    {
        PenOutputPoint p;
        p.sample.pressure = pressure;
        p.sample.tiltX = tiltX;
        p.sample.tiltY = tiltY;
        p.u = u;
        p.v = v;
        p.foregroundPid = kPid;
        p.appPath = &appPath;
        return p;
    }

    // The link pointer is followed here, at the time of the call. A test that changes link must do
    // so before it builds its output, since an output built earlier keeps the old device.
    PenOutputParts Parts() { return PenOutputParts{config, winTab, input, clock, brushes, *link, heldButtons}; }

    // Builds a new output for every point. Whatever has to last between points, such as the last
    // brush mode of each road, must therefore live outside the ZPenOutput object, or the tests
    // that count waits would fail.
    void Send(const PenOutputPoint& point, bool winInk = true)
    {
        ZPenOutput output(Parts());
        output.SendPenPoint(Target(winInk), point);
    }

    // The order of these members matters. They are constructed from top to bottom and destroyed in
    // reverse: config needs screens, and vm closes its handles through system when it is
    // destroyed, so system must be declared before it.
    OneMonitor screens;
    DriverConfig config{L"C:\\nowhere", L"", screens};
    FakeVirtualPenSystem system;
    VMInterface vm{system};
    VMInterface* link = &vm;  // the virtual pen link of the output
    FakeWinTab winTab;
    FakeInput input;
    FakeClock clock;
    BrushModes brushes;
    HeldMouseButtons heldButtons{0};

    std::wstring model = kModel;
    std::wstring appPath = kPaint;
    TabletGeometry geometry;
    int previousPressure = 0;
};

}  // namespace

// ---- the virtual pen report --------------------------------------------------------------------

TEST_F(PenOutputTest, VirtualPenReportHoldsTheHalvedPositionPressureTiltAndStatus)
{
    // Expected x is left + u * width with the fraction dropped, then halved: 1000 + 0.75 * 32000 =
    // 25000 gives 12500. Tilt X is stored as it is and tilt Y is negated, so -20 becomes 0x14.
    // Negating -128 does not fit a signed byte, so the result stops at 0x7F. The status is 2, plus
    // 1 while there is pressure, plus 0xE0 for the eraser.
    struct Row {
        RECT dm;
        float u, v;
        int pressure;
        int8_t tiltX, tiltY;
        bool eraser;
        int x, y;
        BYTE status;
        BYTE tiltXByte, tiltYByte;
    } rows[] = {
        // The right edge of an area ending at 65535 is 32767.
        {Rect(0, 0, 65535, 65535), 1.0f, 1.0f, 8191, 10, -20, false, 32767, 32767, 3, 0x0A, 0x14},
        {Rect(0, 0, 65535, 65535), 0.0f, 0.0f, 0, -5, 7, false, 0, 0, 2, 0xFB, 0xF9},
        {Rect(0, 0, 65535, 65535), 0.5f, 0.5f, 1, 0, 0, false, 16383, 16383, 3, 0, 0},
        // The product is taken before the area's offset is added, then halved.
        {Rect(32767, 0, 65535, 65535), 0.5f, 0.25f, 4096, 0, -128, false, 24575, 8191, 3, 0, 0x7F},
        {Rect(1000, 2000, 33000, 66000), 0.75f, 0.125f, 1, 127, 127, true, 12500, 5000, 0xE3, 0x7F, 0x81},
        {Rect(1000, 2000, 33000, 66000), 0.75f, 0.125f, 0, 0, 0, true, 12500, 5000, 0xE2, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("row x " + std::to_string(row.x) + " status " + std::to_string(row.status));
        // The mode is toggled before the point and again after it, so that an eraser row does not
        // leave its mode to the next row.
        if (row.eraser)
            brushes.Toggle(config, model, appPath);
        system.reports.clear();
        geometry.desktopMapArea = row.dm;
        Send(Point(row.pressure, row.u, row.v, row.tiltX, row.tiltY));
        if (row.eraser)
            brushes.Toggle(config, model, appPath);  // back to the pen
        ASSERT_EQ(1u, system.reports.size());
        const Report& r = system.reports[0];
        EXPECT_EQ(0x40, r[0]);
        EXPECT_EQ(0x0A, r[1]);
        EXPECT_EQ(5, r[2]);
        EXPECT_EQ(row.status, r[3]);
        EXPECT_EQ(row.x, ReportX(r));
        EXPECT_EQ(row.y, ReportY(r));
        EXPECT_EQ(row.pressure, ReportPressure(r));
        EXPECT_EQ(row.tiltXByte, r[10]);
        EXPECT_EQ(row.tiltYByte, r[11]);
        // The bytes after the twelve that carry data must be zero in every report, with nothing
        // left over from an earlier point.
        for (size_t i = 12; i < r.size(); ++i)
            ASSERT_EQ(0, r[i]) << "byte " << i;
        EXPECT_EQ(reinterpret_cast<HANDLE>(0x1100), system.writeHandles.back());
    }
    // The virtual pen road sends no mouse events and nothing to WinTab.
    EXPECT_TRUE(input.inputs.empty());
    EXPECT_TRUE(winTab.samples.empty());
    EXPECT_EQ(0, previousPressure);
}

// ---- the choice ---------------------------------------------------------------------------------

TEST_F(PenOutputTest, TheVirtualPenIsUsedOnlyWithWinInkNoWinTabContextAndAConnectedDevice)
{
    // A second link whose control collection cannot be opened. It has had its attempt to connect,
    // so it stands for a device that is absent and not for one that has not been tried yet.
    FakeVirtualPenSystem offlineSystem;
    offlineSystem.controlResult = INVALID_HANDLE_VALUE;
    VMInterface offline(offlineSystem);
    offline.Connect();
    ASSERT_FALSE(offline.IsConnected());

    // Goes through all eight combinations. Only WinInk on, no context and a connected link gives a
    // virtual pen report; the other seven give one mouse event each, and the four with a context
    // also give a WinTab sample.
    for (int winInk = 0; winInk < 2; ++winInk) {
        for (int context = 0; context < 2; ++context) {
            for (int connected = 0; connected < 2; ++connected) {
                SCOPED_TRACE("WinInk " + std::to_string(winInk) + " context " + std::to_string(context) +
                             " connected " + std::to_string(connected));
                // All rounds share the fixture's fakes, so contexts and records are emptied first.
                // Otherwise a context from one round would decide the road of the next.
                winTab.contexts.clear();
                if (context)
                    winTab.contexts[kPid] = WinTabTopContext{kWinTabOptionSystem, WinTabMapMode::Desktop};
                link = connected ? &vm : &offline;
                system.reports.clear();
                input.inputs.clear();
                winTab.samples.clear();
                Send(Point(100), winInk != 0);
                const bool virtualPen = winInk && !context && connected;
                EXPECT_EQ(virtualPen ? 1u : 0u, system.reports.size());
                EXPECT_EQ(virtualPen ? 0u : 1u, input.inputs.size());
                EXPECT_EQ(context && !virtualPen ? 1u : 0u, winTab.samples.size());
            }
        }
    }
    EXPECT_TRUE(offlineSystem.reports.empty());
}

TEST_F(PenOutputTest, AProgramWithAWinTabContextGetsPacketsAndTheMouseEventOnlyForTheSystemCursor)
{
    // Either the system bit or the pen bit is enough for a mouse event. The message bit alone is
    // not, and 0x0007 passes because it contains the other two. The packet is sent in every row.
    struct Row {
        UINT options;
        bool mouse;
    } rows[] = {
        {0, false},     {kWinTabOptionSystem, true}, {kWinTabOptionPen, true}, {0x0004 /* CXO_MESSAGES */, false},
        {0x0007, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("options " + std::to_string(row.options));
        winTab.contexts[kPid] = WinTabTopContext{row.options, WinTabMapMode::Desktop};
        winTab.samples.clear();
        input.inputs.clear();
        Send(Point(700, 0.5f, 0.25f, 3, -4));
        ASSERT_EQ(1u, winTab.samples.size());
        EXPECT_EQ(kPid, winTab.samplePids[0]);
        const WinTabSample& s = winTab.samples[0];
        EXPECT_EQ(700, s.pressure);
        EXPECT_EQ(3, s.tiltX);
        EXPECT_EQ(-4, s.tiltY);  // not negated for WinTab
        EXPECT_EQ(WinTabCursor::Pen, s.cursor);
        EXPECT_EQ(0x123u, s.time);  // GetTickCount: the low 32 bits of the tick
        EXPECT_EQ(row.mouse ? 1u : 0u, input.inputs.size());
        if (row.mouse) {
            EXPECT_EQ(0x123u, input.inputs[0].mi.time);
        }
        // The tablet's previous pressure follows either way.
        EXPECT_EQ(700, previousPressure);
    }
    EXPECT_TRUE(system.reports.empty());
}

// ---- the mouse event ---------------------------------------------------------------------------------------

TEST_F(PenOutputTest, MouseEventFlagsMarkTheFirstTouchAndTheFirstPointAfterLifting)
{
    // The flags depend on the previous and the new pressure. 0xC000 is absolute plus virtual
    // desktop; to it come 2 (left down) for 0 to 500, 1 (move) for 500 to 600, 4 (left up) for 600
    // to 0, and 1 again for 0 to 0. An equal pressure, 300 to 300, is a move too.
    struct Step {
        int pressure;
        DWORD flags;
    } steps[] = {
        {500, 0xC002}, {600, 0xC001}, {0, 0xC004}, {0, 0xC001}, {300, 0xC002}, {300, 0xC001}, {0, 0xC004},
    };
    // WinInk is off here because the fixture's link is connected and would otherwise take these
    // points.
    for (const Step& step : steps)
        Send(Point(step.pressure), false);
    ASSERT_EQ(7u, input.inputs.size());
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const INPUT& in = input.inputs[i];
        EXPECT_EQ(static_cast<DWORD>(INPUT_MOUSE), in.type);
        EXPECT_EQ(steps[i].flags, in.mi.dwFlags);
        // The pen's pressure travels unchanged in the event's extra information, including 0 on
        // the lifting point.
        EXPECT_EQ(static_cast<ULONG_PTR>(steps[i].pressure), in.mi.dwExtraInfo);
        EXPECT_EQ(0u, in.mi.mouseData);
        EXPECT_EQ(0u, in.mi.time);  // no WinTab client: time 0
        // 0.5 * 65535 is 32767.5 and gives 32768, while the virtual pen report drops the fraction.
        // The two roads must not share one conversion.
        EXPECT_EQ(32768, in.mi.dx);
        EXPECT_EQ(16384, in.mi.dy);
    }
    EXPECT_EQ(0, previousPressure);
    EXPECT_TRUE(winTab.samples.empty());
}

// The offset is added and the sum rounded, with halves going up: 100 + 0.5 * 32767 = 16483.5 gives
// 16484. In the small area 0.4 gives 0 and 0.6 gives 1. The last row covers a monitor left of and
// above the primary one, where coordinates are negative.
TEST(PenOutputPieces, MousePositionIsRoundedToTheNearestUnit)
{
    struct Row {
        RECT mm;
        float u, v;
        LONG x, y;
    } rows[] = {
        {Rect(0, 0, 65535, 65535), 0.5f, 0.25f, 32768, 16384},
        {Rect(0, 0, 65535, 65535), 1.0f, 0.0f, 65535, 0},
        {Rect(0, 0, 100, 100), 0.004f, 0.006f, 0, 1},
        {Rect(32768, 100, 65535, 32867), 0.25f, 0.5f, 40960, 16484},
        {Rect(-1000, -10, 1000, 10), 0.25f, 0.0f, -500, -10},
    };
    for (const Row& row : rows) {
        const POINT p = ComputeMouseEventPoint(row.mm, row.u, row.v);
        EXPECT_EQ(row.x, p.x) << row.u;
        EXPECT_EQ(row.y, p.y) << row.v;
    }
}

// ---- the WinTab sample -------------------------------------------------------------------------------------

TEST_F(PenOutputTest, WinTabPositionFollowsTheContextsMappingMode)
{
    // The map area is smaller than the full range so that the monitor-map position and the extent
    // of 65535 cannot be confused in the expected values.
    geometry.monitorMapArea = Rect(0, 0, 60000, 60000);  // dx 30000, dy 15000 at (0.5, 0.25)
    geometry.screenArea = Rect(1920, 0, 3840, 1080);
    geometry.monitorBounds = Rect(0, 0, 3840, 1080);
    geometry.scale = 1.5f;
    // WinTab counts y from the bottom, so each row flips it. Desktop: 65535 - 15000 = 50535.
    // Monitor: x is 1920 + 0.5 * 1920 = 2880 and y is 1080 - 270 = 810, in pixels, with the
    // monitor bounds as extent. Dpi: both distances are divided by the scale before the flip,
    // 30000 / 1.5 = 20000 and 65535 - 10000 = 55535. An unknown mode, here 5, is handled like
    // Desktop.
    struct Row {
        WinTabMapMode mode;
        int x, y, extentX, extentY;
    } rows[] = {
        {WinTabMapMode::Desktop, 30000, 50535, 65535, 65535},
        {WinTabMapMode::Monitor, 2880, 810, 3840, 1080},
        {WinTabMapMode::Dpi, 20000, 55535, 65535, 65535},
        {static_cast<WinTabMapMode>(5), 30000, 50535, 65535, 65535},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.mode));
        // The system option is set so that every row also produces a mouse event for the
        // comparison below.
        winTab.contexts[kPid] = WinTabTopContext{kWinTabOptionSystem, row.mode};
        winTab.samples.clear();
        input.inputs.clear();
        Send(Point(1000));
        ASSERT_EQ(1u, winTab.samples.size());
        EXPECT_EQ(row.x, winTab.samples[0].x);
        EXPECT_EQ(row.y, winTab.samples[0].y);
        EXPECT_EQ(row.extentX, winTab.samples[0].extentX);
        EXPECT_EQ(row.extentY, winTab.samples[0].extentY);
        // The mouse event keeps the monitor-map position whatever the mode.
        ASSERT_EQ(1u, input.inputs.size());
        EXPECT_EQ(30000, input.inputs[0].mi.dx);
        EXPECT_EQ(15000, input.inputs[0].mi.dy);
    }
}

// ---- brush modes -------------------------------------------------------------------------------------------

TEST_F(PenOutputTest, AToggleInAnApplicationWithItsOwnEntryLeavesTheSharedModeAlone)
{
    // The lambda's parameters hide the fixture's model and appPath, so each check names its tablet
    // and program itself.
    auto mode = [&](const wchar_t* model, const wchar_t* app) { return brushes.GetMode(config, model, app); };
    const BrushMode pen = BrushMode::Pen, eraser = BrushMode::Eraser;
    EXPECT_EQ(pen, mode(kModel, kPaint));
    EXPECT_EQ(pen, mode(kModel, kOther));

    EXPECT_EQ(eraser, brushes.Toggle(config, kModel, kPaint));
    EXPECT_EQ(eraser, mode(kModel, kPaint));
    EXPECT_EQ(pen, mode(kModel, kOther));
    EXPECT_EQ(pen, mode(kModel, L"C:\\Apps\\Third.exe"));

    // Applications without an entry share "Brush_AllApp", across tablets too.
    EXPECT_EQ(eraser, brushes.Toggle(config, kModel, kOther));
    EXPECT_EQ(eraser, mode(kModel, L"C:\\Apps\\Third.exe"));
    // Paint has its entry only under kModel. Under another model it counts as a program without
    // one and reads the shared mode, which was just switched to the eraser.
    EXPECT_EQ(eraser, mode(L"NVX_OTHERMODEL", kPaint));
    EXPECT_EQ(eraser, mode(kModel, kPaint));

    EXPECT_EQ(pen, brushes.Toggle(config, kModel, kPaint));
    EXPECT_EQ(pen, mode(kModel, kPaint));
    EXPECT_EQ(eraser, mode(kModel, kOther));
    EXPECT_EQ(pen, brushes.Toggle(config, kModel, kOther));
    EXPECT_EQ(pen, mode(kModel, kOther));

    // The key is either the shared name or the program path exactly as the caller passed it, not
    // the differently spelled text from the settings.
    EXPECT_EQ(std::wstring(L"Brush_AllApp"), BrushModes::BrushKey(config, kModel, kOther));
    EXPECT_EQ(std::wstring(kPaint), BrushModes::BrushKey(config, kModel, kPaint));
}

// Each road compares the current brush mode with the last one it sent and waits 200 ms when they
// differ. Both start from the pen, so the first pen point does not wait.
TEST_F(PenOutputTest, AChangeOfBrushModeWaitsOnceOnEachRoad)
{
    // Virtual pen: pen, then eraser after a toggle (one wait), then eraser again.
    Send(Point(10));
    brushes.Toggle(config, model, appPath);
    Send(Point(10));
    Send(Point(0));
    ASSERT_EQ(3u, system.reports.size());
    EXPECT_EQ(3, system.reports[0][3]);
    EXPECT_EQ(0xE3, system.reports[1][3]);
    EXPECT_EQ(0xE2, system.reports[2][3]);
    EXPECT_EQ(std::vector<DWORD>{200}, clock.waits);

    // The mouse and WinTab road keeps its own last mode: its first eraser point waits too.
    winTab.contexts[kPid] = WinTabTopContext{0, WinTabMapMode::Desktop};
    // The virtual pen road has already switched to the eraser, but this road last knew the pen. It
    // waits once, and the second point finds the mode unchanged.
    Send(Point(10));
    Send(Point(10));
    ASSERT_EQ(2u, winTab.samples.size());
    EXPECT_EQ(WinTabCursor::Eraser, winTab.samples[0].cursor);
    EXPECT_EQ(WinTabCursor::Eraser, winTab.samples[1].cursor);
    EXPECT_EQ((std::vector<DWORD>{200, 200}), clock.waits);
    // The time is taken after the wait.
    EXPECT_EQ(static_cast<DWORD>(0x123 + 400), winTab.samples[0].time);

    // Back to the pen: one more wait on the road that sees it.
    brushes.Toggle(config, model, appPath);
    Send(Point(10));
    EXPECT_EQ(WinTabCursor::Pen, winTab.samples.back().cursor);
    EXPECT_EQ(3u, clock.waits.size());
}

// ---- the device link ------------------------------------------------------------------------------------

TEST(VMInterfaceTest, ConnectsOnlyWithTheInputServiceAndBothCollections)
{
    // The rows follow the order of the connection: service, control collection (usage 1), message
    // collection (usage 2), input buffers. The searches list shows how far a failing row got, and
    // closedAtOnce counts the handles it had opened and must give back before returning: 0, 1 or
    // 2.
    struct Row {
        const char* name;
        std::vector<std::wstring> services;
        bool controlOk, messageOk, buffersOk;
        bool connected;
        std::vector<std::wstring> logs;
        std::vector<USHORT> searches;
        size_t closedAtOnce;
    } rows[] = {
        {"service running", {L"TabletInputService"}, true, true, true, true, {}, {1, 2}, 0},
        {"older service name", {L"Tablet PC Input Service"}, true, true, true, true, {}, {1, 2}, 0},
        {"no service", {}, true, true, true, false, {L"TabletInputService Not Running"}, {}, 0},
        {"no control collection",
         {L"TabletInputService"},
         false,
         true,
         true,
         false,
         {L"VMInterface::Connect()  SearchMatchingHwID(0xff00, 0x0001)  faile:2"},
         {1},
         0},
        {"no message collection",
         {L"TabletInputService"},
         true,
         false,
         true,
         false,
         {L"VMInterface::Connect()  SearchMatchingHwID(0xff00, 0x0002)  faile:5"},
         {1, 2},
         1},
        {"input buffers refused",
         {L"TabletInputService"},
         true,
         true,
         false,
         false,
         {L"VMInterface::Connect()  HidD_SetNumInputBuffers(m_hMessage, 10)  faile:31"},
         {1, 2},
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeVirtualPenSystem system;
        system.runningServices = row.services;
        if (!row.controlOk)
            system.controlResult = INVALID_HANDLE_VALUE;
        if (!row.messageOk)
            system.messageResult = INVALID_HANDLE_VALUE;
        // Three different error numbers, so that the expected log line also proves which call's
        // error was reported.
        system.controlError = 2;
        system.messageError = 5;
        system.setBuffersOk = row.buffersOk;
        system.setBuffersError = 31;
        {
            // The link lives in its own block so that its destructor has run before the last check
            // counts the closed handles.
            VMInterface vm(system);
            EXPECT_FALSE(vm.IsConnected());
            EXPECT_EQ(row.connected, vm.Start());
            EXPECT_EQ(row.connected, vm.IsConnected());
            EXPECT_EQ(row.logs, system.logs);
            EXPECT_EQ(row.searches, system.searches);
            EXPECT_EQ(row.closedAtOnce, system.closed.size());
            if (row.connected) {
                EXPECT_EQ(std::vector<ULONG>{10}, system.inputBuffers);
            }
        }
        // Whatever was open is closed with the link.
        EXPECT_EQ(row.connected ? 2u : row.closedAtOnce, system.closed.size());
    }
}

TEST_F(PenOutputTest, WithoutTheInputServiceEveryPointTakesTheMouseRoadAndTheReasonIsLoggedOnce)
{
    FakeVirtualPenSystem noService;
    noService.runningServices.clear();
    // This local hides the fixture's member of the same name, hence the this-> in the assignment
    // below.
    VMInterface link(noService);
    EXPECT_FALSE(link.Start());
    this->link = &link;
    // The first point has pressure 0 and the others press. None of them may start another attempt,
    // which would show as a second log line.
    for (int i = 0; i < 5; ++i)
        Send(Point(100 * i));
    EXPECT_EQ(5u, input.inputs.size());
    EXPECT_TRUE(noService.reports.empty());
    EXPECT_TRUE(noService.searches.empty());
    EXPECT_EQ(std::vector<std::wstring>{L"TabletInputService Not Running"}, noService.logs);
}

TEST(VMInterfaceTest, TheFirstPointStartsTheLinkOnceWhileTheOthersWait)
{
    FakeVirtualPenSystem system;
    VMInterface vm(system);
    // Each thread writes its own element, and the elements are read after the joins, so no lock is
    // needed. With vector<bool> neighbouring elements could share a byte and the writes would
    // race. The -1 tells a thread that never wrote from one that was refused.
    std::vector<int> connected(6, -1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < connected.size(); ++i)
        threads.emplace_back([&vm, &connected, i] { connected[i] = vm.EnsureStarted() ? 1 : 0; });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(std::vector<int>(6, 1), connected);
    // One query means that a single thread did the start, and also that the second service name is
    // not asked for once the first is found running.
    EXPECT_EQ(std::vector<std::wstring>{L"TabletInputService"}, system.serviceQueries);
    EXPECT_EQ((std::vector<USHORT>{kVirtualPenControlUsage, kVirtualPenMessageUsage}), system.searches);
    // Started once for the run: no second look at the service.
    EXPECT_TRUE(vm.EnsureStarted());
    EXPECT_EQ(1u, system.serviceQueries.size());
}

TEST(VMInterfaceTest, UnderWineTheLinkStaysUnconnectedAndPointsStillMoveThePointer)
{
    // Wine has no tablet input service.
    CLogFile log;  // not open: lines go nowhere
    // This is the real system object and not the fake, so the service query goes to Wine itself.
    Win32VirtualPenSystem system(log);
    VMInterface vm(system);
    EXPECT_FALSE(vm.EnsureStarted());
    EXPECT_FALSE(vm.IsConnected());

    FakeInput input;
    FakeWinTab winTab;
    FakeClock clock;
    BrushModes brushes;
    HeldMouseButtons held{0};
    OneMonitor screens;
    DriverConfig config(L"C:\\nowhere", L"", screens);
    ZPenOutput output(PenOutputParts{config, winTab, input, clock, brushes, vm, held});
    std::wstring model = kModel;
    std::wstring path = kPaint;
    // The geometry keeps its defaults, since the test counts the events and does not look at their
    // positions.
    TabletGeometry geometry;
    int previous = 0;
    PenOutputPoint point;
    point.sample.pressure = 5;
    point.appPath = &path;
    // WinInk is on, so these points want the virtual pen and fall back to the mouse road because
    // the link is not connected. The second one shows that the fallback holds after the first.
    output.SendPenPoint(PenOutputTarget{model, geometry, true, previous}, point);
    output.SendPenPoint(PenOutputTarget{model, geometry, true, previous}, point);
    EXPECT_EQ(2u, input.inputs.size());
}

TEST(VirtualPenDevice, SearchFindsNoVirtualPenAmongWinesHidDevices)
{
    CLogFile log;  // not open: lines go nowhere
    // The result for "not found" is INVALID_HANDLE_VALUE and not null, so callers have to compare
    // with that value.
    EXPECT_EQ(INVALID_HANDLE_VALUE, SearchMatchingHwID(kVirtualPenUsagePage, kVirtualPenControlUsage, log));
    EXPECT_EQ(INVALID_HANDLE_VALUE, SearchMatchingHwID(kVirtualPenUsagePage, kVirtualPenMessageUsage, log));
}

TEST(VirtualPenDevice, WriteHidReportWritesTheWholeReportOverlapped)
{
    TempDir dir(L"vpen");
    const std::wstring path = dir.File(L"report.bin");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    VirtualPenReport report;
    // The builder takes status, x, y, pressure and the two tilts and stores words low byte first:
    // 0x1234 becomes 34 12 and 8191 becomes FF 1F. Tilt Y stays 2 here, so the negation seen in
    // the pen output is done before the builder is called.
    BuildVirtualPenReport(report, 0xE3, 0x1234, 0x0567, 8191, -1, 2);
    EXPECT_TRUE(WriteHidReport(file, report.data()));
    CloseHandle(file);
    const std::string bytes = ReadWholeFile(path);
    ASSERT_EQ(kVirtualPenReportSize, bytes.size());
    EXPECT_EQ(0, memcmp(bytes.data(), report.data(), kVirtualPenReportSize));
    EXPECT_EQ(std::string("\x40\x0A\x05\xE3\x34\x12\x67\x05\xFF\x1F\xFF\x02", 12), bytes.substr(0, 12));

    EXPECT_FALSE(WriteHidReport(INVALID_HANDLE_VALUE, report.data()));
    // A handle opened for reading only: the write fails at once instead of waiting.
    HANDLE readOnly = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, readOnly);
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(WriteHidReport(readOnly, report.data()));
    // The limit of 500 ms is well under the one second a stuck write may take, so it tells an
    // immediate failure from a wait that ran out.
    EXPECT_LT(GetTickCount64() - start, 500u);
    CloseHandle(readOnly);
}

TEST(VirtualPenDevice, AWriteThatDoesNotCompleteIsGivenUpAfterOneSecond)
{
    wchar_t name[96];
    // The process id in the name keeps test programs running at the same time from opening each
    // other's pipe.
    swprintf(name, 96, L"\\\\.\\pipe\\nvx_vpen_%lu", static_cast<unsigned long>(GetCurrentProcessId()));
    // The server only receives and never reads. The client below can connect without a
    // ConnectNamedPipe call, because an instance of the pipe already exists.
    HANDLE server = CreateNamedPipeW(name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0,
                                     0, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, server);
    HANDLE client = CreateFileW(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, client);
    BYTE report[kVirtualPenReportSize] = {0x40};
    // Nobody reads: fill whatever the pipe buffers until a write stays pending.
    const ULONGLONG start = GetTickCount64();
    bool pending = false;
    // Writes that the pipe can still take succeed quickly. The first one that fails ends the loop,
    // and the count of 4096 keeps the test from running on if none does.
    for (int i = 0; i < 4096 && !pending; ++i)
        pending = !WriteHidReport(client, report);
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_TRUE(pending);
    // The lower bound is a little under one second because GetTickCount64 advances in coarse
    // steps. The upper bound allows for a slow machine but not for a write that waits without end.
    EXPECT_GE(took, 900u);
    EXPECT_LT(took, 5000u);
    // The cancelled write left nothing behind: the pipe still works.
    CloseHandle(client);
    CloseHandle(server);
}

// ---- the whole road ---------------------------------------------------------------------------------------

namespace {

class PaintInFront : public IForegroundApp {
public:
    // Fills the result only when the process id differs, so repeated calls leave the path string
    // untouched.
    void GetForegroundApp(ForegroundApp& out) override
    {
        if (out.pid != kPid) {
            out.pid = kPid;
            out.path = kPaint;
        }
    }
};

DeviceEntry TabletEntry()
{
    DeviceEntry e;
    e.path = L"\\\\?\\hid#vid_3a91&pid_006e&mi_00#penoutput";
    // These ranges make the positions below easy to follow: x 5000 of 10000 is u = 0.5 and y 2000
    // of 8000 is v = 0.25.
    e.info.maxX = 10000;
    e.info.maxY = 8000;
    e.info.maxPressure = 8191;
    e.info.strCustomerCode = L"NVX";
    e.info.strRDCode = L"P106";
    return e;
}

}  // namespace

TEST_F(PenOutputTest, TabletReportsReachWinTabAtOneAndAHalfTimesScale)
{
    // The driver's configuration feeds the tablet; the tablet feeds this output.
    Json::Value doc;
    // Replaces the document from SetUp. WinInk now comes from the settings and not from an
    // argument of Send, and Paint keeps an entry of its own.
    ASSERT_TRUE(ParseJsonText(R"({"NVX_P106": {"WinInk": true, "AbsoluteMode": true,
                                   "Apps": [{"AppPath": "C:\\Apps\\Paint.exe"}]}})",
                              doc, 1));
    config.SetSettingsDocument(doc);
    PaintInFront foreground;
    ZPenOutput output(Parts());
    penroad_test::NoDevices machine;
    penroad_test::RecordingKeys keys;
    penroad_test::RecordingCalibration calibration;
    PenRoadShared shared;
    // The tablet is declared after everything named here and is therefore destroyed first, while
    // the parts of its road still exist.
    const TabletRoad road{machine.buses, config, output, keys, screens, foreground, clock, calibration, shared};
    std::unique_ptr<ZTabletObj> tablet(new ZTabletObj(TabletEntry(), road));
    tablet->ApplySettings();

    // Paint has a context in mapping mode 2 that asks for the system cursor.
    winTab.contexts[kPid] = WinTabTopContext{kWinTabOptionSystem, WinTabMapMode::Dpi};
    // Two reports with pressure and one without give the sequence press, move, lift, which the
    // three flag checks below expect in this order.
    for (const auto& report : {SimPenReport(0x81, 5000, 2000, 4000), SimPenReport(0x81, 5000, 2000, 4100),
                               SimPenReport(0x80, 5000, 2000, 0)}) {
        tablet->DispatchReport(report.data(), report.size());
    }
    ASSERT_EQ(3u, winTab.samples.size());
    ASSERT_EQ(3u, input.inputs.size());
    // dx = 32768, dy = 16384 on the whole monitor; WinTab gets them divided by 1.5.
    EXPECT_EQ(32768, input.inputs[0].mi.dx);
    EXPECT_EQ(16384, input.inputs[0].mi.dy);
    // 32768 / 1.5 = 21845.33 gives 21845. For y, 16384 / 1.5 = 10922.67, and 65535 minus that
    // gives 54612. The 1.5 comes from OneMonitor's scale.
    EXPECT_EQ(21845, winTab.samples[0].x);
    EXPECT_EQ(54612, winTab.samples[0].y);
    EXPECT_GT(winTab.samples[0].pressure, 0);
    EXPECT_EQ(static_cast<DWORD>(0xC002), input.inputs[0].mi.dwFlags);
    EXPECT_EQ(static_cast<DWORD>(0xC001), input.inputs[1].mi.dwFlags);
    EXPECT_EQ(static_cast<DWORD>(0xC004), input.inputs[2].mi.dwFlags);
    EXPECT_TRUE(system.reports.empty());

    // Without the context the same tablet writes to the virtual pen.
    winTab.contexts.clear();
    // The far corner of the tablet, u = v = 1, is 65535 on the map and 32767 after halving.
    const auto report = SimPenReport(0x81, 10000, 8000, 8191);
    tablet->DispatchReport(report.data(), report.size());
    ASSERT_EQ(1u, system.reports.size());
    EXPECT_EQ(32767, ReportX(system.reports[0]));
    EXPECT_EQ(32767, ReportY(system.reports[0]));

    // The pen leaving the tablet reaches every WinTab context.
    const auto leave = SimPenReport(0x00, 0, 0, 0);
    tablet->DispatchReport(leave.data(), leave.size());
    EXPECT_EQ(1, winTab.leaves);
}

// ---- steady state ------------------------------------------------------------------------------------------

TEST_F(PenOutputTest, PointsAllocateNothingOnEitherRoad)
{
    // One output and one target serve all points here, unlike Send, which builds both anew for
    // each point.
    ZPenOutput output(Parts());
    const PenOutputTarget target = Target(true);
    // Warm up both roads (caches of the configuration, first brush lookups).
    output.SendPenPoint(target, Point(10));
    winTab.contexts[kPid] = WinTabTopContext{kWinTabOptionSystem, WinTabMapMode::Dpi};
    output.SendPenPoint(target, Point(10));
    winTab.contexts.clear();
    appPath = kOther;  // an application without an entry of its own
    output.SendPenPoint(target, Point(10));

    long long before = AllocationCount();
    // Every seventh point has pressure 0, so the counted stretch contains presses, moves and lifts
    // and not just one steady state.
    for (int i = 0; i < 500; ++i)
        output.SendPenPoint(target, Point(i % 7 ? 1000 + i : 0, 0.001f * i, 0.5f));
    EXPECT_EQ(0, AllocationCount() - before);

    appPath = kPaint;
    winTab.contexts[kPid] = WinTabTopContext{kWinTabOptionSystem, WinTabMapMode::Dpi};
    // The count is read again only after the path and the context have been set, because those
    // assignments may allocate themselves.
    before = AllocationCount();
    for (int i = 0; i < 500; ++i)
        output.SendPenPoint(target, Point(i % 7 ? 1000 + i : 0, 0.5f, 0.001f * i));
    EXPECT_EQ(0, AllocationCount() - before);
    // 500 counted points and two from the warm-up went to the virtual pen; WinTab got 500 and one.
    // This proves that each loop really took the road it was meant to measure.
    EXPECT_EQ(502u, system.reports.size());
    EXPECT_EQ(501u, winTab.samples.size());
}
