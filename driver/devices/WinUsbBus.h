#pragma once
// Tablets over WinUSB: the interfaces of the WinUSB class as SetupAPI lists them, their
// USB device descriptors, and channels that read reports from pipe 0 with overlapped
// WinUsb_ReadPipe and request vendor strings by control transfers. (WinUSB cannot run
// under Wine: WinUsb_Initialize ends the process there.)
#include "driver/devices/DeviceBus.h"

class WinUsbBus final : public IDeviceBus {
public:
    BusKind Kind() const override { return BusKind::WinUsb; }
    bool ListInterfaces(std::vector<std::wstring>& paths) override;
    bool ReadIds(const std::wstring& path, DeviceIds& ids, DeviceFailure& failure) override;
    std::unique_ptr<IReportChannel> Open(const std::wstring& path, ChannelUse use, DeviceFailure& failure) override;
};
