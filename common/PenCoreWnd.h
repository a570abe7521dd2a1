#pragma once
// How other programs find and address the driver (PenCore): its hidden main window is
// a message-only window carrying the window property "PenCoreAppWnd" with the value
// kPenCoreMarkerValue. The settings program and wintab32.dll look it up with
//     FindWindowByProp(kPenCoreWndProp, kPenCoreMarkerValue)
// and send it WM_COPYDATA: wParam 32 for WinTab requests, otherwise settings commands
// (dwData kSettingsProtocol). The class name is shared by every window built on
// ZMsgPumpWnd, so it never identifies the driver on its own.
#include <windows.h>

// Window property naming the driver's main window, and its value.
constexpr wchar_t kPenCoreWndProp[] = L"PenCoreAppWnd";
constexpr INT_PTR kPenCoreMarkerValue = 0x4E565043;  // "NVPC"

// Window class of message-only windows built on ZMsgPumpWnd.
constexpr wchar_t kMsgPumpWndClass[] = L"wndClsMsgPumpWnd";

// The driver's single-instance mutex.
constexpr wchar_t kPenCoreMutexName[] = L"NorvexPenCoreApp";

// The driver's command-bus message number.
constexpr UINT kPenCoreCmdMsg = 3005;

// WM_COPYDATA traffic of the driver's main window.
constexpr WPARAM kWinTabRequestWParam = 32;        // wParam of every WinTab request
constexpr ULONG_PTR kSettingsProtocol = 20200707;  // dwData (and the driver's wParam) of settings commands

// Period of the driver's settings-window watchdog.
constexpr UINT kPenCoreWatchdogMs = 2000;
