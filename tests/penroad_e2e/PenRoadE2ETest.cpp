// The pen road in a running driver: PenCoreSim as a separate process reads the user's
// settings from a real "EKeySetting.dt" in its data folder, simulated tablets deliver
// real 12-byte pen reports, and the mouse records (SendInput) and virtual pen reports
// the driver produced are fetched back through the control channel.
//
// The expected positions and pressures are literal values for a few points; the
// arithmetic behind them (mapping, rotation, pressure tables) is covered by the pen
// road's unit tests.
#include "support/DriverHarness.h"

#include "common/JsonRead.h"
#include "common/Util.h"

#include "sim/SimTablet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const DWORD kFirstTouch = 0xC002;  // MOUSEEVENTF_ABSOLUTE | VIRTUALDESK | LEFTDOWN
const DWORD kMove = 0xC001;        // ... | MOVE
const DWORD kLift = 0xC004;        // ... | LEFTUP

// Two screens side by side; the second is shorter. Screen 0 covers 0..39321 of the
// 0..65535 mouse range across and all of it down; screen 1 covers 39321..65535 across
// and 0..62136 down.
Json::Value ScreensJson()
{
    struct Screen {
        int x, y, width, height;
    } screens[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    Json::Value list(Json::arrayValue);
    for (const Screen& s : screens) {
        Json::Value e;
        e["x"] = s.x;
        e["y"] = s.y;
        e["width"] = s.width;
        e["height"] = s.height;
        list.append(e);
    }
    return list;
}

// ---- settings document ----------------------------------------------------------------------
struct Fractions {
    float left = 0.0f, top = 0.0f, right = 1.0f, bottom = 1.0f;
};

struct Mapping {
    int rotate = 0;
    int screen = 0;
    Fractions screenArea;
    Fractions tabletArea;
};

struct Curve {
    int c0x, c0y, c1x, c1y;
};
// A soft curve: light pressure already goes far.
const Curve kSoftCurve = {1000, 4000, 4000, 7500};
// A hard curve: light pressure hardly counts.
const Curve kHardCurve = {5000, 500, 7500, 3000};
const Curve kMidCurve = {2000, 3000, 6000, 5000};

void SetCurve(Json::Value& section, const Curve& c)
{
    section["Ctr0X"] = c.c0x;
    section["Ctr0Y"] = c.c0y;
    section["Ctr1X"] = c.c1x;
    section["Ctr1Y"] = c.c1y;
}

Json::Value DeviceSection(const Mapping& m, const Curve& curve)
{
    Json::Value s;
    s["AbsoluteMode"] = true;
    s["WinInk"] = false;
    s["EnableSKey"] = false;
    s["ScreenNum"] = m.screen;
    s["RotateAngle"] = m.rotate;
    s["ScreenMapAreaLeft"] = m.screenArea.left;
    s["ScreenMapAreaTop"] = m.screenArea.top;
    s["ScreenMapAreaRight"] = m.screenArea.right;
    s["ScreenMapAreaBottom"] = m.screenArea.bottom;
    s["Left"] = m.tabletArea.left;
    s["Top"] = m.tabletArea.top;
    s["Right"] = m.tabletArea.right;
    s["Bottom"] = m.tabletArea.bottom;
    SetCurve(s, curve);
    return s;
}

// ---- strokes and what comes of them ------------------------------------------------------------
// The simulated tablet's area is 50800 x 31750.
struct Stroke {
    int x0, y0;           // hover before the touch
    int x1, y1, p1;       // first touching point
    int x2, y2, p2;       // second touching point, then lift there
    int8_t tiltX, tiltY;  // of the touching points
};

bool SendStroke(SimDriver& driver, const char* id, const Stroke& s)
{
    return driver.Report(id, sim::SimPenReport(0x80, s.x0, s.y0, 0)) &&
           driver.Report(id, sim::SimPenReport(0x81, s.x1, s.y1, static_cast<uint16_t>(s.p1), s.tiltX, s.tiltY)) &&
           driver.Report(id, sim::SimPenReport(0x81, s.x2, s.y2, static_cast<uint16_t>(s.p2), s.tiltX, s.tiltY)) &&
           driver.Report(id, sim::SimPenReport(0x80, s.x2, s.y2, 0)) && driver.Report(id, sim::SimLeaveReport());
}

struct MouseRecord {
    DWORD flags;
    int dx, dy;
    int64_t pressure;  // dwExtraInfo
};

void ExpectMouse(const std::vector<MouseRecord>& expected, const Json::Value& captured, const std::string& what)
{
    const Json::Value& got = JsonMember(captured, "mouse");
    ASSERT_EQ(expected.size(), got.size()) << what;
    for (Json::ArrayIndex i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(what + " record " + std::to_string(i));
        EXPECT_EQ(expected[i].flags, JsonUInt(got[i], "flags"));
        EXPECT_EQ(expected[i].dx, JsonInt(got[i], "dx"));
        EXPECT_EQ(expected[i].dy, JsonInt(got[i], "dy"));
        EXPECT_EQ(expected[i].pressure, JsonInt64(got[i], "extra"));
    }
}

Json::Value PenRoadExtra(const Json::Value& virtualPen = Json::Value())
{
    Json::Value extra;
    extra["SimScreens"] = ScreensJson();
    if (!virtualPen.isNull())
        extra["SimVirtualPen"] = virtualPen;
    return extra;
}

}  // namespace

