// Pen mapping: map areas, screen selection, display helpers, calibration, soft keys,
// tablet area, relative movement and rotation.
#include "PenRoadFakes.h"

#include "common/KeyLayout.h"
#include "driver/road/DisplayHelpers.h"
#include "driver/road/PenMapping.h"

#include <gtest/gtest.h>

using namespace penroad_test;

namespace {

std::string Str(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

#define EXPECT_RECT(expected, actual) EXPECT_EQ(Str(expected), Str(actual))

// Three displays in device-name order: DISPLAY1 at the origin, DISPLAY2 right of it,
// DISPLAY3 left of it.
std::vector<DisplayInfo> ThreeDisplays()
{
    return {Display(0, 0, 1920, 1080, L"\\\\.\\DISPLAY1\\Monitor0"),
            Display(1920, 0, 2560, 1440, L"\\\\.\\DISPLAY2\\Monitor0"),
            Display(-1280, 0, 1280, 1024, L"\\\\.\\DISPLAY3\\Monitor0")};
}

}  // namespace

TEST(DisplayHelpers, BoundsAlwaysIncludeTheOrigin)
{
    struct Case {
        const char* name;
        std::vector<DisplayInfo> displays;
        RECT expected;
    } cases[] = {
        {"side by side", {Display(0, 0, 1920, 1080, L"a"), Display(1920, 0, 1920, 1080, L"b")}, {0, 0, 3840, 1080}},
        {"one left of the primary",
         {Display(0, 0, 1920, 1080, L"a"), Display(-1280, 0, 1280, 1024, L"b")},
         {-1280, 0, 1920, 1080}},
        {"single display away from the origin", {Display(100, 200, 800, 600, L"a")}, {0, 0, 900, 800}},
        {"no display", {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_RECT(c.expected, GetDisplayBounds(c.displays));
        std::vector<MonitorInfo> monitors;
        for (const DisplayInfo& d : c.displays)
            monitors.push_back(Monitor(RECT{d.x, d.y, d.x + d.width, d.y + d.height}, false, L"m"));
        EXPECT_RECT(c.expected, GetMonitorBounds(monitors));
    }
    DisplayInfo out;
    const auto displays = ThreeDisplays();
    EXPECT_TRUE(GetDisplayByIndex(displays, 2, out));
    EXPECT_EQ(out.x, -1280);
    EXPECT_FALSE(GetDisplayByIndex(displays, 3, out));
    EXPECT_FALSE(GetDisplayByIndex(displays, -1, out));
}

TEST(DisplayHelpers, EveryWindowsScalingStepHasItsScale)
{
    struct Case {
        UINT dpi;
        float scale;
    } cases[] = {
        {96, 1.0f},  {110, 1.0f},  {72, 1.0f},  {0, 1.0f},    {100, 1.0f}, {120, 1.25f},
        {144, 1.5f}, {168, 1.75f}, {192, 2.0f}, {216, 2.25f}, {240, 2.5f}, {288, 3.0f},
        {336, 3.5f}, {384, 4.0f},  {480, 5.0f}, {200, 1.0f},  {250, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(DpiToScale(c.dpi), c.scale) << c.dpi;
    // A missing monitor gives the neutral scale instead of failing.
    EXPECT_FLOAT_EQ(GetMonitorScale(nullptr), 1.0f);
}

TEST(DisplayHelpers, ScreenSelectionSurvivesAnEmptyList)
{
    struct Case {
        int n, count, selected, next;
    } cases[] = {
        {0, 3, 0, 1}, {2, 3, 2, 0}, {3, 3, 0, 1}, {-1, 3, 0, 0}, {0, 1, 0, 0},
        {1, 1, 0, 0}, {0, 0, 0, 0}, {5, 0, 0, 0}, {-7, 3, 0, 0}, {2147483647, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " of " + std::to_string(c.count));
        EXPECT_EQ(SelectScreenIndex(c.n, c.count), c.selected);
        EXPECT_EQ(NextScreenIndex(c.n, c.count), c.next);
    }
}

TEST(MapArea, DesktopMapAreaPicksTheDisplayAndScalesTo65535)
{
    const auto displays = ThreeDisplays();  // bounds (-1280, 0, 4480, 1440): 5760 x 1440
    struct Case {
        int screenNum;
        AreaFractions f;
        RECT display;
        RECT area;
    } cases[] = {
        // Third display in device-name order, left of the primary: still 0..65535 values.
        {2, Whole(), {-1280, 0, 0, 1024}, {0, 0, 1280 * 65535 / 5760, 1024 * 65535 / 1440}},
        // Out of range maps to the first display.
        {3, Whole(), {0, 0, 1920, 1080}, {1280 * 65535 / 5760, 0, 3200 * 65535 / 5760, 1080 * 65535 / 1440}},
        {-1, Whole(), {0, 0, 1920, 1080}, {1280 * 65535 / 5760, 0, 3200 * 65535 / 5760, 1080 * 65535 / 1440}},
        // The right half of the second display.
        {1, Fractions(0.5f, 0.0f, 1.0f, 0.5f), {1920, 0, 4480, 1440}, {0, 0, 0, 0}},
    };
    // Expected area of the last case, computed as the mapping defines it.
    {
        const int l0 = 3200 * 65535 / 5760, r0 = 65535, b0 = 65535;
        cases[3].area = RECT{l0 + static_cast<int>(0.5f * (r0 - l0)), 0, r0, static_cast<int>(0.5f * b0)};
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenNum);
        RECT display, bounds;
        const RECT area = ComputeDesktopMapArea(displays, c.screenNum, c.f, display, bounds);
        EXPECT_RECT(c.display, display);
        EXPECT_RECT((RECT{-1280, 0, 4480, 1440}), bounds);
        EXPECT_RECT(c.area, area);
    }
}

TEST(MapArea, MonitorMapAreaAndWideDesktopsUse64BitProducts)
{
    // Eight 7680-pixel monitors: 61440 * 65535 does not fit 32 bits.
    std::vector<MonitorInfo> monitors;
    for (int i = 0; i < 8; ++i)
        monitors.push_back(Monitor(RECT{i * 7680, 0, (i + 1) * 7680, 4320}, i == 0, L"m"));
    RECT monitor, bounds;
    const RECT last = ComputeMonitorMapArea(monitors, 7, Whole(), monitor, bounds);
    EXPECT_RECT((RECT{0, 0, 61440, 4320}), bounds);
    EXPECT_RECT((RECT{53760, 0, 61440, 4320}), monitor);
    EXPECT_RECT((RECT{57343, 0, 65535, 65535}), last);  // 53760 * 65535 / 61440 = 57343.1
    // Screen number taken as unsigned: negative numbers map to monitor 0.
    const RECT first = ComputeMonitorMapArea(monitors, -3, Whole(), monitor, bounds);
    EXPECT_RECT((RECT{0, 0, 8191, 65535}), first);
}

TEST(MapArea, DegenerateBoundsAndNoScreensGiveAnEmptyArea)
{
    RECT display, bounds;
    EXPECT_RECT((RECT{0, 0, 0, 0}), ComputeDesktopMapArea({}, 0, Whole(), display, bounds));
    EXPECT_RECT((RECT{0, 0, 0, 0}), display);
    EXPECT_RECT((RECT{0, 0, 0, 0}), ComputeMonitorMapArea({}, 4, Whole(), display, bounds));
    // A display of zero height: zero-height bounds, no division by zero.
    EXPECT_RECT((RECT{0, 0, 0, 0}), ComputeDesktopMapArea({Display(0, 0, 1920, 0, L"a")}, 0, Whole(), display, bounds));
    EXPECT_RECT((RECT{0, 0, 0, 0}), ComputeMapArea(RECT{0, 0, 10, 10}, RECT{0, 0, 0, 100}, Whole()));
}

TEST(MapArea, ScreenAreaInPixels)
{
    EXPECT_RECT((RECT{2880, 0, 3840, 540}), ComputeScreenArea(RECT{1920, 0, 3840, 1080}, Fractions(0.5f, 0, 1, 0.5f)));
    EXPECT_RECT((RECT{-1280, 0, 0, 1024}), ComputeScreenArea(RECT{-1280, 0, 0, 1024}, Whole()));
}

TEST(MapArea, TabletGeometryFromTheScreens)
{
    FakeScreens screens;
    screens.displays = {Display(0, 0, 1920, 1080, L"\\\\.\\DISPLAY1\\Monitor0"),
                        Display(1920, 0, 1920, 1080, L"\\\\.\\DISPLAY2\\Monitor0")};
    screens.monitors = {Monitor(RECT{0, 0, 1920, 1080}, false, L"\\\\.\\DISPLAY1"),
                        Monitor(RECT{1920, 0, 3840, 1080}, true, L"\\\\.\\DISPLAY2")};
    screens.scale = 1.5f;
    TabletGeometry g;
    ComputeTabletGeometry(screens, 1, Whole(), g);
    EXPECT_RECT((RECT{32767, 0, 65535, 65535}), g.desktopMapArea);
    EXPECT_RECT((RECT{32767, 0, 65535, 65535}), g.monitorMapArea);
    EXPECT_RECT((RECT{1920, 0, 3840, 1080}), g.screenArea);
    EXPECT_RECT((RECT{0, 0, 3840, 1080}), g.monitorBounds);
    EXPECT_FLOAT_EQ(g.scale, 1.5f);
    // Without a primary monitor the scale stays neutral.
    screens.monitors[1].primary = false;
    ComputeTabletGeometry(screens, 0, Whole(), g);
    EXPECT_FLOAT_EQ(g.scale, 1.0f);
}

TEST(Calibration, IntegerArithmeticAndItsGuards)
{
    const std::vector<int> scaleBy2Over3 = {2, 0, 0, 0, 2, 0, 3};  // h = 1
    struct Case {
        const char* name;
        std::vector<int> params;
        bool penDisplay;
        int x, y;
        int ex, ey;
        bool changed;
    } cases[] = {
        {"identity", {1, 0, 0, 0, 1, 0, 1}, true, 1234, 5678, 1234, 5678, true},
        {"rounding with p6 / 2", scaleBy2Over3, true, 10, 11, 7, 7, true},
        {"offset and shear", {1, 1, 100, 0, 1, -50, 1}, true, 10, 200, 310, 150, true},
        {"negative from non-negative keeps both", {1, 0, -100, 0, 1, 0, 1}, true, 50, 500, 50, 500, false},
        {"negative y only keeps both", {1, 0, 0, 0, 1, -600, 1}, true, 50, 500, 50, 500, false},
        {"not a pen display", scaleBy2Over3, false, 10, 11, 10, 11, false},
        {"six parameters", {2, 0, 0, 0, 2, 0}, true, 10, 11, 10, 11, false},
        {"eight parameters", {2, 0, 0, 0, 2, 0, 3, 1}, true, 10, 11, 10, 11, false},
        {"p6 zero is no calibration", {2, 0, 0, 0, 2, 0, 0}, true, 10, 11, 10, 11, false},
        // 24-bit coordinates with parameters in the 10^5 range: products beyond 32 bits.
        {"64-bit products", {100000, 0, 0, 0, 100000, 0, 100000}, true, 16777215, 16000000, 16777215, 16000000, true},
        {"64-bit products, scaled",
         {99000, 500, 20000, 100, 101000, 0, 100000},
         true,
         16000000,
         10000000,
         static_cast<int>((99000LL * 16000000 + 500LL * 10000000 + 20000 + 50000) / 100000),
         static_cast<int>((100LL * 16000000 + 101000LL * 10000000 + 0 + 50000) / 100000),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int x = c.x, y = c.y;
        EXPECT_EQ(ApplyCalibration(c.params, c.penDisplay, x, y), c.changed);
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
    }
    EXPECT_TRUE(IsPenDisplayRdCode(L"M160"));
    EXPECT_TRUE(IsPenDisplayRdCode(L"m160"));
    EXPECT_FALSE(IsPenDisplayRdCode(L"P106"));
    EXPECT_FALSE(IsPenDisplayRdCode(L""));
}

namespace {

// Work area (100, 50)-(1100, 550) of the picture; the soft-key strip along its top,
// 1000 x 50 pixels, cut into 16 keys by the layout reader.
LayoutGeometry StripLayout()
{
    LayoutGeometry l;
    l.valid = true;
    l.workArea = RECT{100, 50, 1100, 550};
    l.softKeys = SplitRectHorizontally(RECT{100, 50, 1100, 100});
    return l;
}

}  // namespace

TEST(SoftKeys, HitTestOnTheLayoutPicture)
{
    const LayoutGeometry layout = StripLayout();
    ASSERT_EQ(layout.softKeys.size(), 16u);
    // maxX 10000 over 1000 pixels: lx = x / 10 + 100; key 3 spans [289, 352).
    struct Case {
        int x, y, maxX, maxY;
        int key;
    } cases[] = {
        {2000, 0, 10000, 5000, 3},  // lx 300
        {1890, 0, 10000, 5000, 3},  // lx 289: left edge inclusive
        {2520, 0, 10000, 5000, 4},  // lx 352: right edge exclusive, the next key
        {0, 499, 10000, 5000, 0},   // ly 99
        {0, 500, 10000, 5000, -1},  // ly 100: below the strip
        {9999, 0, 10000, 5000, 15},
        {10000, 0, 10000, 5000, -1},  // lx 1100: past the last key
        {2000, 0, 0, 5000, -1},       // maxX 0
        {2000, 0, 10000, 0, -1},      // maxY 0
        // 24-bit tablet: x * 1000 is beyond 32 bits.
        {16000000, 0, 16777215, 5000, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(HitTestLayoutKey(layout, c.maxX, c.maxY, c.x, c.y), c.key);
    }
    EXPECT_EQ(HitTestLayoutKey(LayoutGeometry(), 10000, 5000, 2000, 0), -1);
}

TEST(SoftKeys, KeyFiresWhenThePenIsLiftedOverIt)
{
    const LayoutGeometry layout = StripLayout();
    std::atomic<int> last{0};
    auto at = [](int x, int y, int p) {
        PenSample s;
        s.x = x;
        s.y = y;
        s.pressure = p;
        return s;
    };
    struct Step {
        PenSample s;
        bool consumed;
        int fire;
    };
    // Hover over key 3, press, move within the strip, lift over key 3: fires once.
    const Step lift[] = {
        {at(2000, 0, 0), true, -1}, {at(2000, 0, 300), true, -1}, {at(2050, 10, 400), true, -1},
        {at(2000, 0, 0), true, 3},  {at(2000, 0, 0), true, -1},
    };
    for (const Step& st : lift) {
        const SoftKeyHit hit = HitSoftKeys(true, layout, 10000, 5000, st.s, last);
        EXPECT_EQ(hit.consumed, st.consumed);
        EXPECT_EQ(hit.fireIndex, st.fire);
    }
    // Pressed on the strip, moved off it and lifted there: nothing fires, the point goes on.
    last = 0;
    const Step off[] = {
        {at(2000, 0, 300), true, -1},
        {at(2000, 3000, 300), false, -1},
        {at(2000, 3000, 0), false, -1},
    };
    for (const Step& st : off) {
        const SoftKeyHit hit = HitSoftKeys(true, layout, 10000, 5000, st.s, last);
        EXPECT_EQ(hit.consumed, st.consumed);
        EXPECT_EQ(hit.fireIndex, st.fire);
    }
    // Strip disabled: nothing is consumed.
    last = 300;
    EXPECT_FALSE(HitSoftKeys(false, layout, 10000, 5000, at(2000, 0, 0), last).consumed);
    EXPECT_EQ(last.load(), 300);
}

TEST(TabletArea, LimitsFromFractionsAndTheStrip)
{
    const LayoutGeometry layout = StripLayout();  // strip bottom 100, work area 50..550
    struct Case {
        const char* name;
        AreaFractions area;
        bool enableSKey;
        LayoutGeometry layout;
        TabletLimits expected;
    } cases[] = {
        {"whole", Whole(), false, layout, {0, 0, 10000, 5000}},
        {"part", Fractions(0.1f, 0.2f, 0.9f, 0.8f), false, layout, {1000, 1000, 9000, 4000}},
        {"strip pushes the top down", Whole(), true, layout, {0, 500, 10000, 5000}},
        {"strip below a lower top keeps the top", Fractions(0, 0.5f, 1, 1), true, layout, {0, 2500, 10000, 5000}},
        {"no layout, no strip limit", Whole(), true, LayoutGeometry(), {0, 0, 10000, 5000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TabletLimits l = ComputeTabletLimits(c.area, 10000, 5000, c.enableSKey, c.layout);
        EXPECT_EQ(l.left, c.expected.left);
        EXPECT_EQ(l.top, c.expected.top);
        EXPECT_EQ(l.right, c.expected.right);
        EXPECT_EQ(l.bottom, c.expected.bottom);
    }
    // A layout with a zero-height work area and no soft keys: no division by zero.
    LayoutGeometry flat;
    flat.valid = true;
    flat.workArea = RECT{0, 10, 100, 10};
    EXPECT_EQ(ComputeTabletLimits(Whole(), 10000, 5000, true, flat).top, 0);
}

TEST(Position, RotationsTurnThePositionAndTheTilt)
{
    struct Case {
        int angle;
        float u, v;
        int tiltX, tiltY;
    } cases[] = {
        {0, 0.25f, 0.75f, 10, -20},  {90, 0.25f, 0.25f, -20, -10}, {180, 0.75f, 0.25f, -10, 20},
        {270, 0.75f, 0.75f, 20, 10}, {45, 0.25f, 0.75f, 10, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        PenMapSettings settings;
        settings.limits = TabletLimits{0, 0, 1000, 1000};
        settings.rotateAngle = c.angle;
        RelativeState state;
        PenSample s;
        s.x = 250;
        s.y = 750;
        s.tiltX = 10;
        s.tiltY = -20;
        float u = -1, v = -1;
        MapPenPoint(settings, state, s, u, v);
        EXPECT_FLOAT_EQ(u, c.u);
        EXPECT_FLOAT_EQ(v, c.v);
        EXPECT_EQ(s.tiltX, c.tiltX);
        EXPECT_EQ(s.tiltY, c.tiltY);
    }
    // Rotation 90: the tablet's top-left corner maps to (1, 0).
    PenMapSettings settings;
    settings.limits = TabletLimits{0, 0, 1000, 1000};
    settings.rotateAngle = 90;
    RelativeState state;
    PenSample corner;
    float u, v;
    MapPenPoint(settings, state, corner, u, v);
    EXPECT_FLOAT_EQ(u, 1.0f);
    EXPECT_FLOAT_EQ(v, 0.0f);
}

TEST(Position, NegatingTheMostNegativeTiltSaturates)
{
    EXPECT_EQ(NegateTilt(-128), 127);
    EXPECT_EQ(NegateTilt(127), -127);
    EXPECT_EQ(NegateTilt(0), 0);
    struct Case {
        int angle;
        int tiltX, tiltY;
    } cases[] = {{90, -128, 127}, {180, 127, 127}, {270, 127, -128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        PenMapSettings settings;
        settings.limits = TabletLimits{0, 0, 100, 100};
        settings.rotateAngle = c.angle;
        RelativeState state;
        PenSample s;
        s.tiltX = -128;
        s.tiltY = -128;
        float u, v;
        MapPenPoint(settings, state, s, u, v);
        EXPECT_EQ(s.tiltX, c.tiltX);
        EXPECT_EQ(s.tiltY, c.tiltY);
    }
}

TEST(Position, ClampToTheTabletAreaAndEmptyRanges)
{
    PenMapSettings settings;
    settings.limits = TabletLimits{1000, 1000, 9000, 4000};
    RelativeState state;
    PenSample s;
    s.x = 500;
    s.y = 9000;
    float u, v;
    MapPenPoint(settings, state, s, u, v);
    EXPECT_FLOAT_EQ(u, 0.0f);
    EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_EQ(state.position.x, 1000);  // the clamped point is kept, also in absolute mode
    EXPECT_EQ(state.position.y, 4000);

    settings.limits = TabletLimits{3000, 2000, 3000, 2000};  // empty tablet area
    s.x = 5000;
    s.y = 5000;
    MapPenPoint(settings, state, s, u, v);
    EXPECT_FLOAT_EQ(u, 0.0f);
    EXPECT_FLOAT_EQ(v, 0.0f);
}

TEST(Position, RelativeMovementAndMouseSpeed)
{
    struct Case {
        int speed;
        int ex, ey;
    } cases[] = {
        {0, 5100, 5200}, {25, 5100, 5200}, {-3, 5100, 5200}, {10, 5100, 5200},
        {5, 5050, 5100}, {20, 5200, 5400}, {1, 5010, 5020},  {15, 5150, 5300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        PenMapSettings settings;
        settings.limits = TabletLimits{0, 0, 10000, 10000};
        settings.relativeMode = true;
        settings.mouseSpeed = c.speed;
        RelativeState state;
        state.anchor = POINT{1000, 1000};
        state.position = POINT{5000, 5000};
        PenSample s;
        s.x = 1100;
        s.y = 1200;
        float u, v;
        MapPenPoint(settings, state, s, u, v);
        EXPECT_EQ(state.position.x, c.ex);
        EXPECT_EQ(state.position.y, c.ey);
        EXPECT_EQ(state.anchor.x, 1100);
        EXPECT_EQ(state.anchor.y, 1200);
        EXPECT_FLOAT_EQ(u, c.ex / 10000.0f);
    }
    // Relative movement stops at the edges of the tablet area.
    PenMapSettings settings;
    settings.limits = TabletLimits{0, 0, 10000, 10000};
    settings.relativeMode = true;
    settings.mouseSpeed = 20;
    RelativeState state;
    state.anchor = POINT{0, 0};
    state.position = POINT{9000, 500};
    PenSample s;
    s.x = 16000000;
    s.y = -16000000;
    float u, v;
    MapPenPoint(settings, state, s, u, v);
    EXPECT_EQ(state.position.x, 10000);
    EXPECT_EQ(state.position.y, 0);
}
