// The tablet object: the pen road in order (calibration stream, calibration, soft keys,
// relative anchor, foreground program, pressure, output), settings application, and
// the read loop over the simulated tablet bus.
#include "PenRoadFakes.h"

#include "common/Handles.h"
#include "common/KeyLayout.h"
#include "driver/road/SystemSeams.h"
#include "driver/road/TabletObj.h"
#include "sim/SimTablet.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace penroad_test;

namespace {

// The defaults make the middle easy to check: 5000 of 10000 and 4000 of 8000 both come out as 0.5.
// The customer code and the RD code joined by an underscore form the key the settings are asked
// for, here NVX_P106.
DeviceEntry MakeEntry(const wchar_t* rdCode = L"P106", int maxPressure = 2047, int maxX = 10000, int maxY = 8000)
{
    DeviceEntry e;
    e.path = L"\\\\?\\hid#vid_3a91&pid_006e&mi_00#penroad";
    e.bus = BusKind::Hid;
    e.info.maxX = maxX;
    e.info.maxY = maxY;
    e.info.maxPressure = static_cast<uint16_t>(maxPressure);
    e.info.strCustomerCode = L"NVX";
    e.info.strRDCode = rdCode;
    return e;
}

// Lifts both control points to the top edge, so a light touch already gives high pressure: 4096
// maps above 5000. That distance from the straight line lets a test tell which table was used.
PressureCurvePoints SoftCurve()
{
    PressureCurvePoints c;
    c.ctr0y = 8192;
    c.ctr1y = 8192;
    return c;
}

// Builds tablets on fakes and feeds them reports on the test's own thread. The road refers to the
// fixture's members, so a tablet has to be destroyed before the fixture; the tests keep theirs in
// local variables. Tablets of one test share the same output and the same PenRoadShared.
class PenRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two equal screens side by side form a desktop 3840 pixels wide, whose second half starts
        // at 1920.
        screens.displays = {Display(0, 0, 1920, 1080, L"\\\\.\\DISPLAY1\\Monitor0"),
                            Display(1920, 0, 1920, 1080, L"\\\\.\\DISPLAY2\\Monitor0")};
        screens.monitors = {Monitor(RECT{0, 0, 1920, 1080}, true, L"\\\\.\\DISPLAY1"),
                            Monitor(RECT{1920, 0, 3840, 1080}, false, L"\\\\.\\DISPLAY2")};
        TabletSettings& s = settings.value;
        s.hasSection = true;
        s.screenMapArea = Whole();
        s.tabletArea = Whole();
        s.winInk = true;
        // The shared curve is soft and Paint.exe has a straight one, so the pressure of a point
        // reveals which table was chosen.
        s.curves = {{L"AllApp", SoftCurve()}, {L"C:\\Apps\\Paint.exe", PressureCurvePoints()}};
    }

    // The road of the tablets of a test (the settings source may be another).
    TabletRoad Road(ITabletSettingsSource& source)
    {
        return TabletRoad{machine.buses, source, output, keys, screens, foreground, clock, calibration, shared};
    }
    TabletRoad Road() { return Road(settings); }

    // Applies the settings by hand and does not call Start, so no reader thread runs and the tests
    // can look at the fakes right after Feed.
    std::unique_ptr<ZTabletObj> MakeTablet(const DeviceEntry& entry = MakeEntry())
    {
        std::unique_ptr<ZTabletObj> t(new ZTabletObj(entry, Road()));
        t->ApplySettings();
        return t;
    }

    static void Feed(ZTabletObj& t, const std::vector<uint8_t>& report)
    {
        t.DispatchReport(report.data(), report.size());
    }

    NoDevices machine;
    FakeSettings settings;
    FakeScreens screens;
    FakeForeground foreground;
    FakeClock clock;
    RecordingOutput output;
    RecordingKeys keys;
    RecordingCalibration calibration;
    PenRoadShared shared;
};

}  // namespace

