#pragma once
// What the installer does to the machine besides unpacking its files: the clean-up of
// earlier releases, the removal of the previous installation, the registration (uninstall
// entry, shortcuts, autostart) and the driver step (driver packages, WinTab library,
// system pen settings, installation path).
#include <windows.h>

#include <cstdint>
#include <string>

#include "setup/common/SetupContext.h"

namespace SetupUtil {

class ToolRunner;

struct InstallOptions {
    bool desktopShortcut = true;
    bool taskbarPin = true;
    bool startAtLogon = true;
};

// The uninstall entry's key name below HKEY_LOCAL_MACHINE.
std::wstring UninstallKey(const SetupBrand& brand);
// Installation folder + "\\" + project name + ".exe".
std::wstring SettingsProgramPath(const SetupBrand& brand, const std::wstring& folder);

// Ends the programs of earlier releases and removes their autostart values and desktop link.
void RemoveLegacyInstallation(const SetupContext& context);

// When an installation path is recorded, removes that installation's drivers (the tools
// are left in `tools`); the folder, or empty when none is recorded.
std::wstring RemovePreviousInstallation(const SetupContext& context, ToolRunner& tools);

// Uninstall entry ("EstimatedSize" in kilobytes of the unpacked payload), shortcuts and
// the autostart value of the installation in `folder`.
void RegisterInstallation(const SetupContext& context, const std::wstring& folder, const InstallOptions& options,
                          uint64_t payloadBytes);

// The driver step: WinUSB package batch, WinTab library, virtual HID device, system pen
// settings, installation path; then the payload's WinTab copies are deleted.
void InstallDrivers(const SetupContext& context, const std::wstring& folder, ToolRunner& tools);

// The system pen settings written by the driver step: (root, key, value name, data).
struct PenSetting {
    HKEY root;
    const wchar_t* key;
    const wchar_t* name;
    DWORD value;
};
extern const PenSetting kPenSettings[6];

}  // namespace SetupUtil
