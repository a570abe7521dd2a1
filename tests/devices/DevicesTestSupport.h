#pragma once
// Shared set-up of the device tests: a simulated machine with its two buses, and the
// diagnostic texts that device access sends.
#include "driver/devices/DeviceDiag.h"
#include "driver/devices/DeviceDiscovery.h"
#include "driver/devices/DeviceIo.h"
#include "driver/devices/VendorProtocol.h"
#include "sim/SimTablet.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace devtest {

// Texts the device access sent to the diagnostic feed.
class DiagCapture : public IDeviceDiagSink {
public:
    void SendDiagText(const std::string& text) override;
    std::vector<std::string> Texts() const;
    bool Contains(const std::string& text) const;

private:
    mutable std::mutex lock_;
    std::vector<std::string> texts_;
};

class SimBusTest : public ::testing::Test {
protected:
    sim::SimTransport bus;
    DiagCapture diag;

    std::vector<sim::SimRequest> RequestsOf(sim::SimRequest::Kind kind) const;
    std::vector<sim::SimRequest::Kind> Kinds() const;
};

std::string Narrow(const std::wstring& text);

// A simulated tablet of the default model on the given bus.
inline sim::SimTabletConfig OnBus(sim::SimBus bus)
{
    sim::SimTabletConfig config;
    config.bus = bus;
    return config;
}

// The faults the device tests give a tablet (what each one means for the simulated
// tablet is set in one place, WithFault).
enum class Fault {
    Open,              // every open of the device fails with ERROR_ACCESS_DENIED
    Attributes,        // its HID attributes cannot be read
    WinUsbInitialize,  // WinUsb_Initialize fails with ERROR_GEN_FAILURE
    QueryPipe,         // a WinUSB channel for reports finds no pipe
    Descriptor,        // its USB device descriptor cannot be read
};

// `config` with the fault added.
sim::SimTabletConfig WithFault(sim::SimTabletConfig config, Fault fault);
// A tablet of the default model on `bus` with the fault.
inline sim::SimTabletConfig WithFault(sim::SimBus bus, Fault fault)
{
    return WithFault(OnBus(bus), fault);
}

}  // namespace devtest
