// The WinTab library in the system folders: another vendor's file is kept and put back
// whatever its attributes (at the next start of Windows when the system's file is in use),
// only our own file is ever deleted, an upgrade over our own keeps the original, and nothing
// is placed when the records cannot be protected; a file that cannot be placed is named.
#include <gtest/gtest.h>

#include "SetupTestSupport.h"
#include "common/Util.h"
#include "setup/common/SetupFiles.h"
#include "setup/common/WinTabPlacement.h"
#include "support/ArchiveFlag.h"

using namespace SetupUtil;

namespace {

class WinTabPlacementTest : public testing::Test {
protected:
    void SetUp() override
    {
        places = MakeTestPlaces(dir.Path());
        install = dir.File(L"install");
        CreateDirectoryChain(install + L"\\x64");
        CreateDirectoryChain(install + L"\\x86");
    }
    void Payload(const std::string& version)
    {
        ASSERT_TRUE(WriteWholeFile(install + L"\\x64\\wintab32.dll", "ours x64 " + version));
        ASSERT_TRUE(WriteWholeFile(install + L"\\x86\\wintab32.dll", "ours x86 " + version));
    }
    std::wstring System32() const { return places.windowsDir + L"\\System32\\wintab32.dll"; }
    std::wstring SysWow64() const { return places.windowsDir + L"\\SysWOW64\\wintab32.dll"; }
    bool Exists(const std::wstring& path) const { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    static bool SamePath(const std::wstring& a, const std::wstring& b)
    {
        return _wcsicmp(GetLongPath(a).c_str(), GetLongPath(b).c_str()) == 0;
    }

    TempDir dir{L"wintab"};
    TestFiles files;
    SetupPlaces places;
    std::wstring install;
};

}  // namespace

TEST_F(WinTabPlacementTest, AnotherVendorsFileIsKeptAndPutBackOursIsDeleted)
{
    ASSERT_TRUE(WriteWholeFile(System32(), "vendor x64"));  // SysWOW64 has none
    Payload("1");
    PlaceWinTabLibraries(places, files, install);
    EXPECT_EQ(ReadWholeFile(System32()), "ours x64 1");
    EXPECT_EQ(ReadWholeFile(SysWow64()), "ours x86 1");

    RemoveWinTabLibraries(places, files, install);
    EXPECT_EQ(ReadWholeFile(System32()), "vendor x64");
    EXPECT_FALSE(Exists(SysWow64()));
    EXPECT_FALSE(Exists(install + L"\\WinTab"));  // nothing of the records is left
}

TEST_F(WinTabPlacementTest, AnUpgradeOverOurOwnFileKeepsTheOriginalVendorsFile)
{
    ASSERT_TRUE(WriteWholeFile(System32(), "vendor x64"));
    ASSERT_TRUE(WriteWholeFile(SysWow64(), "vendor x86"));
    Payload("1");
    PlaceWinTabLibraries(places, files, install);
    Payload("2");  // a second installation without a removal in between
    PlaceWinTabLibraries(places, files, install);
    EXPECT_EQ(ReadWholeFile(System32()), "ours x64 2");

    RemoveWinTabLibraries(places, files, install);
    EXPECT_EQ(ReadWholeFile(System32()), "vendor x64");
    EXPECT_EQ(ReadWholeFile(SysWow64()), "vendor x86");
}

TEST_F(WinTabPlacementTest, AFileReplacedByOthersAfterTheInstallationIsLeftAlone)
{
    ASSERT_TRUE(WriteWholeFile(System32(), "vendor x64"));
    Payload("1");
    PlaceWinTabLibraries(places, files, install);
    ASSERT_TRUE(WriteWholeFile(System32(), "newer vendor x64"));
    ASSERT_TRUE(DeleteFileW(SysWow64().c_str()));

    RemoveWinTabLibraries(places, files, install);
    EXPECT_EQ(ReadWholeFile(System32()), "newer vendor x64");
    EXPECT_FALSE(Exists(SysWow64()));
}

TEST_F(WinTabPlacementTest, NoRecordMeansNotOursAndAMissingSourcePlacesNothing)
{
    ASSERT_TRUE(WriteWholeFile(System32(), "vendor x64"));
    RemoveWinTabLibraries(places, files, install);  // nothing was placed from this folder
    EXPECT_EQ(ReadWholeFile(System32()), "vendor x64");

    WinTabPlacement placement(files, install);
    EXPECT_FALSE(placement.Place(install + L"\\x64\\missing.dll", places.windowsDir + L"\\System32", L"System32"));
    EXPECT_EQ(ReadWholeFile(System32()), "vendor x64");

    places.is64BitSystem = false;  // a 32-bit Windows has only System32, for the 32-bit build
    Payload("1");
    PlaceWinTabLibraries(places, files, install);
    EXPECT_EQ(ReadWholeFile(System32()), "ours x86 1");
    EXPECT_FALSE(Exists(SysWow64()));
    RemoveWinTabLibraries(places, files, install);
    EXPECT_EQ(ReadWholeFile(System32()), "vendor x64");
}

TEST_F(WinTabPlacementTest, A64BitWindowsWithoutItsThirtyTwoBitSideGetsOnlyThe64BitFile)
{
    // WoW64 left out: no SysWOW64 folder, so no 32-bit program that could load a library.
    ASSERT_TRUE(RemoveDirectoryW((places.windowsDir + L"\\SysWOW64").c_str()));
    ASSERT_TRUE(WriteWholeFile(System32(), "vendor x64"));
    Payload("1");
    ASSERT_TRUE(PlaceWinTabLibraries(places, files, install));
    EXPECT_EQ(ReadWholeFile(System32()), "ours x64 1");
    EXPECT_FALSE(Exists(places.windowsDir + L"\\SysWOW64"));

    EXPECT_EQ(WinTabRemoval::Done, RemoveWinTabLibraries(places, files, install));
    EXPECT_EQ(ReadWholeFile(System32()), "vendor x64");
    EXPECT_FALSE(Exists(places.windowsDir + L"\\SysWOW64"));
}

TEST_F(WinTabPlacementTest, AVendorsFileWithoutTheArchiveFlagIsKeptAndPutBack)
{
    // A backup program has cleared the archive flag of the vendor's files; a copy keeps the
    // flags, so the kept copies have none either. Being there is being a file.
    ASSERT_TRUE(WriteWholeFile(System32(), "vendor x64"));
    ASSERT_TRUE(WriteWholeFile(SysWow64(), "vendor x86"));
    const WinTabPlacement records(files, install);
    ArchiveFlagCleared backup;
    for (const std::wstring& path : {System32(), SysWow64(), records.KeptFile(L"System32"), records.KeptFile(L"SysWOW64")})
        ASSERT_TRUE(backup.Clear(path));
    ASSERT_TRUE(ArchiveFlagCleared::LooksCleared(System32()));
    ASSERT_TRUE(ArchiveFlagCleared::LooksCleared(SysWow64()));
    Payload("1");
    ASSERT_TRUE(PlaceWinTabLibraries(places, files, install));
    EXPECT_EQ(ReadWholeFile(System32()), "ours x64 1");
    EXPECT_EQ(ReadWholeFile(records.KeptFile(L"System32")), "vendor x64");
    EXPECT_EQ(ReadWholeFile(records.KeptFile(L"SysWOW64")), "vendor x86");
    ASSERT_TRUE(ArchiveFlagCleared::LooksCleared(records.KeptFile(L"System32")));

    EXPECT_EQ(RemoveWinTabLibraries(places, files, install), WinTabRemoval::Done);
    EXPECT_EQ(ReadWholeFile(System32()), "vendor x64");
    EXPECT_EQ(ReadWholeFile(SysWow64()), "vendor x86");
}

TEST_F(WinTabPlacementTest, AVendorsFileGoesBackAtTheNextStartWhenTheSystemsFileIsInUse)
{
    // A drawing program has our System32 file loaded (Wine lets no loaded library hold its
    // file, so the test file system refuses the copy as Windows would); SysWOW64 is free.
    ASSERT_TRUE(WriteWholeFile(System32(), "vendor x64"));
    ASSERT_TRUE(WriteWholeFile(SysWow64(), "vendor x86"));
    Payload("1");
    ASSERT_TRUE(PlaceWinTabLibraries(places, files, install));
    const WinTabPlacement records(files, install);
    files.HoldInUse(System32());

    EXPECT_EQ(RemoveWinTabLibraries(places, files, install), WinTabRemoval::PutBackAtRestart);
    EXPECT_EQ(ReadWholeFile(SysWow64()), "vendor x86");
    EXPECT_FALSE(Exists(records.SlotFolder(L"SysWOW64")));
    // Ours stays loaded; the vendor's copy and the record of ours stay until Windows has
    // moved the copy into place, and then they go.
    EXPECT_EQ(ReadWholeFile(System32()), "ours x64 1");
    EXPECT_EQ(ReadWholeFile(records.KeptFile(L"System32")), "vendor x64");
    EXPECT_EQ(ReadWholeFile(records.PlacedFile(L"System32")), "ours x64 1");
    const std::vector<TestFiles::RestartMove> moves = files.RestartMoves();
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_TRUE(SamePath(moves[0].source, records.KeptFile(L"System32"))) << WideToUtf8(moves[0].source);
    EXPECT_TRUE(SamePath(moves[0].target, System32())) << WideToUtf8(moves[0].target);
    const std::wstring thenDeleted[] = {records.PlacedFile(L"System32"), records.SlotFolder(L"System32"),
                                        records.RecordsFolder()};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(SamePath(moves[i + 1].source, thenDeleted[i])) << WideToUtf8(moves[i + 1].source);
        EXPECT_TRUE(moves[i + 1].target.empty());
    }

