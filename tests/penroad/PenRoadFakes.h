/*
 * Builds raw 12-byte reports and settings values, and stands in for the interfaces a tablet object
 * is constructed on. A test sets public fields such as the settings value, feeds reports, and then
 * reads what the recording classes kept. The settings, clock, output and key fakes carry a lock or
 * atomics because a reader thread may call them while the test looks on. The screen, foreground
 * and calibration fakes have neither, so they may be changed or read only while no other thread
 * uses them.
 */
#pragma once
// Fakes of the pen-road seams: settings, screens, foreground program, clock, outputs,
// key actions, the calibration window and a machine without devices. Each records what
// reached it.
#include "sim/SimTablet.h"

#include "common/Display.h"
#include "driver/devices/DeviceBus.h"
#include "driver/road/PenRoad.h"
#include "driver/road/ReportDecoder.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

using sim::SimPenReport;

namespace penroad_test {

// Spreads the mask over bytes 4 to 7, lowest byte first, so bit n stands for key n:
// KeyReport(0xE0, 2) puts 2 in byte 4, and the tablet tests expect a press of key 1 from it.
inline std::vector<uint8_t> KeyReport(uint8_t kind, uint32_t mask)
{
    std::vector<uint8_t> r(12, 0);
    r[0] = 8;
    r[1] = kind;
    r[4] = static_cast<uint8_t>(mask);
    r[5] = static_cast<uint8_t>(mask >> 8);
    r[6] = static_cast<uint8_t>(mask >> 16);
    r[7] = static_cast<uint8_t>(mask >> 24);
    return r;
}

// Carries a single value in byte 5: ByteReport(0xF0, 40) comes out as wheel position 40. With kind
// 0 the tablet tests use it as the report of the pen leaving the range.
inline std::vector<uint8_t> ByteReport(uint8_t kind, uint8_t byte5)
{
    std::vector<uint8_t> r(12, 0);
    r[0] = 8;
    r[1] = kind;
    r[5] = byte5;
    return r;
}

inline AreaFractions Whole()
{
    AreaFractions f;
    f.left = 0.0f;
    f.top = 0.0f;
    f.right = 1.0f;
    f.bottom = 1.0f;
    return f;
}

inline AreaFractions Fractions(float l, float t, float r, float b)
{
    AreaFractions f;
    f.left = l;
    f.top = t;
    f.right = r;
    f.bottom = b;
    return f;
}

inline PressureCurvePoints Curve(int c0x, int c0y, int c1x, int c1y)
{
    PressureCurvePoints c;
    c.ctr0x = c0x;
    c.ctr0y = c0y;
    c.ctr1x = c1x;
    c.ctr1y = c1y;
    return c;
}

inline DisplayInfo Display(int x, int y, int w, int h, const wchar_t* name)
{
    DisplayInfo d;
    d.x = x;
    d.y = y;
    d.width = w;
    d.height = h;
    d.deviceName = name;
    return d;
}

// The work area equals the full monitor, as if no taskbar took space, so a test that needs the two
// to differ has to change workRect afterwards.
inline MonitorInfo Monitor(RECT r, bool primary, const wchar_t* name)
{
    MonitorInfo m;
    m.monitorRect = r;
    m.workRect = r;
    m.primary = primary;
    m.deviceName = name;
    return m;
}

// Records every decoded event as text, in order.
class EventLog : public IReportEvents {
public:
    std::vector<std::string> events;

    void OnPenPoint(PenSample& s) override
    {
        events.push_back("point " + std::to_string(s.x) + "," + std::to_string(s.y) + " p" +
                         std::to_string(s.pressure) + " t" + std::to_string(s.tiltX) + "," + std::to_string(s.tiltY));
    }
    void OnPenLeave() override { events.push_back("leave"); }
    // A state other than Press is written as up.
    void OnPenButton(int button, KeyState state) override
    {
        events.push_back("button" + std::to_string(button) + (state == KeyState::Press ? " down" : " up"));
    }
    void OnExpressKey(int index, KeyState state) override
    {
        events.push_back("key" + std::to_string(index) + (state == KeyState::Press ? " down" : " up"));
    }
    void OnTouchKeys(uint32_t mask, bool pressed) override
    {
        events.push_back("touch " + std::to_string(mask) + (pressed ? " pressed" : ""));
    }
    void OnTouchKeysReleased() override { events.push_back("touch released"); }
    void OnWheel(uint8_t position) override { events.push_back("wheel " + std::to_string(position)); }
    void OnWheel2(uint8_t value) override { events.push_back("wheel2 " + std::to_string(value)); }
};

class FakeSettings : public ITabletSettingsSource {
public:
    // Change this under the lock while another thread may be reading; the copy into out is made
    // under the same lock, so a reader gets the old or the new value whole.
    TabletSettings value;
    std::wstring lastModelKey;
    std::atomic<int> reads{0};

    void ReadTabletSettings(const std::wstring& modelKey, TabletSettings& out) override
    {
        std::lock_guard<std::mutex> guard(lock);
        lastModelKey = modelKey;
        out = value;
        ++reads;
    }
    std::mutex lock;
};

class FakeScreens : public IScreenSource {
public:
    std::vector<DisplayInfo> displays;
    std::vector<MonitorInfo> monitors;
    float scale = 1.0f;

