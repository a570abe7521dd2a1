#include "setup/common/SetupFileSystem.h"

#include <aclapi.h>

namespace SetupUtil {

DWORD SystemFiles::Attributes(const std::wstring& path) const
{
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
}

bool SystemFiles::CreateFolder(const std::wstring& folder, PSECURITY_DESCRIPTOR security) const
{
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), security, FALSE};
    return CreateDirectoryW(folder.c_str(), &attributes) != FALSE;
}

DWORD SystemFiles::SetFolderSecurity(const std::wstring& folder, PSECURITY_DESCRIPTOR security) const
{
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    if (!GetSecurityDescriptorDacl(security, &present, &dacl, &defaulted) || !present || !dacl ||
        !GetSecurityDescriptorOwner(security, &owner, &defaulted) || !owner)
        return ERROR_INVALID_SECURITY_DESCR;
    return SetNamedSecurityInfoW(const_cast<wchar_t*>(folder.c_str()), SE_FILE_OBJECT,
                                 OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                     PROTECTED_DACL_SECURITY_INFORMATION,
                                 owner, nullptr, dacl, nullptr);
}

bool SystemFiles::CopyOver(const std::wstring& source, const std::wstring& target) const
{
    return CopyFileW(source.c_str(), target.c_str(), FALSE) != FALSE;
}

bool SystemFiles::MoveAtRestart(const std::wstring& source, const std::wstring& target) const
{
    if (target.empty())
        return MoveFileExW(source.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
    return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) !=
           FALSE;
}

bool IsPlainFile(const SetupFileSystem& files, const std::wstring& path)
{
    DWORD attributes = files.Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLink(const SetupFileSystem& files, const std::wstring& path)
{
    DWORD attributes = files.Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace SetupUtil
