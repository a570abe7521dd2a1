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

} // namespace devtest
