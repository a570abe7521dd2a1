#include "driver/PenRoad.h"

#include "common/Display.h"
#include "common/Util.h"
#include "driver/DisplayHelpers.h"

#include <mutex>

namespace {

class Win32ScreenSource : public IScreenSource {
public:
    void ListDisplays(std::vector<DisplayInfo>& out) override { EnumDisplays(out); }
    void ListMonitors(std::vector<MonitorInfo>& out) override { EnumMonitors(out); }
    float MonitorScale(const MonitorInfo& monitor) override { return GetMonitorScale(monitor.monitor); }
};

class Win32PenClock : public IPenClock {
public:
    uint64_t Now() override { return GetTickCount64(); }
    bool Wait(HANDLE wake, DWORD ms) override
    {
        if (!wake) {
            Sleep(ms);
            return false;
        }
        return WaitForSingleObject(wake, ms) == WAIT_OBJECT_0;
    }
};

class Win32CalibrationSink : public ICalibrationSink {
public:
    void SendCalibrationPoint(HWND window, int x, int y) override
    {
        int32_t point[2] = {x, y};
        COPYDATASTRUCT cds = {};
        cds.dwData = kCalibrationPointCode;
        cds.cbData = sizeof(point);
        cds.lpData = point;
        // Waits until the calibration window has handled the point; a window that
        // no longer exists fails at once.
        SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    }
};

std::mutex g_envLock;
PenRoadEnv g_defaultEnv;
std::atomic<SystemForegroundApp::ClientPathResolver> g_clientPathResolver{nullptr};

const uint64_t kForegroundRefreshMs = 500;

}  // namespace

PenRoadEnv GetDefaultPenRoadEnv()
{
    std::lock_guard<std::mutex> guard(g_envLock);
    return g_defaultEnv;
}

void SetDefaultPenRoadEnv(const PenRoadEnv& env)
{
    std::lock_guard<std::mutex> guard(g_envLock);
    g_defaultEnv = env;
}

IScreenSource& SystemScreenSource()
{
    static Win32ScreenSource source;
    return source;
}

IPenClock& SystemPenClock()
{
    static Win32PenClock clock;
    return clock;
}

ICalibrationSink& SystemCalibrationSink()
{
    static Win32CalibrationSink sink;
    return sink;
}

SystemForegroundApp::SystemForegroundApp(IPenClock* clock) : clock_(clock ? clock : &SystemPenClock()) {}

void SystemForegroundApp::GetForegroundApp(ForegroundApp& out)
{
    HWND window = GetForegroundWindow();
    DWORD pid = 0;
    if (window)
        GetWindowThreadProcessId(window, &pid);
    const uint64_t now = clock_->Now();
    if (out.lookedUpAt != 0 && window == out.window && pid == out.pid && now - out.lookedUpAt < kForegroundRefreshMs)
        return;
    out.window = window;
    out.pid = pid;
    out.lookedUpAt = now ? now : 1;
    if (pid == 0) {
        out.path.clear();
        return;
    }
    std::wstring path;
    ClientPathResolver resolver = g_clientPathResolver.load();
    if (resolver && resolver(pid, path))
        out.path = path;
    else
        out.path = GetProcessImagePath(pid);
}

IForegroundApp& SystemForegroundAppSource()
{
    static SystemForegroundApp source;
    return source;
}

void SetWinTabClientPathResolver(SystemForegroundApp::ClientPathResolver resolver)
{
    g_clientPathResolver = resolver;
}

PenRoadShared& PenRoadGlobals()
{
    static PenRoadShared shared;
    return shared;
}