// Raw 1024 of 2047 becomes 1024 * 8191 / 2047 = 4097 with the fraction dropped. The straight table
// may be one off, hence 4096 to 4097; the soft table gives more, and the sketchbook transform
// raises that again.
TEST_F(PenRoadTest, PointReachesTheOutputWithTheForegroundProgramsPressure)
{
    auto t = MakeTablet();
    EXPECT_EQ(settings.lastModelKey, L"NVX_P106");
    struct Case {
        const char* name;
        const wchar_t* path;
        bool disablePenKey0;
        int low, high;  // expected pressure range for raw 1024 of 2047 (4097 rescaled)
    } cases[] = {
        {"own linear table", L"C:\\Apps\\Paint.exe", false, 4096, 4097},
        {"other letter case: shared soft table", L"c:\\apps\\paint.exe", false, 5500, 8191},
        {"sketchbook: shared table, then the transform", L"C:\\Tools\\SketchBook.exe", false, 7000, 8191},
        {"DisablePenKey0", L"C:\\Apps\\Paint.exe", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This flag takes effect through ApplySettings, while the foreground path is set after it
        // and must still be picked up by the next point.
        settings.value.disablePenKey0 = c.disablePenKey0;
        t->ApplySettings();
        foreground.path = c.path;
        output.points.clear();
        Feed(*t, SimPenReport(0x81, 5000, 4000, 1024, 5, -7));
        ASSERT_EQ(output.points.size(), 1u);
        const OutputRecord& r = output.points[0];
        EXPECT_GE(r.sample.pressure, c.low);
        EXPECT_LE(r.sample.pressure, c.high);
        EXPECT_FLOAT_EQ(r.u, 0.5f);
        EXPECT_FLOAT_EQ(r.v, 0.5f);
        EXPECT_EQ(r.sample.x, 5000);
        EXPECT_EQ(r.sample.tiltX, 5);
        EXPECT_EQ(r.sample.tiltY, -7);
        EXPECT_EQ(r.pid, 4242u);
        EXPECT_EQ(r.appPath, c.path);
        // The stamp is the low 32 bits of the road's clock, not the system time.
        EXPECT_EQ(r.sample.tick, static_cast<DWORD>(clock.now.load()));
    }
    // Hovering carries pressure 0 whatever the table says.
    output.points.clear();
    foreground.path = L"c:\\other.exe";
    Feed(*t, SimPenReport(0x80, 5000, 4000, 1024));
    ASSERT_EQ(output.points.size(), 1u);
    EXPECT_EQ(output.points[0].sample.pressure, 0);
}

// The position sums up the movements inside strokes; a new stroke moves the anchor and leaves the
// position alone. With speed 10 one tablet unit counts as one: in x, 1000 to 1500 adds 500, 1500
// to 3000 adds 1500, the jump to 9000 adds nothing and 9100 adds 100, which makes 2100.
TEST_F(PenRoadTest, RelativeStrokesRestartAfterAPauseOrALeave)
{
    settings.value.relativeMode = true;
    settings.value.mouseSpeed = 10;
    auto t = MakeTablet();
    struct Step {
        const char* name;
        uint64_t advance;
        int x, y;
        bool leaveBefore;
        int px, py;  // relative position afterwards
    } steps[] = {
        {"first point anchors", 0, 1000, 1000, false, 0, 0},
        {"moves", 10, 1500, 1000, false, 500, 0},
        {"99 ms later the stroke goes on", 99, 3000, 3000, false, 2000, 2000},
        {"100 ms later a new stroke starts here", 100, 9000, 9000, false, 2000, 2000},
        {"moves again", 5, 9100, 9000, false, 2100, 2000},
        {"after leaving the range a new stroke starts", 5, 100, 100, true, 2100, 2000},
        {"and moves from there", 5, 300, 100, false, 2300, 2000},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The next point follows only 5 ms later, below the 100 ms limit, so the restart can only
        // come from this leave report.
        if (s.leaveBefore)
            Feed(*t, ByteReport(0x00, 0));
        clock.Advance(s.advance);
        Feed(*t, SimPenReport(0x81, static_cast<uint32_t>(s.x), static_cast<uint32_t>(s.y), 100));
        const RelativeState r = t->GetRelativeState();
        EXPECT_EQ(r.position.x, s.px);
        EXPECT_EQ(r.position.y, s.py);
        EXPECT_FLOAT_EQ(output.points.back().u, s.px / 10000.0f);
    }
    EXPECT_EQ(output.leaves.load(), 1);
}

// The pause is measured from the last point of either tablet, as both are built on the same
// PenRoadShared. The point of b at 60 ms keeps the stroke of a alive, so 1000 to 1500 adds 500; a
// pause counted per tablet would be 120 ms and leave the position at 0.
TEST_F(PenRoadTest, StrokeGapCountsPointsOfEveryTablet)
{
    settings.value.relativeMode = true;
    auto a = MakeTablet();
    auto b = MakeTablet();
    Feed(*a, SimPenReport(0x81, 1000, 1000, 100));
    clock.Advance(60);
    Feed(*b, SimPenReport(0x81, 7000, 7000, 100));
    clock.Advance(60);  // 120 ms after a's last point, 60 ms after b's
    Feed(*a, SimPenReport(0x81, 1500, 1000, 100));
    EXPECT_EQ(a->GetRelativeState().position.x, 500);
}

// While the stream is on, pen points go to the window instead of the output, one for each
// touch-down, and keys take their usual way.
TEST_F(PenRoadTest, CalibrationStreamSendsRawTouchDownsOnly)
{
    // These parameters double x, which tells raw from calibrated points: 30 arrives as 30 in the
    // stream, whereas 100 goes out as 200 afterwards.
    settings.value.calibrateParam = {2, 0, 0, 0, 2, 0, 1};
    auto t = MakeTablet(MakeEntry(L"M160"));
    // Only a number to compare; the recording sink never uses it as a window.
    HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    t->StartCalibrationStream(window);
    EXPECT_TRUE(t->IsCalibrationStreamOn());
    // This report also shows the tablet that the pen is up. Without it the next one would not
    // count as a touch-down, as the other tablet below shows.
    Feed(*t, SimPenReport(0x80, 10, 20, 0));    // hovering: nothing
    Feed(*t, SimPenReport(0x81, 30, 40, 500));  // touch-down: sent, uncalibrated
    Feed(*t, SimPenReport(0x81, 31, 41, 600));  // moving while down: nothing
    Feed(*t, SimPenReport(0x80, 32, 42, 0));    // lift
    Feed(*t, SimPenReport(0x81, 50, 60, 700));  // next touch-down
    Feed(*t, KeyReport(0xE0, 2));               // keys keep working
    ASSERT_EQ(calibration.points.size(), 2u);
    EXPECT_EQ(calibration.points[0].window, window);
    EXPECT_EQ(calibration.points[0].x, 30);
    EXPECT_EQ(calibration.points[0].y, 40);
    EXPECT_EQ(calibration.points[1].x, 50);
    EXPECT_EQ(calibration.points[1].y, 60);
    EXPECT_TRUE(output.points.empty());
    EXPECT_EQ(keys.Events(), std::vector<std::string>({"key1 1"}));

    // Ended with the pen down; a stream on another tablet waits for a fresh touch-down.
    t->StopCalibrationStream();
    EXPECT_FALSE(t->IsCalibrationStreamOn());
    Feed(*t, SimPenReport(0x81, 100, 100, 500));
    ASSERT_EQ(output.points.size(), 1u);
    EXPECT_EQ(output.points[0].sample.x, 200);  // calibrated again outside the stream
    auto other = MakeTablet();
    other->StartCalibrationStream(window);
    // The pen may already rest on the tablet when a stream starts, so a first report with the tip
    // down sends nothing. The lift and the next touch-down at 71, 81 do.
    Feed(*other, SimPenReport(0x81, 70, 80, 500));
    EXPECT_EQ(calibration.points.size(), 2u);
    Feed(*other, SimPenReport(0x80, 70, 80, 0));
    Feed(*other, SimPenReport(0x81, 71, 81, 500));
    ASSERT_EQ(calibration.points.size(), 3u);
    EXPECT_EQ(calibration.points[2].x, 71);
}

// The shift comes before the division by the width: (5000 + 1000) / 10000 = 0.6. The model code
// decides whether the parameters are used, in either letter case as m161 shows; P106 ignores them
// and stays at 0.5.
TEST_F(PenRoadTest, CalibrationAppliesToPenDisplaysOnly)
{
    settings.value.calibrateParam = {1, 0, 1000, 0, 1, 0, 1};  // shifts x by 1000
    struct Case {
        const wchar_t* rd;
        float u;
    } cases[] = {{L"M160", 0.6f}, {L"m161", 0.6f}, {L"P106", 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.rd)));
        auto t = MakeTablet(MakeEntry(c.rd));
        output.points.clear();
        Feed(*t, SimPenReport(0x81, 5000, 4000, 100));
        ASSERT_EQ(output.points.size(), 1u);
        EXPECT_FLOAT_EQ(output.points[0].u, c.u);
    }
}

