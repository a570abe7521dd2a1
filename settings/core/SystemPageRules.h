#pragma once
// Window-free rules of the system settings page: the file name an export is written to,
// the firmware text of a tablet, and the hidden mode that a typed key sequence reveals.
#include "common/VirtualKeys.h"

#include <windows.h>

#include <string>

// The path the key settings are exported to, from the path chosen in the save dialog:
// trimmed; empty stays empty; without an extension (no dot after the last path
// separator) ".ek" is appended; any other extension than "ek" (in any letter case) is
// replaced by ".ek" — the final extension only, so dots in folder names stay as they are.
std::wstring ExportPathFor(const std::wstring& chosen);

// "sDevType" + "_" + "sDevVer" without everything up to and including the first "_":
// AB_12 with 3.1 gives 12_3.1, AB with 3.1 gives 3.1.
std::wstring FirmwareText(const DeviceRecord& device);

// The keys typed in the settings window, for the hidden mode.
class HiddenModeKeys {
public:
    static constexpr size_t kCodeLength = 13;

    // One key-down: Ctrl starts the buffer with the code's first seven characters; any
    // other key appends its character while the buffer is shorter than the code. True
    // when the buffer is the code.
    bool KeyDown(UINT vk);
    const std::wstring& Buffer() const { return buffer_; }

private:
    std::wstring buffer_;
};

// The text the hidden mode shows: the first hidden text, "(", the second, ")".
std::wstring HiddenModeText();
