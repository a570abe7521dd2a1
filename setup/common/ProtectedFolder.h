#pragma once
// Folders that only administrators and the system may change, like Program Files: the
// elevated setup programs run tools and batch files from them, and the Run value and the
// finish page start programs of them. The access list: administrators and SYSTEM full
// control, users read and execute, for the folder, its sub-folders and its files; nothing
// inherited from the folders above; the administrators own the folder.
#include <string>

#include "setup/common/ScopedHandles.h"

namespace SetupUtil {

class SetupFileSystem;

constexpr wchar_t kProtectedFolderSecurity[] =
    L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// The descriptor above, owned (empty when the system cannot build it).
LocalMemory ProtectedFolderDescriptor();

enum class FolderProtection {
    Protected,     // the folder exists with the access list
    IsLink,        // the folder is a link to elsewhere: left alone
    NotCreated,    // it could not be made (or a file is in its place)
    AccessNotSet,  // it exists, but its access list could not be set
};

// Creates the folder with the access list (its parents as they come), or gives an existing
// folder the access list; a link is never followed nor changed.
FolderProtection MakeProtectedFolder(const SetupFileSystem& files, const std::wstring& folder);

}  // namespace SetupUtil
