#include "driver/output/VirtualPenDevice.h"

#include "driver/devices/DeviceHandles.h"
#include "common/LogFile.h"
#include "driver/ProcessQueries.h"
#include "driver/devices/InterfaceList.h"

#include <cstring>

namespace {

const ULONG kVirtualPenInputBuffers = 10;

}  // namespace

BYTE VirtualPenStatus(bool touching, BrushMode mode)
{
    BYTE status = touching ? kVirtualPenStatusTouching : kVirtualPenStatusInRange;
    if (mode == BrushMode::Eraser)
        status |= kVirtualPenStatusEraserBits;
    return status;
}

void BuildVirtualPenReport(VirtualPenReport& report, BYTE status, uint16_t x, uint16_t y, uint16_t pressure,
                           int8_t tiltX, int8_t tiltY)
{
    report.fill(0);
    report[0] = kVirtualPenControlReportId;
    report[1] = kVirtualPenEnclosedLength;
    report[2] = kVirtualPenPenReportId;
    report[3] = status;
    report[4] = static_cast<BYTE>(x & 0xFF);
    report[5] = static_cast<BYTE>(x >> 8);
    report[6] = static_cast<BYTE>(y & 0xFF);
    report[7] = static_cast<BYTE>(y >> 8);
    report[8] = static_cast<BYTE>(pressure & 0xFF);
    report[9] = static_cast<BYTE>(pressure >> 8);
    report[10] = static_cast<BYTE>(tiltX);
    report[11] = static_cast<BYTE>(tiltY);
}

HANDLE SearchMatchingHwID(USHORT usagePage, USHORT usage, CLogFile& log)
{
    GUID hidGuid;
    HidD_GetHidGuid(&hidGuid);
    // The same listing as the tablets' HID bus.
    const InterfaceListing listing = ListPresentInterfaces(hidGuid);
    if (!listing.listed) {
        wchar_t line[64];
        swprintf(line, 64, L"SetupDiGetClassDevs failed: %x", static_cast<unsigned>(listing.error));
        log.WriteLine(line);
        return INVALID_HANDLE_VALUE;
    }
    for (int i = 0; i < listing.unreadable; ++i)
        log.WriteLine(L"Error: SetupDiGetInterfaceDeviceDetail failed");
    for (const std::wstring& path : listing.paths) {
        UniqueHandle device(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
        if (!device) {
            wchar_t line[64];
            swprintf(line, 64, L"Error: CreateFile failed: %d", static_cast<int>(GetLastError()));
            log.WriteLine(line);
            continue;
        }
        HIDD_ATTRIBUTES attributes = {};
        attributes.Size = sizeof(attributes);
        if (!HidD_GetAttributes(device.Get(), &attributes)) {
            log.WriteLine(L"Error: HidD_GetAttributes failed");
            continue;
        }
        if (attributes.VendorID != kVirtualPenVendorId || attributes.ProductID != kVirtualPenProductId)
            continue;
        PreparsedData preparsed;
        if (!HidD_GetPreparsedData(device.Get(), preparsed.Put())) {
            log.WriteLine(L"Error: HidD_GetPreparsedData failed");
            continue;
        }
        HIDP_CAPS caps = {};
        if (HidP_GetCaps(preparsed.Get(), &caps) != HIDP_STATUS_SUCCESS) {
            log.WriteLine(L"Error: HidP_GetCaps failed");
            continue;
        }
        if (caps.UsagePage == usagePage && caps.Usage == usage)
            return device.Release();
    }
    return INVALID_HANDLE_VALUE;
}

bool WriteHidReport(HANDLE device, const BYTE* report)
{
    if (device == INVALID_HANDLE_VALUE || device == nullptr || report == nullptr)
        return false;
    UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event)
        return false;
    OVERLAPPED overlapped = {};
    overlapped.hEvent = event.Get();
    DWORD written = 0;
    if (WriteFile(device, report, static_cast<DWORD>(kVirtualPenReportSize), &written, &overlapped))
        return true;
    // Any other failure of the write is final; waiting for its event would only cost
    // the reader thread a second.
    if (GetLastError() != ERROR_IO_PENDING)
        return false;
    if (WaitForSingleObject(event.Get(), kVirtualPenWriteTimeoutMs) == WAIT_OBJECT_0)
        return GetOverlappedResult(device, &overlapped, &written, FALSE) != FALSE;
    // The record and the event must outlive the write: cancel it and wait until the
    // system has let go of both.
    CancelIoEx(device, &overlapped);
    GetOverlappedResult(device, &overlapped, &written, TRUE);
    return false;
}

