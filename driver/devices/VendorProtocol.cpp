#include "driver/devices/VendorProtocol.h"

#include "common/Util.h"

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
bool FinishIdentification(IDeviceDiagSink& diag, DeviceInfo& info, bool requestsAnswered)
{
    info.strRDCode = SanitizeDeviceCode(TrimDeviceText(info.strRDCode));
    info.strCustomerCode = SanitizeDeviceCode(info.strCustomerCode);
    diag.SendDiagText(DiagJsonText(info.ToJson()));
    return requestsAnswered && !info.strRDCode.empty();
}

}  // namespace

WINUSB_SETUP_PACKET VendorStringSetupPacket(uint8_t index)
{
    WINUSB_SETUP_PACKET setup;
    setup.RequestType = 0x80;  // device to host, standard, device
    setup.Request = 0x06;      // GET_DESCRIPTOR
    setup.Value = static_cast<USHORT>(0x0300 + index);
    setup.Index = 0x0409;
    setup.Length = 0x5678;
    return setup;
}

ULONG VendorStringBufferBytes(uint8_t index)
{
    switch (index) {
    case VendorString::kOlderParameters:
    case VendorString::kParameters:
    case VendorString::kIdentification: return 64;
    default: return 128;
    }
}

void AnswerFromDescriptor(const uint8_t* descriptor, size_t received, StringAnswer& answer)
{
    answer = StringAnswer();
    if (!descriptor || received < 2)
        return;
    const size_t payload = std::min(received - 2, answer.bytes.size());
    std::memcpy(answer.bytes.data(), descriptor + 2, payload);
    const size_t declared = descriptor[0] >= 2 ? static_cast<size_t>(descriptor[0]) - 2 : 0;
    answer.size = std::min(declared, payload);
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

std::wstring ManufacturerText(const StringAnswer& answer)
{
    const size_t size = std::min(answer.size, answer.bytes.size());
    return TextField(answer.bytes.data(), size, 0, size / 2);
}

int ModeState(const StringAnswer& answer)
{
    return answer.bytes[0];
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
        bool allowed =
            (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_' || c == L'-';
        if (allowed)
            safe.push_back(c);
    }
    return safe;
}

bool GetRDCode_HID(IDeviceBus& hid, IDeviceDiagSink& diag, const std::wstring& path, DeviceInfo& info)
{
    DeviceFailure failure;
    std::unique_ptr<IReportChannel> channel = hid.Open(path, ChannelUse::Strings, failure);
    if (!channel) {
        diag.SendDiagText(FormatDiagText("GetRDCode_HID(%s) CreateFile faile, err:%ld \n", WideToUtf8(path).c_str(),
                                         static_cast<long>(failure.error)));
        return false;
    }
    info = DeviceInfo();
    StringAnswer answer;
    const bool parameters = channel->RequestString(VendorString::kParameters, answer);
    ParseParameterBlock(answer.bytes.data(), answer.bytes.size(), info);
    const bool identification = channel->RequestString(VendorString::kIdentification, answer);
    ParseIdentificationText(answer.bytes.data(), answer.bytes.size(), info);
    channel.reset();
    return FinishIdentification(diag, info, parameters && identification);
}

bool GetRDCode_WINUSB(IDeviceBus& winUsb, IDeviceDiagSink& diag, const std::wstring& path, DeviceInfo& info)
{
    DeviceFailure failure;
    std::unique_ptr<IReportChannel> channel = winUsb.Open(path, ChannelUse::Strings, failure);
    if (!channel) {
        if (failure.step == DeviceStep::WinUsbInitialize)
            diag.SendDiagText(FormatDiagText("GetRDCode_WINUSB(%s) WinUsb_Initialize faile, err:%ld \n",
                                             WideToUtf8(path).c_str(), static_cast<long>(failure.error)));
        return false;
    }
    info = DeviceInfo();
    StringAnswer answer;
    bool answered = false;
    const bool manufacturer = channel->RequestString(VendorString::kManufacturer, answer);
    if (manufacturer && IsTabletManufacturer(ManufacturerText(answer))) {
        const bool parameters = channel->RequestString(VendorString::kParameters, answer);
        ParseParameterBlock(answer.bytes.data(), answer.bytes.size(), info);
        const bool identification = channel->RequestString(VendorString::kIdentification, answer);
        ParseIdentificationText(answer.bytes.data(), answer.bytes.size(), info);
        answered = parameters && identification;
    } else {
        // Devices of the older layout: parameters only, no identification text, so
        // such a device is not identified.
        (void)channel->RequestString(VendorString::kOlderParameters, answer);
        ParseOlderParameterBlock(answer.bytes.data(), answer.bytes.size(), info);
    }
    channel.reset();
    return FinishIdentification(diag, info, answered);
}
