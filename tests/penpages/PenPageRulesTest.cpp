// The arithmetic of the pen side of the settings program as tables: the pressure-curve
// editor's handles, the pressure test's readout, the work-area page's mapping rules and
// the calibration window's targets and points.
#include "settings/pages/CalibrationPass.h"
#include "settings/pages/PressureCurveHandles.h"
#include "settings/pages/PressureReadout.h"
#include "settings/pages/WorkAreaRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Turns a row's __LINE__ into a SCOPED_TRACE message, so a failure inside a shared loop points to
// the table row that caused it. This is why the row structs start with a line member.
std::string Where(int line)
{
    return "case at line " + std::to_string(line);
}

// Takes a position and a size, while the stored RECT holds edges: (1920, 0, 1280, 1024) becomes
// left 1920, top 0, right 3200, bottom 1024. The other members of MonitorInfo keep their defaults.
MonitorInfo Monitor(int x, int y, int w, int h, bool primary)
{
    MonitorInfo m;
    m.monitorRect = RECT{x, y, x + w, y + h};
    m.primary = primary;
    return m;
}

}  // namespace

// ---- pressure-curve editor ----------------------------------------------------------------------

TEST(PressureCurveHandles, StoredPointsBecomeHandlesOnlyWithAFullPressure)
{
    struct Case {
        int line;
        int c0x, c0y, c1x, c1y, maxP, w, h;
        bool shown;
        CurveHandles expected;
    };
    // A handle is the stored point over the full pressure times the editor's size, cut to whole
    // pixels: 819 / 8191 * 200 = 19.997 gives 19. Nothing is clamped here, so with a full pressure
    // of 2047 the stored 4000 lands at 390 in an editor 200 high.
    const Case cases[] = {
        // single-precision quotients truncated
        {__LINE__, 819, 819, 7289, 7371, 8191, 200, 200, true, {19, 19, 177, 179}},
        {__LINE__, 0, 0, 8191, 8191, 8191, 200, 100, true, {0, 0, 200, 100}},
        {__LINE__, 1000, 2000, 3000, 4000, 2047, 200, 200, true, {97, 195, 293, 390}},
        {__LINE__, 819, 819, 7289, 7371, 0, 200, 200, false, {1, 2, 3, 4}},  // no device: nothing shown
        {__LINE__, 819, 819, 7289, 7371, -5, 200, 200, false, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Where(c.line));
        // The preset 1, 2, 3, 4 shows that a refused conversion leaves the caller's handles as
        // they were, not zeroed.
        CurveHandles h{1, 2, 3, 4};
        EXPECT_EQ(c.shown, HandlesFromControlPoints(c.c0x, c.c0y, c.c1x, c.c1y, c.maxP, c.w, c.h, h));
        EXPECT_EQ(c.expected.x0, h.x0);
        EXPECT_EQ(c.expected.y0, h.y0);
        EXPECT_EQ(c.expected.x1, h.x1);
        EXPECT_EQ(c.expected.y1, h.y1);
    }
}

// Each handle is hit through a square reaching 5 pixels from its centre. The left and top edges
// belong to it and the right edge does not: around x = 280, 275 hits and 285 misses.
TEST(PressureCurveHandles, PressGrabsTheHandleUnderItP1First)
{
    const RECT rc = {100, 50, 300, 250};  // 200 x 200, bottom at 250
    // Handle coordinates count from the editor's bottom-left corner, mouse points from the
    // window's top-left, so y is flipped: P1 at (180, 180) is the window point (280, 70).
    const CurveHandles apart{20, 20, 180, 180};
    // The centres fall on (200, 150) for P0 and (203, 148) for P1. The point (202, 149) lies in
    // both squares and must go to P1; (196, 152) is left of P1's square, which starts at 198, and
    // still inside P0's, which starts at 195.
    const CurveHandles overlapping{100, 100, 103, 102};
    struct Case {
        int line;
        CurveHandles handles;
        POINT pt;
        CurveHandle expected;
    };
    const Case cases[] = {
        {__LINE__, apart, {280, 70}, CurveHandle::P1},    // P1's centre (left + 180, bottom - 180)
        {__LINE__, apart, {275, 65}, CurveHandle::P1},    // its square's top-left corner
        {__LINE__, apart, {285, 70}, CurveHandle::None},  // just right of the square
        {__LINE__, apart, {120, 230}, CurveHandle::P0},
        {__LINE__, apart, {200, 150}, CurveHandle::None},  // between the handles
        {__LINE__, overlapping, {202, 149}, CurveHandle::P1},
        {__LINE__, overlapping, {196, 152}, CurveHandle::P0},  // only in P0's square
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Where(c.line));
        EXPECT_EQ(c.expected, HitCurveHandle(c.handles, rc, c.pt));
    }
}

