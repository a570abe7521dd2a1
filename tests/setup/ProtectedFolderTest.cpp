// Folders only administrators and the system may change: the access list a folder is made
// or given, what everything below it is given, which folders above an installation folder
// are taken, and what each kind of folder ends as. Read from what reaches the system: Wine
// keeps no access lists on files and makes no links but hard links, so the test file system
// records and answers where a real machine would; each test says what a real Windows run
// adds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "SetupTestSupport.h"
#include "common/Util.h"
#include "setup/common/ProtectedFolder.h"
#include "setup/common/SetupFiles.h"

using namespace SetupUtil;

namespace {

bool IsFolder(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A user's own folder: the user owns it and may do anything with it.
const wchar_t kUsersOwnFolder[] = L"O:S-1-5-21-1004336348-1177238915-682003330-1001"
                                  L"D:(A;OICI;FA;;;S-1-5-21-1004336348-1177238915-682003330-1001)(A;OICI;FA;;;SY)"
                                  L"(A;OICI;FA;;;BA)";

// The access list's entries of a recorded descriptor, by account.
std::map<std::wstring, AccessEntry> EntriesOf(const std::wstring& sddl)
{
    std::map<std::wstring, AccessEntry> out;
    for (const AccessEntry& e : ReadAccessList(sddl).entries)
        out[e.account] = e;
    return out;
}

}  // namespace

TEST(ProtectedFolder, AFolderIsMadeWithTheAccessListOfProgramFilesAndSoAreTheFoldersMadeAboveIt)
{
    // A real Windows run adds: the system itself keeps the lists recorded here.
    TempDir dir(L"protected");
    TestFiles files;
    const std::wstring folder = dir.File(L"Tools\\NorvexTablet");  // its parent does not exist yet
    ASSERT_EQ(MakeProtectedFolder(files, folder), FolderProtection::Protected);
    EXPECT_TRUE(IsFolder(folder));
    std::vector<TestFiles::Secured> secured = files.SecuredFolders();
    ASSERT_EQ(secured.size(), 2u);
    EXPECT_EQ(secured[0].folder, dir.File(L"Tools"));
    EXPECT_EQ(secured[1].folder, folder);
    for (const TestFiles::Secured& s : secured) {
        EXPECT_TRUE(s.created) << "made with its access list, never without one for a moment";
        EXPECT_EQ(s.security, secured[1].security);
    }

    AccessList list = ReadAccessList(secured[1].security);
    ASSERT_TRUE(list.valid) << WideToUtf8(secured[1].security);
    EXPECT_EQ(list.owner, L"Administrators");
    EXPECT_TRUE(list.isProtected) << "nothing is inherited from the folders above";
    const DWORD inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    const DWORD anyWrite = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                           FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    std::map<std::wstring, DWORD> granted;
    for (const AccessEntry& e : list.entries) {
        EXPECT_TRUE(e.allow) << WideToUtf8(e.account);
        EXPECT_EQ(e.flags & inherit, inherit) << WideToUtf8(e.account) << ": sub-folders and files get it too";
        granted[e.account] |= e.mask;
    }
    EXPECT_EQ(granted.size(), 3u);
    EXPECT_EQ(granted[L"SYSTEM"], static_cast<DWORD>(FILE_ALL_ACCESS));
    EXPECT_EQ(granted[L"Administrators"], static_cast<DWORD>(FILE_ALL_ACCESS));
    EXPECT_EQ(granted[L"Users"], static_cast<DWORD>(FILE_GENERIC_READ | FILE_GENERIC_EXECUTE));
    EXPECT_EQ(granted[L"Users"] & anyWrite, 0u);
}

TEST(ProtectedFolder, EachKindOfFolderEndsAsItMay)
{
    enum class Kind { Existing, ExistingLocked, Link, FileInPlace, CreationRefused };
    struct Case {
        const char* name;
        Kind kind;
        FolderProtection expected;
        bool recorded;  // the system was asked to make it or to give it the access list
    } const cases[] = {
        {"existing folder", Kind::Existing, FolderProtection::Protected, true},
        {"existing folder, access list refused", Kind::ExistingLocked, FolderProtection::AccessNotSet, true},
        {"link to elsewhere", Kind::Link, FolderProtection::IsLink, false},
        {"a file in its place", Kind::FileInPlace, FolderProtection::NotCreated, false},
        {"creation refused", Kind::CreationRefused, FolderProtection::NotCreated, true},
    };
    for (const Case& c : cases) {
        TempDir dir(L"protected_kind");
        TestFiles files;
        const std::wstring folder = dir.File(L"NorvexTablet");
        switch (c.kind) {
        case Kind::Existing: CreateDirectoryW(folder.c_str(), nullptr); break;
        case Kind::ExistingLocked:
            CreateDirectoryW(folder.c_str(), nullptr);
            files.RefuseAccessLists(ERROR_ACCESS_DENIED);
            break;
        case Kind::Link:
            CreateDirectoryW(folder.c_str(), nullptr);
            files.ReportAsLink(folder);
            break;
        case Kind::FileInPlace: ASSERT_TRUE(WriteWholeFile(folder, "a file")); break;
        case Kind::CreationRefused: files.RefuseFolderCreation(); break;
        }
        EXPECT_EQ(MakeProtectedFolder(files, folder), c.expected) << c.name;
        std::vector<TestFiles::Secured> secured = files.SecuredFolders();
        EXPECT_EQ(!secured.empty(), c.recorded) << c.name;
        if (!secured.empty()) {
            EXPECT_EQ(secured[0].created, c.kind == Kind::CreationRefused) << c.name;
            AccessList list = ReadAccessList(secured[0].security);
            EXPECT_TRUE(list.valid && list.isProtected && list.owner == L"Administrators") << c.name;
        }
    }
    TestFiles files;
    EXPECT_EQ(MakeProtectedFolder(files, L""), FolderProtection::NotCreated);
}

TEST(ProtectedFolder, AnExistingFolderIsGivenItsListThroughTheOpeningItWasCheckedBy)
{
    // A link put in the folder's place right after it was first looked at: whatever looks
    // at it again by name (a check, then the change by name) finds the link. A real Windows
    // run adds: the folder held open cannot be renamed or replaced in the first place.
    TempDir dir(L"protected_swap");
    TestFiles files;
    const std::wstring folder = dir.File(L"NorvexTablet");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    files.SwapInLinkAfterFirstLook(folder);
    EXPECT_EQ(MakeProtectedFolder(files, folder), FolderProtection::Protected);
    EXPECT_EQ(files.Looks(folder), 1);
    std::vector<TestFiles::Secured> secured = files.SecuredFolders();
    ASSERT_EQ(secured.size(), 1u);
    EXPECT_EQ(secured[0].kind, EntryKind::Folder) << "given to the folder that was opened and checked";
}

TEST(ProtectedFolder, OnlyAdministratorsMayChangeWhatGrantsOthersNoMoreThanReadingAndRunning)
{
    // Descriptors as Windows reports them (SDDL); the machine's own folders pass, a folder
    // made in a drive's root (which inherits the root's "Authenticated Users: Modify") and a
    // user's own folder do not.
    const std::wstring user = L"S-1-5-21-1004336348-1177238915-682003330-1001";
    const std::wstring installer = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    struct Case {
        const char* name;
        std::wstring sddl;
        bool onlyAdministrators;
    } const cases[] = {
        {"the protected folder's own list", kProtectedFolderSecurity, true},
        {"what is below a protected folder", kInheritedFolderSecurity, true},
        {"Program Files",
         L"O:" + installer + L"D:PAI(A;;FA;;;" + installer + L")(A;OICIIO;GA;;;" + installer +
             L")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)(A;;0x1200a9;;;BU)"
             L"(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;AC)(A;OICIIO;GXGR;;;AC)",
         true},
        {"owned by the system, others denied writing", L"O:SYD:(D;;FW;;;WD)(A;;FA;;;SY)(A;;0x1200a9;;;WD)", true},
        {"a folder an administrator made in a drive's root",
         L"O:BAD:AI(A;ID;FA;;;BA)(A;OICIIOID;GA;;;BA)(A;ID;FA;;;SY)(A;OICIIOID;GA;;;SY)(A;OICIID;0x1200a9;;;BU)"
         L"(A;ID;0x1301bf;;;AU)(A;OICIIOID;SDGXGWGR;;;AU)",
         false},
        {"a user's own folder", kUsersOwnFolder, false},
        {"owned by a user, administrators only listed", L"O:" + user + L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false},
        {"no owner", L"D:P(A;OICI;FA;;;BA)", false},
        {"users may add folders", L"O:BAD:P(A;;FA;;;BA)(A;;0x1200ad;;;BU)", false},
        {"users may delete it", L"O:BAD:P(A;;FA;;;BA)(A;;0x1200a9;;;BU)(A;;SD;;;BU)", false},
        {"users may change its list", L"O:BAD:P(A;;FA;;;BA)(A;;WD;;;BU)", false},
        {"users may take it", L"O:BAD:P(A;;FA;;;BA)(A;;WO;;;BU)", false},
        {"everyone may write (generic)", L"O:BAD:P(A;;FA;;;BA)(A;;GW;;;WD)", false},
        {"a user may delete what it holds", L"O:BAD:P(A;;FA;;;BA)(A;;0x1200e9;;;" + user + L")", false},
        {"a user's right only for what is made below", L"O:BAD:P(A;;FA;;;BA)(A;OICIIO;GA;;;" + user + L")", true},
    };
    for (const Case& c : cases) {
        LocalMemory descriptor = SecurityFromText(c.sddl.c_str());
        ASSERT_TRUE(descriptor) << c.name;
        EXPECT_EQ(OnlyAdministratorsMayChange(descriptor.Get()), c.onlyAdministrators) << c.name;
    }
    EXPECT_FALSE(OnlyAdministratorsMayChange(nullptr));

    // No access list at all (a null one): everybody may do anything.
    SECURITY_DESCRIPTOR open = {};
    ASSERT_TRUE(InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION));
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(administrators);
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&open, administrators, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE));
    EXPECT_FALSE(OnlyAdministratorsMayChange(&open));
}