// The tablet covers a work area of 1000 by 500 pixels, so 10 tablet units make one pixel and the
// strip, 50 pixels high, takes y 0 to 499. The press at 2000, 100 thus lies 200 pixels from the
// left and 10 from the top.
TEST_F(PenRoadTest, SoftKeyFiresOnLiftAndTheStripEatsItsPoints)
{
    TabletSettings& s = settings.value;
    s.enableSKey = true;
    s.layout.valid = true;
    s.layout.workArea = RECT{100, 50, 1100, 550};
    s.layout.softKeys = SplitRectHorizontally(RECT{100, 50, 1100, 100});
    auto t = MakeTablet(MakeEntry(L"P106", 8191, 10000, 5000));
    Feed(*t, SimPenReport(0x81, 2000, 100, 300));  // press over key 3
    Feed(*t, SimPenReport(0x81, 2010, 100, 300));
    Feed(*t, SimPenReport(0x80, 2000, 100, 0));  // lift over it
    Feed(*t, SimPenReport(0x80, 2000, 100, 0));  // hovering on: no second fire
    EXPECT_EQ(keys.Events(), std::vector<std::string>({"soft3"}));
    EXPECT_TRUE(output.points.empty());
    EXPECT_EQ(t->HitTestSoftKey(2000, 100), 3);

    // Below the strip the point goes on; the active area starts under the strip (y 500).
    Feed(*t, SimPenReport(0x81, 5000, 500, 300));
    ASSERT_EQ(output.points.size(), 1u);
    EXPECT_FLOAT_EQ(output.points[0].v, 0.0f);
    // Halfway down the area left under the strip: (2750 - 500) / (5000 - 500) = 0.5.
    Feed(*t, SimPenReport(0x81, 5000, 2750, 300));
    EXPECT_FLOAT_EQ(output.points[1].v, 0.5f);
}

