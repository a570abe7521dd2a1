// The pen side end to end: the pages in real windows on the virtual display, the driver
// link starting the driver's test build on simulated tablets, real pen reports through the
// driver, WinTab packets through the tests' wintab32.dll, the settings the pages store
// reloaded by the driver, and the pointer positions the driver produced (its injection is
// captured) showing where the pen goes.
#include "LinkHarness.h"
#include "PenHostWindow.h"
#include "PenPagesFixture.h"

#include "settings/pages/ZDigitalPenPage.h"
#include "settings/pages/ZDigitalPlatePage.h"
#include "settings/pages/ZPenShortcutPage.h"
#include "settings/pages/ZPressurePage.h"
#include "settings/pages/ZPressureTestUI.h"
#include "settings/pages/ZScreenCalibrateDlg.h"
#include "settings/pages/ZScreenMappingUI.h"
#include "settings/pages/ZWorkAreaPage.h"
#include "settings/pages/PressureReadout.h"

#include "settings/core/BusEvents.h"
#include "settings/core/Calibration.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/WintabClient.h"
#include "settings/ui/GdiplusGuard.h"
#include "settings/ui/Progress.h"
#include "settings/ui/ZComboUI.h"

#include "common/JsonRead.h"
#include "common/Util.h"
#include "sim/SimTablet.h"
#include "support/Input.h"
#include "support/KitSkin.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

const DWORD kFirstTouch = 0xC002;  // MOUSEEVENTF_ABSOLUTE | VIRTUALDESK | LEFTDOWN
// The simulated tablet's size (its identification).
const int kMaxX = 50800;
const int kMaxY = 31750;
const int kPagesWidth = 1108;
const int kPagesHeight = 722;

Json::Value ScreensJson(const std::vector<RECT>& screens)
{
    Json::Value list(Json::arrayValue);
    for (const RECT& r : screens) {
        Json::Value s;
        s["x"] = static_cast<int>(r.left);
        s["y"] = static_cast<int>(r.top);
        s["width"] = static_cast<int>(r.right - r.left);
        s["height"] = static_cast<int>(r.bottom - r.top);
        list.append(s);
    }
    return list;
}

size_t Reloads(LinkRig& rig)
{
    const std::vector<int> commands = rig.DriverCommands();
    return static_cast<size_t>(std::count(commands.begin(), commands.end(), 4));
}

bool WaitReloads(LinkRig& rig, size_t count)
{
    return PumpUntil([&] { return Reloads(rig) >= count; }, 15000);
}

bool Report(LinkRig& rig, const char* id, const std::vector<uint8_t>& bytes)
{
    Json::Value c;
    c["id"] = id;
    for (uint8_t b : bytes)
        c["bytes"].append(b);
    return rig.Control(c, "report");
}

struct Touch {
    bool seen = false;
    int dx = 0, dy = 0;
};

// One touch of the pen and its lift; where the driver put the pointer.
Touch TouchOnce(LinkRig& rig, const char* id, int x, int y)
{
    Touch touch;
    rig.Captured(true);
    if (!Report(rig, id, sim::SimPenReport(0x81, x, y, 3000)) || !Report(rig, id, sim::SimPenReport(0x80, x, y, 0)))
        return touch;
    Json::Value captured;
    PumpUntil([&] {
        captured = rig.Captured(false);
        return JsonMember(captured, "mouse").size() >= 2;
    });
    for (const Json::Value& m : JsonMember(captured, "mouse")) {
        if (JsonUInt(m, "flags") == kFirstTouch) {
            touch.seen = true;
            touch.dx = JsonInt(m, "dx");
            touch.dy = JsonInt(m, "dy");
        }
    }
    return touch;
}

// The virtual-desktop units (0 .. 65535 over the desktop's bounds) of a desktop pixel.
POINT DesktopUnits(double x, double y, const RECT& bounds)
{
    return POINT{static_cast<LONG>(x * 65535 / (bounds.right - bounds.left)),
                 static_cast<LONG>(y * 65535 / (bounds.bottom - bounds.top))};
}

