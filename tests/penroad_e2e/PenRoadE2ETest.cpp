// The pen road in a running driver: PenCoreSim as a separate process reads the user's
// settings from a real "EKeySetting.dt" in its data folder, simulated tablets deliver
// real 12-byte pen reports, and the mouse records (SendInput) and virtual pen reports
// the driver produced are fetched back through the control channel.
#include "DriverHarness.h"

#include "common/JsonRead.h"
#include "common/Util.h"
#include "driver/road/Pressure.h"
#include "pencoresim/SimControl.h"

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

// The simulated tablet's identification (string 200).
const int kMaxX = 50800;
const int kMaxY = 31750;

// ---- screens --------------------------------------------------------------------------------
struct Screen {
    int x, y, width, height;
};
// Two screens side by side; the second is shorter.
const Screen kScreens[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
const RECT kScreenBounds = {0, 0, 3200, 1080};

Json::Value ScreensJson()
{
    Json::Value list(Json::arrayValue);
    for (const Screen& s : kScreens) {
        Json::Value e;
        e["x"] = s.x;
        e["y"] = s.y;
        e["width"] = s.width;
        e["height"] = s.height;
        list.append(e);
    }
    return list;
}

// ---- the expected values, worked out on their own ---------------------------------------------
struct Fractions {
    float left = 0.0f, top = 0.0f, right = 1.0f, bottom = 1.0f;
};

int Frac(float f, int64_t span)
{
    return static_cast<int>(static_cast<double>(f * static_cast<float>(span)));
}

// The part of the screen bounds a screen's fractions cover, in 0..65535 units.
RECT MapArea(int screen, const Fractions& f)
{
    const Screen& s = kScreens[screen];
    const int64_t w = kScreenBounds.right - kScreenBounds.left;
    const int64_t h = kScreenBounds.bottom - kScreenBounds.top;
    const int64_t l0 = (s.x - kScreenBounds.left) * int64_t(65535) / w;
    const int64_t t0 = (s.y - kScreenBounds.top) * int64_t(65535) / h;
    const int64_t r0 = (s.x + s.width - kScreenBounds.left) * int64_t(65535) / w;
    const int64_t b0 = (s.y + s.height - kScreenBounds.top) * int64_t(65535) / h;
    RECT r;
    r.left = static_cast<LONG>(l0 + Frac(f.left, r0 - l0));
    r.top = static_cast<LONG>(t0 + Frac(f.top, b0 - t0));
    r.right = static_cast<LONG>(l0 + Frac(f.right, r0 - l0));
    r.bottom = static_cast<LONG>(t0 + Frac(f.bottom, b0 - t0));
    return r;
}

struct Mapping {
    int rotate = 0;
    int screen = 0;
    Fractions screenArea;
    Fractions tabletArea;
};

// Normalised position of a tablet point (clamped to the tablet area, then rotated).
void Normalise(const Mapping& m, int x, int y, float& u, float& v)
{
    const int l = Frac(m.tabletArea.left, kMaxX), t = Frac(m.tabletArea.top, kMaxY);
    const int r = Frac(m.tabletArea.right, kMaxX), b = Frac(m.tabletArea.bottom, kMaxY);
    x = std::min(std::max(x, l), r);
    y = std::min(std::max(y, t), b);
    const float fx = static_cast<float>(x - l) / static_cast<float>(r - l);
    const float fy = static_cast<float>(y - t) / static_cast<float>(b - t);
    switch (m.rotate) {
    case 90: u = 1.0f - fy; v = fx; break;
    case 180: u = 1.0f - fx; v = 1.0f - fy; break;
    case 270: u = fy; v = 1.0f - fx; break;
    default: u = fx; v = fy; break;
    }
}

POINT MousePoint(const Mapping& m, int x, int y)
{
    float u = 0, v = 0;
    Normalise(m, x, y, u, v);
    const RECT a = MapArea(m.screen, m.screenArea);
    POINT p;
    p.x = a.left + static_cast<int>(static_cast<double>(static_cast<float>(a.right - a.left) * u) + 0.5);
    p.y = a.top + static_cast<int>(static_cast<double>(static_cast<float>(a.bottom - a.top) * v) + 0.5);
    return p;
}

POINT VirtualPenPoint(const Mapping& m, int x, int y)
{
    float u = 0, v = 0;
    Normalise(m, x, y, u, v);
    const RECT a = MapArea(m.screen, m.screenArea);
    POINT p;
    p.x = static_cast<int>(static_cast<float>(a.right - a.left) * u + static_cast<float>(a.left)) / 2;
    p.y = static_cast<int>(static_cast<float>(a.bottom - a.top) * v + static_cast<float>(a.top)) / 2;
    return p;
}

PressureCurvePoints Curve(int c0x, int c0y, int c1x, int c1y)
{
    PressureCurvePoints c;
    c.ctr0x = c0x;
    c.ctr0y = c0y;
    c.ctr1x = c1x;
    c.ctr1y = c1y;
    return c;
}

// A soft curve: light pressure already goes far.
const PressureCurvePoints kSoftCurve = Curve(1000, 4000, 4000, 7500);
// A hard curve: light pressure hardly counts.
const PressureCurvePoints kHardCurve = Curve(5000, 500, 7500, 3000);
const PressureCurvePoints kMidCurve = Curve(2000, 3000, 6000, 5000);

int CurveValue(const PressureCurvePoints& curve, int pressure)
{
    std::vector<int> table;
    BuildPressureTable(&curve, table);
    return table.at(std::min(pressure, 8192));
}

// ---- settings document ----------------------------------------------------------------------------
void SetCurve(Json::Value& section, const PressureCurvePoints& c)
{
    section["Ctr0X"] = c.ctr0x;
    section["Ctr0Y"] = c.ctr0y;
    section["Ctr1X"] = c.ctr1x;
    section["Ctr1Y"] = c.ctr1y;
}

Json::Value DeviceSection(const Mapping& m, const PressureCurvePoints& curve)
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

Json::Value TabletJson(const char* id, const char* rdCode)
{
    Json::Value t;
    t["id"] = id;
    t["rdCode"] = rdCode;
    t["instance"] = std::string("pr_") + id;
    return t;
}

// ---- a running PenCoreSim ----------------------------------------------------------------------------
struct Stroke {
    int x0, y0;           // hover before the touch
    int x1, y1, p1;       // first touching point
    int x2, y2, p2;       // second touching point, then lift there
    int8_t tiltX, tiltY;  // of the touching points
};

class PenRoadDriver {
public:
    TempDir data{L"penroad"};
    TestWindow cfg;
    TestWindow reply;
    DriverRun run{L"PenCoreSim"};

    ~PenRoadDriver()
    {
        cfg.Destroy();
        if (!run.WaitExit(6000))
            ADD_FAILURE() << "PenCoreSim did not end with its settings window";
    }

    // Writes "EKeySetting.dt" (compact JSON and one NUL, as the driver saves it) and
    // starts the driver with the tablets present from the first scan.
    bool Start(const Json::Value& settings, const Json::Value& tablets, const Json::Value& virtualPen = Json::Value())
    {
        std::string text = Json::FastWriter().write(settings);
        text.push_back('\0');
        if (!WriteWholeFile(data.File(L"EKeySetting.dt"), text))
            return false;
        Json::Value json;
        json["CfgWnd"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(cfg.Handle()));
        json["DataPath"] = WideToUtf8(data.Path());
        json["SimInstance"] = WideToUtf8(UniqueName(L"_pr"));
        json["SimTablets"] = tablets;
        json["SimScreens"] = ScreensJson();
        if (!virtualPen.isNull())
            json["SimVirtualPen"] = virtualPen;
        return run.Start(json) && run.WaitControlWindow() != nullptr;
    }

    bool Command(Json::Value c, const char* cmd)
    {
        c["cmd"] = cmd;
        return run.Control(c);
    }

    bool Report(const char* id, const std::vector<uint8_t>& bytes)
    {
        Json::Value c;
        c["id"] = id;
        for (uint8_t b : bytes)
            c["bytes"].append(b);
        return Command(c, "report");
    }

    bool SendStroke(const char* id, const Stroke& s)
    {
        return Report(id, sim::SimPenReport(0x80, s.x0, s.y0, 0)) &&
               Report(id, sim::SimPenReport(0x81, s.x1, s.y1, static_cast<uint16_t>(s.p1), s.tiltX, s.tiltY)) &&
               Report(id, sim::SimPenReport(0x81, s.x2, s.y2, static_cast<uint16_t>(s.p2), s.tiltX, s.tiltY)) &&
               Report(id, sim::SimPenReport(0x80, s.x2, s.y2, 0)) && Report(id, sim::SimLeaveReport());
    }

    bool SetForeground(DWORD pid, const std::string& path)
    {
        Json::Value c;
        c["pid"] = static_cast<Json::UInt>(pid);
        c["path"] = path;
        return Command(c, "foreground");
    }

    Json::Value Captured(bool clear)
    {
        reply.lastStatus.clear();
        Json::Value c;
        c["reply"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(reply.Handle()));
        c["clear"] = clear;
        Json::Value captured;
        if (Command(c, "captured"))
            Json::Reader().parse(reply.lastStatus, captured, false);
        return captured;
    }

    // Waits until `mouse` mouse records and `vpen` virtual pen reports were captured
    // (the first report of a tablet comes at least 1000 ms after it was found), then
    // lets stray records show up for a moment and takes everything, clearing it.
    Json::Value WaitCaptured(Json::ArrayIndex mouse, Json::ArrayIndex vpen, DWORD timeoutMs = 8000)
    {
        const DWORD start = GetTickCount();
        for (;;) {
            Json::Value c = Captured(false);
            if (JsonMember(c, "mouse").size() >= mouse && JsonMember(c, "vpen").size() >= vpen)
                break;
            if (GetTickCount() - start > timeoutMs)
                break;
            Sleep(20);
        }
        Sleep(60);
        return Captured(true);
    }
};

struct MouseRecord {
    DWORD flags;
    int dx, dy;
    int64_t extra;
};

std::vector<MouseRecord> MouseRecords(const Json::Value& captured)
{
    std::vector<MouseRecord> out;
    for (const Json::Value& e : JsonMember(captured, "mouse"))
        out.push_back({JsonUInt(e, "flags"), JsonInt(e, "dx"), JsonInt(e, "dy"), JsonInt64(e, "extra")});
    return out;
}

struct ExpectedMouse {
    DWORD flags;
    POINT at;
    int pressure;
};

// The four mouse records of a stroke: hover move, first touch, move, lift.
std::vector<ExpectedMouse> StrokeMouse(const Mapping& m, const Stroke& s, const PressureCurvePoints& curve)
{
    return {{kMove, MousePoint(m, s.x0, s.y0), 0},
            {kFirstTouch, MousePoint(m, s.x1, s.y1), CurveValue(curve, s.p1)},
            {kMove, MousePoint(m, s.x2, s.y2), CurveValue(curve, s.p2)},
            {kLift, MousePoint(m, s.x2, s.y2), 0}};
}

void ExpectMouse(const std::vector<ExpectedMouse>& expected, const Json::Value& captured, const std::string& what)
{
    const std::vector<MouseRecord> got = MouseRecords(captured);
    ASSERT_EQ(expected.size(), got.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(what + " record " + std::to_string(i));
        EXPECT_EQ(expected[i].flags, got[i].flags);
        EXPECT_EQ(expected[i].at.x, got[i].dx);
        EXPECT_EQ(expected[i].at.y, got[i].dy);
        EXPECT_EQ(expected[i].pressure, got[i].extra);
    }
}

}  // namespace

