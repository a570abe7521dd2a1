// The PenCore program: the driver on the machine's device buses and the real system.
#include "driver/PenCoreApp.h"
#include "driver/PenCoreDriver.h"
#include "driver/devices/HidBus.h"
#include "driver/devices/WinUsbBus.h"

#include "common/CommandLineJson.h"
#include "common/LogFile.h"
#include "common/PenCoreWnd.h"

namespace {

class MachineHost final : public IDriverHost {
public:
    std::wstring InstanceMutexName() override { return kPenCoreMutexName; }
    DriverSeams Seams() override { return DriverSeams{buses_, g_LogFile, g_CommandLineJson}; }

private:
    // Every device access of the driver goes through SetupAPI, HID and WinUSB.
    HidBus hid_;
    WinUsbBus winUsb_;
    DeviceBuses buses_{hid_, winUsb_};
};

MachineHost g_host;

}  // namespace

// The application object (the last process-wide object: constructed last, destroyed first).
CPenCoreApp theApp(g_host);