// Each tablet has its own mapping: another screen and part of it, part of the tablet,
// each rotation; a point beyond the tablet area is held at its edge. Every stroke
// yields move, first-touch, move and lift records with the soft curve's pressure.
TEST(PenRoadE2E, MouseEventsFollowMappingRotationAndPressureCurve)
{
    Mapping a;  // second screen, its middle half across and top half, left half of the tablet
    a.screen = 1;
    a.screenArea = {0.25f, 0.0f, 0.75f, 0.5f};
    a.tabletArea = {0.0f, 0.0f, 0.5f, 1.0f};
    Mapping b;
    b.rotate = 90;
    Mapping c;
    c.rotate = 180;
    c.screenArea = {0.0f, 0.5f, 1.0f, 1.0f};
    Mapping d;
    d.rotate = 270;
    d.screen = 1;
    struct Case {
        const char* id;
        const char* rdCode;
        Mapping mapping;
        Stroke stroke;
        std::vector<MouseRecord> mouse;
    };
    const Case cases[] = {
        // (40000, 31750) lies beyond the left half: held at its right edge.
        {"A",
         "P106",
         a,
         {1000, 2000, 12700, 7937, 1000, 40000, 31750, 6000, 10, -20},
         {{kMove, 46390, 1957, 0},
          {kFirstTouch, 52428, 7767, 2657},
          {kMove, 58981, 31068, 7537},
          {kLift, 58981, 31068, 0}}},
        // Turned 90 degrees: the tablet's top left corner is the screen's top right.
        {"B",
         "R090",
         b,
         {0, 0, 12700, 7937, 700, 38100, 23812, 8191, 0, 0},
         {{kMove, 39321, 0, 0},
          {kFirstTouch, 29491, 16384, 2031},
          {kMove, 9831, 49151, 8191},
          {kLift, 9831, 49151, 0}}},
        {"C",
         "R180",
         c,
         {25400, 15875, 5080, 3175, 2500, 45720, 28575, 4000, 0, 0},
         {{kMove, 19661, 49151, 0},
          {kFirstTouch, 35389, 62258, 4896},
          {kMove, 3932, 36044, 6333},
          {kLift, 3932, 36044, 0}}},
        {"D",
         "R270",
         d,
         {100, 31000, 30000, 10000, 300, 50800, 0, 7000, 0, 0},
         {{kMove, 64916, 62014, 0}, {kFirstTouch, 47577, 25442, 1014}, {kMove, 39321, 0, 7911}, {kLift, 39321, 0, 0}}},
    };

    Json::Value settings;
    Json::Value tablets(Json::arrayValue);
    for (const Case& k : cases) {
        settings[std::string("NVX_") + k.rdCode] = DeviceSection(k.mapping, kSoftCurve);
        tablets.append(SimTabletEntry(k.id, k.rdCode));
    }
    SimDriver driver(L"penroad");
    ASSERT_TRUE(driver.Start(settings, tablets, PenRoadExtra()));
    for (const Case& k : cases) {
        ASSERT_TRUE(SendStroke(driver, k.id, k.stroke));
        const Json::Value captured = driver.Drain(k.id);
        ExpectMouse(k.mouse, captured, k.id);
        // Nothing went to the virtual pen device (not connected, "WinInk" off).
        EXPECT_EQ(0u, JsonMember(captured, "vpen").size());
    }
}

