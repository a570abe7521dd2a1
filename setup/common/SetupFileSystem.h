#pragma once
// The file-system calls of the setup steps whose answers decide what a step does: what a
// path is (nothing, a file, a folder, a link), and a folder made or given an access list.
// The programs use SystemFiles; tests derive from it where their system cannot give the
// answer a real machine gives (Wine reports every file as archived, makes no links and
// keeps no access lists on files).
#include <windows.h>

#include <string>

namespace SetupUtil {

class SetupFileSystem {
public:
    virtual ~SetupFileSystem() = default;
    // GetFileAttributesW of the path itself (a link is not followed); INVALID_FILE_ATTRIBUTES
    // when nothing is there.
    virtual DWORD Attributes(const std::wstring& path) const = 0;
    // Creates the folder (its parent must exist) with the security descriptor's owner and
    // access list; false, with the reason in GetLastError, when it was not created.
    virtual bool CreateFolder(const std::wstring& folder, PSECURITY_DESCRIPTOR security) const = 0;
    // Gives an existing folder the descriptor's owner and access list, not inherited from the
    // folders above; the system's error code (ERROR_SUCCESS when it took).
    virtual DWORD SetFolderSecurity(const std::wstring& folder, PSECURITY_DESCRIPTOR security) const = 0;
};

class SystemFiles : public SetupFileSystem {
public:
    DWORD Attributes(const std::wstring& path) const override;
    bool CreateFolder(const std::wstring& folder, PSECURITY_DESCRIPTOR security) const override;
    DWORD SetFolderSecurity(const std::wstring& folder, PSECURITY_DESCRIPTOR security) const override;
};

// Something is there and it is not a folder, whatever its other attributes.
bool IsPlainFile(const SetupFileSystem& files, const std::wstring& path);
// The path is a link to elsewhere (a reparse point: symbolic link, junction, mount point).
bool IsLink(const SetupFileSystem& files, const std::wstring& path);

}  // namespace SetupUtil
