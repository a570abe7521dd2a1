#include "settings/core/SystemPageRules.h"

#include "common/Util.h"

#include <cstdint>

namespace {

const wchar_t kHiddenModeCode[] = L"PLUMTREEVIOLA";

// The hidden texts, kept enciphered so they do not stand in the program file as text.
const uint16_t kHiddenTextOne[] = {0x5A71, 0x5D4C, 0x607A, 0x636A, 0x6620, 0x6893, 0x6B9B, 0x6EF3, 0x71B0, 0x74DD,
                                   0x77C3, 0x7AB7, 0x7DC6, 0x8016, 0x8318, 0x862D, 0x8929, 0x8C45, 0x8F0E, 0x926B,
                                   0x9571, 0x9863, 0x9A9E, 0x9D86, 0xA0A0, 0xA3E5, 0xA6C2, 0xA9C2, 0xACF9, 0xAFE4};
const uint16_t kHiddenTextTwo[] = {0x5A48, 0x5D45, 0x607F, 0x6361, 0x666B, 0x6882, 0x6BC2, 0x6EB5,
                                   0x71AB, 0x74C7, 0x7786, 0x7AF1, 0x7DE1, 0x8017, 0x830E, 0x8632,
                                   0x8922, 0x8C5A, 0x8F0E, 0x926B, 0x9578, 0x9868, 0x9A81};

template <size_t N>
std::wstring Decipher(const uint16_t (&cipher)[N])
{
    std::wstring text;
    for (size_t i = 0; i < N; ++i)
        text.push_back(static_cast<wchar_t>(cipher[i] ^ ((0x5A3C + i * 0x2F1) & 0xFFFF)));
    return text;
}

}  // namespace

std::wstring ExportPathFor(const std::wstring& chosen)
{
    std::wstring path = TrimWhiteSpace(chosen);
    if (path.empty())
        return path;
    const size_t separator = path.find_last_of(L"\\/");
    const size_t nameStart = separator == std::wstring::npos ? 0 : separator + 1;
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || dot < nameStart)
        return path + L".ek";
    if (_wcsicmp(path.c_str() + dot + 1, L"ek") == 0)
        return path;
    return path.substr(0, dot) + L".ek";
}

std::wstring FirmwareText(const DeviceRecord& device)
{
    const std::wstring text = device.deviceType + L"_" + device.deviceVersion;
    return text.substr(text.find(L'_') + 1);
}

bool HiddenModeKeys::KeyDown(UINT vk)
{
    if (vk == VK_CONTROL)
        buffer_.assign(kHiddenModeCode, 7);
    else if (buffer_.size() < kCodeLength)
        buffer_.push_back(static_cast<wchar_t>(vk));
    return buffer_ == kHiddenModeCode;
}

std::wstring HiddenModeText()
{
    return Decipher(kHiddenTextOne) + L"(" + Decipher(kHiddenTextTwo) + L")";
}
