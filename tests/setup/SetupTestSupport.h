#pragma once
// Helpers of the setup tests: a brand of their own per test, system places inside a test
// folder, the test payload, a window that records the engines' messages, the records of the
// stand-in tools, and registry reads in an explicit view.
#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "setup/common/SetupBrand.h"
#include "setup/common/SetupFileSystem.h"
#include "setup/common/SetupPlaces.h"
#include "setup/common/SetupRegistry.h"
#include "support/TempDir.h"
#include "support/Wait.h"

// A brand with names of its own: project "<base>_<pid>_<n>", display name "<project> Display".
SetupUtil::SetupBrand MakeTestBrand(const std::wstring& base = L"NvxSetupTest");
SetupUtil::SetupBrand MakeBrand(const std::wstring& brandWord, const std::wstring& project,
                                const std::wstring& display);

// Places inside root: Windows (with System32 and SysWOW64), Desktop, CommonDesktop,
// Programs, Roaming, Documents, Program Files, Temp; a 64-bit Windows 10.
SetupUtil::SetupPlaces MakeTestPlaces(const std::wstring& root);

// The file system as it is, but for what a test makes it say where this system cannot show
// it (Wine makes no links, keeps no access lists on files and lets no loaded library hold
// its file): paths reported as links (or as becoming links right after they were first
// looked at), owners and access lists, folders that cannot be made, entries that cannot be
// given an access list, and files that cannot be replaced because a program has them loaded.
// An entry reports the owner and access list last given to it, or one the test set, or else
// the protected folder's (only administrators may change it, as a machine's own folders).
// Every folder made and every entry given an access list is recorded with the descriptor's
// text (SDDL), every file made, and every move arranged for the next start of Windows is
// recorded instead of arranged (a test cannot restart the system). Paths are compared
// without regard to case, short forms as long ones.
class TestFiles : public SetupUtil::SystemFiles {
public:
    DWORD Attributes(const std::wstring& path) const override;
    SetupUtil::OpenedEntry Open(const std::wstring& path, SetupUtil::EntryUse use) const override;
    bool CreateFolder(const std::wstring& folder, PSECURITY_DESCRIPTOR security) const override;
    SetupUtil::OpenedEntry CreateNewFile(const std::wstring& path, PSECURITY_DESCRIPTOR security) const override;
    SetupUtil::LocalMemory Security(const SetupUtil::OpenedEntry& entry) const override;
    DWORD SetSecurity(const SetupUtil::OpenedEntry& entry, PSECURITY_DESCRIPTOR security) const override;
    bool CopyOver(const std::wstring& source, const std::wstring& target) const override;
    bool MoveAtRestart(const std::wstring& source, const std::wstring& target) const override;

    void ReportAsLink(const std::wstring& path);
    // A link takes the entry's place right after it was first looked at (opened, or its
    // attributes read): what that look opened stays what it was, every later look finds the link.
    void SwapInLinkAfterFirstLook(const std::wstring& path);
    // The owner and access list the entry has (SDDL) until it is given another.
    void ReportSecurity(const std::wstring& path, const std::wstring& sddl);
    // CreateFolder fails (ERROR_ACCESS_DENIED) without making anything.
    void RefuseFolderCreation() { refuseCreation_ = true; }
    // SetSecurity answers this error without changing anything (for every entry, or only
    // for `path` when one is given).
    void RefuseAccessLists(DWORD error, const std::wstring& path = std::wstring());
    // A program has the file loaded: CopyOver onto it fails (ERROR_SHARING_VIOLATION) until
    // it is let go.
    void HoldInUse(const std::wstring& path);
    void LetGo(const std::wstring& path);
    // MoveAtRestart fails (ERROR_ACCESS_DENIED) without arranging anything.
    void RefuseRestartMoves() { refuseRestartMoves_ = true; }

    struct RestartMove {
        std::wstring source;  // long forms
        std::wstring target;  // empty: source is deleted then
    };
    std::vector<RestartMove> RestartMoves() const;

