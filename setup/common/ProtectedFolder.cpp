#include "setup/common/ProtectedFolder.h"

#include "common/Util.h"
#include "setup/common/DiskObject.h"
#include "setup/common/SetupFileSystem.h"

#include <sddl.h>

namespace SetupUtil {

LocalMemory ProtectedFolderDescriptor()
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedFolderSecurity, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return LocalMemory();
    return LocalMemory(descriptor);
}

FolderProtection MakeProtectedFolder(const SetupFileSystem& files, const std::wstring& folder)
{
    if (folder.empty())
        return FolderProtection::NotCreated;
    LocalMemory descriptor = ProtectedFolderDescriptor();
    DWORD attributes = files.Attributes(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        std::wstring parent = CDiskObject::FolderPart(folder);
        if (!parent.empty() && !IsDirectory(parent))
            CreateDirectoryChain(parent);
        if (!descriptor)
            return FolderProtection::NotCreated;
        if (files.CreateFolder(folder, descriptor.Get()))
            return FolderProtection::Protected;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return FolderProtection::NotCreated;
        // Made by someone else meanwhile: taken like a folder that was there before.
        attributes = files.Attributes(folder);
    }
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FolderProtection::NotCreated;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return FolderProtection::IsLink;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FolderProtection::NotCreated;
    if (!descriptor || files.SetFolderSecurity(folder, descriptor.Get()) != ERROR_SUCCESS)
        return FolderProtection::AccessNotSet;
    return FolderProtection::Protected;
}

}  // namespace SetupUtil