TEST(ProtectedFolder, EverythingBelowAProtectedFolderIsOwnedByTheAdministratorsAndInheritsItsList)
{
    // What a user left in a folder before it was protected. A real Windows run adds: the
    // owners and lists take effect, and a user's open handles keep only what they had.
    TempDir dir(L"protected_tree");
    TestFiles files;
    const std::wstring folder = dir.File(L"NorvexTablet");
    CreateDirectoryChain(folder + L"\\sub\\deeper");
    CreateDirectoryChain(folder + L"\\empty");
    for (const wchar_t* file : {L"run.bat", L"sub\\tool.exe", L"sub\\deeper\\x.dll"})
        ASSERT_TRUE(WriteWholeFile(folder + L"\\" + file, "planted"));
    OpenedEntry top = files.Open(folder, EntryUse::FolderSecure);
    ASSERT_EQ(top.Kind(), EntryKind::Folder);
    std::wstring at = L"untouched";
    EXPECT_EQ(ProtectEverythingBelow(files, top, at), FolderProtection::Protected);

    std::vector<TestFiles::Secured> secured = files.SecuredFolders();
    const std::vector<std::wstring> below = {L"run.bat",    L"sub",          L"sub\\tool.exe",
                                             L"sub\\deeper", L"sub\\deeper\\x.dll", L"empty"};
    ASSERT_EQ(secured.size(), below.size());
    auto indexOf = [&](const std::wstring& relative) {
        for (size_t i = 0; i < secured.size(); ++i)
            if (_wcsicmp(secured[i].folder.c_str(), (folder + L"\\" + relative).c_str()) == 0)
                return static_cast<int>(i);
        return -1;
    };
    for (const std::wstring& relative : below) {
        const int i = indexOf(relative);
        ASSERT_GE(i, 0) << WideToUtf8(relative);
        const bool isFolder = IsFolder(folder + L"\\" + relative);
        EXPECT_EQ(secured[i].kind, isFolder ? EntryKind::Folder : EntryKind::File) << WideToUtf8(relative);
        EXPECT_FALSE(secured[i].created);
        EXPECT_EQ(files.Looks(folder + L"\\" + relative), 1) << WideToUtf8(relative) << ": opened once";
        AccessList list = ReadAccessList(secured[i].security);
        ASSERT_TRUE(list.valid) << WideToUtf8(secured[i].security);
        EXPECT_EQ(list.owner, L"Administrators") << WideToUtf8(relative);
        EXPECT_FALSE(list.isProtected) << WideToUtf8(relative) << ": inherits the folder's list";
        std::map<std::wstring, AccessEntry> entries = EntriesOf(secured[i].security);
        ASSERT_EQ(entries.size(), 3u) << WideToUtf8(relative);
        EXPECT_EQ(entries[L"Users"].mask, static_cast<DWORD>(FILE_GENERIC_READ | FILE_GENERIC_EXECUTE));
        for (const auto& [account, e] : entries) {
            EXPECT_TRUE(e.allow && (e.flags & INHERITED_ACE)) << WideToUtf8(account);
            EXPECT_EQ((e.flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) != 0, isFolder) << WideToUtf8(account);
        }
    }
    // A folder is given its list before anything in it is opened.
    EXPECT_LT(indexOf(L"sub"), indexOf(L"sub\\tool.exe"));
    EXPECT_LT(indexOf(L"sub\\deeper"), indexOf(L"sub\\deeper\\x.dll"));
}

