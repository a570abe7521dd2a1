#pragma once
// The file-system calls of the setup steps whose answers decide what a step does: what a
// path is (nothing, a file, a folder, a link), a folder made or given an access list, and a
// system file replaced now or when Windows starts next. The programs use SystemFiles; tests
// derive from it where their system cannot give the answer a real machine gives (Wine
// makes no links, keeps no access lists on files and lets no loaded library hold its file).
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
    // Copies source over target (created or replaced); false, with the reason in
    // GetLastError, when target could not be written (a program may have it loaded).
    virtual bool CopyOver(const std::wstring& source, const std::wstring& target) const = 0;
    // Has Windows move source over target when it starts next (with an empty target:
    // delete source then, a file or a folder that is empty by then); false, with the
    // reason in GetLastError, when that could not be arranged.
    virtual bool MoveAtRestart(const std::wstring& source, const std::wstring& target) const = 0;
};

class SystemFiles : public SetupFileSystem {
public:
    DWORD Attributes(const std::wstring& path) const override;
    bool CreateFolder(const std::wstring& folder, PSECURITY_DESCRIPTOR security) const override;
    DWORD SetFolderSecurity(const std::wstring& folder, PSECURITY_DESCRIPTOR security) const override;
    bool CopyOver(const std::wstring& source, const std::wstring& target) const override;
    bool MoveAtRestart(const std::wstring& source, const std::wstring& target) const override;
};

// Something is there and it is not a folder, whatever its other attributes.
bool IsPlainFile(const SetupFileSystem& files, const std::wstring& path);
// The path is a link to elsewhere (a reparse point: symbolic link, junction, mount point).
bool IsLink(const SetupFileSystem& files, const std::wstring& path);

}  // namespace SetupUtil
