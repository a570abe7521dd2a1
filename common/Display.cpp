/*
 * Builds sorted lists of displays and monitors from an IDisplaySource, which Win32DisplaySource
 * implements with Windows calls and the registry. EnumDisplays joins each adapter's stored
 * position and size with the physical size from its monitor's EDID; EnumMonitors joins monitor
 * handles with their rectangles and primary flag. Both drop entries whose details cannot be read.
 * The overloads without a source use one shared system source, and the lookup functions at the end
 * work only on a list already built, so they do not notice later display changes.
 */
#include "common/Display.h"
#include "common/Handles.h"

#include <algorithm>

// ---- Win32 source ------------------------------------------------------------------

bool Win32DisplaySource::GetAdapterName(DWORD index, std::wstring& adapterName)
{
    DISPLAY_DEVICEW adapter = {};
    // Windows checks this size field, so it must be set before the call.
    adapter.cb = sizeof(adapter);
    if (!EnumDisplayDevicesW(nullptr, index, &adapter, 0))
        return false;
    adapter.DeviceName[ARRAYSIZE(adapter.DeviceName) - 1] = 0;
    adapterName = adapter.DeviceName;
    return true;
}

bool Win32DisplaySource::GetAdapterSettings(const std::wstring& adapterName, DisplayAdapterSettings& settings)
{
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    // Asks for the settings stored in the registry, which can differ from the mode active at the
    // moment.
    if (!EnumDisplaySettingsW(adapterName.c_str(), ENUM_REGISTRY_SETTINGS, &mode))
        return false;
    settings.x = mode.dmPosition.x;
    settings.y = mode.dmPosition.y;
    settings.width = static_cast<int>(mode.dmPelsWidth);
    settings.height = static_cast<int>(mode.dmPelsHeight);
    return true;
}

bool Win32DisplaySource::GetMonitorDevice(const std::wstring& adapterName, DWORD index, DisplayMonitorDevice& monitor)
{
    DISPLAY_DEVICEW device = {};
    device.cb = sizeof(device);
    // The flag makes DeviceID the device interface path, whose '#' separators EdidRegistryKeyPath
    // depends on. Without it DeviceID has another form and no EDID key could be derived.
    if (!EnumDisplayDevicesW(adapterName.c_str(), index, &device, EDD_GET_DEVICE_INTERFACE_NAME))
        return false;
    device.DeviceName[ARRAYSIZE(device.DeviceName) - 1] = 0;
    device.DeviceID[ARRAYSIZE(device.DeviceID) - 1] = 0;
    monitor.deviceName = device.DeviceName;
    monitor.interfacePath = device.DeviceID;
    return true;
}

bool Win32DisplaySource::ReadEdid(const std::wstring& keyPath, std::vector<uint8_t>& edid)
{
    edid.clear();
    RegistryKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS)
        return false;
    // An EDID is 128 bytes plus 128 per extension block; read the whole value
    // whatever its size, so that long EDIDs still give their image size.
    bool ok = false;
    DWORD size = 256;
    // A value of 384 bytes fails the first read with ERROR_MORE_DATA and got = 384, and the second
    // attempt reads it whole. The limit of four ends the loop if the value keeps growing between
    // reads.
    for (int attempt = 0; attempt < 4; ++attempt) {
        edid.assign(size, 0);
        DWORD got = size;
        LONG rc = RegQueryValueExW(key.Get(), L"EDID", nullptr, nullptr, edid.data(), &got);
        if (rc == ERROR_SUCCESS) {
            // Cuts the buffer to the bytes delivered, so that EdidImageSizeMm tests the real
            // length and not the padding: a 128-byte EDID leaves 128, not 256.
            edid.resize(std::min(got, size));
            ok = true;
            break;
        }
        // Another error, or a reported size that is no larger, would only repeat the same failure.
        if (rc != ERROR_MORE_DATA || got <= size)
            break;
        size = got;
    }
    if (!ok)
        edid.clear();
    return ok;
}

static BOOL CALLBACK CollectMonitorHandle(HMONITOR monitor, HDC, LPRECT rect, LPARAM data)
{
    // The pointer is the local list of ListMonitorHandles. It stays valid because
    // EnumDisplayMonitors makes all its callbacks before it returns.
    auto* list = reinterpret_cast<std::vector<MonitorHandleEntry>*>(data);
    MonitorHandleEntry entry;
    entry.monitor = monitor;
    if (rect)
        entry.enumRect = *rect;
    list->push_back(entry);
    return TRUE;
}

std::vector<MonitorHandleEntry> Win32DisplaySource::ListMonitorHandles()
{
    std::vector<MonitorHandleEntry> list;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitorHandle, reinterpret_cast<LPARAM>(&list));
    return list;
}

bool Win32DisplaySource::GetMonitorDetails(HMONITOR monitor, MonitorDetails& details)
{
    MONITORINFOEXW info = {};
    // The size of the extended structure tells GetMonitorInfoW to fill in szDevice as well.
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info))
        return false;
    info.szDevice[ARRAYSIZE(info.szDevice) - 1] = 0;
    details.deviceName = info.szDevice;
    details.monitorRect = info.rcMonitor;
    details.workRect = info.rcWork;
    details.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    return true;
}

IDisplaySource& SystemDisplaySource()
{
    static Win32DisplaySource source;
    return source;
}

// ---- EDID helpers ----------------------------------------------------------------------