TEST(ProtectedFolder, TheWalkBelowStopsAtALinkAndAtAnEntryThatCannotBeGivenItsList)
{
    // Wine makes hard links (a file with two names) but no other links: a junction is
    // reported by the test file system. A real Windows run adds: the junction itself.
    enum class Kind { Junction, HardLink, Refused, SwappedAfterItsLook };
    struct Case {
        const char* name;
        Kind kind;
        const wchar_t* entry;  // below the folder
        FolderProtection expected;
    } const cases[] = {
        {"a junction", Kind::Junction, L"sub", FolderProtection::IsLink},
        {"a second name of a file elsewhere", Kind::HardLink, L"sub\\tool.exe", FolderProtection::IsLink},
        {"an entry whose list is refused", Kind::Refused, L"sub\\tool.exe", FolderProtection::AccessNotSet},
        {"a link put in place once it was looked at", Kind::SwappedAfterItsLook, L"sub", FolderProtection::Protected},
    };
    for (const Case& c : cases) {
        TempDir dir(L"protected_stop");
        TestFiles files;
        const std::wstring folder = dir.File(L"NorvexTablet");
        const std::wstring entry = folder + L"\\" + c.entry;
        CreateDirectoryChain(folder + L"\\sub\\deeper");
        ASSERT_TRUE(WriteWholeFile(folder + L"\\sub\\deeper\\x.dll", "planted"));
        const std::wstring elsewhere = dir.File(L"elsewhere.exe");
        ASSERT_TRUE(WriteWholeFile(elsewhere, "someone else's"));
        switch (c.kind) {
        case Kind::Junction: files.ReportAsLink(entry); break;
        case Kind::HardLink: ASSERT_TRUE(CreateHardLinkW(entry.c_str(), elsewhere.c_str(), nullptr)); break;
        case Kind::Refused:
            ASSERT_TRUE(WriteWholeFile(entry, "planted"));
            files.RefuseAccessLists(ERROR_ACCESS_DENIED, entry);
            break;
        case Kind::SwappedAfterItsLook: files.SwapInLinkAfterFirstLook(entry); break;
        }
        OpenedEntry top = files.Open(folder, EntryUse::FolderSecure);
        std::wstring at;
        EXPECT_EQ(ProtectEverythingBelow(files, top, at), c.expected) << c.name;
        if (c.expected != FolderProtection::Protected) {
            EXPECT_TRUE(_wcsicmp(at.c_str(), entry.c_str()) == 0) << c.name << ": " << WideToUtf8(at);
        }
        for (const TestFiles::Secured& s : files.SecuredFolders()) {
            EXPECT_NE(s.kind, EntryKind::Link) << c.name << ": " << WideToUtf8(s.folder);
            if (c.kind == Kind::Junction) {
                EXPECT_FALSE(IsBelowFolder(s.folder, entry)) << c.name << ": nothing through the junction";
            }
        }
        EXPECT_EQ(ReadWholeFile(elsewhere), "someone else's") << c.name;
    }
}