// ---- the real system ----------------------------------------------------------------------------

bool Win32VirtualPenSystem::IsServiceRunning(const std::wstring& serviceName)
{
    return ::IsServiceRunning(serviceName);
}

HANDLE Win32VirtualPenSystem::SearchMatchingHwID(USHORT usagePage, USHORT usage)
{
    return ::SearchMatchingHwID(usagePage, usage, log_);
}

bool Win32VirtualPenSystem::SetNumInputBuffers(HANDLE device, ULONG count)
{
    return HidD_SetNumInputBuffers(device, count) != FALSE;
}

bool Win32VirtualPenSystem::WriteHidReport(HANDLE device, const BYTE* report)
{
    return ::WriteHidReport(device, report);
}

void Win32VirtualPenSystem::CloseDevice(HANDLE device)
{
    CloseHandle(device);
}

DWORD Win32VirtualPenSystem::LastError()
{
    return GetLastError();
}

void Win32VirtualPenSystem::Log(const std::wstring& line)
{
    log_.WriteLine(line);
}

// ---- the link ---------------------------------------------------------------------------------------

VMInterface::VMInterface(IVirtualPenSystem& system) : system_(system) {}

VMInterface::~VMInterface()
{
    Close();
}

bool VMInterface::EnsureStarted()
{
    if (!started_.load()) {
        std::lock_guard<std::mutex> guard(startLock_);
        if (!started_.load())
            Start();
    }
    return IsConnected();
}

bool VMInterface::Start()
{
    started_ = true;
    if (system_.IsServiceRunning(L"TabletInputService") || system_.IsServiceRunning(L"Tablet PC Input Service"))
        return Connect();
    system_.Log(L"TabletInputService Not Running");
    return false;
}

bool VMInterface::Connect()
{
    Close();
    wchar_t line[160];
    control_.Reset(system_.SearchMatchingHwID(kVirtualPenUsagePage, kVirtualPenControlUsage));
    if (!control_.Valid()) {
        swprintf(line, 160, L"VMInterface::Connect()  SearchMatchingHwID(0xff00, 0x0001)  faile:%ld",
                 static_cast<long>(system_.LastError()));
        system_.Log(line);
        return false;
    }
    message_.Reset(system_.SearchMatchingHwID(kVirtualPenUsagePage, kVirtualPenMessageUsage));
    if (!message_.Valid()) {
        swprintf(line, 160, L"VMInterface::Connect()  SearchMatchingHwID(0xff00, 0x0002)  faile:%ld",
                 static_cast<long>(system_.LastError()));
        system_.Log(line);
        Close();
        return false;
    }
    if (!system_.SetNumInputBuffers(message_.Get(), kVirtualPenInputBuffers)) {
        swprintf(line, 160, L"VMInterface::Connect()  HidD_SetNumInputBuffers(m_hMessage, 10)  faile:%ld",
                 static_cast<long>(system_.LastError()));
        system_.Log(line);
        Close();
        return false;
    }
    return true;
}

void VMInterface::Close()
{
    control_.Reset();
    message_.Reset();
}

bool VMInterface::IsConnected() const
{
    return control_.Valid() && message_.Valid();
}

bool VMInterface::WritePenReport(BYTE status, uint16_t x, uint16_t y, uint16_t pressure, int8_t tiltX, int8_t tiltY)
{
    std::lock_guard<std::mutex> guard(bufferLock_);
    BuildVirtualPenReport(buffer_, status, x, y, pressure, tiltX, tiltY);
    return system_.WriteHidReport(control_.Get(), buffer_.data());
}
