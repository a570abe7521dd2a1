// The PenCore program: the application object and the production device transport.
#include "driver/DeviceTransport.h"
#include "driver/PenCoreApp.h"

namespace {
// Every device access of the driver goes through SetupAPI, HID and WinUSB.
struct ProductionTransport {
    ProductionTransport() { SetDeviceTransport(&Win32DeviceTransport()); }
} g_productionTransport;
}  // namespace

// The application object (the last process-wide object: constructed last, destroyed first).
CPenCoreApp theApp;
