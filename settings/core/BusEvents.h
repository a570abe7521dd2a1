#pragma once
// Names of the settings program's command-bus events (common/CmdMsg.h). Every event
// carries one Json::Value; events that only trigger work carry the integer 0 or null.
// Who posts and who handles each event is noted beside it.
namespace BusEvent {

// ---- the current tablet (DriverLink) -----------------------------------------------------
// A tablet became current; null argument. Main window, pages, multi-function-key window.
constexpr wchar_t kDevConnected[] = L"DevConnected";
// No tablet is current any more; null argument. Main window; dialogs close themselves.
constexpr wchar_t kDevDisConnected[] = L"DevDisConnected";
// The main window's device list chose a tablet: {"UUID": text}. Handled by the driver link.
constexpr wchar_t kSwitchDev[] = L"SwitchDev";

// ---- settings changes ---------------------------------------------------------------------
// Every stored settings change (PageController); null argument. The driver link sends
// the reload command.
constexpr wchar_t kUIConfigChanged[] = L"UIConfigChanged";
// Import and default restore of the system page. Profile list and pages refresh.
constexpr wchar_t kDevConfigChanged[] = L"DevConfigChanged";
// A profile was selected or deleted (ProfileList); null argument.
constexpr wchar_t kConfigIndexChanged[] = L"ConfigIndexChanged";
// A profile was added: {"app": path}. The profile list selects it; the driver link
// sends the reload command.
constexpr wchar_t kAddOneNewApp[] = L"AddOneNewApp";
// The profile list's add and delete buttons: 0, and the path as a JSON string.
constexpr wchar_t kCmdAddApp[] = L"CMD_AddApp";
constexpr wchar_t kCmdDeleApp[] = L"CMD_DeleApp";

// ---- displays ------------------------------------------------------------------------------
// The Windows display configuration changed (main window); the driver link ends the
// driver so that the next tick starts it afresh.
constexpr wchar_t kScreenTuneChanged[] = L"ScreenTuneChanged";
// Driver command 256: {"DevRDCode": model key}. Work-area page, calibration window.
constexpr wchar_t kCoreMonitorChanged[] = L"CORE_MONITOR_CHANGED";

// ---- driver notifications (DriverLink) -------------------------------------------------------
// 263: {"UUID", "appPath", "mkeyNum", "groupNum"}.
constexpr wchar_t kMuxKeyDown[] = L"MuxKeyDown";
// 262: the value of "dialState".
constexpr wchar_t kDialState[] = L"DialState";
// 261: {"UUID", "batteryVal", "PowerRate"}.
constexpr wchar_t kPowerInfo[] = L"PowerInfo";
// 259 with "bAdmin", and the system page's administrator button: an integer.
constexpr wchar_t kRunAsAdmin[] = L"RunAsAdmin";
// 264: {"DevRDCode", "AppPath"}.
constexpr wchar_t kShowEKeysValue[] = L"ShowEKeysValue";
// {"DevRDCode", "AppPath", "HKeyIndex"}; nothing in the program posts it.
constexpr wchar_t kShowHKeyValue[] = L"ShowHKeyValue";
// 267: {"DevRDCode"}.
constexpr wchar_t kTouchHKeyUP[] = L"TouchHKeyUP";
// 265: null argument.
constexpr wchar_t kShowCfgWnd[] = L"ShowCfgWnd";

// ---- pages and controls ---------------------------------------------------------------------
// WinTab pressure of the pressure test: {"Preesure": unsigned}.
constexpr wchar_t kPenPreesureChanged[] = L"PenPreesureChanged";
constexpr wchar_t kPressureControlPointChanged[] = L"PressureControlPointChanged";
constexpr wchar_t kZKeySettingPanelOK[] = L"ZKeySettingPanel_OK";
constexpr wchar_t kMKeyItemClick[] = L"MKeyItemClick";
constexpr wchar_t kTabletMapAreaChanged[] = L"TabletMapAreaChanged";
constexpr wchar_t kSelectedScreenChanged[] = L"SelectedScreenChanged";

// ---- the program ----------------------------------------------------------------------------
// Exit from the tray menu, delivered at once (BroadcastCmdMsg).
constexpr wchar_t kMsgTypeExit[] = L"MsgType_Exit";
// A skin change (AppSettings::SetSkin) and once at main-window set-up: the integer 0.
constexpr wchar_t kMsgTypeSkinChanged[] = L"MsgType_SkinChanged";
constexpr wchar_t kAppNeedUpdate[] = L"AppNeedUpdate";
constexpr wchar_t kAppNotNeedUpdate[] = L"AppNotNeedUpdate";
constexpr wchar_t kInstallNewVersion[] = L"InstallNewVersion";
constexpr wchar_t kCheckUpdate[] = L"CheckUpdate";
constexpr wchar_t kCtrlTest[] = L"Ctrl_TEST";
constexpr wchar_t kHideWnd[] = L"HideWnd";

}  // namespace BusEvent