    void ListDisplays(std::vector<DisplayInfo>& out) override { out = displays; }
    void ListMonitors(std::vector<MonitorInfo>& out) override { out = monitors; }
    float MonitorScale(const MonitorInfo&) override { return scale; }
};

class FakeForeground : public IForegroundApp {
public:
    DWORD pid = 4242;
    // The tablet tests give exactly this path its own pressure curve, so points use that table
    // unless a test changes the path.
    std::wstring path = L"C:\\Apps\\Paint.exe";
    void GetForegroundApp(ForegroundApp& out) override
    {
        out.pid = pid;
        out.path = path;
    }
};

// Time stands still unless a test advances it; waits advance it by their length and
// return at once (woken when the event is already set).
class FakeClock : public IPenClock {
public:
    std::atomic<uint64_t> now{1000000};
    std::mutex lock;
    std::vector<DWORD> waits;

    uint64_t Now() override { return now.load(); }
    bool Wait(HANDLE wake, DWORD ms) override
    {
        {
            // The lock covers only the list and is released before the wait below, so a test can
            // inspect waits meanwhile.
            std::lock_guard<std::mutex> guard(lock);
            waits.push_back(ms);
        }
        // Time moves before the event is checked, so a woken wait also counts with its full
        // length: a wait of 500 at 1000000 leaves 1000500.
        now += ms;
        // The probe takes up to 1 ms of real time, which keeps a loop that retries through this
        // clock from spinning. Without an event the wait counts as not woken.
        if (wake && WaitForSingleObject(wake, 1) == WAIT_OBJECT_0)
            return true;
        return false;
    }
    void Advance(uint64_t ms) { now += ms; }
};

// Holds copies, since the point and the target reach SendPenPoint as references that need not
// outlive the call.
struct OutputRecord {
    PenSample sample;
    float u = 0.0f;
    float v = 0.0f;
    DWORD pid = 0;
    std::wstring appPath;
    bool winInk = false;
    RECT monitorMapArea = {0, 0, 0, 0};
};

class RecordingOutput : public IPenOutput {
public:
    std::mutex lock;
    std::vector<OutputRecord> points;
    std::atomic<int> leaves{0};
    std::atomic<int> count{0};

    void SendPenPoint(const PenOutputTarget& tablet, const PenOutputPoint& p) override
    {
        std::lock_guard<std::mutex> guard(lock);
        OutputRecord r;
        r.sample = p.sample;
        r.u = p.u;
        r.v = p.v;
        r.pid = p.foregroundPid;
        // A null path is stored as visible text, so a failing comparison tells it from an empty
        // one.
        r.appPath = p.appPath ? *p.appPath : L"(null)";
        r.winInk = tablet.winInk;
        r.monitorMapArea = tablet.geometry.monitorMapArea;
        points.push_back(r);
        // Raised after the record is stored, so a test that polls count and sees 1 finds points[0]
        // in place.
        ++count;
    }
    void LeaveProximity() override { ++leaves; }
};

class RecordingKeys : public ITabletKeyActions {
public:
    std::mutex lock;
    std::vector<std::string> events;

    void Add(const std::string& e)
    {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back(e);
    }
    // Returns a copy taken under the lock, so the caller can compare it while other threads go on
    // adding.
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }
    void OnPenButton(const TabletKeyContext&, int button, KeyState state) override
    {
        // The state is written as its number, unlike the words in EventLog: the tablet tests
        // expect 1 for a press and 2 for a release.
        Add("button" + std::to_string(button) + " " + std::to_string(static_cast<int>(state)));
    }
    void OnExpressKey(const TabletKeyContext&, int index, KeyState state) override
    {
        Add("key" + std::to_string(index) + " " + std::to_string(static_cast<int>(state)));
    }
    void OnSoftKey(const TabletKeyContext&, int index) override { Add("soft" + std::to_string(index)); }
    void OnTouchKeys(const TabletKeyContext&, uint32_t mask, bool pressed) override
    {
        Add("touch " + std::to_string(mask) + (pressed ? " pressed" : ""));
    }
    void OnTouchKeysReleased(const TabletKeyContext&) override { Add("touch released"); }
    void OnWheel(const TabletKeyContext&, uint8_t position) override { Add("wheel " + std::to_string(position)); }
    void OnWheel2(const TabletKeyContext&, uint8_t value) override { Add("wheel2 " + std::to_string(value)); }
};

class RecordingCalibration : public ICalibrationSink {
public:
    struct Point {
        HWND window;
        int x;
        int y;
    };
    std::vector<Point> points;
    void SendCalibrationPoint(HWND window, int x, int y) override { points.push_back(Point{window, x, y}); }
};

// A machine without devices: nothing is listed and nothing opens.
class NoDeviceBus : public IDeviceBus {
public:
    explicit NoDeviceBus(BusKind kind = BusKind::Hid) : kind_(kind) {}
    BusKind Kind() const override { return kind_; }
    // Listing succeeds with an empty result, which differs from a failed listing; paths is cleared
    // because the caller may pass a filled vector.
    bool ListInterfaces(std::vector<std::wstring>& paths) override
    {
        paths.clear();
        return true;
    }
    bool ReadIds(const std::wstring&, DeviceIds&, DeviceFailure& failure) override
    {
        failure = DeviceFailure{DeviceStep::Open, ERROR_FILE_NOT_FOUND};
        return false;
    }
    std::unique_ptr<IReportChannel> Open(const std::wstring&, ChannelUse, DeviceFailure& failure) override
    {
        failure = DeviceFailure{DeviceStep::Open, ERROR_FILE_NOT_FOUND};
        return nullptr;
    }

private:
    BusKind kind_;
};

struct NoDevices {
    NoDeviceBus hid{BusKind::Hid};
    NoDeviceBus winUsb{BusKind::WinUsb};
    // Members are initialised in declaration order, so both buses must stay above this one, which
    // is built from them.
    DeviceBuses buses{hid, winUsb};
};

}  // namespace penroad_test
