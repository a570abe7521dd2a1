#include "driver/User.h"

#include "driver/devices/DeviceDiscovery.h"
#include "driver/devices/InstalledBuses.h"
#include "driver/devices/VendorProtocol.h"

#include "common/PenCoreWnd.h"
#include "common/Util.h"

#include <cstddef>

ZUser g_User;

namespace {

class CsGuard {
public:
    explicit CsGuard(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
    ~CsGuard() { LeaveCriticalSection(&cs_); }
    CsGuard(const CsGuard&) = delete;
    CsGuard& operator=(const CsGuard&) = delete;

private:
    CRITICAL_SECTION& cs_;
};

}  // namespace

ZUser::ZUser()
{
    InitializeCriticalSection(&deviceLock_);
    InitializeCriticalSection(&scanLock_);
    queue_.Init(this);
}

ZUser::~ZUser()
{
    Shutdown();
    queue_.Stop();
    DeleteCriticalSection(&scanLock_);
    DeleteCriticalSection(&deviceLock_);
}

void ZUser::Start()
{
    queue_.Post(kJobScan, Json::Value());
}

void ZUser::OnPackMsg(PackItem& item)
{
    if (item.code == kJobScan)
        RescanDevices();
}

void ZUser::OnCmdMsg(std::wstring name, Json::Value* param)
{
    // Notifications of the reader threads for the settings window, forwarded on the
    // user-interface thread.
    if (name == L"SendCmdToCfgWnd" && param && cfgWnd_)
        SendJsonToWindow(cfgWnd_, kSettingsProtocol, *param);
}

void ZUser::EnumDevices(std::map<std::wstring, DeviceEntry>& devices, const std::map<std::wstring, DeviceEntry>& known)
{
    DiscoverDevices(InstalledDeviceBuses(), InstalledDeviceDiag(), devices, known);
}

void ZUser::RescanDevices()
{
    CsGuard scan(scanLock_);
    if (shutDown_)
        return;

    std::map<std::wstring, DeviceEntry> known;
    {
        CsGuard guard(deviceLock_);
        for (const auto& device : devices_)
            known[device.first] = device.second->GetEntry();
    }

    // The devices are talked to without the device lock.
    std::map<std::wstring, DeviceEntry> fresh;
    EnumDevices(fresh, known);

    CsGuard guard(deviceLock_);
    for (auto it = devices_.begin(); it != devices_.end();) {
        if (fresh.count(it->first)) {
            ++it;
            continue;
        }
        // Stops and joins the reader, then closes the device with its close request.
        it->second.reset();
        it = devices_.erase(it);
    }
    for (const auto& device : fresh) {
        if (devices_.count(device.first))
            continue;
        std::unique_ptr<ITabletReader> reader = TabletReaderFactory().CreateReader(device.second);
        if (!reader)
            continue;
        ITabletReader* started = reader.get();
        devices_[device.first] = std::move(reader);
        started->Start();
    }
}

LRESULT ZUser::OnDeviceChange(WPARAM wParam, LPARAM lParam)
{
    if (!lParam)
        return -1;
    if (wParam != DBT_DEVICEARRIVAL && wParam != DBT_DEVICEREMOVECOMPLETE)
        return 0;
    const DEV_BROADCAST_HDR* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (header->dbch_size < sizeof(DEV_BROADCAST_HDR) || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE)
        return 0;
    const size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    if (header->dbch_size < nameOffset)
        return 0;
    const DEV_BROADCAST_DEVICEINTERFACE_W* broadcast = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
    if (!IsEqualGUID(broadcast->dbcc_classguid, kWinUsbInterfaceClass) &&
        !IsEqualGUID(broadcast->dbcc_classguid, kHidInterfaceClass))
        return 0;
    // The name ends at its NUL or at the record's end, whichever comes first.
    const size_t maxChars = (header->dbch_size - nameOffset) / sizeof(wchar_t);
    size_t length = 0;
    while (length < maxChars && broadcast->dbcc_name[length])
        ++length;
    OnDeviceInterfaceEvent(wParam, std::wstring(broadcast->dbcc_name, length));
    return 0;
}

void ZUser::OnDeviceInterfaceEvent(WPARAM event, const std::wstring& interfaceName)
{
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE)
        return;
    if (!PathHasVidPid(interfaceName, kTabletVendorId, kTabletProductId, kTabletProductIdOlder))
        return;
    RescanDevices();
}

bool ZUser::CopyDeviceInfo(const std::wstring& path, DeviceInfo& out)
{
    CsGuard guard(deviceLock_);
    auto it = devices_.find(path);
    if (it == devices_.end())
        return false;
    out = it->second->GetEntry().info;
    return true;
}

std::vector<DeviceEntry> ZUser::ListDevices()
{
    CsGuard guard(deviceLock_);
    std::vector<DeviceEntry> list;
    list.reserve(devices_.size());
    for (const auto& device : devices_)
        list.push_back(device.second->GetEntry());
    return list;
}

size_t ZUser::DeviceCount()
{
    CsGuard guard(deviceLock_);
    return devices_.size();
}

bool ZUser::WithTablet(const std::wstring& path, const std::function<void(ITabletReader&)>& call)
{
    CsGuard guard(deviceLock_);
    auto it = devices_.find(path);
    if (it == devices_.end())
        return false;
    call(*it->second);
    return true;
}

void ZUser::ForEachTablet(const std::function<void(ITabletReader&)>& call)
{
    CsGuard guard(deviceLock_);
    for (auto& device : devices_)
        call(*device.second);
}

void ZUser::Shutdown()
{
    // The first scan finishes; a scan queued behind it is dropped.
    queue_.StopThread();
    {
        CsGuard scan(scanLock_);
        shutDown_ = true;
    }
    std::map<std::wstring, std::unique_ptr<ITabletReader>> readers;
    {
        CsGuard guard(deviceLock_);
        readers.swap(devices_);
    }
    // Each reader stops and joins its thread before its device is closed.
    for (auto& reader : readers)
        reader.second.reset();
}