TEST_F(PenRoadTest, KeysAndWheelsGoToTheKeyActions)
{
    auto t = MakeTablet();
    // Both pen reports change the state of a button, but together they leave just one point in the
    // output.
    Feed(*t, SimPenReport(0x83, 1, 1, 10));
    Feed(*t, SimPenReport(0x80, 1, 1, 0));
    // Mask 6 has bits 1 and 2 set, and only the lower one is reported, as key 1. The empty mask
    // that follows releases it.
    Feed(*t, KeyReport(0xE0, 0x6));
    Feed(*t, KeyReport(0xE0, 0x0));
    Feed(*t, KeyReport(0xE2, 0x10));
    Feed(*t, KeyReport(0xE2, 0x0));
    Feed(*t, ByteReport(0xF0, 40));
    Feed(*t, ByteReport(0xF1, 1));
    EXPECT_EQ(keys.Events(), std::vector<std::string>({"button1 1", "button1 2", "key1 1", "key1 2", "touch 16 pressed",
                                                       "touch released", "wheel 40", "wheel2 1"}));
    EXPECT_EQ(output.points.size(), 1u);
    // Here -1 means that nothing is held: the releases above must have cleared both the key and
    // the button.
    EXPECT_EQ(t->GetHeldExpressKey(), -1);
    EXPECT_EQ(t->GetHeldPenButton(), -1);
}