// Each tablet has its own mapping: another screen and part of it, part of the tablet,
// each rotation; a point beyond the tablet area is held at its edge. Every stroke
// yields move, first-touch, move and lift records with the curve's pressure.
TEST(PenRoadE2E, MouseEventsFollowMappingRotationAndPressureCurve)
{
    struct Case {
        const char* id;
        const char* rdCode;
        Mapping mapping;
        Stroke stroke;
    };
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
    const Case cases[] = {
        {"A", "P106", a, {1000, 2000, 12700, 7937, 1000, 40000, 31750, 6000, 10, -20}},
        {"B", "R090", b, {0, 0, 12700, 7937, 700, 38100, 23812, 8191, 0, 0}},
        {"C", "R180", c, {25400, 15875, 5080, 3175, 2500, 45720, 28575, 4000, 0, 0}},
        {"D", "R270", d, {100, 31000, 30000, 10000, 300, 50800, 0, 7000, 0, 0}},
    };

    Json::Value settings;
    Json::Value tablets(Json::arrayValue);
    for (const Case& k : cases) {
        settings[std::string("NVX_") + k.rdCode] = DeviceSection(k.mapping, kSoftCurve);
        tablets.append(TabletJson(k.id, k.rdCode));
    }
    // The curve is not the identity: the records carry the table's pressure, not the report's.
    ASSERT_NE(1000, CurveValue(kSoftCurve, 1000));

    PenRoadDriver driver;
    ASSERT_TRUE(driver.Start(settings, tablets));
    for (const Case& k : cases) {
        ASSERT_TRUE(driver.SendStroke(k.id, k.stroke));
        ExpectMouse(StrokeMouse(k.mapping, k.stroke, kSoftCurve), driver.WaitCaptured(4, 0), k.id);
    }
    // Nothing went to the virtual pen device (not connected, "WinInk" off).
    EXPECT_EQ(0u, JsonMember(driver.Captured(true), "vpen").size());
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
    tablets.append(TabletJson("A", "P106"));

    const int p = 3000;
    ASSERT_NE(CurveValue(kSoftCurve, p), CurveValue(kHardCurve, p));
    ASSERT_NE(CurveValue(kSoftCurve, p), CurveValue(kMidCurve, p));
    ASSERT_NE(CurveValue(kHardCurve, p), CurveValue(kMidCurve, p));
    struct Case {
        DWORD pid;
        const char* path;
        int pressure;
    };
    const Case cases[] = {
        {0, "", CurveValue(kSoftCurve, p)},
        {4100, "C:\\Apps\\Paint.exe", CurveValue(kHardCurve, p)},
        {4200, "C:\\Apps\\Ink.exe", CurveValue(kMidCurve, p)},
        {4300, "C:\\Apps\\Other.exe", CurveValue(kSoftCurve, p)},
        {4400, "C:\\Tools\\SketchBook.exe", SketchbookPressure(CurveValue(kSoftCurve, p))},
        {4100, "C:\\Apps\\Paint.exe", CurveValue(kHardCurve, p)},
    };

    PenRoadDriver driver;
    ASSERT_TRUE(driver.Start(settings, tablets));
    for (const Case& k : cases) {
        ASSERT_TRUE(driver.SetForeground(k.pid, k.path));
        ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x81, 20000, 15000, p)));
        ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x80, 20000, 15000, 0)));
        const POINT at = MousePoint(m, 20000, 15000);
        ExpectMouse({{kFirstTouch, at, k.pressure}, {kLift, at, 0}}, driver.WaitCaptured(2, 0), k.path);
    }
}