    // Installed again before the restart, once the drawing program has let go: our old file
    // is recognised as ours, so the vendor's copy is never replaced by it.
    files.LetGo(System32());
    Payload("2");
    ASSERT_TRUE(PlaceWinTabLibraries(places, files, install));
    EXPECT_EQ(ReadWholeFile(System32()), "ours x64 2");
    EXPECT_EQ(ReadWholeFile(records.KeptFile(L"System32")), "vendor x64");
    EXPECT_EQ(RemoveWinTabLibraries(places, files, install), WinTabRemoval::Done);
    EXPECT_EQ(ReadWholeFile(System32()), "vendor x64");
}

TEST_F(WinTabPlacementTest, AVendorsFileThatCannotGoBackEvenAtTheNextStartIsKept)
{
    ASSERT_TRUE(WriteWholeFile(System32(), "vendor x64"));
    Payload("1");
    ASSERT_TRUE(PlaceWinTabLibraries(places, files, install));
    const WinTabPlacement records(files, install);
    files.HoldInUse(System32());
    files.RefuseRestartMoves();
    EXPECT_EQ(RemoveWinTabLibraries(places, files, install), WinTabRemoval::NotPutBack);
    EXPECT_EQ(ReadWholeFile(records.KeptFile(L"System32")), "vendor x64");
    EXPECT_EQ(ReadWholeFile(records.PlacedFile(L"System32")), "ours x64 1");
    EXPECT_TRUE(files.RestartMoves().empty());
}