    struct Secured {
        std::wstring folder;    // the folder, or the file, concerned
        std::wstring security;  // SDDL of owner and access list
        bool created;           // CreateFolder (else SetSecurity)
        SetupUtil::EntryKind kind = SetupUtil::EntryKind::Folder;  // what SetSecurity was given
    };
    // Every folder made and every entry given an access list, in order.
    std::vector<Secured> SecuredFolders() const;
    // Every file made by CreateNewFile (its owner's SDDL), in order.
    std::vector<Secured> MadeFiles() const;
    // How often the entry was looked at (opened, or its attributes read).
    int Looks(const std::wstring& path) const;

private:
    static std::wstring Key(const std::wstring& path);
    void Record(std::vector<Secured>& list, const std::wstring& path, PSECURITY_DESCRIPTOR security, bool created,
                SetupUtil::EntryKind kind) const;
    // What an entry was given is what it reports from now on.
    void Keep(const std::wstring& path, PSECURITY_DESCRIPTOR security) const;
    // Counts a look; whether the entry is a link now.
    bool LookIsLink(const std::wstring& key) const;

    std::set<std::wstring> links_, swapped_, inUse_;  // keys
    bool refuseCreation_ = false;
    bool refuseRestartMoves_ = false;
    DWORD securityError_ = ERROR_SUCCESS;
    std::wstring refusedEntry_;  // key; empty: every entry
    mutable std::mutex lock_;
    mutable std::map<std::wstring, std::wstring> security_;  // key -> SDDL
    mutable std::map<std::wstring, int> looks_;
    mutable std::vector<Secured> secured_, madeFiles_;
    mutable std::vector<RestartMove> restartMoves_;
};

// What an access list grants, read from a descriptor's text (SDDL).
struct AccessEntry {
    std::wstring account;  // "SYSTEM", "Administrators", "Users", "Everyone", "Authenticated Users", or the SID
    bool allow = false;
    DWORD mask = 0;
    BYTE flags = 0;  // inheritance flags
};
struct AccessList {
    bool valid = false;
    std::wstring owner;  // as account above
    bool isProtected = false;
    std::vector<AccessEntry> entries;
};
AccessList ReadAccessList(const std::wstring& sddl);

// The test payload built beside the test program.
const std::vector<uint8_t>& TestPayload();
std::wstring TestPayloadPath();

// A message-only window that records what the setup engines post to their target window:
// the progress, completion and failure messages of the installer's and the uninstaller's.
class EngineMessages : public MessageRecorder {
public:
    EngineMessages();
    // The recorded messages of that number, in arrival order.
    std::vector<RecordedMessage> Of(UINT message) const;
};

// One record of peer_setup_tool.
struct ToolRecord {
    std::wstring exe;
    std::wstring args;
    std::wstring folder;
    uint64_t start = 0;
    std::wstring parent;
    uint64_t parentStart = 0;
    uint64_t end = 0;
    std::wstring path;  // the program's full path
    // When the setup program started it: the batch file's interpreter for a tool a batch
    // file runs, else the tool itself.
    uint64_t launched() const;
};
std::vector<ToolRecord> ReadToolRecords(const std::wstring& log);
// The records in the order their programs were started by the setup program.
std::vector<ToolRecord> InLaunchOrder(std::vector<ToolRecord> records);

// Sets NORVEX_TOOL_LOG (and optionally NORVEX_TOOL_DELAY_MS, and NORVEX_TOOL_HOLD: the tool
// of that exe name never ends) for the programs this process starts while it lives.
class ToolEnvironment {
public:
    explicit ToolEnvironment(const std::wstring& log, DWORD delayMs = 0, const std::wstring& neverEndingTool = L"");
    ~ToolEnvironment();
};

// A value read in an explicit registry view (KEY_WOW64_32KEY or KEY_WOW64_64KEY).
struct RegValue {
    bool found = false;
    DWORD type = 0;
    std::vector<uint8_t> data;
    std::wstring Text() const;
    DWORD Dword() const;
};
RegValue ReadValueInView(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view);
bool KeyExistsInView(HKEY root, const std::wstring& key, REGSAM view);
void DeleteKeyInView(HKEY root, const std::wstring& key, REGSAM view);

// The files below a folder, as relative paths ("\\" separators) with their contents.
struct FileItem {
    std::wstring path;
    std::string bytes;
};
std::vector<FileItem> ListFiles(const std::wstring& folder);
std::vector<std::wstring> ListFolders(const std::wstring& folder);

// The entries of a ZIP archive in memory (files with contents, folders with empty bytes and
// a trailing "/").
struct ZipItem {
    std::string name;
    std::string bytes;
    bool folder = false;
};
std::vector<ZipItem> ReadZip(const std::vector<uint8_t>& archive);
// Builds a ZIP archive in memory from (name, bytes) pairs; a name ending in "/" is a folder.
std::vector<uint8_t> MakeZip(const std::vector<std::pair<std::string, std::string>>& entries);
