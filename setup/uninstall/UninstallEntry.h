#pragma once
// The installation as the uninstall entry records it, and the test that it is this
// brand's installation and may be removed.
#include <string>

#include "setup/common/SetupContext.h"

namespace SetupUtil {

struct UninstallEntry {
    std::wstring DisplayName;
    std::wstring DisplayVersion;
    std::wstring InstallDate;
    std::wstring Publisher;
    std::wstring InstallPath;
};

// Reads the REG_SZ values of HKEY_LOCAL_MACHINE "...\\Uninstall\\<project name>" (default
// view) in the registry's order, until the first value longer than 259 characters; false
// when the key cannot be opened.
bool ReadUninstallEntry(const SetupRegistry& registry, const std::wstring& projectName, UninstallEntry& entry);

// The entry belongs to this brand: usable brand names, and the entry's display name
// equals the brand's (exactly).
bool IsOwnEntry(const UninstallEntry& entry, const SetupBrand& brand);

// The folder may be removed as this brand's installation folder: an absolute local path
// (drive letter) whose last part is the project name and that is not the drive itself.
bool IsOwnInstallFolder(const std::wstring& folder, const SetupBrand& brand);

}  // namespace SetupUtil
