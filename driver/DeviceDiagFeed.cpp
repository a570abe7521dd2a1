#include "driver/DeviceDiagFeed.h"

#include "driver/devices/InstalledBuses.h"
#include "driver/DriverHooks.h"

#include "common/Util.h"

#include <atomic>
#include <vector>

namespace {

std::atomic<HWND> g_monitorWindow{nullptr};
std::atomic<INT_PTR> g_monitorMarker{kWinTabMonitorMarker};

// Joins the main window's life: the first look at creation (before the first device
// scan, so that the scan's texts reach a monitor that runs already), then one look on
// every tick.
class MonitorWindowWatch : public IMainFrameExtension {
public:
    void OnMainFrameCreate(ZMainFrame&) override { FindMonitorWindow(); }
    void OnMainFrameTick(ZMainFrame&) override { FindMonitorWindow(); }
};

// Discovery's texts go to the monitor window.
class MonitorDiagSink : public IDeviceDiagSink {
public:
    void SendDiagText(const std::string& text) override { SendDeviceDiagText(text); }
};

}  // namespace

INT_PTR GetMonitorMarkerValue()
{
    return g_monitorMarker.load();
}

void SetMonitorMarkerValue(INT_PTR value)
{
    g_monitorMarker = value;
}

HWND GetMonitorWindow()
{
    return g_monitorWindow.load();
}

void SetMonitorWindow(HWND window)
{
    g_monitorWindow = window;
}

HWND FindMonitorWindow()
{
    HWND kept = g_monitorWindow.load();
    if (kept && IsWindow(kept))
        return kept;
    HWND found = FindWindowByProp(kWinTabMonitorProp, g_monitorMarker.load());
    if (found) {
        g_monitorWindow = found;
        return found;
    }
    return kept;
}

void SendDeviceDiagText(const std::string& text)
{
    HWND window = g_monitorWindow.load();
    if (!window)
        return;
    // The text travels with its terminating NUL.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    COPYDATASTRUCT data = {};
    data.dwData = kDeviceDiagFeedCode;
    data.cbData = static_cast<DWORD>(buffer.size());
    data.lpData = buffer.data();
    SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

void InstallDeviceDiagFeed()
{
    static MonitorWindowWatch* watch = new MonitorWindowWatch;
    RegisterMainFrameExtension(watch);
    static MonitorDiagSink* sink = new MonitorDiagSink;
    InstallDeviceDiag(sink);
}
