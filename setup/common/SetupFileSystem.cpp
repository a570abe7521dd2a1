#include "setup/common/SetupFileSystem.h"

#include <aclapi.h>

#include <cstddef>

namespace SetupUtil {
namespace {

// What an opened handle is: a reparse point or a file with other names is a link.
EntryKind KindOf(HANDLE handle)
{
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof(tag)))
        return EntryKind::Unreadable;
    if (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return EntryKind::Link;
    if (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return EntryKind::Folder;
    FILE_STANDARD_INFO standard = {};
    if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof(standard)))
        return EntryKind::Unreadable;
    return standard.NumberOfLinks > 1 ? EntryKind::Link : EntryKind::File;
}

}  // namespace

DWORD SystemFiles::Attributes(const std::wstring& path) const
{
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
}

OpenedEntry SystemFiles::Open(const std::wstring& path, EntryUse use) const
{
    // Folders are held without FILE_SHARE_DELETE: nobody renames or removes them meanwhile.
    DWORD access = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    switch (use) {
    case EntryUse::FolderLook: access |= READ_CONTROL | FILE_LIST_DIRECTORY | FILE_TRAVERSE; break;
    case EntryUse::FolderSecure:
        access |= READ_CONTROL | FILE_LIST_DIRECTORY | FILE_TRAVERSE | WRITE_DAC | WRITE_OWNER;
        break;
    case EntryUse::FileSecure: access |= READ_CONTROL | WRITE_DAC | WRITE_OWNER; break;
    case EntryUse::FileReplace:
        access |= DELETE | FILE_WRITE_ATTRIBUTES;
        share |= FILE_SHARE_DELETE;
        break;
    case EntryUse::FileRead:
        access |= GENERIC_READ;
        share |= FILE_SHARE_DELETE;
        break;
    }
    UniqueHandle handle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) {
        DWORD error = GetLastError();
        EntryKind kind = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EntryKind::Missing
                                                                                          : EntryKind::Unreadable;
        SetLastError(error);
        return OpenedEntry(path, kind, UniqueHandle());
    }
    EntryKind kind = KindOf(handle.Get());
    return OpenedEntry(path, kind, std::move(handle));
}

bool SystemFiles::CreateFolder(const std::wstring& folder, PSECURITY_DESCRIPTOR security) const
{
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), security, FALSE};
    return CreateDirectoryW(folder.c_str(), &attributes) != FALSE;
}

OpenedEntry SystemFiles::CreateNewFile(const std::wstring& path, PSECURITY_DESCRIPTOR security) const
{
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), security, FALSE};
    UniqueHandle handle(CreateFileW(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, &attributes, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle)
        return OpenedEntry(path, EntryKind::Unreadable, UniqueHandle());
    EntryKind kind = KindOf(handle.Get());
    return OpenedEntry(path, kind, std::move(handle));
}

LocalMemory SystemFiles::Security(const OpenedEntry& entry) const
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!entry.Handle() ||
        GetSecurityInfo(entry.Handle(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                        nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return LocalMemory();
    return LocalMemory(descriptor);
}

DWORD SystemFiles::SetSecurity(const OpenedEntry& entry, PSECURITY_DESCRIPTOR security) const
{
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!entry.Handle())
        return ERROR_INVALID_HANDLE;
    if (!GetSecurityDescriptorDacl(security, &present, &dacl, &defaulted) || !present || !dacl ||
        !GetSecurityDescriptorOwner(security, &owner, &defaulted) || !owner ||
        !GetSecurityDescriptorControl(security, &control, &revision))
        return ERROR_INVALID_SECURITY_DESCR;
    const SECURITY_INFORMATION inheritance =
        (control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION;
    return SetSecurityInfo(entry.Handle(), SE_FILE_OBJECT,
                           OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | inheritance, owner, nullptr, dacl,
                           nullptr);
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

bool ListOpenedFolder(const OpenedEntry& folder, std::vector<FolderItem>& items)
{
    items.clear();
    if (folder.Kind() != EntryKind::Folder || !folder.Handle())
        return false;
    std::vector<LONGLONG> buffer(64 * 1024 / sizeof(LONGLONG));
    const size_t size = buffer.size() * sizeof(LONGLONG);
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    for (;;) {
        if (!GetFileInformationByHandleEx(folder.Handle(), kind, buffer.data(), static_cast<DWORD>(size)))
            return GetLastError() == ERROR_NO_MORE_FILES;
        kind = FileIdBothDirectoryInfo;
        // Each record is checked against the buffer before it is read.
        size_t offset = 0;
        for (;;) {
            const size_t nameAt = offset + offsetof(FILE_ID_BOTH_DIR_INFO, FileName);
            if (nameAt > size)
                return false;
            const auto* record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes + offset);
            const size_t length = record->FileNameLength;
            if (length % sizeof(wchar_t) != 0 || length > size - nameAt)
                return false;
            std::wstring name(record->FileName, length / sizeof(wchar_t));
            if (!name.empty() && name != L"." && name != L"..")
                items.push_back({name, (record->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
            if (record->NextEntryOffset == 0)
                break;
            if (record->NextEntryOffset > size - offset)
                return false;
            offset += record->NextEntryOffset;
        }
    }
}

bool DeleteOpenedFile(const OpenedEntry& file)
{
    if (file.Kind() != EntryKind::File || !file.Handle())
        return false;
    FILE_BASIC_INFO basic = {};
    if (!GetFileInformationByHandleEx(file.Handle(), FileBasicInfo, &basic, sizeof(basic)))
        return false;
    if (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) {
        basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        if (basic.FileAttributes == 0)
            basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (!SetFileInformationByHandle(file.Handle(), FileBasicInfo, &basic, sizeof(basic)))
            return false;
    }
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(file.Handle(), FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

}  // namespace SetupUtil
