#pragma once
// The file-system calls of the setup steps whose answers decide what a step does: what a
// path is (nothing, a file, a folder, a link), an entry opened once without following a link
// (its kind read from what was opened, and the step's work done on that very handle), its
// owner and access list read and set, a folder or file made with one, and a system file
// replaced now or when Windows starts next.
// The programs use SystemFiles; tests derive from it where their system cannot give the
// answer a real machine gives (Wine makes no links, keeps no access lists on files and lets
// no loaded library hold its file).
#include <windows.h>

#include <string>
#include <vector>

#include "setup/common/ScopedHandles.h"

namespace SetupUtil {

// What an opened entry is.
enum class EntryKind {
    Missing,     // nothing of that name (or its folder is missing)
    Folder,
    File,
    Link,        // a link to elsewhere: a reparse point (symbolic link, junction, mount point),
                 // or a file that has other names as well (a hard link)
    Unreadable,  // something is there, but it could not be opened for the use
};

// What an entry is opened for, and what it is expected to be (what was opened may still be
// anything: the kind says).
enum class EntryUse {
    FolderLook,    // a folder: its owner and access list, and its names
    FolderSecure,  // as FolderLook, and it is given an owner and an access list
    FileSecure,    // a file: it is given an owner and an access list
    FileReplace,   // a file: its attributes cleared and the file deleted
    FileRead,      // a file's bytes
};

// An entry opened once, without following a link, and what was opened (the handle is
// closed with the object). A folder is opened so that nobody may rename or remove it while
// it is held.
class OpenedEntry {
public:
    OpenedEntry() = default;
    OpenedEntry(std::wstring path, EntryKind kind, UniqueHandle handle)
        : path_(std::move(path)), kind_(kind), handle_(std::move(handle))
    {
    }
    const std::wstring& Path() const { return path_; }
    EntryKind Kind() const { return kind_; }
    HANDLE Handle() const { return handle_.Get(); }
    UniqueHandle ReleaseHandle() { return std::move(handle_); }

private:
    std::wstring path_;
    EntryKind kind_ = EntryKind::Missing;
    UniqueHandle handle_;
};

class SetupFileSystem {
public:
    virtual ~SetupFileSystem() = default;
    // GetFileAttributesW of the path itself (a link is not followed); INVALID_FILE_ATTRIBUTES
    // when nothing is there.
    virtual DWORD Attributes(const std::wstring& path) const = 0;
    // Opens the entry itself (a link is opened as such, never followed) for the use, and
    // tells what was opened.
    virtual OpenedEntry Open(const std::wstring& path, EntryUse use) const = 0;
    // Creates the folder (its parent must exist) with the security descriptor's owner and
    // access list; false, with the reason in GetLastError, when it was not created.
    virtual bool CreateFolder(const std::wstring& folder, PSECURITY_DESCRIPTOR security) const = 0;
    // Creates a file where nothing is (it never opens what is there), with the descriptor's
    // owner (an access list it leaves out is inherited from the folder), opened for writing;
    // not File when it was not created (GetLastError says why).
    virtual OpenedEntry CreateNewFile(const std::wstring& path, PSECURITY_DESCRIPTOR security) const = 0;
    // The opened entry's owner and access list (empty when they cannot be read).
    virtual LocalMemory Security(const OpenedEntry& entry) const = 0;
    // Gives the opened entry the descriptor's owner and access list: protected from the
    // folders above when the descriptor says so, else with its entries marked inherited; the
    // system's error code (ERROR_SUCCESS when it took).
    virtual DWORD SetSecurity(const OpenedEntry& entry, PSECURITY_DESCRIPTOR security) const = 0;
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
    OpenedEntry Open(const std::wstring& path, EntryUse use) const override;
    bool CreateFolder(const std::wstring& folder, PSECURITY_DESCRIPTOR security) const override;
    OpenedEntry CreateNewFile(const std::wstring& path, PSECURITY_DESCRIPTOR security) const override;
    LocalMemory Security(const OpenedEntry& entry) const override;
    DWORD SetSecurity(const OpenedEntry& entry, PSECURITY_DESCRIPTOR security) const override;
    bool CopyOver(const std::wstring& source, const std::wstring& target) const override;
    bool MoveAtRestart(const std::wstring& source, const std::wstring& target) const override;
};

// Something is there and it is not a folder, whatever its other attributes.
bool IsPlainFile(const SetupFileSystem& files, const std::wstring& path);

// One name in a folder, and whether the folder's listing calls it a folder.
struct FolderItem {
    std::wstring name;
    bool folder = false;
};
// The entries of an opened folder (without "." and ".."), read from its handle; false when
// they cannot be read.
bool ListOpenedFolder(const OpenedEntry& folder, std::vector<FolderItem>& items);
// Deletes an opened file (opened for FileReplace) through its handle, read-only or not; false
// when the system refuses (a program that runs from it, for one).
bool DeleteOpenedFile(const OpenedEntry& file);

}  // namespace SetupUtil
