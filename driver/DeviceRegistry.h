#pragma once
// The driver's registry of connected tablets (ZUser) and its end of the settings link.
// It keeps one tablet reader per connected tablet, keyed by the tablet's device
// interface path, in path order (UTF-16 code units compared as unsigned numbers, with
// case). The first scan runs on its own worker thread; every later scan runs on the
// user-interface thread when Windows reports that a matching device interface arrived
// or was removed. Scans run one after another; a scan only identifies paths the map
// does not hold yet (a WinUSB tablet's handle is exclusive while its reader has it
// open), leaves surviving tablets alone, destroys the readers of vanished paths and
// creates and starts readers for new ones.
//
// The settings side's windows are reached through the registry's outbox (SendDocument):
// answers and notifications are queued there and handed over by its sender threads, so a
// settings window that stops answering never holds up the user-interface thread, one that
// takes them late (while it waits on a command of its own) still gets every one, and a
// reply to an answer can never run a command nested inside another.
//
// One per driver. Its tablets are stopped (Shutdown) before the services they use are
// torn down.
#include "driver/PeerOutbox.h"
#include "driver/devices/DeviceDiag.h"
#include "driver/devices/DeviceDiscovery.h"
#include "driver/devices/DeviceInfo.h"
#include "driver/road/TabletReader.h"

#include "common/CmdMsg.h"
#include "common/Handles.h"
#include "common/PackQueue.h"

#include <windows.h>

#include <dbt.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DeviceRegistry : public CPackHandle, public ICmdMsgHandler {
public:
    // The one job of the worker: a device scan.
    static const int kJobScan = 2;

    // `readers` creates the reader of each tablet found on `buses`; discovery's texts go
    // to `diag`.
    DeviceRegistry(const DeviceBuses& buses, IDeviceDiagSink& diag, ITabletReaderFactory& readers);
    ~DeviceRegistry() override;
    DeviceRegistry(const DeviceRegistry&) = delete;
    DeviceRegistry& operator=(const DeviceRegistry&) = delete;

    // Starts the worker (once) and queues the first scan. Called by the main window.
    void Start();
    void OnPackMsg(PackItem& item) override;
    // Bus commands for the settings link; handled by the settings channel.
    void OnCmdMsg(std::wstring name, Json::Value* param) override;

    // One scan (see the class comment). Never call it while holding the device lock.
    void RescanDevices();

    // WM_DEVICECHANGE of the main window: -1 for a null lParam; otherwise 0, after
    // handing arrivals and removals of WinUSB- or HID-class interfaces to
    // OnDeviceInterfaceEvent. Only the arrival and removal events carry a broadcast
    // record, so the record is looked at for those alone, and never beyond its size.
    LRESULT OnDeviceChange(WPARAM wParam, LPARAM lParam);
    // Rescans at once (on the calling thread) for an arrival or removal of an interface
    // whose name carries vendor 0x3A91 and product 0x006E or 0x006D.
    void OnDeviceInterfaceEvent(WPARAM event, const std::wstring& interfaceName);

    // Copies the tablet's DeviceInfo under the device lock; false (out untouched)
    // when the path is not in the map.
    bool CopyDeviceInfo(const std::wstring& path, DeviceInfo& out);
    // The entries of the map, in map order (the order of the device list answer).
    std::vector<DeviceEntry> ListDevices();
    size_t DeviceCount();
    // Runs `call` under the device lock for the tablet of `path`; false when the path
    // is not in the map. The lock may be held while the configuration lock is taken
    // inside, never the other way round.
    bool WithTablet(const std::wstring& path, const std::function<void(ITabletReader&)>& call);
    // Runs `call` under the device lock for every tablet, in map order.
    void ForEachTablet(const std::function<void(ITabletReader&)>& call);

    // The settings window kept by the registration command (0 at first). A kept window
    // found gone when a document is handed to it is forgotten (0 again).
    HWND GetCfgWnd() const { return cfgWnd_.load(); }
    void SetCfgWnd(HWND window) { cfgWnd_ = window; }

    // Queues a settings-channel document for a window of the settings side: the text in
    // the styled layout, without a NUL, wParam and dwData 20200707. Never waits on the
    // window.
    void SendDocument(HWND window, const Json::Value& document);

    // Stops the worker (the scan in progress finishes, pending scans are dropped),
    // then stops and destroys every tablet reader. Further scans do nothing. Called on
    // the user-interface thread at the end of the message loop; the destructor runs it
    // again (harmless).
    void Shutdown();

private:
    const DeviceBuses buses_;
    IDeviceDiagSink& diag_;
    ITabletReaderFactory& readers_;
    ZPackQueue queue_;
    CriticalSection deviceLock_;
    std::map<std::wstring, std::unique_ptr<ITabletReader>> devices_;
    std::atomic<HWND> cfgWnd_{nullptr};
    // Held for a whole scan, so scans never overlap (the device lock is not held while
    // devices are enumerated and read).
    CriticalSection scanLock_;
    bool shutDown_ = false;
    // Last: its sender stops before the rest goes.
    PeerOutbox settingsOutbox_;
};