TEST(ProtectedFolder, FoldersAboveAreTakenWhenOnlyAdministratorsMayChangeThem)
{
    // A real Windows run adds: the owners and lists the test file system reports here are
    // read from the folders themselves.
    TempDir dir(L"protected_above");
    const std::wstring a = dir.File(L"A"), b = dir.File(L"A\\B"), c = dir.File(L"A\\B\\C");
    const std::wstring folder = c + L"\\NorvexTablet";
    const std::wstring drive = dir.Path().substr(0, 2);
    const wchar_t* const aModifiable =
        L"O:BAD:AI(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)(A;ID;0x1301bf;;;AU)";
    enum class Setup { Plain, UsersOwnA, ModifiableB, LinkA, FileInPlaceOfB, TakenAandB, UsersOwnDriveRoot };
    struct Case {
        const char* name;
        Setup setup;
        FoldersAbove mode;
        FolderProtection expected;
        std::wstring at;
    } const cases[] = {
        {"administrators' folders", Setup::Plain, FoldersAbove::Look, FolderProtection::Protected, L""},
        {"a user's own folder", Setup::UsersOwnA, FoldersAbove::Look, FolderProtection::OthersMayChange, a},
        {"a folder others may modify", Setup::ModifiableB, FoldersAbove::Make, FolderProtection::OthersMayChange, b},
        {"a link", Setup::LinkA, FoldersAbove::Look, FolderProtection::IsLink, a},
        {"a file in place of a folder", Setup::FileInPlaceOfB, FoldersAbove::Make, FolderProtection::NotCreated, b},
        {"Program Files and those above it", Setup::TakenAandB, FoldersAbove::Look, FolderProtection::Protected, L""},
        {"the drive's root", Setup::UsersOwnDriveRoot, FoldersAbove::Look, FolderProtection::Protected, L""},
    };
    for (const Case& k : cases) {
        RemoveTree(a);
        TestFiles files;
        std::wstring accepted;
        if (k.setup == Setup::FileInPlaceOfB) {
            CreateDirectoryChain(a);
            ASSERT_TRUE(WriteWholeFile(b, "file"));
        } else {
            CreateDirectoryChain(c);
        }
        switch (k.setup) {
        case Setup::UsersOwnA: files.ReportSecurity(a, kUsersOwnFolder); break;
        case Setup::ModifiableB: files.ReportSecurity(b, aModifiable); break;
        case Setup::LinkA: files.ReportAsLink(a); break;
        case Setup::TakenAandB:
            files.ReportSecurity(a, kUsersOwnFolder);
            files.ReportSecurity(b, kUsersOwnFolder);
            accepted = b;
            break;
        case Setup::UsersOwnDriveRoot: files.ReportSecurity(drive + L"\\", kUsersOwnFolder); break;
        default: break;
        }
        std::wstring at = L"untouched";
        EXPECT_EQ(CheckFoldersAbove(files, folder, accepted, k.mode, at), k.expected) << k.name;
        if (!k.at.empty()) {
            EXPECT_EQ(at, k.at) << k.name;
        }
        EXPECT_TRUE(files.SecuredFolders().empty()) << k.name << ": existing folders are only looked at";
        EXPECT_EQ(files.Looks(drive + L"\\"), 0) << k.name;
    }

    // Missing folders: looked at, nothing is made; made, each with the protected list.
    RemoveTree(a);
    CreateDirectoryChain(a);
    TestFiles files;
    std::wstring at;
    EXPECT_EQ(CheckFoldersAbove(files, folder, L"", FoldersAbove::Look, at), FolderProtection::Protected);
    EXPECT_FALSE(IsFolder(b));
    EXPECT_TRUE(files.SecuredFolders().empty());
    EXPECT_EQ(CheckFoldersAbove(files, folder, L"", FoldersAbove::Make, at), FolderProtection::Protected);
    EXPECT_TRUE(IsFolder(c));
    EXPECT_FALSE(IsFolder(folder)) << "the folder itself is not one of those above it";
    std::vector<TestFiles::Secured> secured = files.SecuredFolders();
    ASSERT_EQ(secured.size(), 2u);
    EXPECT_EQ(secured[0].folder, b);
    EXPECT_EQ(secured[1].folder, c);
    for (const TestFiles::Secured& s : secured) {
        EXPECT_TRUE(s.created);
        EXPECT_EQ(s.security, secured[0].security);
        AccessList list = ReadAccessList(s.security);
        EXPECT_TRUE(list.valid && list.isProtected && list.owner == L"Administrators");
    }
}