void ExpectNear(POINT expected, const Touch& touch, const char* what)
{
    ASSERT_TRUE(touch.seen) << what;
    EXPECT_NEAR(expected.x, touch.dx, 40) << what;
    EXPECT_NEAR(expected.y, touch.dy, 40) << what;
}

// The settings program's set-up for one test: GDI+, the skin, the driver link started on
// the given tablets and screens.
class PenRig {
public:
    bool Start(const Json::Value& settings, const Json::Value& tablets, const std::vector<RECT>& screens)
    {
        if (!gdiplus.Started() || !UseSkinResource(L"ZIP", 137, L"Images1\\"))
            return false;
        Json::Value startup;
        startup["SimTablets"] = tablets;
        startup["SimScreens"] = ScreensJson(screens);
        return link.Prepare(startup, settings) && link.Start();
    }
    // Waits until a tablet is current and the driver reads its reports.
    bool WaitTablet(const char* id)
    {
        if (!link.bus.WaitFor(BusEvent::kDevConnected, 1))
            return false;
        const std::string path = link.TabletPath(id);
        link.WaitStatus([&](const Json::Value& s) { return StatusOpenHandles(s, path) > 0; });
        return StatusOpenHandles(link.Status(), path) > 0;
    }

    GdiplusGuard gdiplus;
    LinkRig link;
};

}  // namespace

