#include "driver/VendorProtocol.h"

#include "driver/DeviceAccessDiag.h"

#include <algorithm>
#include <cstring>

const wchar_t kTabletManufacturer[] = L"DARVO Stylus Devices Co.,ltd";

namespace {

uint32_t ReadLe(const uint8_t* bytes, size_t available, size_t offset, size_t size)
{
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        uint32_t byte = offset + i < available ? bytes[offset + i] : 0;
        value |= byte << (8 * i);
    }
    return value;
}

wchar_t CharAt(const uint8_t* payload, size_t payloadBytes, size_t index)
{
    return static_cast<wchar_t>(ReadLe(payload, payloadBytes, index * 2, 2));
}

std::wstring TextField(const uint8_t* payload, size_t payloadBytes, size_t first, size_t count)
{
    std::wstring field;
    for (size_t i = first; i < first + count; ++i) {
        wchar_t c = CharAt(payload, payloadBytes, i);
        if (c == L'\0')
            break;
        field.push_back(c);
    }
    return field;
}

wchar_t FoldAscii(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool IsWhite(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f' || c == 0x00A0 ||
           c == 0x3000;
}

// The end of every identification attempt that reached the device: the RD
// code is trimmed, both codes are restricted to safe characters, and the
// parameters go to the diagnostic feed.
bool FinishIdentification(DeviceInfo& info, bool requestsAnswered)
{
    info.strRDCode = SanitizeDeviceCode(TrimDeviceText(info.strRDCode));
    info.strCustomerCode = SanitizeDeviceCode(info.strCustomerCode);
    DeviceAccessDiagJson(info.ToJson());
    return requestsAnswered && !info.strRDCode.empty();
}

} // namespace

WINUSB_SETUP_PACKET VendorString::SetupPacket(UCHAR index)
{
    WINUSB_SETUP_PACKET setup;
    setup.RequestType = 0x80;  // device to host, standard, device
    setup.Request = 0x06;      // GET_DESCRIPTOR
    setup.Value = static_cast<USHORT>(0x0300 + index);
    setup.Index = kLanguage;
    setup.Length = kSetupLength;
    return setup;
}

ULONG VendorString::WinUsbBufferBytes(UCHAR index)
{
    switch (index) {
    case kOlderParameters:
    case kParameters:
    case kIdentification:
        return 64;
    default:
        return 128;
    }
}

bool VendorString::RequestHid(IDeviceTransport& transport, HANDLE hid, UCHAR index, uint8_t* buffer)
{
    std::memset(buffer, 0, kBufferBytes);
    return transport.HidGetIndexedString(hid, index, buffer, kBufferBytes);
}

bool VendorString::RequestWinUsb(IDeviceTransport& transport, WINUSB_INTERFACE_HANDLE usb, UCHAR index,
                                 uint8_t* buffer, ULONG& transferred)
{
    std::memset(buffer, 0, kBufferBytes);
    transferred = 0;
    ULONG bytes = WinUsbBufferBytes(index);
    bool ok = transport.WinUsbControlTransfer(usb, SetupPacket(index), buffer, bytes, transferred);
    if (transferred > bytes)
        transferred = bytes;
    if (!ok) {
        // Whatever a failed transfer left behind is not an answer.
        DWORD error = GetLastError();
        std::memset(buffer, 0, kBufferBytes);
        transferred = 0;
        SetLastError(error);
    }
    return ok;
}

void ParseParameterBlock(const uint8_t* payload, size_t payloadBytes, DeviceInfo& info)
{
    info.maxX = static_cast<int32_t>(ReadLe(payload, payloadBytes, 0, 3));
    info.maxY = static_cast<int32_t>(ReadLe(payload, payloadBytes, 3, 3));
    info.maxPressure = static_cast<uint16_t>(ReadLe(payload, payloadBytes, 6, 2));
    info.LPI = static_cast<uint16_t>(ReadLe(payload, payloadBytes, 8, 2));
    // The counts are unsigned bytes on both buses.
    info.PenButtons = static_cast<uint16_t>(ReadLe(payload, payloadBytes, 10, 1));
    info.ExpressKeys = static_cast<uint16_t>(ReadLe(payload, payloadBytes, 11, 1));
    info.SoftKeys = static_cast<uint16_t>(ReadLe(payload, payloadBytes, 12, 1));
    info.TabletFunction = static_cast<uint8_t>(ReadLe(payload, payloadBytes, 13, 1));
    info.ProductType = static_cast<uint8_t>(ReadLe(payload, payloadBytes, 14, 1));
    info.PenAngel = static_cast<uint8_t>(ReadLe(payload, payloadBytes, 15, 1));
}