// Number 1 picks the second screen. On the 0 to 65535 scale of the desktop it starts at 65535 *
// 1920 / 3840 = 32767, and its left half ends at 32767 + 16384 = 49151; in pixels that is 1920 to
// 2880.
TEST_F(PenRoadTest, ApplySettingsComputesTheGeometryAndFlags)
{
    settings.value.screenNum = 1;
    settings.value.screenMapArea = Fractions(0, 0, 0.5f, 1);
    settings.value.rotateAngle = 90;
    screens.scale = 1.25f;
    auto t = MakeTablet();
    const TabletGeometry g = t->GetGeometry();
    EXPECT_EQ(g.monitorMapArea.left, 32767);
    EXPECT_EQ(g.monitorMapArea.right, 32767 + static_cast<int>(0.5f * (65535 - 32767)));
    EXPECT_EQ(g.desktopMapArea.left, 32767);
    EXPECT_EQ(g.screenArea.left, 1920);
    EXPECT_EQ(g.screenArea.right, 2880);
    EXPECT_EQ(g.monitorRect.left, 1920);
    EXPECT_FLOAT_EQ(g.scale, 1.25f);
    EXPECT_TRUE(t->GetWindowsInk());
    EXPECT_EQ(t->PressureTableCount(), 2u);
    // Turned by 90 degrees, the tablet corner 0, 0 lands on the right edge, so u is 1.
    Feed(*t, SimPenReport(0x81, 0, 0, 100));
    EXPECT_FLOAT_EQ(output.points.back().u, 1.0f);  // rotated
    EXPECT_TRUE(output.points.back().winInk);
    EXPECT_EQ(output.points.back().monitorMapArea.left, 32767);

    // Without any configuration: a device without a section, empty areas, no pressure.
    class NoSettings : public ITabletSettingsSource {
    public:
        // Leaves out untouched, so the tablet works with whatever values it passed in.
        void ReadTabletSettings(const std::wstring&, TabletSettings&) override {}
    } noSettings;
    ZTabletObj none(MakeEntry(), Road(noSettings));
    none.ApplySettings();
    EXPECT_EQ(none.GetGeometry().monitorMapArea.right, 0);
    EXPECT_TRUE(none.GetWindowsInk() == false);
    EXPECT_EQ(none.PressureTableCount(), 1u);
    EXPECT_FALSE(none.IsRelativeMode());
    foreground.path = L"C:\\Apps\\Paint.exe";
    output.points.clear();
    // The temporary report lives until the end of this statement, so data() stays valid for the
    // whole call. Full raw pressure still gives 0, because without a section the one shared table
    // is all zeros.
    none.DispatchReport(SimPenReport(0x81, 10, 10, 2047).data(), 12);
    ASSERT_EQ(output.points.size(), 1u);
    EXPECT_EQ(output.points[0].sample.pressure, 0);
}

// A point must use one complete set of tables. The passes alternate between a section, where
// Paint.exe gives 4096 or 4097, and none, which gives 0; another value, such as one from the soft
// table, would mean that a point saw a half-replaced set.
TEST_F(PenRoadTest, SettingsReloadOnAnotherThreadNeverTearsTheTables)
{
    auto t = MakeTablet();
    foreground.path = L"C:\\Apps\\Paint.exe";
    std::atomic<bool> done{false};
    std::thread reload([&] {
        for (int i = 0; i < 60; ++i) {
            {
                // ReadTabletSettings takes this same lock, and one thread cannot take a std::mutex
                // twice, so the guard has to end before ApplySettings.
                std::lock_guard<std::mutex> guard(settings.lock);
                settings.value.hasSection = (i % 2) == 0;
            }
            t->ApplySettings();
        }
        done = true;
    });
    int points = 0;
    // Feeds for as long as the reloads run, and at least 50 points in case they finish first.
    while (!done || points < 50) {
        Feed(*t, SimPenReport(0x81, 100, 100, 1024));
        ++points;
    }
    reload.join();
    std::lock_guard<std::mutex> guard(output.lock);
    for (const OutputRecord& r : output.points) {
        // Either the application's linear table or the all-zero table of a device without section.
        ASSERT_TRUE(r.sample.pressure == 0 || (r.sample.pressure >= 4096 && r.sample.pressure <= 4097))
            << r.sample.pressure;
    }
}

