#include "setup/common/ProtectedFolder.h"

#include "setup/common/SetupFileSystem.h"
#include "setup/common/SetupFiles.h"

#include <sddl.h>

#include <vector>

namespace SetupUtil {
namespace {

// The installer service (NT SERVICE\TrustedInstaller), owner of the system's own folders.
constexpr wchar_t kInstallerServiceSid[] = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// Rights that change a folder or file, or its place: writing or adding to it, its
// attributes, deleting it or what it holds, its access list and its owner.
constexpr DWORD kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                                FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                GENERIC_ALL;

bool IsAdministration(PSID sid)
{
    if (IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid))
        return true;
    PSID installer = nullptr;
    if (!ConvertStringSidToSidW(kInstallerServiceSid, &installer))
        return false;
    LocalMemory owned(installer);
    return EqualSid(sid, installer) != FALSE;
}

// The folders from the one below the drive's root down to the parent of `folder`.
std::vector<std::wstring> FoldersOnTheWay(const std::wstring& folder)
{
    std::vector<std::wstring> way;
    if (folder.size() < 4 || folder[1] != L':' || folder[2] != L'\\')
        return way;
    for (size_t slash = folder.find(L'\\', 3); slash != std::wstring::npos; slash = folder.find(L'\\', slash + 1))
        way.push_back(folder.substr(0, slash));
    return way;
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

FolderProtection ProtectBelow(const SetupFileSystem& files, const OpenedEntry& folder,
                              PSECURITY_DESCRIPTOR folderSecurity, PSECURITY_DESCRIPTOR fileSecurity,
                              std::wstring& at)
{
    std::vector<FolderItem> items;
    if (!ListOpenedFolder(folder, items)) {
        at = folder.Path();
        return FolderProtection::AccessNotSet;
    }
    for (const FolderItem& item : items) {
        const std::wstring path = folder.Path() + L"\\" + item.name;
        OpenedEntry entry = files.Open(path, item.folder ? EntryUse::FolderSecure : EntryUse::FileSecure);
        const EntryKind expected = item.folder ? EntryKind::Folder : EntryKind::File;
        if (entry.Kind() == EntryKind::Missing)
            continue;  // gone meanwhile: only administrators may remove it now
        if (entry.Kind() == EntryKind::Link) {
            at = path;
            return FolderProtection::IsLink;
        }
        if (entry.Kind() != expected ||
            files.SetSecurity(entry, item.folder ? folderSecurity : fileSecurity) != ERROR_SUCCESS) {
            at = path;
            return FolderProtection::AccessNotSet;
        }
        if (item.folder) {
            FolderProtection below = ProtectBelow(files, entry, folderSecurity, fileSecurity, at);
            if (below != FolderProtection::Protected)
                return below;
        }
    }
    return FolderProtection::Protected;
}

}  // namespace

LocalMemory SecurityFromText(const wchar_t* sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return LocalMemory();
    return LocalMemory(descriptor);
}

LocalMemory ProtectedFolderDescriptor()
{
    return SecurityFromText(kProtectedFolderSecurity);
}

bool OnlyAdministratorsMayChange(PSECURITY_DESCRIPTOR security)
{
    if (!security || !IsValidSecurityDescriptor(security))
        return false;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    if (!GetSecurityDescriptorOwner(security, &owner, &defaulted) || !owner || !IsAdministration(owner))
        return false;
    if (!GetSecurityDescriptorDacl(security, &present, &dacl, &defaulted) || !present || !dacl)
        return false;  // no access list: everybody may do anything
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace))
            return false;
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        if (header->AceFlags & INHERIT_ONLY_ACE)
            continue;  // only for what is made below it
        switch (header->AceType) {
        case ACCESS_DENIED_ACE_TYPE:
        case ACCESS_DENIED_OBJECT_ACE_TYPE:
        case ACCESS_DENIED_CALLBACK_ACE_TYPE:
        case ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE: continue;  // takes rights away only
        case ACCESS_ALLOWED_ACE_TYPE: {
            const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
            if ((allowed->Mask & kChangeRights) && !IsAdministration(const_cast<DWORD*>(&allowed->SidStart)))
                return false;
            break;
        }
        default: return false;  // a kind of entry that may grant anything
        }
    }
    return true;
}