void ParseOlderParameterBlock(const uint8_t* payload, size_t payloadBytes, DeviceInfo& info)
{
    info.maxX = static_cast<int32_t>(ReadLe(payload, payloadBytes, 0, 2));
    info.maxY = static_cast<int32_t>(ReadLe(payload, payloadBytes, 2, 2));
    info.PenButtons = static_cast<uint16_t>(ReadLe(payload, payloadBytes, 4, 1));
    info.maxPressure = static_cast<uint16_t>(ReadLe(payload, payloadBytes, 6, 2));
    info.LPI = static_cast<uint16_t>(ReadLe(payload, payloadBytes, 8, 2));
}

void ParseIdentificationText(const uint8_t* payload, size_t payloadBytes, DeviceInfo& info)
{
    info.strCustomerCode = TextField(payload, payloadBytes, 0, 5);
    info.strRDCode = TextField(payload, payloadBytes, 6, 4);
    info.strFirmwareDate = TextField(payload, payloadBytes, 11, 6);
}

std::wstring ManufacturerText(const uint8_t* descriptor, ULONG transferred)
{
    ULONG usable = std::min<ULONG>(std::min<ULONG>(descriptor[0], transferred), VendorString::kBufferBytes);
    if (usable < 2)
        return std::wstring();
    size_t characters = (usable - 2) / 2;
    return TextField(descriptor + 2, usable - 2, 0, characters);
}

bool IsTabletManufacturer(const std::wstring& text)
{
    size_t length = std::wcslen(kTabletManufacturer);
    if (text.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (FoldAscii(text[i]) != FoldAscii(kTabletManufacturer[i]))
            return false;
    }
    return true;
}

std::wstring TrimDeviceText(const std::wstring& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsWhite(text[first]))
        ++first;
    while (last > first && IsWhite(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::wstring SanitizeDeviceCode(const std::wstring& code)
{
    std::wstring safe;
    for (wchar_t c : code) {
        bool allowed = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
                       c == L'_' || c == L'-';
        if (allowed)
            safe.push_back(c);
    }
    return safe;
}

bool GetRDCode_HID(const std::wstring& path, DeviceInfo& info)
{
    IDeviceTransport& transport = CurrentDeviceTransport();
    HANDLE hid = transport.Open(path, GENERIC_READ | GENERIC_WRITE, FILE_FLAG_OVERLAPPED);
    if (hid == INVALID_HANDLE_VALUE || hid == nullptr) {
        DWORD error = GetLastError();
        DeviceAccessDiag("GetRDCode_HID(%s) CreateFile faile, err:%ld \n", DeviceTextToUtf8(path).c_str(),
                         static_cast<long>(error));
        return false;
    }
    info = DeviceInfo();
    uint8_t buffer[VendorString::kBufferBytes];
    bool parameters = VendorString::RequestHid(transport, hid, VendorString::kParameters, buffer);
    ParseParameterBlock(buffer, sizeof(buffer), info);
    bool identification = VendorString::RequestHid(transport, hid, VendorString::kIdentification, buffer);
    ParseIdentificationText(buffer, sizeof(buffer), info);
    transport.Close(hid);
    return FinishIdentification(info, parameters && identification);
}

bool GetRDCode_WINUSB(const std::wstring& path, DeviceInfo& info)
{
    IDeviceTransport& transport = CurrentDeviceTransport();
    HANDLE file = transport.Open(path, GENERIC_READ | GENERIC_WRITE, FILE_FLAG_OVERLAPPED);
    if (file == INVALID_HANDLE_VALUE || file == nullptr)
        return false;
    WINUSB_INTERFACE_HANDLE usb = nullptr;
    if (!transport.WinUsbInitialize(file, usb)) {
        DWORD error = GetLastError();
        DeviceAccessDiag("GetRDCode_WINUSB(%s) WinUsb_Initialize faile, err:%ld \n", DeviceTextToUtf8(path).c_str(),
                         static_cast<long>(error));
        transport.Close(file);
        return false;
    }
    info = DeviceInfo();
    uint8_t buffer[VendorString::kBufferBytes];
    ULONG transferred = 0;
    bool answered = false;
    bool manufacturer = VendorString::RequestWinUsb(transport, usb, VendorString::kManufacturer, buffer, transferred);
    if (manufacturer && IsTabletManufacturer(ManufacturerText(buffer, transferred))) {
        bool parameters = VendorString::RequestWinUsb(transport, usb, VendorString::kParameters, buffer, transferred);
        ParseParameterBlock(buffer + 2, VendorString::kBufferBytes - 2, info);
        bool identification =
            VendorString::RequestWinUsb(transport, usb, VendorString::kIdentification, buffer, transferred);
        ParseIdentificationText(buffer + 2, VendorString::kBufferBytes - 2, info);
        answered = parameters && identification;
    } else {
        // Devices of the older layout: parameters only, no identification
        // text, so such a device is not identified.
        VendorString::RequestWinUsb(transport, usb, VendorString::kOlderParameters, buffer, transferred);
        ParseOlderParameterBlock(buffer + 2, VendorString::kBufferBytes - 2, info);
    }
    transport.WinUsbFree(usb);
    transport.Close(file);
    return FinishIdentification(info, answered);
}