// The reader reopening the device applies settings it read just before a reload
// replaced them; the reload, arriving meanwhile on another thread, must be the one
// whose settings stay.
TEST_F(PenRoadTest, AReloadDuringASlowApplicationKeepsTheNewerSettings)
{
    // Holds the first read until release is set and gives it the older value, so a second
    // application can arrive while the first is unfinished.
    class GatedSettings : public ITabletSettingsSource {
    public:
        GatedSettings()
            : entered(CreateEventW(nullptr, TRUE, FALSE, nullptr)), release(CreateEventW(nullptr, TRUE, FALSE, nullptr))
        {
        }
        ~GatedSettings() override
        {
            CloseHandle(entered);
            CloseHandle(release);
        }
        void ReadTabletSettings(const std::wstring&, TabletSettings& out) override
        {
            // Taken once per call, so n stays right for its own thread when two are inside.
            const int n = ++calls;
            out.hasSection = true;
            out.winInk = n != 1;  // the first read sees the old file: "WinInk" off
            if (n == 1) {
                SetEvent(entered);
                WaitForSingleObject(release, 5000);
            }
        }
        HANDLE entered;
        HANDLE release;
        std::atomic<int> calls{0};
    } gated;
    ZTabletObj t(MakeEntry(), Road(gated));

    std::thread reopening([&] { t.ApplySettings(); });
    // Makes sure the reopening thread has made call 1; otherwise the reload could get the old
    // value and the roles would be swapped.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(gated.entered, 5000));
    // The reload starts while the first application is held inside its read.
    UniqueHandle reloadStarted(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread reload([&] {
        // Set just before the call, so the test knows that the thread runs but not how far it got.
        // The result must be the same either way.
        SetEvent(reloadStarted.Get());
        t.ApplySettings();
    });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(reloadStarted.Get(), 5000));
    SetEvent(gated.release);
    reopening.join();
    reload.join();

    EXPECT_EQ(2, gated.calls.load());
    // True means that the second read was applied last; had the first one stored its settings
    // after the reload, the flag would be off.
    EXPECT_TRUE(t.GetWindowsInk());
}

namespace {

// The window procedure writes these on the thread that owns the window, which is also the test
// thread that reads them, so no lock is needed. The 99 in g_wparam makes sure that the expected 0
// came from a message.
std::vector<int32_t> g_received;
ULONG_PTR g_code = 0;
DWORD g_bytes = 0;
WPARAM g_wparam = 99;

LRESULT CALLBACK CalibrationProbeProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COPYDATA) {
        const COPYDATASTRUCT* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        g_code = cds->dwData;
        g_bytes = cds->cbData;
        g_wparam = wp;
        // The data is valid only while the message is handled, so both values are copied. With
        // another size g_received stays empty and the test runs into its time limit.
        if (cds->cbData == 8) {
            const int32_t* v = static_cast<const int32_t*>(cds->lpData);
            g_received.assign(v, v + 2);
        }
        return TRUE;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

TEST(CalibrationPoint, ArrivesAsCopyDataAtTheWindow)
{
    g_received.clear();
    WNDCLASSW wc = {};
    wc.lpszClassName = L"PenRoadCalibrationProbe";
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpfnWndProc = CalibrationProbeProc;
    RegisterClassW(&wc);
    HWND window =
        CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);

    // Queued on another thread (as the reader thread does); the sink's sender hands it
    // over while this thread pumps.
    Win32CalibrationSink sink;
    std::thread reader([&] { sink.SendCalibrationPoint(window, 1234567, -5); });
    // The join comes before any pumping. A call that waited for the window to answer would block
    // here, so SendCalibrationPoint has to return before delivery.
    reader.join();
    EXPECT_TRUE(PumpUntil([] { return !g_received.empty(); }, 5000));
    // Comes before UnregisterClassW, which fails while a window of the class exists.
    DestroyWindow(window);
    EXPECT_EQ(g_code, static_cast<ULONG_PTR>(202009012));
    EXPECT_EQ(g_bytes, 8u);
    EXPECT_EQ(g_wparam, 0u);
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[0], 1234567);
    EXPECT_EQ(g_received[1], -5);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

// ---- the read loop over the simulated bus -------------------------------------------------

namespace {

// Waits end only when their event is signalled (or after a minute): a tablet object
// that is destroyed during its wait to reopen must wake it. Records each wait and
// whether it was woken.
class WakeOnlyClock : public IPenClock {
public:
    std::atomic<uint64_t> now{1000000};
    std::atomic<int> waits{0};
    std::atomic<int> woken{0};
    UniqueHandle waiting{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

    uint64_t Now() override { return now.load(); }
    bool Wait(HANDLE wake, DWORD) override
    {
        // Counted before the event is set, so a test released by that event already sees this
        // wait.
        ++waits;
        SetEvent(waiting.Get());
        if (wake && WaitForSingleObject(wake, 60000) == WAIT_OBJECT_0) {
            ++woken;
            return true;
        }
        return false;
    }
};

// Lets Start run the tablet's own read loop against a simulated bus, while the test follows it
// through the atomics and locked lists of the fakes.
class ReadLoopTest : public PenRoadTest {
protected:
    DeviceEntry SimEntry(sim::SimTablet& tab)
    {
        DeviceEntry e = MakeEntry(L"P106", 8191);
        e.path = tab.Path();
        return e;
    }
    TabletRoad SimRoad(IPenClock& loopClock)
    {
        return TabletRoad{bus.Buses(), settings, output, keys, screens, foreground, loopClock, calibration, shared};
    }

