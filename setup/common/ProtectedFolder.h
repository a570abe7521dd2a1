#pragma once
// Folders that only administrators and the system may change, like Program Files: the
// elevated setup programs run tools and batch files from them, and the Run value and the
// finish page start programs of them. The access list: administrators and SYSTEM full
// control, users read and execute, for the folder, its sub-folders and its files; nothing
// inherited from the folders above; the administrators own the folder. Everything below
// such a folder is owned by the administrators and has the folder's list, inherited.
// Each entry is opened once without following a link, and what was opened is changed.
#include <string>

#include "setup/common/ScopedHandles.h"

namespace SetupUtil {

class OpenedEntry;
class SetupFileSystem;

constexpr wchar_t kProtectedFolderSecurity[] =
    L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
// What a sub-folder and a file below such a folder are given.
constexpr wchar_t kInheritedFolderSecurity[] =
    L"O:BAD:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;0x1200a9;;;BU)";
constexpr wchar_t kInheritedFileSecurity[] = L"O:BAD:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;0x1200a9;;;BU)";
// A file the setup programs make: the administrators own it, its access list is its folder's.
constexpr wchar_t kAdministratorsOwnSecurity[] = L"O:BA";

// The descriptor of a text (SDDL), owned (empty when the system cannot build it).
LocalMemory SecurityFromText(const wchar_t* sddl);
// The protected folder's descriptor.
LocalMemory ProtectedFolderDescriptor();

// Only the administrators, the system and the installer service own the entry and may
// change it: every other account's allowed entries that apply to it grant at most reading,
// listing and running (nobody else may add to it, rename, delete or replace it, or change
// its access list or owner). False without an owner or an access list.
bool OnlyAdministratorsMayChange(PSECURITY_DESCRIPTOR security);

enum class FolderProtection {
    Protected,        // the folder exists with the access list (or all is as it should be)
    IsLink,           // a link to elsewhere is in the way: left alone
    NotCreated,       // it could not be made (or a file is in its place)
    AccessNotSet,     // it exists, but its access list could not be set (or read)
    OthersMayChange,  // an existing folder that others than the administrators own or may change
};

// Creates the folder with the access list (the missing folders above it as well), or gives
// an existing folder the access list; a link is never followed nor changed.
FolderProtection MakeProtectedFolder(const SetupFileSystem& files, const std::wstring& folder);

// The folders above `folder` (a full path "X:\..."), from the one below the drive's root down
// to its parent. The drive's root, `accepted` and the folders above it are taken as they
// are; every other existing one must be a folder, no link, that only the administrators may
// change. Make: the missing ones are created with the access list (one made by someone else
// meanwhile is looked at like one that was there); Look: nothing is changed, and the first
// missing one ends the look. The first one that fails is named in `at`.
enum class FoldersAbove { Look, Make };
FolderProtection CheckFoldersAbove(const SetupFileSystem& files, const std::wstring& folder,
                                   const std::wstring& accepted, FoldersAbove mode, std::wstring& at);

// Gives every entry below the opened folder (opened for FolderSecure, which already has the
// access list) the administrators as owner and the folder's list, inherited: each entry is
// opened once without following a link, checked to be what the folder's listing says, given
// its list, and a sub-folder only then listed in turn. Stops at the first link (IsLink) and
// at the first entry that cannot be opened or given its list (AccessNotSet), named in `at`.
FolderProtection ProtectEverythingBelow(const SetupFileSystem& files, const OpenedEntry& folder, std::wstring& at);

}  // namespace SetupUtil