// The pressure table follows the foreground program: its own curve when "Apps" lists
// it (the listed path trimmed), else the "AllApp" one, and the sketchbook transform on
// top for such a program.
TEST(PenRoadE2E, PressureCurveFollowsTheForegroundProgram)
{
    Mapping m;
    Json::Value section = DeviceSection(m, kSoftCurve);
    Json::Value paint;
    paint["AppPath"] = "C:\\Apps\\Paint.exe";
    SetCurve(paint, kHardCurve);
    Json::Value ink;
    ink["AppPath"] = "  C:\\Apps\\Ink.exe ";
    SetCurve(ink, kMidCurve);
    section["Apps"].append(paint);
    section["Apps"].append(ink);
    Json::Value settings;
    settings["NVX_P106"] = section;
    Json::Value tablets(Json::arrayValue);
    tablets.append(SimTabletEntry("A", "P106"));

    // Pressure 3000 on each curve.
    const int soft = 5440, hard = 647, mid = 3160, sketchbook = 7093;
    struct Case {
        DWORD pid;
        const char* path;
        int pressure;
    };
    const Case cases[] = {
        {0, "", soft},
        {4100, "C:\\Apps\\Paint.exe", hard},
        {4200, "C:\\Apps\\Ink.exe", mid},
        {4300, "C:\\Apps\\Other.exe", soft},
        {4400, "C:\\Tools\\SketchBook.exe", sketchbook},
        {4100, "C:\\Apps\\Paint.exe", hard},
    };

    SimDriver driver(L"penroad");
    ASSERT_TRUE(driver.Start(settings, tablets, PenRoadExtra()));
    for (const Case& k : cases) {
        ASSERT_TRUE(driver.SetForeground(k.pid, k.path));
        ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x81, 20000, 15000, 3000)));
        ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x80, 20000, 15000, 0)));
        ExpectMouse({{kFirstTouch, 15481, 30961, k.pressure}, {kLift, 15481, 30961, 0}}, driver.Drain("A"), k.path);
    }
}

