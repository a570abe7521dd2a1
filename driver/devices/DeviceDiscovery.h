#pragma once
// Finding the tablets of the product line among the devices Windows presents, over HID
// (interface 0 of the composite device) and over WinUSB, and the device-change
// notifications that start a new scan.
#include "driver/devices/DeviceBus.h"
#include "driver/devices/DeviceDiag.h"
#include "driver/devices/DeviceInfo.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

constexpr USHORT kTabletVendorId = 0x3A91;
constexpr USHORT kTabletProductId = 0x006E;  // tried first
constexpr USHORT kTabletProductIdOlder = 0x006D;

// {D01F7641-28E6-41D1-9B5F-19903A14891C}
extern const GUID kWinUsbInterfaceClass;
// {4D1E55B2-F16F-11CF-88CB-001111000030}, what HidD_GetHidGuid returns
extern const GUID kHidInterfaceClass;

// "vid_%04x&pid_%04x&mi_00" (lower-case hexadecimal).
std::wstring TabletPathPattern(USHORT vendor, USHORT product);

// The tablets found by a scan, by device-interface path.
using DeviceMap = std::map<std::wstring, DeviceEntry>;

// Paths of the present HID interfaces of the product line: vendor 0x3A91, product
// 0x006E or 0x006D, interface 0. A path that cannot be opened is reported to `diag`.
std::vector<std::wstring> EnumHidDevices(IDeviceBus& hid, IDeviceDiagSink& diag);
// Paths of the present WinUSB interfaces whose device descriptor names vendor 0x3A91,
// whatever the product. A WinUSB device admits one handle at a time, so a path that is
// already entered over WinUSB in `known` (its reader holds the device) is not opened
// again to read its descriptor: it is listed as it is.
std::vector<std::wstring> EnumWinUsbDevices(IDeviceBus& winUsb, IDeviceDiagSink& diag, const DeviceMap& known = {});

// True when a lower-cased copy of the path contains the path pattern of
// (vendor, product1) or of (vendor, product2).
bool PathHasVidPid(const std::wstring& path, USHORT vendor, USHORT product1, USHORT product2);

// Device-interface arrival and removal notifications to `window` for the HID
// class, then the WinUSB class; returns the second registration.
HDEVNOTIFY RegisterDeviceNotifications(HWND window);

// The scan's choice of bus: HID interfaces are listed and identified; only when no HID
// interface of the product line is listed at all are the WinUSB interfaces listed and
// identified. Unidentified paths are left out; both codes of every entry are
// upper-cased. `devices` is emptied first. A path that `known` holds on the same bus is
// taken over as it is, without identifying it again.
void DiscoverDevices(const DeviceBuses& buses, IDeviceDiagSink& diag, DeviceMap& devices, const DeviceMap& known = {});
