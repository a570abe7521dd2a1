#pragma once
// Control channel of the test build PenCoreSim (never part of the shipped driver):
// PenCoreSim is the real driver with the simulated tablet bus in place of the Win32
// device transport. A test (another process) drives it through a hidden message-only
// control window, found by its property kSimControlProp (value kSimControlMarker) among
// the windows of the PenCoreSim process, with WM_COPYDATA, dwData kSimControlCode and a
// UTF-8 JSON object {"cmd": "...", ...} of exactly cbData bytes. The message result is
// 1 when the command was carried out, 0 otherwise.
//
// Commands:
//   {"cmd":"add", "id":"A", "customerCode":"nvx", "rdCode":"P106", "bus":"hid"|"winusb"|"both",
//    "vendorId":n, "productId":n, "instance":"...", "plugged":true, "notify":true}
//        a new simulated tablet; when plugged and "notify" is true an arrival
//        WM_DEVICECHANGE is sent to the driver's main window.
//   {"cmd":"plug", "id":"A"} / {"cmd":"unplug", "id":"A"}
//        plugs or unplugs the tablet and sends the arrival or removal WM_DEVICECHANGE.
//   {"cmd":"report", "id":"A", "bytes":[8,128,...]}          queues a report.
//   {"cmd":"foreign", "path":"...", "vendorId":n, "productId":n}  another maker's HID device.
//   {"cmd":"devchange", "wParam":n, "nullLParam":bool, "class":"hid"|"winusb"|"other", "name":"...",
//    "size":n}  ("size" overrides dbcc_size)
//        a raw WM_DEVICECHANGE to the driver's main window.
//   {"cmd":"status", "reply":hwnd}
//        sends the status document (below) to window "reply" by WM_COPYDATA with
//        dwData kSimStatusCode before the command returns.
//
// Status document: {"pid", "mainWnd", "cfgWnd", "devices":[paths of the device map in
// map order], "tablets":[{"id","path","plugged","reports":queued}], "events":[
// {"seq","event":"create"|"start"|"destroy","path"}], "requests":{path:[{"kind","index"}]},
// "settings":[{"wParam","cmd"}], "wintab":[{"bytes","request"}],
// "listings": how many device-interface listings the driver made (one or two per scan)}.
// "kind" is "open" (with its "access"), "close" or "string" (a vendor string request,
// "index" its number); only these are listed. "ok" tells whether the request succeeded.
//
// The start-up command line may carry, inside its JSON, "SimInstance" (a suffix for the
// single-instance mutex, so parallel tests do not meet) and "SimTablets" (an array of
// "add" objects, present before the first scan, without notifications).
#include <windows.h>

constexpr wchar_t kSimControlProp[] = L"PenCoreSimControl";
constexpr INT_PTR kSimControlMarker = 0x53494D43;   // "SIMC"
constexpr ULONG_PTR kSimControlCode = 0x53494D01;
constexpr ULONG_PTR kSimStatusCode = 0x53494D02;
