#pragma once
// ZVirtualDevice, the settings program's link to the driver program PenCore: it keeps
// the driver running and registered with the settings window, sends the settings
// commands, turns the driver's answers and notifications into bus events and keeps the
// map of described tablets and the current tablet in step with the driver's device list.
//
// The composition root owns the one link and wires it up:
//
//   ZVirtualDevice link(env);                 // registers itself as the process's link
//   link.SetWindow(mainWindow);               // before Start; the window's WM_COPYDATA:
//                                             //   if (link.OnCopyData(cds)) return 0;
//   link.Start();                             // registration now and every 2000 ms
//   ...
//   link.Stop();                              // at main-window destruction (exit command 21)
//
// At once and then every 2000 ms the worker thread looks for the driver's window: found,
// it sends the registration (2), which the driver answers with its device list (257); not
// found, it starts PenCore.exe from the program folder with the command-line JSON
// {"BrandName", "CfgWnd", "DataPath"}. The worker keeps that rhythm itself: a timer of the
// user-interface thread ticks only when no sent or posted message waits there, and any
// local program can keep that thread busy with messages for as long as it likes. From
// each device list the link drops the tablets no longer listed and asks the description
// (3) of each new one whose model has a key layout and settings (SwitchDeviceConfig); a
// description makes its tablet current.
//
// Bus events handled: "UIConfigChanged" and "AddOneNewApp" (reload, 4),
// "ScreenTuneChanged" (the driver ends, 5, and is started again by the next tick),
// "SwitchDev" {"UUID"} (23, and the tablet becomes current). Bus events posted:
// "DevConnected", "DevDisConnected", "CORE_MONITOR_CHANGED", "RunAsAdmin", "PowerInfo",
// "DialState", "MuxKeyDown", "ShowEKeysValue", "ShowCfgWnd", "TouchHKeyUP".
//
// A driver that hangs never stalls the program: every send to it gives up after
// sendTimeoutMs, and stopping waits at most stopWaitMs for the worker. Messages from the
// driver's side may come from any local process: they are bounded, every member is read
// with its type checked, and a description is taken only for a tablet whose description
// was asked for, of the model the device list gave for it. However many arrive, only a
// few bus events of each name wait for the user-interface thread (LinkBusEvents).
//
// Everything except the worker's registration runs on the user-interface thread.
#include "settings/core/DeviceRecords.h"
#include "settings/core/DriverHost.h"
#include "settings/core/DriverProtocol.h"
#include "settings/core/LinkBusEvents.h"
#include "settings/core/LinkWorker.h"

#include "common/CmdMsg.h"

#include <windows.h>

#include <json/json.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The settings window's WinTab context, reopened whenever a tablet becomes current and
// closed when none is.
class IWintabContextOwner {
public:
    virtual ~IWintabContextOwner() = default;
    virtual void OpenWintabContext(HWND window) = 0;
    virtual bool CloseWintabContext() = 0;
};

constexpr DWORD kDriverSendTimeoutMs = 2000;
constexpr DWORD kDriverLinkStopWaitMs = 3000;
constexpr UINT kDriverLinkTickMs = 2000;

struct DriverLinkEnv {
    std::shared_ptr<IDriverHost> host;      // null: SystemDriverHost
    IWintabContextOwner* wintab = nullptr;  // null: no WinTab context to follow
    std::wstring programFolder;             // where PenCore.exe lies; empty: GetModuleDir()
    DWORD sendTimeoutMs = kDriverSendTimeoutMs;
    DWORD stopWaitMs = kDriverLinkStopWaitMs;
    UINT tickMs = kDriverLinkTickMs;
};

class ZVirtualDevice : public ICmdMsgHandler {
public:
    explicit ZVirtualDevice(const DriverLinkEnv& env = DriverLinkEnv());
    ~ZVirtualDevice() override;  // Stop, then the process's link is none
    ZVirtualDevice(const ZVirtualDevice&) = delete;
    ZVirtualDevice& operator=(const ZVirtualDevice&) = delete;

    // The settings window: "CfgWnd" of the driver's command line, "hwnd" of commands, the
    // receiver of the driver's messages. Set once, before Start.
    void SetWindow(HWND settingsWindow);
    HWND GetWindow() const { return window_; }

    // Starts the worker, which registers at once and then every tickMs. False (logged
    // "Start Work Thread fail:" and the error) when the worker cannot run.
    bool Start();
    // Stops the worker (a run under way starts no driver), then sends exit command 21.
    // Safe to call again.
    void Stop();

    // One command to the running driver: {"cmd", "param": {"pid", "hwnd": window, "UUID"}}.
    // False when no driver window exists or the driver did not take it in time.
    bool SendCmdToDriver(const std::wstring& uuid, int cmd, HWND window);
    bool SendCmdToDriver(const std::wstring& uuid, DriverCmd cmd, HWND window);
    // The same with the settings window.
    bool SendDeviceCommand(DriverCmd cmd, const std::wstring& uuid);

    // The settings window's WM_COPYDATA. Accept: a bounded, well-formed driver message
    // (checked while the sender waits). OnDriverCommand: copies the message, releases the
    // sender (ReplyMessage) and acts on it; returns 0. OnCopyData does both and returns
    // whether the message was the driver's.
    bool AcceptDriverMessage(const COPYDATASTRUCT* data) const;
    LRESULT OnDriverCommand(const COPYDATASTRUCT* data);
    bool OnCopyData(const COPYDATASTRUCT* data);

    // UUIDs of the described tablets in map order.
    std::vector<std::wstring> ListDevices() const { return devices_.List(); }
    bool FindDevice(const std::wstring& uuid, DeviceRecord& out) const { return devices_.Find(uuid, out); }
    // Makes a record current (an empty record: none). Battery tablets are asked for their
    // charge (17) on every call; a change posts "DevConnected" (and sends 8) or
    // "DevDisConnected".
    void SetCurrentDevice(const DeviceRecord& record);
    const std::wstring& CurrentUuid() const { return currentUuid_; }

    // PenCore.exe in the program folder, and the command line it is started with.
    std::wstring DriverProgramPath() const;
    std::wstring DriverCommandLine() const;

    void OnCmdMsg(std::wstring name, Json::Value* param) override;

private:
    void Dispatch(const DriverMessage& message);
    void OnDeviceList(const Json::Value& param);
    void OnDeviceDescription(const Json::Value& param);
    void MakeFirstUsableCurrent();

    DriverLinkEnv env_;
    std::wstring currentUuid_;
    HWND window_ = nullptr;
    DeviceMap devices_;
    // Bus events for what the driver told; a few of each name wait at most.
    LinkBusEvents events_;
    // Descriptions asked for and not yet received: UUID -> the model key listed for it.
    std::map<std::wstring, std::wstring> awaited_;
    // Set from Stop until the next Start; shared with the worker's job.
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<LinkWorker> worker_;
};

// ---- the process's link ------------------------------------------------------------------------
// The link constructed first registers itself here until it is destroyed; null when none.
ZVirtualDevice* GetDriverLink();

// Operations on the process's link; they do nothing (commands are lost) without one.
void SetDriverLinkWindow(HWND settingsWindow);
void StartDriverLink();
void StopDriverLink();
void SendCmdToDriver(const std::wstring& uuid, int cmd, HWND window);
// For the settings window's WM_COPYDATA: acts on a driver message; always 0.
LRESULT OnDriverCopyData(const COPYDATASTRUCT* data);
