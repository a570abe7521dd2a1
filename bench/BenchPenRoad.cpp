// Benchmark of the driver's pen road: real 12-byte reports of a pen stroke go through
// ZTabletObj::DispatchReport (decoding, calibration, soft-key strip, foreground
// program, pressure tables, mapping with rotation) into the real ZPenOutput, whose
// input injection, WinTab hand-off and virtual pen device are captured by small sinks
// that keep only the last record. For each output road it warms up, then measures
// N reports with QueryPerformanceCounter and prints the cost per report and the heap
// allocations per report in steady state.
//
//   bench_penroad [--reports N] [--warmup N] [--check]
//
// --check: exit code 1 when a road allocates in steady state (the time is printed
// only: under Wine it is too noisy to gate on).
#include "AllocationCounter.h"
#include "PenRoadFakes.h"

#include "common/Display.h"
#include "driver/DriverConfig.h"
#include "driver/output/PenOutput.h"
#include "driver/road/TabletObj.h"

#include <json/json.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace penroad_test;

namespace {

const double kBudgetNs = 2000.0;
const wchar_t kModelRd[] = L"M156";  // a pen display: calibration applies
const wchar_t kPaint[] = L"C:\\Program Files\\Paint Studio\\PaintStudio.exe";
const DWORD kPid = 4242;
const int kMaxX = 50800;
const int kMaxY = 31750;
const int kMaxPressure = 16383;

using Report = std::array<uint8_t, 12>;

// ---- seams ---------------------------------------------------------------------------------

class BenchSettings : public ITabletSettingsSource {
public:
    TabletSettings value;
    void ReadTabletSettings(const std::wstring&, TabletSettings& out) override { out = value; }
};

class BenchScreens : public IScreenSource {
public:
    std::vector<DisplayInfo> displays;
    std::vector<MonitorInfo> monitors;
    void ListDisplays(std::vector<DisplayInfo>& out) override { out = displays; }
    void ListMonitors(std::vector<MonitorInfo>& out) override { out = monitors; }
    float MonitorScale(const MonitorInfo&) override { return 1.25f; }
};

// The foreground program: the application with its own pressure curve, reported the
// way the system source does it (the record's storage is reused).
class BenchForeground : public IForegroundApp {
public:
    std::wstring path = kPaint;
    void GetForegroundApp(ForegroundApp& out) override
    {
        out.pid = kPid;
        if (out.path != path)
            out.path = path;
    }
};

// Time advances by the benchmark loop (one report every 5 ms); waits return at once.
class BenchClock : public IPenClock {
public:
    uint64_t now = 0x100000000ULL;
    uint64_t Now() override { return now; }
    bool Wait(HANDLE, DWORD ms) override
    {
        now += ms;
        return false;
    }
};

class CaptureInput : public IInputInjector {
public:
    INPUT last = {};
    long long count = 0;
    bool Send(const INPUT* inputs, size_t n) override
    {
        if (n > 0)
            last = inputs[n - 1];
        count += static_cast<long long>(n);
        return true;
    }
};

class CaptureWinTab : public IWinTabPenSink {
public:
    bool hasContext = false;
    WinTabTopContext context;
    WinTabSample last;
    long long count = 0;
    long long leaves = 0;
    bool GetTopContextInfo(DWORD pid, WinTabTopContext& out) override
    {
        if (!hasContext || pid != kPid)
            return false;
        out = context;
        return true;
    }
    void ProducePackets(DWORD, const WinTabSample& sample) override
    {
        last = sample;
        ++count;
    }
    void LeaveProximityAll() override { ++leaves; }
};

class CaptureVirtualPen : public IVirtualPenSystem {
public:
    std::array<BYTE, kVirtualPenReportSize> last = {};
    long long count = 0;
    bool IsServiceRunning(const std::wstring& name) override { return name == L"TabletInputService"; }
    HANDLE SearchMatchingHwID(USHORT, USHORT usage) override { return reinterpret_cast<HANDLE>(0x1000 + usage); }
    bool SetNumInputBuffers(HANDLE, ULONG) override { return true; }
    bool WriteHidReport(HANDLE, const BYTE* report) override
    {
        memcpy(last.data(), report, last.size());
        ++count;
        return true;
    }
    void CloseDevice(HANDLE) override {}
    DWORD LastError() override { return 0; }
    void Log(const std::wstring&) override {}
};

// ---- the stroke --------------------------------------------------------------------------------

Report PenReport(TabletReportKind kind, int x, int y, int pressure, int tiltX, int tiltY)
{
    Report r = {};
    r[0] = kTabletReportId;
    r[1] = static_cast<uint8_t>(kind);
    r[2] = static_cast<uint8_t>(x);
    r[3] = static_cast<uint8_t>(x >> 8);
    r[8] = static_cast<uint8_t>(x >> 16);
    r[4] = static_cast<uint8_t>(y);
    r[5] = static_cast<uint8_t>(y >> 8);
    r[9] = static_cast<uint8_t>(y >> 16);
    r[6] = static_cast<uint8_t>(pressure);
    r[7] = static_cast<uint8_t>(pressure >> 8);
    r[10] = static_cast<uint8_t>(static_cast<int8_t>(tiltX));
    r[11] = static_cast<uint8_t>(static_cast<int8_t>(tiltY));
    return r;
}

// One pass: the pen comes into range and hovers, touches down and draws a loop with
// rising and falling pressure and changing tilt, lifts, hovers away and leaves.
std::vector<Report> MakeStroke()
{
    std::vector<Report> stroke;
    const double pi = 3.14159265358979;
    const int cx = kMaxX / 2;
    const int cy = kMaxY / 2 + 2000;  // below the soft-key strip
    auto at = [&](int i, int n, int& x, int& y) {
        const double t = 2.0 * pi * i / n;
        x = cx + static_cast<int>(18000.0 * std::sin(t));
        y = cy + static_cast<int>(9000.0 * std::sin(2.0 * t));
    };
    const int hover = 24;
    const int touch = 2000;
    int x = 0;
    int y = 0;
    for (int i = 0; i < hover; ++i) {
        at(0, touch, x, y);
        stroke.push_back(PenReport(TabletReportKind::PenHover, x - (hover - i) * 40, y, 0, 20, -10));
    }
    for (int i = 0; i < touch; ++i) {
        at(i, touch, x, y);
        const int pressure = static_cast<int>(kMaxPressure * (0.05 + 0.9 * std::sin(pi * i / touch)));
        const int tiltX = static_cast<int>(40.0 * std::sin(2.0 * pi * i / 700.0));
        const int tiltY = static_cast<int>(-35.0 * std::cos(2.0 * pi * i / 500.0));
        stroke.push_back(PenReport(TabletReportKind::PenTouch, x, y, pressure, tiltX, tiltY));
    }
    for (int i = 0; i < hover; ++i)
        stroke.push_back(PenReport(TabletReportKind::PenHover, x + i * 40, y, 0, 20, -10));
    stroke.push_back(PenReport(TabletReportKind::PenLeave, 0, 0, 0, 0, 0));
    return stroke;
}

// ---- the tablet -----------------------------------------------------------------------------------

void FillSettings(TabletSettings& s)
{
    s.hasSection = true;
    s.screenNum = 1;
    s.screenMapArea = AreaFractions{0.0f, 0.0f, 1.0f, 1.0f};
    s.tabletArea = AreaFractions{0.02f, 0.0f, 0.98f, 0.97f};
    s.rotateAngle = kRotate90;
    s.mouseSpeed = 10;
    s.relativeMode = false;
    s.enableSKey = true;
    s.calibrateParam = {1012, 6, -350, -4, 991, 420, 1000};
    // A layout with a strip of 16 soft keys along the top of the work area.
    s.layout.valid = true;
    s.layout.workArea = RECT{0, 0, 1600, 1000};
    for (int i = 0; i < 16; ++i)
        s.layout.softKeys.push_back(RECT{i * 100, 0, i * 100 + 96, 40});
    // A soft shared curve, the program's own hard curve and a few other programs.
    s.curves.push_back(AppPressureCurve{L"AllApp", Curve(1200, 4000, 4000, 7000)});
    s.curves.push_back(AppPressureCurve{L"C:\\Tools\\Notes.exe", Curve(2000, 2000, 6000, 6000)});
    s.curves.push_back(AppPressureCurve{kPaint, Curve(3500, 900, 7000, 5200)});
    s.curves.push_back(AppPressureCurve{L"C:\\Tools\\Sketch\\SketchBook.exe", Curve(0, 3000, 5000, 8192)});
}

DeviceEntry MakeEntry()
{
    DeviceEntry e;
    e.path = L"\\\\?\\hid#vid_3a91&pid_0156&mi_00#bench";
    e.bus = BusKind::Hid;
    e.info.maxX = kMaxX;
    e.info.maxY = kMaxY;
    e.info.maxPressure = static_cast<uint16_t>(kMaxPressure);
    e.info.strCustomerCode = L"NVX";
    e.info.strRDCode = kModelRd;
    return e;
}

// ---- one road -----------------------------------------------------------------------------------------

struct RoadResult {
    const char* name = "";
    long long reports = 0;
    double nsPerReport = 0.0;
    long long allocations = 0;
    long long delivered = 0;  // records that reached the captured sink
};

struct Options {
    long long reports = 1000000;
    long long warmup = 20000;
    bool check = false;
};

enum Road { kRoadMouse, kRoadMouseWinTab, kRoadVirtualPen };

RoadResult RunRoad(Road road, const Options& opt, const std::vector<Report>& stroke)
{
    RoadResult result;
    result.name = road == kRoadMouse ? "mouse" : road == kRoadMouseWinTab ? "mouse+wintab" : "virtual pen";

    BenchSettings settings;
    FillSettings(settings.value);
    settings.value.winInk = road == kRoadVirtualPen;
    BenchScreens screens;
    screens.displays = {Display(0, 0, 2560, 1440, L"\\\\.\\DISPLAY1\\Monitor0"),
                        Display(2560, 0, 1920, 1080, L"\\\\.\\DISPLAY2\\Monitor0")};
    screens.monitors = {Monitor(RECT{0, 0, 2560, 1440}, true, L"\\\\.\\DISPLAY1"),
                        Monitor(RECT{2560, 0, 4480, 1080}, false, L"\\\\.\\DISPLAY2")};
    BenchForeground foreground;
    BenchClock clock;

    // The configuration the output asks for brush modes: the program has its own entry.
    DriverConfig config(L"C:\\nowhere", L"", screens);
    Json::Value doc;
    Json::Value app;
    app["AppPath"] = "C:\\Program Files\\Paint Studio\\PaintStudio.exe";
    doc["NVX_M156"]["Apps"].append(app);
    config.SetSettingsDocument(doc);

    CaptureInput input;
    CaptureWinTab winTab;
    if (road == kRoadMouseWinTab) {
        winTab.hasContext = true;
        winTab.context.options = kWinTabOptionSystem;
        winTab.context.mapMode = WinTabMapMode::Monitor;
    }
    CaptureVirtualPen vmSystem;
    VMInterface vm(vmSystem);
    if (road == kRoadVirtualPen && !vm.Start()) {
        fprintf(stderr, "virtual pen device link did not connect\n");
        return result;
    }
    BrushModes brushes;
    HeldMouseButtons heldButtons{0};
    ZPenOutput output(PenOutputParts{config, winTab, input, clock, brushes, vm, heldButtons});

    NoDevices machine;
    RecordingKeys keys;
    RecordingCalibration calibration;
    PenRoadShared shared;
    const TabletRoad tabletRoad{machine.buses, settings, output, keys, screens, foreground, clock, calibration, shared};
    std::unique_ptr<ZTabletObj> tablet(new ZTabletObj(MakeEntry(), tabletRoad));
    tablet->ApplySettings();

    const size_t n = stroke.size();
    size_t next = 0;
    auto feed = [&](long long count) {
        for (long long i = 0; i < count; ++i) {
            const Report& r = stroke[next];
            if (++next == n)
                next = 0;
            clock.now += 5;
            tablet->DispatchReport(r.data(), r.size());
        }
    };

    feed(opt.warmup);
    const long long deliveredBefore = input.count + winTab.count + vmSystem.count;
    const long long allocBefore = AllocationCount();
    LARGE_INTEGER freq;
    LARGE_INTEGER t0;
    LARGE_INTEGER t1;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    feed(opt.reports);
    QueryPerformanceCounter(&t1);
    result.allocations = AllocationCount() - allocBefore;
    result.delivered = input.count + winTab.count + vmSystem.count - deliveredBefore;
    result.reports = opt.reports;
    const double seconds = static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart);
    result.nsPerReport = opt.reports > 0 ? seconds * 1e9 / static_cast<double>(opt.reports) : 0.0;

