#include "driver/devices/HidBus.h"

#include "driver/devices/InterfaceList.h"
#include "driver/devices/OverlappedReport.h"

namespace {

class HidChannel final : public IReportChannel {
public:
    explicit HidChannel(UniqueHandle file) : file_(std::move(file)) {}

    ~HidChannel() override
    {
        // CancelIoEx reaches a read that another thread started.
        read_.Finish([this] { CancelIoEx(file_.Get(), nullptr); },
                     [this](OVERLAPPED* o, DWORD& n, bool wait) {
                         return GetOverlappedResult(file_.Get(), o, &n, wait ? TRUE : FALSE) != FALSE;
                     });
    }

    ReadOutcome ReadReport(ReportBuffer& report, size_t& bytes, DWORD timeoutMs) override
    {
        return read_.Read([this](void* buffer, DWORD size,
                                 OVERLAPPED* o) { return ReadFile(file_.Get(), buffer, size, nullptr, o) != FALSE; },
                          [this](OVERLAPPED* o, DWORD& n, bool wait) {
                              return GetOverlappedResult(file_.Get(), o, &n, wait ? TRUE : FALSE) != FALSE;
                          },
                          report, bytes, timeoutMs);
    }

    bool RequestString(uint8_t index, StringAnswer& answer) override
    {
        answer = StringAnswer();
        // The buffer receives the descriptor's payload only; its length is not told.
        const bool ok = HidD_GetIndexedString(file_.Get(), index, answer.bytes.data(),
                                              static_cast<ULONG>(answer.bytes.size())) != FALSE;
        if (ok)
            answer.size = answer.bytes.size();
        else
            answer = StringAnswer();
        return ok;
    }

    void CancelRead() override { CancelIoEx(file_.Get(), nullptr); }

private:
    UniqueHandle file_;
    OverlappedReport read_;
};

}  // namespace

GUID SystemHidInterfaceClass()
{
    GUID guid;
    HidD_GetHidGuid(&guid);
    return guid;
}

std::unique_ptr<IReportChannel> MakeHidChannel(UniqueHandle file)
{
    return std::unique_ptr<IReportChannel>(new HidChannel(std::move(file)));
}

bool HidBus::ListInterfaces(std::vector<std::wstring>& paths)
{
    InterfaceListing listing = ListPresentInterfaces(SystemHidInterfaceClass());
    paths.swap(listing.paths);
    return listing.listed;
}

bool HidBus::ReadIds(const std::wstring& path, DeviceIds& ids, DeviceFailure& failure)
{
    // Attributes need no access to the device, so devices that others hold open answer too.
    UniqueHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        failure = DeviceFailure{DeviceStep::Open, GetLastError()};
        return false;
    }
    HIDD_ATTRIBUTES attributes;
    attributes.Size = sizeof(attributes);
    if (!HidD_GetAttributes(file.Get(), &attributes)) {
        failure = DeviceFailure{DeviceStep::Ids, GetLastError()};
        return false;
    }
    ids.vendorId = attributes.VendorID;
    ids.productId = attributes.ProductID;
    return true;
}

std::unique_ptr<IReportChannel> HidBus::Open(const std::wstring& path, ChannelUse, DeviceFailure& failure)
{
    if (path.empty()) {
        failure = DeviceFailure{DeviceStep::Open, ERROR_FILE_NOT_FOUND};
        return nullptr;
    }
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    if (!file) {
        failure = DeviceFailure{DeviceStep::Open, GetLastError()};
        return nullptr;
    }
    return MakeHidChannel(std::move(file));
}
