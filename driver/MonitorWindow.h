#pragma once
// The diagnostic monitor window: an optional outside window that watches what the
// driver finds and does. The driver looks for a window whose property "WinTabMonitor"
// carries the monitor marker value (message-only windows first, then top-level windows)
// when the main window is created and on every 2000 ms tick, and keeps one handle to it
// (null: none known). While one is known, device discovery and identification send it
// their texts and parameter objects, the settings link mirrors its device list and
// device descriptions to it (the device feed), and the WinTab service copies its
// traffic to it (the WinTab feed, driver/wintab/WinTabFeed.h):
//
//   device feed: WM_COPYDATA, wParam 0, dwData 20200805, lpData the UTF-8 text followed
//   by its terminating NUL, cbData the text's length plus 1.
//
// The thread where the event happens (the scan's thread, the user-interface thread, a
// tablet's reader) only queues the message; the window's own outbox hands it over
// (driver/PeerOutbox.h), so a monitor that stops answering holds up no driver thread.
// Nothing is sent while no window is known; a kept window found gone is forgotten.
#include "driver/PeerOutbox.h"
#include "driver/devices/DeviceDiag.h"

#include <windows.h>

#include <atomic>
#include <string>

// Property that marks the monitor window, and the value the driver compares.
constexpr wchar_t kWinTabMonitorProp[] = L"WinTabMonitor";
constexpr INT_PTR kWinTabMonitorMarker = 0x4E56544D;  // "NVTM"

// dwData of a device feed message.
constexpr ULONG_PTR kDeviceDiagFeedCode = 20200805;

class MonitorWindow final : public IDeviceDiagSink {
public:
    // `marker`: the value of "WinTabMonitor" looked for (a test build may choose its own,
    // so that parallel test drivers do not meet each other's monitors).
    explicit MonitorWindow(INT_PTR marker = kWinTabMonitorMarker);

    // The kept window (null: none known).
    HWND Window() const { return window_.load(); }
    void SetWindow(HWND window) { window_ = window; }
    INT_PTR Marker() const { return marker_; }

    // Does nothing while the kept handle still names a window; otherwise keeps the first
    // window carrying the marker. When none is found the old handle stays (messages to
    // it are lost). Returns the kept handle.
    HWND Find();

    // One device feed message (the text and a terminating NUL) to the kept window;
    // nothing when no window is known.
    void SendDiagText(const std::string& text) override;
    // One message of any feed to the kept window: wParam 0, dwData `code`, `bytes` as
    // they are; nothing when no window is known.
    void Post(ULONG_PTR code, std::string bytes);

private:
    const INT_PTR marker_;
    std::atomic<HWND> window_{nullptr};
    // Last: its sender stops before the rest goes.
    PeerOutbox outbox_;
};