// A real stroke: the pen's reports become WinTab packets of the program's own context; the
// pressure bar follows each pressure while the pointer is over the test canvas; the
// pointer events the driver produced, replayed as input, draw the stroke on the canvas.
TEST(PenE2E, StrokeMovesThePressureBarAndDrawsOnTheCanvas)
{
    const std::vector<RECT> screens = {{0, 0, 1280, 800}};
    Json::Value settings;
    settings["NVX_P106"] = StraightCurveSection();
    Json::Value tablets(Json::arrayValue);
    tablets.append(SimTabletJson("A", "NVX", "P106"));
    PenRig rig;

    WintabClient wintab;
    auto* pen = new ZDigitalPenPage;
    PenHostWindow host(pen, &wintab, kPagesWidth, kPagesHeight);
    ASSERT_TRUE(rig.Start(settings, tablets, screens));
    ASSERT_TRUE(host.Open(0, 0));
    ASSERT_TRUE(rig.WaitTablet("A"));
    PumpPending();

    // The program's WinTab context, on the window that handles the packets.
    SetEnvironmentVariableW(L"NORVEX_TEST_DRIVER_PID", std::to_wstring(rig.link.DriverPid()).c_str());
    ASSERT_TRUE(wintab.LoadWintab());
    wintab.OpenWintabContext(host.GetHWND());
    ASSERT_NE(nullptr, wintab.OpenContext());
    Json::Value foreground;
    foreground["pid"] = static_cast<Json::UInt>(GetCurrentProcessId());
    foreground["path"] = WideToUtf8(GetModulePath());
    ASSERT_TRUE(rig.link.Control(foreground, "foreground"));

    ZPressurePage* pressure = pen->ShortcutPage()->PressurePage();
    ZPressureTestUI* canvas = pressure->TestCanvas();
    ZVProgressBarUI* bar = pressure->PressureBar();
    const RECT c = canvas->GetPos();
    ASSERT_GT(c.right - c.left, 100);
    SetCursorPos((c.left + c.right) / 2, (c.top + c.bottom) / 2);  // the pointer rests over the canvas

    // Pressure by pressure: each packet's pressure moves the bar.
    auto tabletX = [](int px) { return px * kMaxX / 1280; };
    auto tabletY = [](int py) { return py * kMaxY / 800; };
    const int y = tabletY((c.top + c.bottom) / 2);
    const uint16_t pressures[] = {1500, 4000, 7000};
    int x = tabletX(c.left + 20);
    ASSERT_TRUE(Report(rig.link, "A", sim::SimPenReport(0x80, x, y, 0)));
    for (uint16_t p : pressures) {
        const size_t before = rig.link.bus.Count(BusEvent::kPenPreesureChanged);
        x += tabletX(8);
        ASSERT_TRUE(Report(rig.link, "A", sim::SimPenReport(0x81, x, y, p)));
        ASSERT_TRUE(rig.link.bus.WaitFor(BusEvent::kPenPreesureChanged, before + 1, 10000)) << p;
        const unsigned wintabPressure =
            JsonUInt(rig.link.bus.Named(BusEvent::kPenPreesureChanged).back().param, "Preesure");
        EXPECT_GT(wintabPressure, 0u);
        EXPECT_EQ(static_cast<unsigned>(PressureBarValue(wintabPressure, 8191, 200)), bar->GetValue()) << p;
        EXPECT_NEAR(PressurePenWidth(wintabPressure), canvas->PenWidth(), 0.001f);
    }
    const std::vector<RecordedEvent> seen = rig.link.bus.Named(BusEvent::kPenPreesureChanged);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_LT(JsonUInt(seen[seen.size() - 3].param, "Preesure"), JsonUInt(seen.back().param, "Preesure"));

    // More of the stroke, then the lift: the bar falls back to 0.
    for (int i = 0; i < 8; ++i) {
        x += tabletX(12);
        ASSERT_TRUE(Report(rig.link, "A", sim::SimPenReport(0x81, x, y + (i % 2 ? 300 : -300), 5000)));
    }
    ASSERT_TRUE(Report(rig.link, "A", sim::SimPenReport(0x80, x, y, 0)));
    ASSERT_TRUE(PumpUntil([&] { return bar->GetValue() == 0; }, 10000));

    // The driver's pointer events, replayed as the real driver injects them, draw on the
    // canvas (the pointer held there by the canvas's clip while the button is down).
    Json::Value captured;
    ASSERT_TRUE(PumpUntil(
        [&] {
            captured = rig.link.Captured(false);
            return JsonMember(captured, "mouse").size() >= 13;
        },
        10000));
    for (const Json::Value& m : JsonMember(captured, "mouse")) {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dx = JsonInt(m, "dx");
        input.mi.dy = JsonInt(m, "dy");
        input.mi.dwFlags = JsonUInt(m, "flags");
        SendInput(1, &input, sizeof(input));
        PumpPending();
    }
    PumpUntil([&] { return !canvas->IsDrawing(); }, 5000);
    int drawn = 0;
    Gdiplus::Bitmap* bitmap = canvas->Canvas();
    for (UINT py = 0; py < bitmap->GetHeight(); ++py) {
        for (UINT px = 0; px < bitmap->GetWidth(); ++px) {
            Gdiplus::Color colour;
            bitmap->GetPixel(px, py, &colour);
            drawn += colour.GetA() != 0;
        }
    }
    EXPECT_GT(drawn, 50) << "the stroke is on the canvas";

    EXPECT_TRUE(wintab.CloseWintabContext());
    SetEnvironmentVariableW(L"NORVEX_TEST_DRIVER_PID", nullptr);
    DestroyWindow(host.GetHWND());
}