// The two handles have different limits. P1 keeps 5 pixels away from the top, right and bottom
// edges and never goes left of P0, while P0 may reach the left edge and the full height. Only x is
// ordered between them: P0 may end higher than P1, as in the row that gives it y 180 against 160.
TEST(PressureCurveHandles, DragKeepsP0LeftOfP1AndP1InsideTheEdges)
{
    const RECT rc = {100, 50, 300, 250};
    struct Case {
        int line;
        CurveHandle which;
        POINT to;
        CurveHandles expected;
    };
    // Each row drags from a fresh copy of these handles, so rows don't depend on one another. The
    // (220, 120) row works out as x = 220 - 100 = 120 and y = 250 - 120 = 130.
    const CurveHandles start{40, 60, 150, 160};
    const Case cases[] = {
        {__LINE__, CurveHandle::P1, {220, 120}, {40, 60, 120, 130}},
        {__LINE__, CurveHandle::P1, {110, 120}, {40, 60, 40, 130}},  // left of P0: stops at P0's x
        {__LINE__, CurveHandle::P1, {300, 50}, {40, 60, 195, 195}},  // the far corner: 5 pixels inside
        {__LINE__, CurveHandle::P1, {100, 250}, {40, 60, 40, 5}},
        {__LINE__, CurveHandle::P0, {290, 70}, {150, 180, 150, 160}},  // past P1: stops at P1's x
        {__LINE__, CurveHandle::P0, {100, 50}, {0, 200, 150, 160}},    // the left edge, full height
        {__LINE__, CurveHandle::None, {200, 150}, {40, 60, 150, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Where(c.line));
        CurveHandles h = start;
        DragCurveHandle(h, c.which, rc, c.to);
        EXPECT_EQ(c.expected.x0, h.x0);
        EXPECT_EQ(c.expected.y0, h.y0);
        EXPECT_EQ(c.expected.x1, h.x1);
        EXPECT_EQ(c.expected.y1, h.y1);
    }
}

// The pen page turns the editor's pixels into stored control points.
TEST(PressureCurveHandles, EventBecomesStoredControlPointsOnlyWithSizesAndAFullPressure)
{
    struct Case {
        int line;
        Json::Value event;
        int maxP;
        bool stored;
        int c0x, c0y, c1x, c1y;
    };
    // Pixels scale back by the full pressure over the editor's size, again truncated: 19 * 8191 /
    // 200 gives 778 and 195 * 8191 / 200 gives 7986. The round trip loses precision, since a
    // stored 819 is shown at pixel 19 and comes back as 778.
    const Json::Value extreme = CurveHandlesEvent({19, 19, 195, 195}, 200, 200);
    // The bad events are copies of the good one with a single defect each, so a refusal can only
    // come from that defect.
    Json::Value noWidth = extreme;
    noWidth["Width"] = 0;
    Json::Value negativeHeight = extreme;
    negativeHeight["Height"] = -200;
    Json::Value missing = extreme;
    missing.removeMember("PtY1");
    // A number sent as text is refused, not converted, although "19" would parse.
    Json::Value text = extreme;
    text["PtX0"] = "19";
    const Case cases[] = {
        {__LINE__, extreme, 8191, true, 778, 778, 7986, 7986},
        {__LINE__, CurveHandlesEvent({0, 0, 100, 50}, 200, 100), 2047, true, 0, 0, 1023, 1023},
        {__LINE__, extreme, 0, false, 1, 2, 3, 4},  // no device
        {__LINE__, noWidth, 8191, false, 1, 2, 3, 4},
        {__LINE__, negativeHeight, 8191, false, 1, 2, 3, 4},
        {__LINE__, missing, 8191, false, 1, 2, 3, 4},
        {__LINE__, text, 8191, false, 1, 2, 3, 4},
        {__LINE__, Json::Value(0), 8191, false, 1, 2, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Where(c.line));
        PenSettings pen;
        // Sentinels for the four control-point members. A refused event must leave all four alone,
        // with no partial write when just one member is bad.
        pen.ctr0X = 1, pen.ctr0Y = 2, pen.ctr1X = 3, pen.ctr1Y = 4;
        // A member outside the curve, to show that storing a curve does not reset the other pen
        // settings.
        pen.mouseSpeed = 13;
        EXPECT_EQ(c.stored, ControlPointsFromEvent(c.event, c.maxP, pen));
        EXPECT_EQ(c.c0x, pen.ctr0X);
        EXPECT_EQ(c.c0y, pen.ctr0Y);
        EXPECT_EQ(c.c1x, pen.ctr1X);
        EXPECT_EQ(c.c1y, pen.ctr1Y);
        EXPECT_EQ(13, pen.mouseSpeed);
    }
}

// ---- pressure test ------------------------------------------------------------------------------

TEST(PressureReadout, BarFollowsThePressureAndShowsNothingWithoutADevice)
{
    struct Case {
        int line;
        unsigned pressure;
        int maxP;
        int expected;
    };
    // The bar value is pressure * 200 / full pressure, truncated. 40 * 200 / 8191 = 0.98 shows 0
    // and 41 is the first pressure to show 1. A full pressure of 0 or below gives 0 and must be
    // caught before the division.
    const Case cases[] = {
        {__LINE__, 8191, 8191, 200}, {__LINE__, 4096, 8191, 100}, {__LINE__, 40, 8191, 0}, {__LINE__, 41, 8191, 1},
        {__LINE__, 1023, 1023, 200}, {__LINE__, 5000, 0, 0},      {__LINE__, 5000, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Where(c.line));
        EXPECT_EQ(c.expected, PressureBarValue(c.pressure, c.maxP, kPressureBarMaximum));
    }
    // The width depends on the raw pressure alone, with no full pressure passed in: 10.239 at 8191
    // is 0.00125 pixels per unit.
    EXPECT_NEAR(10.239f, PressurePenWidth(8191), 0.001f);  // about 10.2 pixels at full pressure
    EXPECT_EQ(0.0f, PressurePenWidth(0));
}

// ---- work-area page -------------------------------------------------------------------------------

TEST(WorkAreaRules, ScreenRatioCentresTheScreensProportionsOnTheTablet)
{
    // Two screens of different sizes, the second one primary.
    const std::vector<MonitorInfo> monitors = {Monitor(0, 0, 1920, 1080, false), Monitor(1920, 0, 1280, 1024, true)};
    struct Case {
        int line;
        int screen;
        MappingArea screenArea;
        int maxX, maxY;
        MappingArea expected;  // left, right, top, bottom
    };
    // A default MappingArea covers the whole screen, edges 0 to 1.
    const MappingArea whole;
    // The side that does not fit is shortened by the quotient of the two ratios and centred. For
    // 16:9 on this tablet the height is 1.60003 / 1.77778 = 0.90002, which leaves (1 - 0.90002) /
    // 2 = 0.04999 above and below. In the 19200 x 10799 row the margins would be about 0.00005 on
    // each side, more than the tolerance below, so the row holds only with the snapping.
    const Case cases[] = {
        // 16:9 on a 1.60003 tablet: full width, a band in the middle
        {__LINE__, 0, whole, 32767, 20479, {0.0f, 1.0f, 0.04999f, 0.95001f}},
        // 5:4 on the same tablet: full height
        {__LINE__, 1, whole, 32767, 20479, {0.10938f, 0.89062f, 0.0f, 1.0f}},
        // a screen number beyond the list uses the primary screen
        {__LINE__, 7, whole, 32767, 20479, {0.10938f, 0.89062f, 0.0f, 1.0f}},
        // half the first screen's width: 8:9
        {__LINE__, 0, {0.0f, 0.5f, 0.0f, 1.0f}, 32767, 20479, {0.22222f, 0.77778f, 0.0f, 1.0f}},
        // a flat screen area counts as the whole height
        {__LINE__, 0, {0.0f, 1.0f, 0.5f, 0.5f}, 32767, 20479, {0.0f, 1.0f, 0.04999f, 0.95001f}},
        // a screen area without width, or with its edges crossed, counts as the whole width
        {__LINE__, 0, {0.5f, 0.5f, 0.0f, 1.0f}, 32767, 20479, {0.0f, 1.0f, 0.04999f, 0.95001f}},
        {__LINE__, 0, {0.7f, 0.2f, 0.0f, 1.0f}, 32767, 20479, {0.0f, 1.0f, 0.04999f, 0.95001f}},
        {__LINE__, 1, {0.3f, 0.3f, 0.6f, 0.2f}, 32767, 20479, {0.10938f, 0.89062f, 0.0f, 1.0f}},
        // nearly the tablet's own proportions: the slivers snap to the edges
        {__LINE__, 0, whole, 19200, 10799, {0.0f, 1.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Where(c.line));
        ScreenMapping m;
        m.screenNum = c.screen;
        m.screenArea = c.screenArea;
        // The angle is carried through and does not turn the result: the expected areas are the
        // unrotated proportions even at 90 degrees.
        m.rotateAngle = 90;
        ASSERT_TRUE(UseScreenRatioArea(m, monitors, c.maxX, c.maxY));
        EXPECT_NEAR(c.expected.left, m.tabletArea.left, 0.00001f);
        EXPECT_NEAR(c.expected.right, m.tabletArea.right, 0.00001f);
        EXPECT_NEAR(c.expected.top, m.tabletArea.top, 0.00001f);
        EXPECT_NEAR(c.expected.bottom, m.tabletArea.bottom, 0.00001f);
        // The number stays as it was set, even where the primary screen was used in its place: 7
        // remains 7.
        EXPECT_EQ(c.screen, m.screenNum);
        EXPECT_EQ(90, m.rotateAngle);
    }
}

// Without a tablet size (no device) or a display nothing is computed and nothing changes.
TEST(WorkAreaRules, ScreenRatioNeedsATabletAndADisplay)
{
    const std::vector<MonitorInfo> one = {Monitor(0, 0, 1920, 1080, true)};
    const std::vector<MonitorInfo> flat = {Monitor(0, 0, 1920, 0, true)};
    const std::vector<MonitorInfo> narrow = {Monitor(0, 0, 0, 1080, true)};
    struct Case {
        int line;
        const std::vector<MonitorInfo>* monitors;
        int maxX, maxY;
        bool computed;
    };
    const std::vector<MonitorInfo> none;
    const Case cases[] =
        {
            {__LINE__, &one, 32767, 0, false},       {__LINE__, &one, 0, 20479, false},
            {__LINE__, &one, -1, -1, false},         {__LINE__, &none, 32767, 20479, false},
            {__LINE__, &flat, 32767, 20479, true},    // a display 0 high counts as 1000 high
            {__LINE__, &narrow, 32767, 20479, true},  // and one 0 wide as 1000 wide
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(Where(c.line));
        ScreenMapping m;
        // Four different edges that no computation here would produce, so an untouched area can be
        // told from a rewritten one by exact comparison.
        m.tabletArea = MappingArea{0.1f, 0.2f, 0.3f, 0.4f};
        EXPECT_EQ(c.computed, UseScreenRatioArea(m, *c.monitors, c.maxX, c.maxY));
        if (!c.computed) {
            EXPECT_EQ(0.1f, m.tabletArea.left);
            EXPECT_EQ(0.4f, m.tabletArea.bottom);
        } else {
            // With the 1000 substituted, 1920 x 1000 fills the width and about 0.83 of the height,
            // and 1000 x 1080 fills the height and about 0.58 of the width. Both sides therefore
            // stay above one half, and a collapsed area would fail.
            EXPECT_GT(m.tabletArea.right - m.tabletArea.left, 0.5f);
            EXPECT_GT(m.tabletArea.bottom - m.tabletArea.top, 0.5f);
        }
    }
}

TEST(WorkAreaRules, ScreensRotationsAndTheCalibratedDisplay)
{
    ScreenMapping m;
    m.screenArea = MappingArea{0.2f, 0.6f, 0.1f, 0.9f};
    m.tabletArea = MappingArea{0.1f, 0.9f, 0.2f, 0.8f};
    m.rotateAngle = 270;
    // Choosing a screen resets the part of the screen in use to the whole, as the old part
    // belonged to another screen. The tablet area and the rotation don't depend on the screen and
    // stay.
    SelectScreen(m, 1);
    EXPECT_EQ(1, m.screenNum);
    EXPECT_EQ(0.0f, m.screenArea.left);
    EXPECT_EQ(1.0f, m.screenArea.right);
    EXPECT_EQ(0.0f, m.screenArea.top);
    EXPECT_EQ(1.0f, m.screenArea.bottom);
    EXPECT_EQ(0.1f, m.tabletArea.left) << "the tablet area stays";
    EXPECT_EQ(270, m.rotateAngle);
    UseWholeTabletArea(m);
    EXPECT_EQ(0.0f, m.tabletArea.left);
    EXPECT_EQ(1.0f, m.tabletArea.bottom);
    EXPECT_EQ(1, m.screenNum);

    // List items 0 to 3 stand for 0, 90, 180 and 270 degrees, and the two functions must remain
    // inverses. An item outside the list is reported as false, an angle that has no item as -1.
    int degrees = -1;
    for (int item = 0; item < 4; ++item) {
        ASSERT_TRUE(RotationOfItem(item, degrees));
        EXPECT_EQ(item * 90, degrees);
        EXPECT_EQ(item, ItemOfRotation(degrees));
    }
    EXPECT_FALSE(RotationOfItem(4, degrees));
    EXPECT_FALSE(RotationOfItem(-1, degrees));
    EXPECT_EQ(-1, ItemOfRotation(45));

    struct Case {
        int screen, count, expected;
    };
    // A screen number outside the list falls back to index 0, unlike the ratio rule above, which
    // falls back to the primary screen. With no displays the result is still 0, which is no valid
    // index into an empty list.
    for (const Case& c : {Case{1, 2, 1}, Case{2, 2, 0}, Case{-1, 2, 0}, Case{0, 0, 0}}) {
        EXPECT_EQ(c.expected, CalibrationDisplayIndex(c.screen, c.count)) << c.screen << " of " << c.count;
    }
}

// ---- calibration window ----------------------------------------------------------------------------

TEST(CalibrationWindow, TargetsFollowTheWindowAndTheRotation)
{
    struct Case {
        int line;
        int w, h, rotation;
        int xs[3], ys[3];
    };
    // Unrotated, the outer targets sit 1/12 of the width and 1/7.2 of the height from the edges:
    // 1920 / 12 = 160 and 1080 / 7.2 = 150. At 90 and 270 degrees the two fractions change places,
    // and any other angle, such as 45, counts as unrotated. The rounding differs too: 2560 * 11 /
    // 12 = 2346.67 is cut to 2346, while the turned 1920 / 7.2 = 266.67 becomes 267.
    const Case cases[] = {
        {__LINE__, 1920, 1080, 0, {160, 960, 1760}, {150, 540, 930}},
        {__LINE__, 1920, 1080, 180, {160, 960, 1760}, {150, 540, 930}},
        {__LINE__, 1920, 1080, 45, {160, 960, 1760}, {150, 540, 930}},
        {__LINE__, 1920, 1080, 90, {267, 960, 1654}, {90, 540, 990}},
        {__LINE__, 1920, 1080, 270, {267, 960, 1654}, {90, 540, 990}},
        // 1440 / 7.2- is just above 200, 1440 * 6.2- / 7.2- just below 1240
        {__LINE__, 2560, 1440, 0, {213, 1280, 2346}, {200, 720, 1239}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Where(c.line));
        const CalibrationTargets t = BuildCalibrationTargets(c.w, c.h, c.rotation);
        // Targets run row by row from the top left: i % 3 is the column and i / 3 the row, so
        // target 4 is the centre. The order matters because measured points are stored by index as
        // well.
        for (int i = 0; i < kCalibrationPoints; ++i) {
            EXPECT_EQ(c.xs[i % 3], t[i].x) << "target " << i;
            EXPECT_EQ(c.ys[i / 3], t[i].y) << "target " << i;
        }
    }

    // The hint and the buttons are centred across the window: (1920 - 630) / 2 = 645 and (1920 -
    // 250) / 2 = 835. The button tops are 40 apart, their height of 30 plus a gap of 10.
    const CalibrationControlsLayout layout =
        LayoutCalibrationControls(1920, BuildCalibrationTargets(1920, 1080, 0), 630, 250, 30);
    EXPECT_EQ(645, layout.hint.x);
    EXPECT_EQ(230, layout.hint.y);
    EXPECT_EQ(835, layout.buttonsX);
    EXPECT_EQ(675, layout.cancelY);  // between 540 and 930: (390 - 90 - 30) / 2 below the middle target
    EXPECT_EQ(715, layout.restartY);
    EXPECT_EQ(755, layout.defaultY);
}

// Points count only while a pass runs, with the calibration code, at least 8 bytes and from
// the driver; the ninth ends the pass and later points are ignored until a new pass.
TEST(CalibrationWindow, PassTakesNineDriverPointsAndNothingElse)
{
    // The records below point at this array and do not copy it, so changing xy later changes what
    // the next Take reads. A point is two 32-bit values, 8 bytes; the third value only fills the
    // longer record.
    int32_t xy[3] = {0, 0, 77};
    COPYDATASTRUCT point = {kCalibrationPointCode, 8, xy};
    COPYDATASTRUCT longer = {kCalibrationPointCode, 12, xy};
    COPYDATASTRUCT shorter = {kCalibrationPointCode, 7, xy};
    COPYDATASTRUCT otherCode = {20200707, 8, xy};
    COPYDATASTRUCT noData = {kCalibrationPointCode, 8, nullptr};

    CalibrationPass pass;
    EXPECT_EQ(CalibrationPoint::Ignored, pass.Take(&point, true)) << "no pass runs yet";
    pass.Start();
    struct Case {
        int line;
        const COPYDATASTRUCT* data;
        bool fromDriver;
        CalibrationPoint expected;
    };
    // The pass is running here, so each refusal is due to the row's own defect: too short, wrong
    // code, no data, not from the driver, or no record at all.
    const Case refused[] = {
        {__LINE__, &shorter, true, CalibrationPoint::Ignored}, {__LINE__, &otherCode, true, CalibrationPoint::Ignored},
        {__LINE__, &noData, true, CalibrationPoint::Ignored},  {__LINE__, &point, false, CalibrationPoint::Ignored},
        {__LINE__, nullptr, true, CalibrationPoint::Ignored},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(Where(c.line));
        EXPECT_EQ(c.expected, pass.Take(c.data, c.fromDriver));
    }
    EXPECT_EQ(0, pass.Count());
    // Both record lengths take turns, and the extra 4 bytes are ignored. The negative y values
    // check that the sign survives.
    for (int i = 0; i < kCalibrationPoints; ++i) {
        xy[0] = 1000 + i;
        xy[1] = -(2000 + i);
        EXPECT_EQ(i < 8 ? CalibrationPoint::Taken : CalibrationPoint::Completed,
                  pass.Take(i % 2 ? &longer : &point, true));
    }
    EXPECT_FALSE(pass.Running());
    EXPECT_EQ(CalibrationPoint::Ignored, pass.Take(&point, true)) << "a tenth point";
    EXPECT_EQ(9, pass.Count());
    EXPECT_EQ(1008, pass.Measured()[8].x);
    EXPECT_EQ(-2004, pass.Measured()[4].y);

    // A new pass overwrites the points as they come.
    pass.Start();
    xy[0] = 5, xy[1] = 6;
    EXPECT_EQ(CalibrationPoint::Taken, pass.Take(&point, true));
    // Start resets the count but not the stored points: entry 1 still holds 1001 from the previous
    // pass. Only the first Count() entries belong to the running pass.
    EXPECT_EQ(1, pass.Count());
    EXPECT_EQ(5, pass.Measured()[0].x);
    EXPECT_EQ(1001, pass.Measured()[1].x);
    pass.Stop();
    EXPECT_EQ(CalibrationPoint::Ignored, pass.Take(&point, true));
}

TEST(CalibrationWindow, PointsComeFromTheDriverOnly)
{
    // Made-up handle values that are only compared, never used as windows.
    const HWND driver = reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234));
    const HWND other = reinterpret_cast<HWND>(static_cast<intptr_t>(0x5678));
    EXPECT_TRUE(IsFromDriver(0, driver)) << "the driver's points name no window";
    EXPECT_TRUE(IsFromDriver(reinterpret_cast<WPARAM>(driver), driver));
    EXPECT_FALSE(IsFromDriver(reinterpret_cast<WPARAM>(other), driver));
    // A sender of 0 equals a null driver handle, so the missing driver has to be ruled out before
    // the two are compared.
    EXPECT_FALSE(IsFromDriver(0, nullptr)) << "no driver runs";
}
