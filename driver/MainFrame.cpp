#include "driver/MainFrame.h"

#include "driver/DeviceRegistry.h"
#include "driver/DriverConfig.h"
#include "driver/MonitorWindow.h"
#include "driver/SettingsChannel.h"
#include "driver/devices/DeviceDiscovery.h"
#include "driver/wintab/WinTabServer.h"

#include "common/JsonRead.h"
#include "common/LogFile.h"
#include "common/PenCoreWnd.h"

#include <optional>
#include <string>

ZMainFrame::ZMainFrame(const MainFrameParts& parts) : parts_(parts), m_timer(this) {}

ZMainFrame::~ZMainFrame()
{
    m_timer.Stop();
}

LRESULT ZMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: OnCreate(); return 0;
    case WM_DEVICECHANGE: return parts_.devices.OnDeviceChange(wParam, lParam);
    case WM_COPYDATA: {
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!data)
            return 0;
        if (wParam == kWinTabRequestWParam)
            return parts_.winTab.DispatchRequest(m_hWnd, *data);
        return OnCopyData(wParam, data);
    }
    default: break;
    }
    if (message == kPenCoreCmdMsg)
        return DispatchCmdMsg(wParam);
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

void ZMainFrame::OnCreate()
{
    // The marker by which the settings program and wintab32.dll find the driver.
    SetPropW(m_hWnd, kPenCoreWndProp, reinterpret_cast<HANDLE>(kPenCoreMarkerValue));
    // Programs at a lower integrity level may send requests and commands while the
    // driver runs with administrator rights.
    ChangeWindowMessageFilterEx(m_hWnd, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
    // The command bus posts to this window.
    if (!CmdMsgPumpWindow())
        SetCmdMsgPump(m_hWnd, kPenCoreCmdMsg);
    // Arrival and removal of HID and WinUSB device interfaces.
    RegisterDeviceNotifications(m_hWnd);
    // The configuration, before the first tablet applies it.
    parts_.config.LoadKeySettings();
    parts_.config.LoadTabletLayout();
    parts_.config.LoadTabletCfg();
    // The diagnostic monitor window, so that the first scan's texts reach one that runs.
    parts_.monitor.Find();
    // The first device scan runs on the device registry's worker.
    parts_.devices.Start();
    // The settings-window watchdog.
    m_timer.handler = this;
    m_timer.Start(kPenCoreWatchdogMs);
}

void ZMainFrame::OnTimer(UINT_PTR id, DWORD)
{
    if (id != m_timer.id)
        return;
    parts_.monitor.Find();

    if (!m_cfgWnd)
        m_cfgWnd = CfgWndFromCommandLine(parts_.commandLine);
    if (!m_cfgWnd || !IsWindow(m_cfgWnd)) {
        g_LogFile.WriteLine(L"GetCfgWnd faile!");
        PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    }
}

void ZMainFrame::OnCmdMsg(std::wstring name, Json::Value* param)
{
    if (name != L"SendMsg_CTXOVERLAP" || !param)
        return;
    DWORD pid = static_cast<DWORD>(JsonAsUInt64(*param, 0));
    parts_.winTab.BringTopContextToFront(pid);
}

HWND CfgWndFromCommandLine(const Json::Value& commandLine)
{
    const std::optional<int64_t> value = JsonToInt64(JsonMember(commandLine, "CfgWnd"));
    // A 32-bit driver's handles are 32 bits wide: a larger number names no window.
    if (!value || static_cast<int64_t>(static_cast<intptr_t>(*value)) != *value)
        return nullptr;
    return reinterpret_cast<HWND>(static_cast<intptr_t>(*value));
}

bool ParseSettingsCommandText(const char* text, size_t size, int& cmd, Json::Value& param)
{
    Json::Value document;
    Json::Reader reader;
    const char* begin = text ? text : "";
    // Any local process may send this text: the reader throws on nesting deeper than
    // its stack limit, and such a text is as unusable as one that does not parse.
    try {
        if (!reader.parse(begin, begin + (text ? size : 0), document, false))
            return false;
    } catch (...) {
        return false;
    }
    cmd = JsonInt(document, "cmd", 0);
    const Json::Value& p = JsonMember(document, "param");
    param = p.isObject() ? p : Json::Value();
    return true;
}

LRESULT ZMainFrame::OnCopyData(WPARAM wParam, const COPYDATASTRUCT* data)
{
    // Copy exactly cbData bytes before the sender is released; nothing beyond them
    // is read and no terminating NUL is expected.
    std::string text;
    if (data->lpData && data->cbData > 0)
        text.assign(static_cast<const char*>(data->lpData), data->cbData);
    const ULONG_PTR code = data->dwData;
    ReplyMessage(0);

    if (code != kSettingsProtocol)
        return 0;
    int cmd = 0;
    Json::Value param;
    if (!ParseSettingsCommandText(text.data(), text.size(), cmd, param))
        return 0;
    parts_.settings.OnSettingsCommand(m_hWnd, wParam, cmd, param);
    return 0;
}