TEST_F(WinTabPlacementTest, AFileThatCannotBePlacedIsNamed)
{
    // The vendor's System32 file is loaded by a drawing program: it is kept, and the
    // placement fails naming the file it could not write.
    ASSERT_TRUE(WriteWholeFile(System32(), "vendor x64"));
    files.HoldInUse(System32());
    Payload("1");
    WinTabResult result = PlaceWinTabLibraries(places, files, install);
    EXPECT_EQ(result.failure, WinTabFailure::NotWritten);
    EXPECT_TRUE(SamePath(GetLongPath(result.path), System32())) << WideToUtf8(result.path);
    EXPECT_EQ(ReadWholeFile(System32()), "vendor x64");
    EXPECT_EQ(ReadWholeFile(SysWow64()), "ours x86 1") << "placed before System32";

    // A payload without its copy for a slot.
    ASSERT_TRUE(DeleteFileW((install + L"\\x86\\wintab32.dll").c_str()));
    result = PlaceWinTabLibraries(places, files, install);
    EXPECT_EQ(result.failure, WinTabFailure::NotWritten);
    EXPECT_EQ(result.path, install + L"\\x86\\wintab32.dll");
}

TEST_F(WinTabPlacementTest, RecordsThatCannotBeProtectedPlaceNothing)
{
    // The records' folder cannot be created, or it exists and its access list cannot be
    // set (Wine keeps no access lists, so the test file system refuses).
    struct Case {
        const char* name;
        bool recordsExist;
    } const cases[] = {{"creation refused", false}, {"access list refused", true}};
    for (const Case& c : cases) {
        TempDir root(L"wintab_locked");
        SetupPlaces here = MakeTestPlaces(root.Path());
        const std::wstring folder = root.File(L"install");
        ASSERT_TRUE(WriteWholeFile(here.windowsDir + L"\\System32\\wintab32.dll", "vendor x64"));
        CreateDirectoryChain(folder + L"\\x64");
        CreateDirectoryChain(folder + L"\\x86");
        ASSERT_TRUE(WriteWholeFile(folder + L"\\x64\\wintab32.dll", "ours x64"));
        ASSERT_TRUE(WriteWholeFile(folder + L"\\x86\\wintab32.dll", "ours x86"));
        TestFiles locked;
        if (c.recordsExist) {
            CreateDirectoryChain(folder + L"\\WinTab");
            locked.RefuseAccessLists(ERROR_ACCESS_DENIED);
        } else {
            locked.RefuseFolderCreation();
        }
        WinTabPlacement placement(locked, folder);
        EXPECT_FALSE(placement.Place(folder + L"\\x64\\wintab32.dll", here.windowsDir + L"\\System32", L"System32"))
            << c.name;
        const WinTabResult result = PlaceWinTabLibraries(here, locked, folder);
        EXPECT_EQ(result.failure, WinTabFailure::RecordsNotProtected) << c.name;
        EXPECT_EQ(result.path, placement.RecordsFolder()) << c.name;
        EXPECT_EQ(ReadWholeFile(here.windowsDir + L"\\System32\\wintab32.dll"), "vendor x64") << c.name;
        EXPECT_FALSE(Exists(here.windowsDir + L"\\SysWOW64\\wintab32.dll")) << c.name;
        EXPECT_TRUE(ListFiles(folder + L"\\WinTab").empty()) << c.name;
        ASSERT_FALSE(locked.SecuredFolders().empty()) << c.name;
        EXPECT_EQ(locked.SecuredFolders()[0].folder, placement.RecordsFolder()) << c.name;
    }
}
