#include "setup/install/InstallFolder.h"

#include "setup/common/DriverPackages.h"
#include "setup/common/ProtectedFolder.h"
#include "setup/common/SetupBrand.h"
#include "setup/common/SetupFileSystem.h"
#include "setup/common/SetupFiles.h"
#include "setup/common/SetupPlaces.h"
#include "setup/common/SetupRegistry.h"
#include "setup/install/InstallSteps.h"

#include <vector>

namespace SetupUtil {
namespace {

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

bool BelowProgramFiles(const SetupContext& context, const std::wstring& folder)
{
    return IsBelowFolder(folder, context.places.programFilesDir);
}

// The folder an installation of this brand was registered in (the machine's keys, which
// only administrators may write).
bool IsPreviousInstallation(const SetupContext& context, const std::wstring& folder)
{
    std::wstring recorded;
    if (context.registry.ReadRegValue(InstallPathKey(context.brand), L"InstallPath", recorded) &&
        SamePath(recorded, folder))
        return true;
    return context.registry.ReadString(HKEY_LOCAL_MACHINE, UninstallKey(context.brand), L"InstallPath",
                                       RegView::Default, recorded) &&
           SamePath(recorded, folder);
}

// An existing installation folder is taken with what it holds when it is the previous
// installation, or when only administrators could have put anything into it.
bool MayHoldFiles(const SetupContext& context, const OpenedEntry& folder)
{
    if (IsPreviousInstallation(context, folder.Path()))
        return true;
    LocalMemory security = context.files.Security(folder);
    return security && OnlyAdministratorsMayChange(security.Get());
}

bool HoldsEntries(const OpenedEntry& folder)
{
    std::vector<FolderItem> items;
    return !ListOpenedFolder(folder, items) || !items.empty();
}

ExtractResult Failed(ExtractResult result, const std::wstring& path, std::wstring& failedPath)
{
    failedPath = path;
    return result;
}

}  // namespace

RootCheck CheckInstallFolder(const SetupContext& context, const std::wstring& folder)
{
    std::wstring at;
    if (CheckFoldersAbove(context.files, folder, context.places.programFilesDir, FoldersAbove::Look, at) ==
        FolderProtection::OthersMayChange)
        return RootCheck::OthersMayChange;
    if (BelowProgramFiles(context, folder))
        return RootCheck::Accepted;
    OpenedEntry entry = context.files.Open(folder, EntryUse::FolderLook);
    if (entry.Kind() == EntryKind::Folder && HoldsEntries(entry) && !MayHoldFiles(context, entry))
        return RootCheck::HoldsOtherFiles;
    return RootCheck::Accepted;
}

ExtractResult PrepareInstallFolder(const SetupContext& context, const std::wstring& folder, std::wstring& failedPath)
{
    const SetupFileSystem& files = context.files;
    std::wstring at;
    switch (CheckFoldersAbove(files, folder, context.places.programFilesDir, FoldersAbove::Make, at)) {
    case FolderProtection::Protected: break;
    case FolderProtection::IsLink: return Failed(ExtractResult::LinkFound, at, failedPath);
    case FolderProtection::OthersMayChange: return Failed(ExtractResult::FolderOpenToOthers, at, failedPath);
    case FolderProtection::NotCreated:
    case FolderProtection::AccessNotSet: return Failed(ExtractResult::FolderNotProtected, at, failedPath);
    }
    if (BelowProgramFiles(context, folder)) {
        // Program Files gives its own access list to what it holds.
        if (files.Open(folder, EntryUse::FolderLook).Kind() == EntryKind::Link)
            return Failed(ExtractResult::LinkFound, folder, failedPath);
        return ExtractResult::Done;
    }

    LocalMemory descriptor = ProtectedFolderDescriptor();
    if (!descriptor)
        return Failed(ExtractResult::FolderNotProtected, folder, failedPath);
    OpenedEntry entry = files.Open(folder, EntryUse::FolderSecure);
    if (entry.Kind() == EntryKind::Missing) {
        if (files.CreateFolder(folder, descriptor.Get()))
            return ExtractResult::Done;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return Failed(ExtractResult::FolderNotProtected, folder, failedPath);
        // Made by someone else meanwhile: taken like a folder that was there before.
        entry = files.Open(folder, EntryUse::FolderSecure);
    }
    if (entry.Kind() == EntryKind::Link)
        return Failed(ExtractResult::LinkFound, folder, failedPath);
    if (entry.Kind() != EntryKind::Folder)
        return Failed(ExtractResult::FolderNotProtected, folder, failedPath);

    // A folder of someone else's that holds files is left as it is. Once it is protected
    // nobody else can add to it: it is looked at once more, for what came in meanwhile.
    const bool mayHoldFiles = MayHoldFiles(context, entry);
    if (!mayHoldFiles && HoldsEntries(entry))
        return Failed(ExtractResult::FolderHoldsOtherFiles, folder, failedPath);
    if (files.SetSecurity(entry, descriptor.Get()) != ERROR_SUCCESS)
        return Failed(ExtractResult::FolderNotProtected, folder, failedPath);
    if (!mayHoldFiles && HoldsEntries(entry))
        return Failed(ExtractResult::FolderHoldsOtherFiles, folder, failedPath);
    switch (ProtectEverythingBelow(files, entry, at)) {
    case FolderProtection::Protected: return ExtractResult::Done;
    case FolderProtection::IsLink: return Failed(ExtractResult::LinkFound, at, failedPath);
    default: return Failed(ExtractResult::FolderNotProtected, at, failedPath);
    }
}

}  // namespace SetupUtil
