#pragma once
// The attached displays, listed two ways:
//  - by display adapter, with the desktop position, resolution and the screen's
//    physical size read from its EDID in the registry (DisplayInfo);
//  - by monitor handle, with monitor, work and enumeration rectangles and the
//    primary flag (MonitorInfo).
// Both lists are sorted by device name, so their order is stable between calls
// and between programs. The functions keep no state and may run on any thread.
//
// All system queries go through IDisplaySource; the functions without a source
// argument use the real Win32 source (SystemDisplaySource()).
#include <windows.h>
// <winspool.h> (pulled in by <windows.h>) maps EnumMonitors to the print spooler's
// EnumMonitorsW; the name here is the display list's.
#ifdef EnumMonitors
#undef EnumMonitors
#endif

#include <cstdint>
#include <string>
#include <vector>

struct DisplayInfo {
    int x = 0;  // position on the desktop (registry display settings)
    int y = 0;
    int width = 0;  // resolution in pixels
    int height = 0;
    int widthMm = 0;  // physical size from the EDID, 0 when unknown
    int heightMm = 0;
    std::wstring deviceName;  // monitor device name, e.g. \\.\DISPLAY1\Monitor0
};

struct MonitorInfo {
    HMONITOR monitor = nullptr;
    std::wstring deviceName;          // e.g. \\.\DISPLAY1
    RECT enumRect = {0, 0, 0, 0};     // rectangle passed with the enumeration (zero when none)
    RECT monitorRect = {0, 0, 0, 0};  // monitor rectangle on the desktop
    RECT workRect = {0, 0, 0, 0};     // work area (without task bar)
    bool primary = false;
};

// ---- system seam ---------------------------------------------------------------
struct DisplayAdapterSettings {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct DisplayMonitorDevice {
    std::wstring deviceName;     // \\.\DISPLAY1\Monitor0
    std::wstring interfacePath;  // \\?\DISPLAY#<hardware id>#<instance id>#{class guid}
};

struct MonitorHandleEntry {
    HMONITOR monitor = nullptr;
    RECT enumRect = {0, 0, 0, 0};
};

struct MonitorDetails {
    std::wstring deviceName;
    RECT monitorRect = {0, 0, 0, 0};
    RECT workRect = {0, 0, 0, 0};
    bool primary = false;
};

// Where the display lists come from: display adapters, their monitors, the
// registry's EDID values and the desktop's monitor handles.
class IDisplaySource {
public:
    virtual ~IDisplaySource() = default;
    // Name of display adapter `index` (\\.\DISPLAY1); false when there is no such adapter.
    virtual bool GetAdapterName(DWORD index, std::wstring& adapterName) = 0;
    // The adapter's registry display settings; false when they cannot be read.
    virtual bool GetAdapterSettings(const std::wstring& adapterName, DisplayAdapterSettings& settings) = 0;
    // Monitor `index` of the adapter with its device-interface path; false when there is none.
    virtual bool GetMonitorDevice(const std::wstring& adapterName, DWORD index, DisplayMonitorDevice& monitor) = 0;
    // The raw "EDID" value under HKEY_LOCAL_MACHINE\keyPath; false when it cannot be read.
    virtual bool ReadEdid(const std::wstring& keyPath, std::vector<uint8_t>& edid) = 0;
    // Every monitor of the desktop, as the monitor enumeration reports it.
    virtual std::vector<MonitorHandleEntry> ListMonitorHandles() = 0;
    // Name, rectangles and primary flag of one monitor; false when they cannot be read.
    virtual bool GetMonitorDetails(HMONITOR monitor, MonitorDetails& details) = 0;
};

// The real source: EnumDisplayDevices, EnumDisplaySettings (registry settings),
// the registry's EDID values, EnumDisplayMonitors and GetMonitorInfo.
class Win32DisplaySource : public IDisplaySource {
public:
    bool GetAdapterName(DWORD index, std::wstring& adapterName) override;
    bool GetAdapterSettings(const std::wstring& adapterName, DisplayAdapterSettings& settings) override;
    bool GetMonitorDevice(const std::wstring& adapterName, DWORD index, DisplayMonitorDevice& monitor) override;
    bool ReadEdid(const std::wstring& keyPath, std::vector<uint8_t>& edid) override;
    std::vector<MonitorHandleEntry> ListMonitorHandles() override;
    bool GetMonitorDetails(HMONITOR monitor, MonitorDetails& details) override;
};

IDisplaySource& SystemDisplaySource();

// ---- display lists ---------------------------------------------------------------
// Lists every display adapter's first monitor with its adapter's settings and EDID
// size, sorted by device name. An adapter whose settings cannot be read or that has
// no monitor is left out; the others are still listed. Replaces the list's content
// and returns the count.
int EnumDisplays(std::vector<DisplayInfo>& list);
int EnumDisplays(IDisplaySource& source, std::vector<DisplayInfo>& list);
void ClearDisplayList(std::vector<DisplayInfo>& list);

// Empties the list, appends one record per monitor whose information can be read,
// sorts by device name and returns the count.
int EnumMonitors(std::vector<MonitorInfo>& list);
int EnumMonitors(IDisplaySource& source, std::vector<MonitorInfo>& list);
// A copy of entry i; false for i < 0 or i >= count.
bool GetMonitorByIndex(const std::vector<MonitorInfo>& list, int i, MonitorInfo& monitor);
// A copy of the first entry marked primary; false when none is.
bool GetPrimaryMonitor(const std::vector<MonitorInfo>& list, MonitorInfo& monitor);

// ---- EDID helpers ------------------------------------------------------------------
// The registry key (under HKEY_LOCAL_MACHINE) of a monitor's EDID, built from the
// hardware id and instance id of its device-interface path:
// "SYSTEM\CurrentControlSet\Enum\DISPLAY\<hardware id>\<instance id>\Device Parameters".
// False when the path has fewer than three "#"-separated parts.
bool EdidRegistryKeyPath(const std::wstring& interfacePath, std::wstring& keyPath);
// The maximum image size of an EDID (bytes 21 and 22, centimetres) in millimetres;
// 0 x 0 for a shorter value or an EDID that gives no size.
void EdidImageSizeMm(const std::vector<uint8_t>& edid, int& widthMm, int& heightMm);
