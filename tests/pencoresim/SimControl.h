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
//   {"cmd":"mark", "id":"A", "name":"..."}
//        queues a marker behind the tablet's reports: when the driver's reader comes to
//        it, every report before it has gone all the way down the road, and the mark
//        {"seq","name"} joins the captured output (below).
//   {"cmd":"foreign", "path":"...", "vendorId":n, "productId":n}  another maker's HID device.
//   {"cmd":"devchange", "wParam":n, "nullLParam":bool, "class":"hid"|"winusb"|"other", "name":"...",
//    "size":n}  ("size" overrides dbcc_size)
//        a raw WM_DEVICECHANGE to the driver's main window.
//   {"cmd":"vpen", "running":bool, "connected":bool}
//        the tablet input service runs / the virtual HID pen device is present (members
//        left out keep their state); the virtual pen link is closed and started again.
//        Send it while no pen stroke is under way.
//   {"cmd":"foreground", "pid":n, "path":"..."}
//        the foreground program the pen road sees (pid 0 and no path until set).
//   {"cmd":"screens", "screens":[{"x","y","width","height","primary"}, ...]}
//        the screens the pen road maps to (display n is "\\.\DISPLAYn"; "primary"
//        defaults to the first); read when a tablet applies its settings (on opening).
//        Until set, the attached screens.
//   {"cmd":"slow", "ms":n}
//        from then on every settings command reaches the driver n ms late (0: at once);
//        meanwhile the driver's thread goes on with its other work (the command bus, with
//        the notifications it sends to the settings window, and messages that other
//        threads send), as a driver busy with something else does.
//   {"cmd":"captured", "reply":hwnd, "clear":bool}
//        sends the captured pen output (below) to window "reply" like the status
//        document; with "clear" the records are emptied after they were taken.
//   {"cmd":"status", "reply":hwnd}
//        sends the status document (below) to window "reply" by WM_COPYDATA with
//        dwData kSimStatusCode before the command returns.
//   {"cmd":"status", "reply":hwnd, "brief":true, "settingsFrom":n}
//        the same with only "pid", "mainWnd", "cfgWnd", "devices", "tablets",
//        "settingsCount" (commands journaled so far, the dropped ones included) and
//        "settings" from entry n on (counted the same way; of the latest 1000 kept): small
//        however long the driver has run.
//
// Status document: {"pid", "mainWnd", "cfgWnd", "devices":[paths of the device map in
// map order], "tablets":[{"id","path","hidPath","winUsbPath","plugged","queued":reports
// and marks not yet read}], "events":[{"seq","event":"create"|"start"|"destroy","path"}],
// "requests":{path:[{"kind","index"}]},
// "settings":[{"wParam","cmd","uuid"}], "wintab":[{"bytes","request"}] (the latest 1000
// of each, oldest first; "settingsDropped" and "wintabDropped" count the older ones),
// "listings": how many device-interface listings the driver made (one or two per scan)}.
// "kind" is "open" (with its "access"), "close" or "string" (a vendor string request,
// "index" its number); only these are listed. "ok" tells whether the request succeeded.
//
// Captured pen output: {"mouse":[{"seq","dx","dy","flags","data","time","extra"}],
// "keys":[{"seq","vk","scan","flags"}], "vpen":[{"seq","bytes":[65 report bytes]}],
// "vpenLog":[lines the virtual pen link logged], "marks":[{"seq","name"}]}. The pen road
// and the key actions of PenCoreSim never reach SendInput or the real virtual pen device:
// mouse and keyboard records and written reports are recorded here instead ("seq" orders
// the lists together); a report write fails while the device is not "connected". The key
// actions see the "foreground" program set by the test.
//
// The start-up command line may carry, inside its JSON, "SimInstance" (a suffix for the
// single-instance mutex, so parallel tests do not meet) and "SimTablets" (an array of
// "add" objects, present before the first scan, without notifications), "SimScreens"
// (the "screens" list) and "SimVirtualPen" (a "vpen" object), both in place before the
// first scan.
// "SimMonitorMarker" (an integer) replaces the value of the diagnostic monitor window's
// property "WinTabMonitor" that the driver looks for.
// A driver started by a settings program gets that program's command line; the same
// members may then come from "SimStartup.json" (a UTF-8 JSON object) beside PenCoreSim.
// A member on the command line wins over the file's.
#include <windows.h>

constexpr wchar_t kSimControlProp[] = L"PenCoreSimControl";
constexpr INT_PTR kSimControlMarker = 0x53494D43;  // "SIMC"
constexpr ULONG_PTR kSimControlCode = 0x53494D01;
constexpr ULONG_PTR kSimStatusCode = 0x53494D02;
