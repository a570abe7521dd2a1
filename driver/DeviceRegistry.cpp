/*
 * Keeps one running reader per connected tablet in step with what discovery finds. The first scan
 * comes from the worker queue through OnPackMsg, later ones from OnDeviceChange through
 * OnDeviceInterfaceEvent, and both end in RescanDevices. Two locks split the work: scanLock_
 * covers a whole scan and is taken first, deviceLock_ covers just the accesses to the map.
 * Shutdown sets its flag under scanLock_ before it empties the map, so no later scan can fill it
 * again.
 */
#include "driver/DeviceRegistry.h"

#include "common/PenCoreWnd.h"
#include "common/Util.h"

#include <cstddef>
#include <mutex>

namespace {

using CsGuard = std::lock_guard<CriticalSection>;

}  // namespace

DeviceRegistry::DeviceRegistry(const DeviceBuses& buses, IDeviceDiagSink& diag, ITabletReaderFactory& readers)
    : buses_(buses), diag_(diag), readers_(readers)
{
    queue_.Init(this);
    // The exchange clears the kept window only if it is still the one that went away; a window
    // registered in the meantime stays.
    settingsOutbox_.OnGone([this](HWND gone) { cfgWnd_.compare_exchange_strong(gone, nullptr); });
}

DeviceRegistry::~DeviceRegistry()
{
    Shutdown();
    queue_.Stop();
}

void DeviceRegistry::Start()
{
    queue_.Post(kJobScan, Json::Value());
}

void DeviceRegistry::OnPackMsg(PackItem& item)
{
    if (item.code == kJobScan)
        RescanDevices();
}

void DeviceRegistry::OnCmdMsg(std::wstring name, Json::Value* param)
{
    // Notifications of the reader threads for the settings window, forwarded on the
    // user-interface thread.
    HWND window = cfgWnd_.load();
    // The window was loaded once above, so the test and the send use the same handle even if
    // SetCfgWnd runs in between.
    if (name == L"SendCmdToCfgWnd" && param && window)
        SendDocument(window, *param);
}

void DeviceRegistry::SendDocument(HWND window, const Json::Value& document)
{
    std::string text;
    // A document that the writer cannot turn into text is dropped here, and nothing is queued for
    // it.
    try {
        text = Json::StyledWriter().write(document);
    } catch (...) {
        return;
    }
    settingsOutbox_.Post(window, kSettingsProtocol, kSettingsProtocol, std::move(text));
}

void DeviceRegistry::RescanDevices()
{
    CsGuard scan(scanLock_);
    if (shutDown_)
        return;

    DeviceMap known;
    {
        CsGuard guard(deviceLock_);
        for (const auto& device : devices_)
            known[device.first] = device.second->GetEntry();
    }

    // The devices are talked to without the device lock.
    DeviceMap fresh;
    DiscoverDevices(buses_, diag_, fresh, known);

    // Declared outside the locked block: the readers moved into it outlive the lock and are
    // destroyed by the clear at the end.
    std::vector<std::unique_ptr<ITabletReader>> gone;
    {
        CsGuard guard(deviceLock_);
        // Example: with A and B in the map and B and C found, A moves to the gone list, B is left
        // running, and C gets a new reader below.
        for (auto it = devices_.begin(); it != devices_.end();) {
            if (fresh.count(it->first)) {
                ++it;
                continue;
            }
            gone.push_back(std::move(it->second));
            it = devices_.erase(it);
        }
        for (const auto& device : fresh) {
            if (devices_.count(device.first))
                continue;
            // When the factory gives no reader, the path stays out of the map, so the next scan
            // treats it as new and tries again.
            std::unique_ptr<ITabletReader> reader = readers_.CreateReader(device.second);
            if (!reader)
                continue;
            // The plain pointer is taken before the move into the map, which leaves `reader`
            // empty.
            ITabletReader* started = reader.get();
            devices_[device.first] = std::move(reader);
            started->Start();
        }
    }
    // Each vanished tablet's reader is stopped and joined, then its device closed with
    // its close request, without the device lock: commands and the other tablets go
    // on meanwhile. (The scan lock keeps the next scan waiting.)
    gone.clear();
}

LRESULT DeviceRegistry::OnDeviceChange(WPARAM wParam, LPARAM lParam)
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

void DeviceRegistry::OnDeviceInterfaceEvent(WPARAM event, const std::wstring& interfaceName)
{
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE)
        return;
    if (!PathHasVidPid(interfaceName, kTabletVendorId, kTabletProductId, kTabletProductIdOlder))
        return;
    RescanDevices();
}

bool DeviceRegistry::CopyDeviceInfo(const std::wstring& path, DeviceInfo& out)
{
    CsGuard guard(deviceLock_);
    auto it = devices_.find(path);
    if (it == devices_.end())
        return false;
    out = it->second->GetEntry().info;
    return true;
}

std::vector<DeviceEntry> DeviceRegistry::ListDevices()
{
    CsGuard guard(deviceLock_);
    std::vector<DeviceEntry> list;
    list.reserve(devices_.size());
    for (const auto& device : devices_)
        list.push_back(device.second->GetEntry());
    return list;
}

size_t DeviceRegistry::DeviceCount()
{
    CsGuard guard(deviceLock_);
    return devices_.size();
}

bool DeviceRegistry::WithTablet(const std::wstring& path, const std::function<void(ITabletReader&)>& call)
{
    CsGuard guard(deviceLock_);
    auto it = devices_.find(path);
    if (it == devices_.end())
        return false;
    // The reference is good only during the call: once the lock is released, a scan may destroy
    // the reader.
    call(*it->second);
    return true;
}

void DeviceRegistry::ForEachTablet(const std::function<void(ITabletReader&)>& call)
{
    CsGuard guard(deviceLock_);
    for (auto& device : devices_)
        call(*device.second);
}

void DeviceRegistry::Shutdown()
{
    // The first scan finishes; a scan queued behind it is dropped.
    queue_.StopThread();
    {
        CsGuard scan(scanLock_);
        shutDown_ = true;
    }
    // The readers leave the map under the lock but are destroyed after it is released. A second
    // run swaps in an empty map and has nothing to stop.
    std::map<std::wstring, std::unique_ptr<ITabletReader>> readers;
    {
        CsGuard guard(deviceLock_);
        readers.swap(devices_);
    }
    // Each reader stops and joins its thread before its device is closed.
    for (auto& reader : readers)
        reader.second.reset();
}