    // Measures real time, because the fake clock moves only when the loop waits or a test advances
    // it. The predicate runs on the test thread about every 2 ms beside the read loop, so it
    // should read only atomics or data under its lock.
    template <typename Pred>
    static bool WaitFor(Pred pred, DWORD ms)
    {
        const uint64_t until = GetTickCount64() + ms;
        while (!pred()) {
            if (GetTickCount64() > until)
                return false;
            Sleep(2);
        }
        return true;
    }

    sim::SimTransport bus;
};

}  // namespace

TEST_F(ReadLoopTest, TheDeviceOpensOneReopenDelayAfterTheStartAndItsReportsFollow)
{
    sim::SimTablet& tab = bus.AddTablet(sim::SimTabletConfig());
    // The reports are queued before the start and end with the leave, so once a leave has arrived
    // the point and the key before it have been handled too.
    tab.QueueReport(sim::SimPenReport(0x81, 5000, 4000, 700));
    tab.QueueReport(sim::SimKeyReport(0xE0, 1));
    tab.QueueReport(sim::SimLeaveReport());

    const uint64_t started = clock.now.load();
    std::unique_ptr<ZTabletObj> t(new ZTabletObj(SimEntry(tab), SimRoad(clock)));
    ASSERT_TRUE(t->Start());
    ASSERT_TRUE(WaitFor([&] { return output.leaves.load() == 1; }, 5000));
    {
        // One wait of the reopen delay before the device was opened, and the first
        // point stamped after it.
        std::lock_guard<std::mutex> guard(clock.lock);
        // The lock is kept to this block: the loop needs it for each wait, and t.reset() below
        // might never finish if it were still held.
        ASSERT_FALSE(clock.waits.empty());
        EXPECT_EQ(ZTabletObj::kReopenDelayMs, clock.waits[0]);
    }
    ASSERT_EQ(output.count.load(), 1);
    // The fake wait advances the clock by its length, so the first stamp cannot be earlier than
    // the start plus the delay.
    EXPECT_GE(output.points[0].sample.tick, static_cast<DWORD>(started + ZTabletObj::kReopenDelayMs));
    EXPECT_EQ(settings.reads.load(), 1);  // settings applied once, at opening
    EXPECT_EQ(keys.Events(), std::vector<std::string>({"key0 1"}));
    t.reset();
    EXPECT_EQ(bus.OpenHandles(), 0);
}

TEST_F(ReadLoopTest, AnUnpluggedTabletIsStoppedAndItsDeviceClosed)
{
    sim::SimTablet& tab = bus.AddTablet(sim::SimTabletConfig());
    tab.QueueReport(sim::SimPenReport(0x80, 100, 100, 0));
    std::unique_ptr<ZTabletObj> t(new ZTabletObj(SimEntry(tab), SimRoad(clock)));
    ASSERT_TRUE(t->Start());
    ASSERT_TRUE(WaitFor([&] { return output.count.load() == 1; }, 5000));
    // The loop may be reading or already waiting to reopen at this moment; the destructor has to
    // end it and leave no handle open in both cases.
    tab.Unplug();
    t.reset();
    EXPECT_EQ(bus.OpenHandles(), 0);
}

TEST_F(ReadLoopTest, DeviceThatCannotOpenIsRetriedAfterEveryReopenDelay)
{
    sim::SimTabletConfig config;
    config.failOpen = true;
    sim::SimTablet& tab = bus.AddTablet(config);
    {
        // The inner scope destroys the tablet, so the loop has ended before its waits and requests
        // are examined.
        ZTabletObj t(SimEntry(tab), SimRoad(clock));
        ASSERT_TRUE(t.Start());
        ASSERT_TRUE(WaitFor(
            [&] {
                std::lock_guard<std::mutex> guard(clock.lock);
                return clock.waits.size() >= 5;
            },
            5000));
    }
    {
        std::lock_guard<std::mutex> guard(clock.lock);
        for (DWORD w : clock.waits)
            EXPECT_EQ(w, ZTabletObj::kReopenDelayMs);
    }
    int opens = 0;
    for (const sim::SimRequest& r : bus.Requests())
        opens += r.kind == sim::SimRequest::Kind::Open;
    // An attempt to open follows each wait. The fifth wait may be noted with its open still to
    // come, which leaves four for certain.
    EXPECT_GE(opens, 4);
    // Settings are read only once a device has opened, so failed attempts must not touch them.
    EXPECT_EQ(settings.reads.load(), 0);
}

TEST_F(ReadLoopTest, DestructionWakesTheWaitToReopen)
{
    sim::SimTabletConfig config;
    config.failOpen = true;
    sim::SimTablet& tab = bus.AddTablet(config);
    WakeOnlyClock waiting;
    std::unique_ptr<ZTabletObj> t(new ZTabletObj(SimEntry(tab), SimRoad(waiting)));
    ASSERT_TRUE(t->Start());
    // Ensures that the loop is inside its wait, so the destructor really has one to end.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(waiting.waiting.Get(), 5000));
    t.reset();
    // A destructor that did not signal would leave woken at 0, and a loop that ignored the wake
    // would begin another wait.
    EXPECT_EQ(1, waiting.waits.load());
    EXPECT_EQ(1, waiting.woken.load());
}

TEST_F(ReadLoopTest, DestroyedBeforeStartOrBeforeTheFirstPass)
{
    sim::SimTablet& tab = bus.AddTablet(sim::SimTabletConfig());
    WakeOnlyClock waiting;
    {
        ZTabletObj never(SimEntry(tab), SimRoad(waiting));
    }
    {
        ZTabletObj t(SimEntry(tab), SimRoad(waiting));
        t.Start();
    }
    // The loop may end before its first wait or be woken out of it, which gives 0 and 0 or 1 and
    // 1. Both are right, so the counts are compared with each other.
    EXPECT_EQ(waiting.waits.load(), waiting.woken.load());
    EXPECT_EQ(bus.OpenHandles(), 0);
    EXPECT_EQ(output.count.load(), 0);
}

namespace {

std::atomic<int> g_resolverCalls{0};

}  // namespace

TEST(ForegroundProgram, WinTabClientPathIsUsedAndCachedBriefly)
{
    FakeClock clock;
    bool haveClient = true;
    // The flag is captured by reference, so clearing it later changes the answer. The path is
    // filled in even when false is returned, and the source must then not use it.
    SystemForegroundApp source(clock, [&haveClient](DWORD, std::wstring& path) {
        ++g_resolverCalls;
        path = L"C:\\Client\\Draw.exe";
        return haveClient;
    });
    ForegroundApp app;
    source.GetForegroundApp(app);
    if (app.pid == 0)
        GTEST_SKIP() << "no foreground window here";
    EXPECT_EQ(app.path, L"C:\\Client\\Draw.exe");
    EXPECT_EQ(g_resolverCalls.load(), 1);
    clock.Advance(499);
    source.GetForegroundApp(app);  // same window, within 500 ms: no new lookup
    EXPECT_EQ(g_resolverCalls.load(), 1);
    // Completes the 500 ms: at 499 the remembered path was reused, at 500 it is looked up again.
    clock.Advance(1);
    source.GetForegroundApp(app);
    EXPECT_EQ(g_resolverCalls.load(), 2);

    // Without a WinTab client the process's own image path. Other test programs share
    // this desktop and their windows come and go, so the question is asked about a
    // window of this test made foreground (again if another program took it meanwhile).
    haveClient = false;
    const HWND own = CreateWindowExW(0, L"STATIC", L"foreground", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(own, nullptr);
    for (int attempt = 0; attempt < 50 && app.pid != GetCurrentProcessId(); ++attempt) {
        SetForegroundWindow(own);
        // The window belongs to this thread, so its messages are handled only when the thread
        // pumps.
        PumpPending();
        // Makes the remembered answer too old, so each attempt looks the process up anew.
        clock.Advance(500);
        source.GetForegroundApp(app);
    }
    // Done before the check, since a failing ASSERT leaves the test at once and the window would
    // stay.
    DestroyWindow(own);
    ASSERT_EQ(app.pid, GetCurrentProcessId()) << "this test's window never became the foreground window";
    wchar_t image[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, image, MAX_PATH);
    EXPECT_EQ(0, _wcsicmp(app.path.c_str(), image)) << app.path.size();
}
