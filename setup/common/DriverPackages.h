#pragma once
// The driver packages of an installation: the tablets' WinUSB package (installed and
// removed by the package's own batch files) and the virtual HID device of the vmulti
// package (installed and removed by the device console and the driver-package tool), the
// WinTab library in the system folders, and the installation-path key. Every tool starts
// elevated, with its own folder as working folder, and hidden.
#include <windows.h>

#include <string>

#include "setup/common/WinTabPlacement.h"

namespace SetupUtil {

class ToolRunner;
struct SetupContext;

// The key below HKEY_LOCAL_MACHINE (64-bit view) that holds "InstallPath".
class SetupBrand;
std::wstring InstallPathKey(const SetupBrand& brand);

// Names of the driver tools, their folders and their command lines.
struct DriverLayout {
    std::wstring folder;  // the installation folder
    std::wstring arch;    // "amd64" or "i386"

    std::wstring PackageFolder() const { return folder + L"\\driver\\PenCore\\" + arch; }
    std::wstring HidFolder() const { return folder + L"\\driver\\HID\\" + arch; }
    std::wstring InstallBatch() const { return PackageFolder() + L"\\quillriginstall.bat"; }
    std::wstring UninstallBatch() const { return PackageFolder() + L"\\quillriguninstall.bat"; }
    std::wstring DeviceConsole() const { return HidFolder() + L"\\devcon.exe"; }
    std::wstring PackageTool() const { return HidFolder() + L"\\DIFxCmd.exe"; }
};

constexpr wchar_t kDevconInstallArgs[] = L"INSTALL vmulti.inf norvex\\tablethid";
constexpr wchar_t kDevconRemoveArgs[] = L"remove norvex\\tablethid";
// "/u <folder>\vmulti.inf DRIVER_PACKAGE_FORCE DRIVER_PACKAGE_LEGACY_MODE DRIVER_PACKAGE_SILENT";
// the folder in its short form, quoted when it still holds a blank.
std::wstring PackageToolRemoveArgs(const std::wstring& toolFolder);

// Removes what an installation in `folder` installed beyond its files: the WinUSB
// package (uninstall batch), the WinTab library, the installation-path key, the virtual
// HID device and the vmulti package, in that order. Tools that are missing (no file of
// that name, whatever its attributes) are passed over; the started tools are left in
// `tools` for the caller to wait for. What became of the WinTab library is returned.
WinTabRemoval RemoveDriverPackages(const SetupContext& context, const std::wstring& folder, ToolRunner& tools);

}  // namespace SetupUtil
