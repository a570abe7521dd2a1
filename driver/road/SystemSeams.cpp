#include "driver/road/SystemSeams.h"

#include "common/Display.h"
#include "common/Util.h"
#include "driver/road/DisplayHelpers.h"

namespace {

const uint64_t kForegroundRefreshMs = 500;

}  // namespace

void Win32ScreenSource::ListDisplays(std::vector<DisplayInfo>& out)
{
    EnumDisplays(out);
}

void Win32ScreenSource::ListMonitors(std::vector<MonitorInfo>& out)
{
    EnumMonitors(out);
}

float Win32ScreenSource::MonitorScale(const MonitorInfo& monitor)
{
    return GetMonitorScale(monitor.monitor);
}

bool Win32PenClock::Wait(HANDLE wake, DWORD ms)
{
    if (!wake) {
        Sleep(ms);
        return false;
    }
    return WaitForSingleObject(wake, ms) == WAIT_OBJECT_0;
}

void Win32CalibrationSink::SendCalibrationPoint(HWND window, int x, int y)
{
    const int32_t point[2] = {x, y};
    outbox_.Post(window, 0, kCalibrationPointCode, std::string(reinterpret_cast<const char*>(point), sizeof(point)));
}

SystemForegroundApp::SystemForegroundApp(IPenClock& clock, ClientPath clientPath)
    : clock_(clock), clientPath_(std::move(clientPath))
{
}

void SystemForegroundApp::GetForegroundApp(ForegroundApp& out)
{
    HWND window = GetForegroundWindow();
    DWORD pid = 0;
    if (window)
        GetWindowThreadProcessId(window, &pid);
    const uint64_t now = clock_.Now();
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
    if (clientPath_ && clientPath_(pid, path))
        out.path = path;
    else
        out.path = GetProcessImagePath(pid);
}
