#pragma once
// Seams of the driver's main window towards the services that plug into it:
// - the WinTab service (requests arrive as WM_COPYDATA with wParam 32);
// - the settings command channel (every other WM_COPYDATA, once received, answered
//   with ReplyMessage, checked for the protocol number and parsed);
// - extensions that join the main window's life (configuration loading, the
//   diagnostic monitor window, the virtual pen device, test harnesses).
// Each seam has a do-nothing default, so the driver runs (and exits cleanly) with
// whatever is plugged in. Install the hooks before the main window is created
// (normally at start-up or from a static initialiser); they are used only on the
// user-interface thread.
#include <windows.h>

#include <json/json.h>

#include <string>

class ZMainFrame;

// ---- WinTab service ------------------------------------------------------------------
class IWinTabServiceHook {
public:
    virtual ~IWinTabServiceHook() = default;
    // Start-up: creates the service object when it does not exist yet, builds the
    // cursor table, loads the mapping-mode lists.
    virtual void CreateService() {}
    virtual void BuildCursorTable() {}
    virtual void LoadMapModes() {}
    // A WinTab request (WM_COPYDATA, wParam 32) on the user-interface thread; creates
    // the service first when it does not exist. The result is the message's result.
    // Nothing in `request` is trusted: cbData may be anything, lpData may be null.
    virtual LRESULT DispatchRequest(HWND mainWindow, const COPYDATASTRUCT& request) { return 0; }
    // Bus command "SendMsg_CTXOVERLAP": brings the top context of that process's
    // client to the front (a process without a client is ignored).
    virtual void BringTopContextToFront(DWORD pid) {}
    // Teardown: drops every client and context without messaging them and forgets
    // the service. Runs after every tablet reader has stopped.
    virtual void DestroyService() {}
};
// The installed hook (a do-nothing default until one is installed).
IWinTabServiceHook& WinTabServiceHook();
// Installs a hook (nullptr: back to the default); returns the previous one.
IWinTabServiceHook* SetWinTabServiceHook(IWinTabServiceHook* hook);

// ---- settings command channel ----------------------------------------------------------
class ISettingsCommandHandler {
public:
    virtual ~ISettingsCommandHandler() = default;
    // One command of the settings program, already answered (ReplyMessage) and parsed:
    // wParam of the message, "cmd" read as an integer (0 when missing or mistyped) and
    // "param" (an object, or null when missing or not an object).
    virtual void OnSettingsCommand(HWND mainWindow, WPARAM wParam, int cmd, const Json::Value& param) = 0;
};
// The installed handler, or null (commands are then dropped after the answer).
ISettingsCommandHandler* GetSettingsCommandHandler();
ISettingsCommandHandler* SetSettingsCommandHandler(ISettingsCommandHandler* handler);

// ---- extensions of the main window ------------------------------------------------------
class IMainFrameExtension {
public:
    virtual ~IMainFrameExtension() = default;
    // While the main window is created, after its marker, message filter, bus pump
    // and device notifications are set up and before the first device scan starts
    // (configuration loading and the first look for the monitor window go here).
    virtual void OnMainFrameCreate(ZMainFrame& frame) {}
    // Every 2000 ms tick, before the settings window is checked.
    virtual void OnMainFrameTick(ZMainFrame& frame) {}
    // Teardown, after the message loop ended and every tablet reader stopped, while
    // the WinTab service is destroyed (the virtual pen device connection goes here).
    virtual void OnDriverTeardown() {}
};
// Extensions are called in the order they were registered.
void RegisterMainFrameExtension(IMainFrameExtension* extension);
void UnregisterMainFrameExtension(IMainFrameExtension* extension);
void ForEachMainFrameExtension(void (*call)(IMainFrameExtension&, void*), void* context);