// Calibration of a pen display: the calibration window over the display, nine touches of
// the simulated tablet streamed by the driver, "CalibrateParam" stored, and the driver's
// pen road moving a mis-touched point onto its target.
TEST(PenE2E, NineTouchesCalibrateThePenDisplay)
{
    const std::vector<RECT> screens = {{0, 0, 1280, 800}};
    Json::Value settings;
    settings["NVX_M156"] = StraightCurveSection();
    Json::Value tablets(Json::arrayValue);
    tablets.append(SimTabletJson("M", "NVX", "M156"));
    PenRig rig;
    auto* plate = new ZDigitalPlatePage(nullptr, SystemDisplaySource());
    PenHostWindow host(plate, nullptr, kPagesWidth, kPagesHeight);
    ASSERT_TRUE(rig.Start(settings, tablets, screens));
    ASSERT_TRUE(host.Open(0, 0));
    ASSERT_TRUE(rig.WaitTablet("M"));
    plate->Tabs()->SelectItem(1);
    PumpPending();
    uikit::CButtonUI* calibrate = plate->WorkAreaPage()->CalibrateButton();
    ASSERT_TRUE(calibrate->IsVisible()) << "a pen display";

    const CalibrationTargetGrid grid = MakeCalibrationTargetGrid(kMaxX, kMaxY);
    const POINT middle = grid.Target(4);
    const Touch target = TouchOnce(rig.link, "M", middle.x, middle.y);
    ASSERT_TRUE(target.seen);
    const int offsetX = 600, offsetY = -450;  // where this pen display's user really touches

    bool passRan = false;
    size_t streamedPointerEvents = 99;
    BackgroundTask user([&] {
        HWND window = WaitForWindow(L"ZScreenCalibrateDlg", nullptr, 10000);
        const DWORD start = GetTickCount();
        while (window && GetTickCount() - start < 10000) {
            ZScreenCalibrateDlg* dialog = ZScreenCalibrateDlg::Current();
            if (dialog && dialog->Pass().Running())
                break;
            Sleep(10);
        }
        ZScreenCalibrateDlg* dialog = ZScreenCalibrateDlg::Current();
        passRan = dialog && dialog->Pass().Running();
        if (!passRan)
            return;
        // The driver streams the touches once it has taken the start command (6).
        const DWORD asked = GetTickCount();
        for (;;) {
            const std::vector<int> commands = rig.link.DriverCommands();
            if (std::find(commands.begin(), commands.end(), 6) != commands.end() || GetTickCount() - asked > 10000)
                break;
            Sleep(20);
        }
        for (int i = 0; i < kCalibrationPoints; ++i) {
            const POINT t = grid.Target(i);
            Report(rig.link, "M", sim::SimPenReport(0x80, t.x + offsetX, t.y + offsetY, 0));
            Report(rig.link, "M", sim::SimPenReport(0x81, t.x + offsetX, t.y + offsetY, 2500));
            Report(rig.link, "M", sim::SimPenReport(0x80, t.x + offsetX, t.y + offsetY, 0));
            const DWORD wait = GetTickCount();
            while (ZScreenCalibrateDlg::Current() && ZScreenCalibrateDlg::Current()->Pass().Count() < i + 1 &&
                   GetTickCount() - wait < 5000)
                Sleep(10);
        }
    });
    rig.link.Captured(true);
    const size_t reloads = Reloads(rig.link);
    const RECT& b = calibrate->GetPos();
    MouseClick(host.GetHWND(), POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2});
    ASSERT_TRUE(PumpUntil([&] { return passRan && ZScreenCalibrateDlg::Current() == nullptr; }, 30000));
    ASSERT_TRUE(user.Join());
    streamedPointerEvents = JsonMember(rig.link.Captured(true), "mouse").size();
    EXPECT_EQ(0u, streamedPointerEvents) << "the pointer stays while the driver streams the touches";

    const Json::Value params = JsonMember(JsonMember(UserKeySettings(), "NVX_M156"), "CalibrateParam");
    ASSERT_EQ(7u, params.size());
    ASSERT_TRUE(WaitReloads(rig.link, reloads + 1));
    const Touch corrected = TouchOnce(rig.link, "M", middle.x + offsetX, middle.y + offsetY);
    ASSERT_TRUE(corrected.seen);
    EXPECT_NEAR(target.dx, corrected.dx, 3) << "the mis-touch lands on the target";
    EXPECT_NEAR(target.dy, corrected.dy, 3);
    DestroyWindow(host.GetHWND());
}