// "WinInk" with the virtual pen device connected: 65-byte pen reports instead of mouse
// records; without the device the same tablet falls back to mouse records. A pen
// display's points are calibrated with "CalibrateParam"; a pen tablet ignores it.
TEST(PenRoadE2E, VirtualPenReportsAndPenDisplayCalibration)
{
    const PressureCurvePoints curve = kMidCurve;
    Mapping m;
    Json::Value calibration(Json::arrayValue);
    for (int value : {1, 0, 1000, 0, 1, -500, 1})  // x + 1000, y - 500
        calibration.append(value);
    Json::Value tabletSection = DeviceSection(m, curve);
    tabletSection["WinInk"] = true;
    tabletSection["CalibrateParam"] = calibration;
    Json::Value displaySection = DeviceSection(m, curve);
    displaySection["CalibrateParam"] = calibration;
    Json::Value settings;
    settings["NVX_P106"] = tabletSection;
    settings["NVX_M116"] = displaySection;
    Json::Value tablets(Json::arrayValue);
    tablets.append(TabletJson("W", "P106"));
    tablets.append(TabletJson("M", "M116"));
    Json::Value virtualPen;
    virtualPen["running"] = true;
    virtualPen["connected"] = true;

    const Stroke stroke = {5000, 5000, 12700, 7937, 1500, 30000, 20000, 7000, 12, -30};
    PenRoadDriver driver;
    ASSERT_TRUE(driver.Start(settings, tablets, virtualPen));

    // 1. Virtual pen reports: in range, touching, touching, in range.
    ASSERT_TRUE(driver.SendStroke("W", stroke));
    Json::Value captured = driver.WaitCaptured(0, 4);
    EXPECT_EQ(0u, JsonMember(captured, "mouse").size());
    const Json::Value& reports = JsonMember(captured, "vpen");
    ASSERT_EQ(4u, reports.size());
    struct ExpectedReport {
        int status;
        POINT at;
        int pressure;
        int8_t tiltX, tiltY;
    };
    const ExpectedReport expected[] = {
        {2, VirtualPenPoint(m, stroke.x0, stroke.y0), 0, 0, 0},
        {3, VirtualPenPoint(m, stroke.x1, stroke.y1), CurveValue(curve, stroke.p1), stroke.tiltX,
         static_cast<int8_t>(-stroke.tiltY)},
        {3, VirtualPenPoint(m, stroke.x2, stroke.y2), CurveValue(curve, stroke.p2), stroke.tiltX,
         static_cast<int8_t>(-stroke.tiltY)},
        {2, VirtualPenPoint(m, stroke.x2, stroke.y2), 0, 0, 0},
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
        EXPECT_EQ(e.at.x, b[4] | (b[5] << 8));
        EXPECT_EQ(e.at.y, b[6] | (b[7] << 8));
        EXPECT_EQ(e.pressure, b[8] | (b[9] << 8));
        EXPECT_EQ(static_cast<uint8_t>(e.tiltX), b[10]);
        EXPECT_EQ(static_cast<uint8_t>(e.tiltY), b[11]);
        EXPECT_TRUE(std::all_of(b.begin() + 12, b.end(), [](int x) { return x == 0; }));
    }

    // 2. The pen display ("WinInk" off) sends mouse records at calibrated points.
    Stroke calibrated = stroke;
    calibrated.x0 += 1000, calibrated.x1 += 1000, calibrated.x2 += 1000;
    calibrated.y0 -= 500, calibrated.y1 -= 500, calibrated.y2 -= 500;
    ASSERT_TRUE(driver.SendStroke("M", stroke));
    captured = driver.WaitCaptured(4, 0);
    EXPECT_EQ(0u, JsonMember(captured, "vpen").size());
    ExpectMouse(StrokeMouse(m, calibrated, curve), captured, "pen display");

    // 3. Device gone: "WinInk" falls back to mouse records, uncalibrated (a pen tablet).
    Json::Value gone;
    gone["connected"] = false;
    ASSERT_TRUE(driver.Command(gone, "vpen"));
    ASSERT_TRUE(driver.SendStroke("W", stroke));
    captured = driver.WaitCaptured(4, 0);
    EXPECT_EQ(0u, JsonMember(captured, "vpen").size());
    ExpectMouse(StrokeMouse(m, stroke, curve), captured, "no virtual pen");
    bool logged = false;
    for (const Json::Value& line : JsonMember(captured, "vpenLog"))
        logged = logged || JsonAsString(line).find("SearchMatchingHwID(0xff00, 0x0001)") != std::string::npos;
    EXPECT_TRUE(logged) << "the failed connection is logged";
}