// "WinInk" with the virtual pen device connected: 65-byte pen reports instead of mouse
// records; without the device the same tablet falls back to mouse records. A pen
// display's points are calibrated with "CalibrateParam"; a pen tablet ignores it.
TEST(PenRoadE2E, VirtualPenReportsAndPenDisplayCalibration)
{
    Mapping m;
    Json::Value calibration(Json::arrayValue);
    for (int value : {1, 0, 1000, 0, 1, -500, 1})  // x + 1000, y - 500
        calibration.append(value);
    Json::Value tabletSection = DeviceSection(m, kMidCurve);
    tabletSection["WinInk"] = true;
    tabletSection["CalibrateParam"] = calibration;
    Json::Value displaySection = DeviceSection(m, kMidCurve);
    displaySection["CalibrateParam"] = calibration;
    Json::Value settings;
    settings["NVX_P106"] = tabletSection;
    settings["NVX_M116"] = displaySection;
    Json::Value tablets(Json::arrayValue);
    tablets.append(SimTabletEntry("W", "P106"));
    tablets.append(SimTabletEntry("M", "M116"));
    Json::Value virtualPen;
    virtualPen["running"] = true;
    virtualPen["connected"] = true;

    // On the mid curve pressure 1500 becomes 1788, pressure 7000 becomes 6724.
    const Stroke stroke = {5000, 5000, 12700, 7937, 1500, 30000, 20000, 7000, 12, -30};
    SimDriver driver(L"penroad");
    ASSERT_TRUE(driver.Start(settings, tablets, PenRoadExtra(virtualPen)));

    // 1. Virtual pen reports: in range, touching, touching, in range; half the mouse
    //    range, tilt Y turned over.
    ASSERT_TRUE(SendStroke(driver, "W", stroke));
    Json::Value captured = driver.Drain("W");
    EXPECT_EQ(0u, JsonMember(captured, "mouse").size());
    const Json::Value& reports = JsonMember(captured, "vpen");
    ASSERT_EQ(4u, reports.size());
    struct ExpectedReport {
        int status;
        int x, y, pressure;
        uint8_t tiltX, tiltY;
    };
    const ExpectedReport expected[] = {
        {2, 1935, 5160, 0, 0, 0},
        {3, 4915, 8191, 1788, 12, 30},
        {3, 11610, 20640, 6724, 12, 30},
        {2, 11610, 20640, 0, 0, 0},
    };
    for (Json::ArrayIndex i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE("report " + std::to_string(i));
        const Json::Value& bytes = JsonMember(reports[i], "bytes");
        ASSERT_EQ(65u, bytes.size());
        std::vector<int> b;
        for (const Json::Value& v : bytes)
            b.push_back(JsonAsInt(v));
        const ExpectedReport& e = expected[i];
        EXPECT_EQ(0x40, b[0]);
        EXPECT_EQ(0x0A, b[1]);
        EXPECT_EQ(5, b[2]);
        EXPECT_EQ(e.status, b[3]);
        EXPECT_EQ(e.x, b[4] | (b[5] << 8));
        EXPECT_EQ(e.y, b[6] | (b[7] << 8));
        EXPECT_EQ(e.pressure, b[8] | (b[9] << 8));
        EXPECT_EQ(e.tiltX, b[10]);
        EXPECT_EQ(e.tiltY, b[11]);
        EXPECT_TRUE(std::all_of(b.begin() + 12, b.end(), [](int x) { return x == 0; }));
    }

    // 2. The pen display ("WinInk" off) sends mouse records at calibrated points: those
    //    of the stroke moved by (+1000, -500) on the tablet.
    ASSERT_TRUE(SendStroke(driver, "M", stroke));
    captured = driver.Drain("M");
    EXPECT_EQ(0u, JsonMember(captured, "vpen").size());
    ExpectMouse({{kMove, 4644, 9288, 0},
                 {kFirstTouch, 10604, 15351, 1788},
                 {kMove, 23995, 40250, 6724},
                 {kLift, 23995, 40250, 0}},
                captured, "pen display");

    // 3. Device gone: "WinInk" falls back to mouse records, uncalibrated (a pen tablet).
    Json::Value gone;
    gone["connected"] = false;
    ASSERT_TRUE(driver.Control(gone, "vpen"));
    ASSERT_TRUE(SendStroke(driver, "W", stroke));
    captured = driver.Drain("W");
    EXPECT_EQ(0u, JsonMember(captured, "vpen").size());
    ExpectMouse({{kMove, 3870, 10320, 0},
                 {kFirstTouch, 9830, 16383, 1788},
                 {kMove, 23221, 41282, 6724},
                 {kLift, 23221, 41282, 0}},
                captured, "no virtual pen");
    bool logged = false;
    for (const Json::Value& line : JsonMember(captured, "vpenLog"))
        logged = logged || JsonAsString(line).find("SearchMatchingHwID(0xff00, 0x0001)") != std::string::npos;
    EXPECT_TRUE(logged) << "the failed connection is logged";
}