    tablet.reset();
    return result;
}

bool ParseCount(const char* text, long long& out)
{
    char* end = nullptr;
    const long long v = strtoll(text, &end, 10);
    if (!end || *end != '\0' || v < 0)
        return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--check") {
            opt.check = true;
        } else if (a == "--reports" && i + 1 < argc && ParseCount(argv[i + 1], opt.reports)) {
            ++i;
        } else if (a == "--warmup" && i + 1 < argc && ParseCount(argv[i + 1], opt.warmup)) {
            ++i;
        } else {
            fprintf(stderr, "usage: bench_penroad [--reports N] [--warmup N] [--check]\n");
            return 2;
        }
    }
    if (opt.reports == 0) {
        fprintf(stderr, "--reports must be at least 1\n");
        return 2;
    }

    // The counter must see this program's allocations, or a zero below would mean nothing.
    {
        const long long before = AllocationCount();
        std::unique_ptr<std::vector<int>> probe(new std::vector<int>(64));
        if (AllocationCount() - before < 2) {
            printf("FAILED: the allocation counter does not see allocations\n");
            return 1;
        }
    }

    const std::vector<Report> stroke = MakeStroke();
    printf("pen road benchmark: %lld reports per road after %lld warm-up reports (stroke of %u reports)\n", opt.reports,
           opt.warmup, static_cast<unsigned>(stroke.size()));
    printf("budget: %.0f ns and 0 allocations per report\n", kBudgetNs);

    bool allocOk = true;
    const Road roads[] = {kRoadMouse, kRoadMouseWinTab, kRoadVirtualPen};
    for (Road road : roads) {
        const RoadResult r = RunRoad(road, opt, stroke);
        const double perReport = r.reports > 0 ? static_cast<double>(r.allocations) / r.reports : -1.0;
        const bool ok = r.reports > 0 && r.allocations == 0 && r.delivered > 0;
        if (!ok)
            allocOk = false;
        printf(
            "%-13s %9.1f ns/report  %.6f allocations/report (%lld in %lld)  %lld sink records  time %s  allocations %s\n",
            r.name, r.nsPerReport, perReport, r.allocations, r.reports, r.delivered,
            r.nsPerReport < kBudgetNs ? "ok" : "OVER BUDGET", r.allocations == 0 ? "ok" : "OVER BUDGET");
        fflush(stdout);
    }
    if (opt.check && !allocOk) {
        printf("FAILED: a road allocates in steady state (or delivered nothing)\n");
        return 1;
    }
    return 0;
}
