// The PenCore program: the application object and the production device transport.
#include "driver/PenCoreApp.h"
#include "driver/devices/HidBus.h"
#include "driver/devices/InstalledBuses.h"
#include "driver/devices/WinUsbBus.h"

namespace {
// Every device access of the driver goes through SetupAPI, HID and WinUSB.
struct MachineBuses {
    HidBus hid;
    WinUsbBus winUsb;
    DeviceBuses buses{hid, winUsb};
    MachineBuses() { InstallDeviceBuses(&buses); }
} g_machineBuses;
}  // namespace

// The application object (the last process-wide object: constructed last, destroyed first).
CPenCoreApp theApp;
