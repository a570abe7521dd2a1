#include "driver/devices/InstalledBuses.h"

#include <atomic>

namespace {

class NoDevices final : public IDeviceBus {
public:
    explicit NoDevices(BusKind kind) : kind_(kind) {}
    BusKind Kind() const override { return kind_; }
    bool ListInterfaces(std::vector<std::wstring>& paths) override
    {
        paths.clear();
        return true;
    }
    bool ReadIds(const std::wstring&, DeviceIds&, DeviceFailure& failure) override
    {
        failure = DeviceFailure{DeviceStep::Open, ERROR_FILE_NOT_FOUND};
        return false;
    }
    std::unique_ptr<IReportChannel> Open(const std::wstring&, ChannelUse, DeviceFailure& failure) override
    {
        failure = DeviceFailure{DeviceStep::Open, ERROR_FILE_NOT_FOUND};
        return nullptr;
    }

private:
    BusKind kind_;
};

class NoDiag final : public IDeviceDiagSink {
public:
    void SendDiagText(const std::string&) override {}
};

NoDevices g_noHid(BusKind::Hid);
NoDevices g_noWinUsb(BusKind::WinUsb);
const DeviceBuses g_noDevices{g_noHid, g_noWinUsb};
std::atomic<const DeviceBuses*> g_buses{nullptr};
NoDiag g_noDiag;
std::atomic<IDeviceDiagSink*> g_diag{nullptr};

}  // namespace

const DeviceBuses& InstalledDeviceBuses()
{
    const DeviceBuses* buses = g_buses.load();
    return buses ? *buses : g_noDevices;
}

void InstallDeviceBuses(const DeviceBuses* buses)
{
    g_buses = buses;
}

IDeviceDiagSink& InstalledDeviceDiag()
{
    IDeviceDiagSink* sink = g_diag.load();
    return sink ? *sink : g_noDiag;
}

void InstallDeviceDiag(IDeviceDiagSink* sink)
{
    g_diag = sink;
}