FolderProtection MakeProtectedFolder(const SetupFileSystem& files, const std::wstring& folder)
{
    if (folder.empty())
        return FolderProtection::NotCreated;
    LocalMemory descriptor = ProtectedFolderDescriptor();
    if (!descriptor)
        return FolderProtection::NotCreated;
    OpenedEntry entry = files.Open(folder, EntryUse::FolderSecure);
    if (entry.Kind() == EntryKind::Missing) {
        // The folders above it that are missing are made with the access list too.
        for (const std::wstring& above : FoldersOnTheWay(folder)) {
            if (files.Attributes(above) == INVALID_FILE_ATTRIBUTES)
                files.CreateFolder(above, descriptor.Get());
        }
        if (files.CreateFolder(folder, descriptor.Get()))
            return FolderProtection::Protected;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return FolderProtection::NotCreated;
        // Made by someone else meanwhile: taken like a folder that was there before.
        entry = files.Open(folder, EntryUse::FolderSecure);
    }
    switch (entry.Kind()) {
    case EntryKind::Link: return FolderProtection::IsLink;
    case EntryKind::Folder: break;
    case EntryKind::Unreadable: return FolderProtection::AccessNotSet;
    default: return FolderProtection::NotCreated;
    }
    return files.SetSecurity(entry, descriptor.Get()) == ERROR_SUCCESS ? FolderProtection::Protected
                                                                        : FolderProtection::AccessNotSet;
}

FolderProtection CheckFoldersAbove(const SetupFileSystem& files, const std::wstring& folder,
                                   const std::wstring& accepted, FoldersAbove mode, std::wstring& at)
{
    LocalMemory descriptor = ProtectedFolderDescriptor();
    if (!descriptor) {
        at = folder;
        return FolderProtection::NotCreated;
    }
    for (const std::wstring& above : FoldersOnTheWay(folder)) {
        const bool taken = !accepted.empty() && (SamePath(above, accepted) || IsBelowFolder(accepted, above));
        OpenedEntry entry = files.Open(above, EntryUse::FolderLook);
        if (entry.Kind() == EntryKind::Missing) {
            if (mode == FoldersAbove::Look)
                return FolderProtection::Protected;  // it, and everything below it, is made later
            if (files.CreateFolder(above, descriptor.Get()))
                continue;
            if (GetLastError() != ERROR_ALREADY_EXISTS) {
                at = above;
                return FolderProtection::NotCreated;
            }
            entry = files.Open(above, EntryUse::FolderLook);
        }
        if (taken)
            continue;
        at = above;
        switch (entry.Kind()) {
        case EntryKind::Folder: break;
        case EntryKind::Link: return FolderProtection::IsLink;
        case EntryKind::Unreadable: return FolderProtection::AccessNotSet;
        default: return FolderProtection::NotCreated;
        }
        LocalMemory security = files.Security(entry);
        if (!security)
            return FolderProtection::AccessNotSet;
        if (!OnlyAdministratorsMayChange(security.Get()))
            return FolderProtection::OthersMayChange;
    }
    at.clear();
    return FolderProtection::Protected;
}

FolderProtection ProtectEverythingBelow(const SetupFileSystem& files, const OpenedEntry& folder, std::wstring& at)
{
    LocalMemory folderSecurity = SecurityFromText(kInheritedFolderSecurity);
    LocalMemory fileSecurity = SecurityFromText(kInheritedFileSecurity);
    if (!folderSecurity || !fileSecurity) {
        at = folder.Path();
        return FolderProtection::AccessNotSet;
    }
    return ProtectBelow(files, folder, folderSecurity.Get(), fileSecurity.Get(), at);
}

}  // namespace SetupUtil
