#pragma once
// Tablets over HID: the interfaces of the HID class as SetupAPI lists them, their
// attributes, and channels that read reports with overlapped ReadFile and request
// vendor strings with HidD_GetIndexedString.
#include "driver/devices/DeviceBus.h"

#include "driver/devices/DeviceHandles.h"

class HidBus final : public IDeviceBus {
public:
    BusKind Kind() const override { return BusKind::Hid; }
    bool ListInterfaces(std::vector<std::wstring>& paths) override;
    bool ReadIds(const std::wstring& path, DeviceIds& ids, DeviceFailure& failure) override;
    std::unique_ptr<IReportChannel> Open(const std::wstring& path, ChannelUse use, DeviceFailure& failure) override;
};

// The HID class of this system (HidD_GetHidGuid).
GUID SystemHidInterfaceClass();

// A HID channel over a handle opened for overlapped reading (HidBus::Open's channels;
// any overlapped handle reads the same way).
std::unique_ptr<IReportChannel> MakeHidChannel(UniqueHandle file);
