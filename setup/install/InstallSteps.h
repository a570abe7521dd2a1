#pragma once
// What the installer does to the machine besides unpacking its files: the clean-up of
// earlier releases, the removal of the previous installation, the registration (uninstall
// entry, shortcuts, autostart) and the driver step (driver packages, WinTab library,
// system pen settings, installation path).
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "setup/common/SetupContext.h"
#include "setup/install/PayloadExtract.h"

namespace SetupUtil {

class ToolRunner;

struct InstallOptions {
    bool desktopShortcut = true;
    bool taskbarPin = true;
    bool startAtLogon = true;
};

// The steps of an installation after which the machine is in a new state, in the order they
// are carried out; a step the options leave out is not carried out.
enum class InstallStep {
    PreviousInstallationRemoved,  // worker: its removal tools ended (or the wait gave up)
    PayloadUnpacked,              // worker: the last payload file is written
    UninstallEntryWritten,
    DesktopShortcutMade,
    MenuShortcutsMade,
    ProgramPinned,
    RunValueWritten,              // the worker's last step
    DriverPackageStarted,         // user-interface thread: the driver step
    WinTabLibrariesPlaced,
    DeviceConsoleStarted,
    PenSettingsWritten,
    InstallPathWritten,
    PayloadCopiesDeleted,         // the installation's last step
};
// Told each step once it is carried out, on the thread that carried it out, before the
// next step begins.
using InstallStepReport = std::function<void(InstallStep)>;

// Why the installation stopped, and the file or folder concerned (may be empty).
struct InstallFailure {
    ExtractResult result = ExtractResult::Done;
    std::wstring path;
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
                          uint64_t payloadBytes, const InstallStepReport& report = {});

// The driver step: WinUSB package batch, WinTab library, virtual HID device, system pen
// settings, installation path; then the payload's WinTab copies are deleted. A WinTab
// library that cannot be placed stops the step there: FileFailed with the file that could
// not be written, or FolderNotProtected with the records' folder (Done otherwise).
InstallFailure InstallDrivers(const SetupContext& context, const std::wstring& folder, ToolRunner& tools,
                              const InstallStepReport& report = {});

// The system pen settings written by the driver step: (root, key, value name, data).
struct PenSetting {
    HKEY root;
    const wchar_t* key;
    const wchar_t* name;
    DWORD value;
};
extern const PenSetting kPenSettings[6];

}  // namespace SetupUtil