// The work-area page drives the mapping: choosing the second screen in the picture, the
// screen's proportions, the whole tablet, the rotation and a dragged screen area each move
// where the driver puts the pointer.
TEST(PenE2E, WorkAreaChoicesMoveThePointer)
{
    const std::vector<RECT> screens = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    const RECT bounds = {0, 0, 3200, 1080};
    Json::Value settings;
    settings["NVX_P106"] = StraightCurveSection();
    Json::Value tablets(Json::arrayValue);
    tablets.append(SimTabletJson("A", "NVX", "P106"));
    PenRig rig;
    FakeDisplays displays(screens);
    auto* plate = new ZDigitalPlatePage(nullptr, displays);
    PenHostWindow host(plate, nullptr, kPagesWidth, kPagesHeight);
    ASSERT_TRUE(rig.Start(settings, tablets, screens));
    ASSERT_TRUE(host.Open(0, 0));
    ASSERT_TRUE(rig.WaitTablet("A"));
    auto centreOf = [](const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    MouseClick(host.GetHWND(), centreOf(plate->GetManager()->FindControl(L"COptionUI_WorkArea")->GetPos()));
    ZWorkAreaPage* page = plate->WorkAreaPage();
    ZScreenMappingUI* mapping = page->MappingControl();
    ASSERT_TRUE(PumpUntil([&] { return mapping->Geometry().Thumbnails().size() == 2 && mapping->IsVisible(); }, 5000));

    auto click = [&](POINT at) {
        const size_t reloads = Reloads(rig.link);
        MouseClick(host.GetHWND(), at);
        return WaitReloads(rig.link, reloads + 1);
    };

    ExpectNear(DesktopUnits(960, 540, bounds), TouchOnce(rig.link, "A", kMaxX / 2, kMaxY / 2), "screen 0");

    // The second screen, clicked in the picture.
    const RECT second = mapping->Geometry().Thumbnails()[1];
    ASSERT_TRUE(click(POINT{second.left + 8, second.top + 8}));
    EXPECT_EQ(1, JsonInt(JsonMember(UserKeySettings(), "NVX_P106"), "ScreenNum"));
    ExpectNear(DesktopUnits(1920 + 640, 512, bounds), TouchOnce(rig.link, "A", kMaxX / 2, kMaxY / 2), "screen 1");

    // Its proportions (5:4) on the 1.6 tablet: a band at the left edge is no longer used.
    const int inBand = kMaxX * 5 / 100;
    ExpectNear(DesktopUnits(1920 + 1280.0 * inBand / kMaxX, 512, bounds), TouchOnce(rig.link, "A", inBand, kMaxY / 2),
               "whole tablet, near the left edge");
    ASSERT_TRUE(click(centreOf(plate->GetManager()->FindControl(L"CButtonUI_ScreenRatio")->GetPos())));
    ExpectNear(DesktopUnits(1920, 512, bounds), TouchOnce(rig.link, "A", inBand, kMaxY / 2), "screen ratio");
    ASSERT_TRUE(click(centreOf(plate->GetManager()->FindControl(L"CButtonUI_AllTablet")->GetPos())));
    ExpectNear(DesktopUnits(1920 + 1280.0 * inBand / kMaxX, 512, bounds), TouchOnce(rig.link, "A", inBand, kMaxY / 2),
               "whole tablet again");

    // Turned a quarter: the tablet's top-left corner is the screen's top-right.
    size_t reloads = Reloads(rig.link);
    page->RotationCombo()->SelectItem(1, false, true);
    ASSERT_TRUE(WaitReloads(rig.link, reloads + 1));
    ExpectNear(DesktopUnits(3200, 0, bounds), TouchOnce(rig.link, "A", 0, 0), "turned");

    // The screen area's left edge dragged to the middle of the screen: stored at the release.
    const RECT area = mapping->Geometry().ScreenRect();
    const POINT grip = {area.left + 1, (area.top + area.bottom) / 2};
    reloads = Reloads(rig.link);
    MouseDown(host.GetHWND(), grip);
    PumpPending();
    MouseMove(host.GetHWND(), POINT{(area.left + area.right) / 2, grip.y});
    PumpPending();
    MouseUp(host.GetHWND(), POINT{(area.left + area.right) / 2, grip.y});
    ASSERT_TRUE(WaitReloads(rig.link, reloads + 1));
    const double left = JsonFloat(JsonMember(UserKeySettings(), "NVX_P106"), "ScreenMapAreaLeft");
    EXPECT_NEAR(0.5, left, 0.02);
    // The tablet's bottom-left corner is now the screen area's top-left.
    ExpectNear(DesktopUnits(1920 + 1280 * left, 0, bounds), TouchOnce(rig.link, "A", 0, kMaxY), "dragged area");
    DestroyWindow(host.GetHWND());
}
