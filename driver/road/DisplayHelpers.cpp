#include "driver/road/DisplayHelpers.h"

#include <algorithm>
#include <cstdint>

namespace {

void Widen(RECT& bounds, LONG left, LONG top, LONG right, LONG bottom)
{
    bounds.left = std::min(bounds.left, left);
    bounds.top = std::min(bounds.top, top);
    bounds.right = std::max(bounds.right, right);
    bounds.bottom = std::max(bounds.bottom, bottom);
}

typedef HRESULT(WINAPI* GetDpiForMonitorFn)(HMONITOR, int, UINT*, UINT*);

GetDpiForMonitorFn LookUpGetDpiForMonitor()
{
    // Looked up once; the library stays loaded for the process's life.
    static GetDpiForMonitorFn fn = []() -> GetDpiForMonitorFn {
        HMODULE shcore = LoadLibraryW(L"SHCore.dll");
        if (!shcore)
            return nullptr;
        return reinterpret_cast<GetDpiForMonitorFn>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
    }();
    return fn;
}

const int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

}  // namespace

RECT GetDisplayBounds(const std::vector<DisplayInfo>& displays)
{
    RECT bounds = {0, 0, 0, 0};
    for (const DisplayInfo& d : displays)
        Widen(bounds, d.x, d.y, d.x + d.width, d.y + d.height);
    return bounds;
}

RECT GetDisplayBounds()
{
    std::vector<DisplayInfo> displays;
    EnumDisplays(displays);
    return GetDisplayBounds(displays);
}

bool GetDisplayByIndex(const std::vector<DisplayInfo>& displays, int index, DisplayInfo& out)
{
    if (index < 0 || static_cast<size_t>(index) >= displays.size())
        return false;
    out = displays[static_cast<size_t>(index)];
    return true;
}

bool GetDisplayByIndex(int index, DisplayInfo& out)
{
    std::vector<DisplayInfo> displays;
    EnumDisplays(displays);
    return GetDisplayByIndex(displays, index, out);
}

RECT GetMonitorBounds(const std::vector<MonitorInfo>& monitors)
{
    RECT bounds = {0, 0, 0, 0};
    for (const MonitorInfo& m : monitors)
        Widen(bounds, m.monitorRect.left, m.monitorRect.top, m.monitorRect.right, m.monitorRect.bottom);
    return bounds;
}

RECT GetMonitorBounds()
{
    std::vector<MonitorInfo> monitors;
    EnumMonitors(monitors);
    return GetMonitorBounds(monitors);
}

float DpiToScale(UINT dpi)
{
    if (dpi >= 120 && dpi % 24 == 0)
        return static_cast<float>(dpi) / 96.0f;
    return 1.0f;
}

float GetMonitorScale(HMONITOR monitor)
{
    UINT dpiX = 0;
    UINT dpiY = 0;
    bool known = false;
    if (GetDpiForMonitorFn fn = LookUpGetDpiForMonitor())
        known = monitor && SUCCEEDED(fn(monitor, kEffectiveDpi, &dpiX, &dpiY));
    if (!known) {
        MONITORINFOEXW info = {};
        info.cbSize = sizeof(info);
        if (monitor && GetMonitorInfoW(monitor, &info)) {
            info.szDevice[ARRAYSIZE(info.szDevice) - 1] = 0;
            if (HDC dc = CreateDCW(L"DISPLAY", info.szDevice, nullptr, nullptr)) {
                dpiX = static_cast<UINT>(GetDeviceCaps(dc, LOGPIXELSX));
                dpiY = static_cast<UINT>(GetDeviceCaps(dc, LOGPIXELSY));
                DeleteDC(dc);
            }
        }
    }
    return DpiToScale(dpiX);
}

int SelectScreenIndex(int screenNum, int count)
{
    if (count <= 0 || screenNum < 0 || screenNum >= count)
        return 0;
    return screenNum;
}

int NextScreenIndex(int screenNum, int count)
{
    if (count <= 0)
        return 0;
    int64_t next = (static_cast<int64_t>(screenNum) + 1) % count;
    if (next < 0)
        next += count;
    return static_cast<int>(next);
}
