#pragma once
// The driver's hidden main window: a message-only window carrying the driver's window
// marker. It is the driver's address for the settings program and WinTab clients
// (WM_COPYDATA), the pump window of the command bus, the receiver of device-change
// notifications, and the owner of the 2000 ms watchdog that ends the driver when the
// settings window named on the command line ("CfgWnd") is gone.
#include "driver/MsgPumpWnd.h"

#include "common/CmdMsg.h"
#include "common/ZTimer.h"

#include <json/json.h>

#include <string>

class DeviceRegistry;
class DriverConfig;
class MonitorWindow;
class WinTabServer;
class ZSettingsChannel;

// The parts of the driver the main window hands its messages to; all of them outlive
// the window.
struct MainFrameParts {
    DeviceRegistry& devices;         // device changes; the first scan starts at creation
    ZSettingsChannel& settings;      // every WM_COPYDATA whose wParam is not 32
    WinTabServer& winTab;            // WM_COPYDATA with wParam 32; "SendMsg_CTXOVERLAP"
    DriverConfig& config;            // loaded when the window is created
    MonitorWindow& monitor;          // looked for at creation and on every tick
    const Json::Value& commandLine;  // "CfgWnd", the settings window watched
};

class ZMainFrame : public ZMsgPumpWnd, public ITimer, public ICmdMsgHandler {
public:
    explicit ZMainFrame(const MainFrameParts& parts);
    ~ZMainFrame() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id, DWORD time) override;
    void OnCmdMsg(std::wstring name, Json::Value* param) override;

    // Settings command channel: copies exactly cbData bytes, answers the sender with
    // ReplyMessage(0), then drops the message unless dwData is the protocol number and
    // the copy parses as JSON; otherwise hands "cmd" and "param" to the settings
    // channel. Returns 0.
    LRESULT OnCopyData(WPARAM wParam, const COPYDATASTRUCT* data);

    // The settings window the watchdog watches (0 until "CfgWnd" was read).
    HWND GetCfgWnd() const { return m_cfgWnd; }
    UINT_PTR GetTimerId() const { return m_timer.id; }

private:
    void OnCreate();

    const MainFrameParts parts_;
    ZTimer m_timer;
    HWND m_cfgWnd = nullptr;
};

// The settings window named on the driver's command line: "CfgWnd", the window's handle
// as a number. Null when the member is missing, is no integer, or is a number no handle
// of this process can hold.
HWND CfgWndFromCommandLine(const Json::Value& commandLine);

// The main window's settings-command parse, exposed for the receive path's tests:
// parses exactly `size` bytes of UTF-8 as JSON; false when they do not parse.
bool ParseSettingsCommandText(const char* text, size_t size, int& cmd, Json::Value& param);
