#pragma once
// Shared set-up of the device tests: a simulated bus installed as the
// process's device transport, and the diagnostic texts collected.
#include "driver/DeviceAccessDiag.h"
#include "driver/DeviceDiscovery.h"
#include "driver/DeviceIo.h"
#include "driver/VendorProtocol.h"
#include "sim/SimTablet.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace devtest {

// Texts the device-access layer sent to the diagnostic feed.
class DiagCapture {
public:
    DiagCapture();
    ~DiagCapture();
    std::vector<std::string> Texts() const;
    bool Contains(const std::string& text) const;

private:
    DeviceAccessDiagSink previous_;
};

class SimBusTest : public ::testing::Test {
protected:
    sim::SimTransport bus;
    sim::ScopedSimTransport installed{bus};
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
