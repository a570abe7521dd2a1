#include "driver/devices/WinUsbBus.h"

#include "driver/devices/DeviceDiscovery.h"
#include "driver/devices/InterfaceList.h"
#include "driver/devices/OverlappedReport.h"
#include "driver/devices/VendorProtocol.h"

#include "driver/devices/DeviceHandles.h"

namespace {

// A file opened for overlapped reading and WinUSB initialised on it.
struct WinUsbDevice {
    UniqueHandle file;
    WinUsbInterface usb;
};

bool OpenDevice(const std::wstring& path, WinUsbDevice& device, DeviceFailure& failure)
{
    if (path.empty()) {
        failure = DeviceFailure{DeviceStep::Open, ERROR_FILE_NOT_FOUND};
        return false;
    }
    device.file.Reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    if (!device.file) {
        failure = DeviceFailure{DeviceStep::Open, GetLastError()};
        return false;
    }
    if (!WinUsb_Initialize(device.file.Get(), device.usb.Put())) {
        failure = DeviceFailure{DeviceStep::WinUsbInitialize, GetLastError()};
        return false;
    }
    return true;
}

class WinUsbChannel final : public IReportChannel {
public:
    WinUsbChannel(WinUsbDevice device, UCHAR pipeId) : device_(std::move(device)), pipeId_(pipeId) {}

    ~WinUsbChannel() override
    {
        read_.Finish([this] { WinUsb_AbortPipe(device_.usb.Get(), pipeId_); },
                     [this](OVERLAPPED* o, DWORD& n, bool wait) {
                         return WinUsb_GetOverlappedResult(device_.usb.Get(), o, &n, wait ? TRUE : FALSE) != FALSE;
                     });
        // The interface is freed before the file it was made on.
        device_.usb.Reset();
    }

    ReadOutcome ReadReport(ReportBuffer& report, size_t& bytes, DWORD timeoutMs) override
    {
        return read_.Read(
            [this](void* buffer, DWORD size, OVERLAPPED* o) {
                return WinUsb_ReadPipe(device_.usb.Get(), pipeId_, static_cast<PUCHAR>(buffer), size, nullptr, o) !=
                       FALSE;
            },
            [this](OVERLAPPED* o, DWORD& n, bool wait) {
                return WinUsb_GetOverlappedResult(device_.usb.Get(), o, &n, wait ? TRUE : FALSE) != FALSE;
            },
            report, bytes, timeoutMs);
    }

    bool RequestString(uint8_t index, StringAnswer& answer) override
    {
        answer = StringAnswer();
        // The whole descriptor arrives: bLength, the type, then the payload.
        std::array<uint8_t, kVendorStringBytes> descriptor{};
        ULONG transferred = 0;
        const ULONG size = VendorStringBufferBytes(index);
        if (!WinUsb_ControlTransfer(device_.usb.Get(), VendorStringSetupPacket(index), descriptor.data(), size,
                                    &transferred, nullptr))
            return false;
        AnswerFromDescriptor(descriptor.data(), std::min<ULONG>(transferred, size), answer);
        return true;
    }

    void CancelRead() override { WinUsb_AbortPipe(device_.usb.Get(), pipeId_); }

private:
    WinUsbDevice device_;
    UCHAR pipeId_;
    OverlappedReport read_;
};

}  // namespace

bool WinUsbBus::ListInterfaces(std::vector<std::wstring>& paths)
{
    InterfaceListing listing = ListPresentInterfaces(kWinUsbInterfaceClass);
    paths.swap(listing.paths);
    return listing.listed;
}

bool WinUsbBus::ReadIds(const std::wstring& path, DeviceIds& ids, DeviceFailure& failure)
{
    WinUsbDevice device;
    if (!OpenDevice(path, device, failure))
        return false;
    uint8_t descriptor[18] = {};
    ULONG transferred = 0;
    if (!WinUsb_GetDescriptor(device.usb.Get(), 1 /* device */, 0, 0, descriptor, sizeof(descriptor), &transferred)) {
        failure = DeviceFailure{DeviceStep::Ids, GetLastError()};
        return false;
    }
    // idVendor and idProduct, little-endian at bytes 8 and 10.
    ids.vendorId = static_cast<USHORT>(descriptor[8] | (descriptor[9] << 8));
    ids.productId = static_cast<USHORT>(descriptor[10] | (descriptor[11] << 8));
    return true;
}

std::unique_ptr<IReportChannel> WinUsbBus::Open(const std::wstring& path, ChannelUse use, DeviceFailure& failure)
{
    WinUsbDevice device;
    if (!OpenDevice(path, device, failure))
        return nullptr;
    WINUSB_PIPE_INFORMATION pipe{};
    if (use == ChannelUse::Reports && !WinUsb_QueryPipe(device.usb.Get(), 0, 0, &pipe)) {
        failure = DeviceFailure{DeviceStep::PipeQuery, GetLastError()};
        // A device that was initialised hears the close request before it closes.
        WinUsbChannel channel(std::move(device), 0);
        StringAnswer answer;
        (void)channel.RequestString(VendorString::kClose, answer);
        return nullptr;
    }
    return std::unique_ptr<IReportChannel>(new WinUsbChannel(std::move(device), pipe.PipeId));
}
