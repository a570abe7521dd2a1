#pragma once
// The device diagnostic feed: an optional outside monitor window watches what the
// driver finds. The driver looks for a window whose property "WinTabMonitor" carries
// the monitor marker value (message-only windows first, then top-level windows) when
// the main window is created and on every 2000 ms tick, and keeps one handle to it,
// process-wide (null: no monitor window known). While one is known, device discovery
// and identification send it their texts and parameter objects, and the settings link
// mirrors its device list and device descriptions to it:
//
//   WM_COPYDATA, wParam 0, dwData 20200805, lpData the UTF-8 text followed by its
//   terminating NUL, cbData the text's length plus 1.
//
// Messages are sent with SendMessageW from the thread where the event happens (the
// scan's thread, or the user-interface thread); nothing is sent while no window is
// known. The WinTab feed (dwData 20200731) goes to the same window.
#include <windows.h>

#include <string>

// Property that marks the monitor window, and the value the driver compares.
constexpr wchar_t kWinTabMonitorProp[] = L"WinTabMonitor";
constexpr INT_PTR kWinTabMonitorMarker = 0x4E56544D;  // "NVTM"

// dwData of a device feed message.
constexpr ULONG_PTR kDeviceDiagFeedCode = 20200805;

// The marker value the driver looks for (kWinTabMonitorMarker unless a test build
// chose its own, so that parallel test drivers do not meet each other's monitors).
INT_PTR GetMonitorMarkerValue();
void SetMonitorMarkerValue(INT_PTR value);

// The kept monitor window handle (null: none known).
HWND GetMonitorWindow();
void SetMonitorWindow(HWND window);

// Does nothing while the kept handle still names a window; otherwise keeps the first
// window carrying the marker. When none is found the old handle stays (messages to it
// are lost). Returns the kept handle.
HWND FindMonitorWindow();

// Sends one feed message (the text and a terminating NUL) to the kept window; nothing
// when no window is known.
void SendDeviceDiagText(const std::string& text);

// Plugs the feed into the driver: discovery and identification texts go to
// SendDeviceDiagText, and the main window looks for the monitor window when it is
// created and on every tick. Call once at start-up, before the main window exists.
void InstallDeviceDiagFeed();
