// The WinTab library in the system folders: another vendor's file is kept and put back,
// only our own file is ever deleted, and an upgrade over our own keeps the original.
#include <gtest/gtest.h>

#include "SetupTestSupport.h"
#include "common/Util.h"
#include "setup/common/WinTabPlacement.h"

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

    TempDir dir{L"wintab"};
    SetupPlaces places;
    std::wstring install;
};

}  // namespace

TEST_F(WinTabPlacementTest, AnotherVendorsFileIsKeptAndPutBackOursIsDeleted)
{
    ASSERT_TRUE(WriteWholeFile(System32(), "vendor x64"));  // SysWOW64 has none
    Payload("1");
    PlaceWinTabLibraries(places, install);
    EXPECT_EQ(ReadWholeFile(System32()), "ours x64 1");
    EXPECT_EQ(ReadWholeFile(SysWow64()), "ours x86 1");

    RemoveWinTabLibraries(places, install);
    EXPECT_EQ(ReadWholeFile(System32()), "vendor x64");
    EXPECT_FALSE(Exists(SysWow64()));
    EXPECT_FALSE(Exists(install + L"\\WinTab"));  // nothing of the records is left
}

TEST_F(WinTabPlacementTest, AnUpgradeOverOurOwnFileKeepsTheOriginalVendorsFile)
{
    ASSERT_TRUE(WriteWholeFile(System32(), "vendor x64"));
    ASSERT_TRUE(WriteWholeFile(SysWow64(), "vendor x86"));
    Payload("1");
    PlaceWinTabLibraries(places, install);
    Payload("2");  // a second installation without a removal in between
    PlaceWinTabLibraries(places, install);
    EXPECT_EQ(ReadWholeFile(System32()), "ours x64 2");

    RemoveWinTabLibraries(places, install);
    EXPECT_EQ(ReadWholeFile(System32()), "vendor x64");
    EXPECT_EQ(ReadWholeFile(SysWow64()), "vendor x86");
}

TEST_F(WinTabPlacementTest, AFileReplacedByOthersAfterTheInstallationIsLeftAlone)
{
    ASSERT_TRUE(WriteWholeFile(System32(), "vendor x64"));
    Payload("1");
    PlaceWinTabLibraries(places, install);
    ASSERT_TRUE(WriteWholeFile(System32(), "newer vendor x64"));
    ASSERT_TRUE(DeleteFileW(SysWow64().c_str()));

    RemoveWinTabLibraries(places, install);
    EXPECT_EQ(ReadWholeFile(System32()), "newer vendor x64");
    EXPECT_FALSE(Exists(SysWow64()));
}

TEST_F(WinTabPlacementTest, NoRecordMeansNotOursAndAMissingSourcePlacesNothing)
{
    ASSERT_TRUE(WriteWholeFile(System32(), "vendor x64"));
    RemoveWinTabLibraries(places, install);  // nothing was placed from this folder
    EXPECT_EQ(ReadWholeFile(System32()), "vendor x64");

    WinTabPlacement placement(install);
    EXPECT_FALSE(placement.Place(install + L"\\x64\\missing.dll", places.windowsDir + L"\\System32", L"System32"));
    EXPECT_EQ(ReadWholeFile(System32()), "vendor x64");

    places.is64BitSystem = false;  // a 32-bit Windows has only System32, for the 32-bit build
    Payload("1");
    PlaceWinTabLibraries(places, install);
    EXPECT_EQ(ReadWholeFile(System32()), "ours x86 1");
    EXPECT_FALSE(Exists(SysWow64()));
    RemoveWinTabLibraries(places, install);
    EXPECT_EQ(ReadWholeFile(System32()), "vendor x64");
}
