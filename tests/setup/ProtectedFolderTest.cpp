// Folders only administrators and the system may change: the access list a folder is made
// or given (read from what reaches the system: Wine keeps no access lists on files and makes
// no links, so the test file system records and answers where a real machine would), and
// what each kind of folder ends as.
#include <gtest/gtest.h>

#include <map>

#include "SetupTestSupport.h"
#include "common/Util.h"
#include "setup/common/ProtectedFolder.h"

using namespace SetupUtil;

namespace {

bool IsFolder(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

TEST(ProtectedFolder, AFolderIsMadeWithTheAccessListOfProgramFiles)
{
    TempDir dir(L"protected");
    TestFiles files;
    const std::wstring folder = dir.File(L"Tools\\NorvexTablet");  // its parent does not exist yet
    ASSERT_EQ(MakeProtectedFolder(files, folder), FolderProtection::Protected);
    EXPECT_TRUE(IsFolder(folder));
    std::vector<TestFiles::Secured> secured = files.SecuredFolders();
    ASSERT_EQ(secured.size(), 1u);
    EXPECT_EQ(secured[0].folder, folder);
    EXPECT_TRUE(secured[0].created) << "made with its access list, never without one for a moment";

    AccessList list = ReadAccessList(secured[0].security);
    ASSERT_TRUE(list.valid) << WideToUtf8(secured[0].security);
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