bool EdidRegistryKeyPath(const std::wstring& interfacePath, std::wstring& keyPath)
{
    // Part 0 is the prefix before the first "#", part 1 the hardware id, part 2 the instance id.
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        size_t hash = interfacePath.find(L'#', start);
        if (hash == std::wstring::npos) {
            parts.push_back(interfacePath.substr(start));
            break;
        }
        parts.push_back(interfacePath.substr(start, hash - start));
        start = hash + 1;
    }
    // For example, \\?\DISPLAY#ABC1234#5&1a2b&0&UID1#{...} gives four parts, and the key path ends
    // in DISPLAY\ABC1234\5&1a2b&0&UID1\Device Parameters. A path with fewer than two '#' has no
    // instance id and is refused.
    if (parts.size() < 3)
        return false;
    keyPath = L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\" + parts[1] + L"\\" + parts[2] + L"\\Device Parameters";
    return true;
}

void EdidImageSizeMm(const std::vector<uint8_t>& edid, int& widthMm, int& heightMm)
{
    widthMm = 0;
    heightMm = 0;
    // Offset 22 is the last one read, so 23 bytes are the least that will do; shorter data leaves
    // both sizes 0.
    if (edid.size() < 23)
        return;
    // The EDID stores whole centimetres: a byte of 60 gives 600 mm. A 0 means that no size is
    // stated and stays 0.
    widthMm = edid[21] * 10;
    heightMm = edid[22] * 10;
}

// ---- display lists ---------------------------------------------------------------------

int EnumDisplays(IDisplaySource& source, std::vector<DisplayInfo>& list)
{
    list.clear();

    struct Adapter {
        std::wstring name;
        DisplayAdapterSettings settings;
    };
    std::vector<Adapter> adapters;
    std::wstring name;
    // The first index without an adapter ends the enumeration.
    for (DWORD index = 0; source.GetAdapterName(index, name); ++index) {
        // An adapter whose settings cannot be read is left out; the ones after it still count.
        Adapter adapter;
        adapter.name = name;
        if (source.GetAdapterSettings(name, adapter.settings))
            adapters.push_back(adapter);
    }

    for (const Adapter& adapter : adapters) {
        DisplayMonitorDevice monitor;
        // Only the adapter's first monitor is used, so an adapter yields at most one entry, and
        // none when no monitor is attached.
        if (!source.GetMonitorDevice(adapter.name, 0, monitor))
            continue;
        DisplayInfo info;
        info.x = adapter.settings.x;
        info.y = adapter.settings.y;
        info.width = adapter.settings.width;
        info.height = adapter.settings.height;
        info.deviceName = monitor.deviceName;
        std::wstring keyPath;
        std::vector<uint8_t> edid;
        // A missing or unreadable EDID does not drop the display; it is listed without a size
        // taken from there.
        if (EdidRegistryKeyPath(monitor.interfacePath, keyPath) && source.ReadEdid(keyPath, edid))
            EdidImageSizeMm(edid, info.widthMm, info.heightMm);
        list.push_back(info);
    }

    // The names compare as text, not by number: \\.\DISPLAY10\Monitor0 comes before
    // \\.\DISPLAY2\Monitor0.
    std::stable_sort(list.begin(), list.end(),
                     [](const DisplayInfo& a, const DisplayInfo& b) { return a.deviceName < b.deviceName; });
    return static_cast<int>(list.size());
}

int EnumDisplays(std::vector<DisplayInfo>& list)
{
    return EnumDisplays(SystemDisplaySource(), list);
}

void ClearDisplayList(std::vector<DisplayInfo>& list)
{
    // Swapping with an empty temporary also releases the memory, which clear() would keep as
    // capacity.
    std::vector<DisplayInfo>().swap(list);
}

int EnumMonitors(IDisplaySource& source, std::vector<MonitorInfo>& list)
{
    list.clear();
    for (const MonitorHandleEntry& entry : source.ListMonitorHandles()) {
        MonitorDetails details;
        // A monitor can disappear between the listing and this query; it is then skipped.
        if (!source.GetMonitorDetails(entry.monitor, details))
            continue;
        MonitorInfo info;
        info.monitor = entry.monitor;
        info.deviceName = details.deviceName;
        info.enumRect = entry.enumRect;
        info.monitorRect = details.monitorRect;
        info.workRect = details.workRect;
        info.primary = details.primary;
        list.push_back(info);
    }
    // This order gives the indexes of GetMonitorByIndex their meaning. EnumDisplays sorts by
    // monitor device names and may skip other entries, so an index into one list must not be used
    // for the other.
    std::stable_sort(list.begin(), list.end(),
                     [](const MonitorInfo& a, const MonitorInfo& b) { return a.deviceName < b.deviceName; });
    return static_cast<int>(list.size());
}

int EnumMonitors(std::vector<MonitorInfo>& list)
{
    return EnumMonitors(SystemDisplaySource(), list);
}

bool GetMonitorByIndex(const std::vector<MonitorInfo>& list, int i, MonitorInfo& monitor)
{
    // The sign is tested before the cast, which would turn -1 into a huge index. On failure the
    // caller's monitor stays unchanged.
    if (i < 0 || static_cast<size_t>(i) >= list.size())
        return false;
    monitor = list[static_cast<size_t>(i)];
    return true;
}

bool GetPrimaryMonitor(const std::vector<MonitorInfo>& list, MonitorInfo& monitor)
{
    for (const MonitorInfo& entry : list) {
        if (entry.primary) {
            monitor = entry;
            return true;
        }
    }
    // Reached for an empty list or one without a primary monitor; the output is then untouched, so
    // callers must check the result.
    return false;
}
