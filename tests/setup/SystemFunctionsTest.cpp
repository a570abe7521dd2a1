// Registry views and values, shell links, the system places and closing the running
// settings program (window marker first, then by process name with exit code 1981).
#include <gtest/gtest.h>

#include "SetupTestSupport.h"
#include "common/Util.h"
#include "setup/common/RunningSuite.h"
#include "setup/common/ScopedHandles.h"
#include "setup/common/SetupRegistry.h"
#include "setup/common/SetupShell.h"
#include "support/PeerProcess.h"

#include <shlobj.h>

using namespace SetupUtil;

namespace {

// Works on a real key in the live registry. gtest builds a new fixture object for each test, so
// each test gets a fresh key name and sees none of another test's values.
class RegistryTest : public testing::Test {
protected:
    // Runs even when an ASSERT ends the test body early, so a failed test leaves no keys behind.
    void TearDown() override
    {
        DeleteKeyInView(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY);
        DeleteKeyInView(HKEY_LOCAL_MACHINE, key, KEY_WOW64_64KEY);
        // One view is enough here: Windows shares HKEY_CURRENT_USER\Software between 32-bit and
        // 64-bit programs, while HKEY_LOCAL_MACHINE\Software has a separate copy for each.
        DeleteKeyInView(HKEY_CURRENT_USER, key, KEY_WOW64_64KEY);
    }
    // Holds no root, so the same path serves under both HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER.
    std::wstring key = L"Software\\" + UniqueName(L"NvxSetupReg");
};

}  // namespace

TEST_F(RegistryTest, UnderWow64TheWideViewIsThe64BitOneAndTheDefaultViewThe32BitOne)
{
    // The flag makes the object choose views as a 32-bit program on 64-bit Windows does.
    // SetRegString takes no view and lands in the wide one.
    SetupRegistry wow64(true);
    ASSERT_TRUE(wow64.SetRegString(key, L"InstallPath", L"C:\\wide"));
    RegistryKey k;
    ASSERT_TRUE(wow64.CreateKey(HKEY_LOCAL_MACHINE, key, RegView::Default, k));
    ASSERT_TRUE(WriteRegString(k.Get(), L"InstallPath", L"C:\\default"));
    k.Reset();

    // These reads name the view themselves instead of asking SetupRegistry, so a wrong view used
    // for both writing and reading there cannot go unnoticed.
    EXPECT_EQ(ReadValueInView(HKEY_LOCAL_MACHINE, key, L"InstallPath", KEY_WOW64_64KEY).Text(), L"C:\\wide");
    EXPECT_EQ(ReadValueInView(HKEY_LOCAL_MACHINE, key, L"InstallPath", KEY_WOW64_32KEY).Text(), L"C:\\default");

    std::wstring text;
    ASSERT_TRUE(wow64.ReadRegValue(key, L"INSTALLPATH", text));
    EXPECT_EQ(text, L"C:\\wide");
    ASSERT_TRUE(wow64.ReadString(HKEY_LOCAL_MACHINE, key, L"InstallPath", RegView::Default, text));
    EXPECT_EQ(text, L"C:\\default");

    // A 64-bit program has one view: both land in the same key.
    SetupRegistry native(false);
    EXPECT_EQ(native.ViewFlag(RegView::Default), 0u);
    EXPECT_EQ(native.ViewFlag(RegView::Wide), 0u);
}

TEST_F(RegistryTest, ReadRegValueMatchesNamesWithoutCaseAndOnlyTextValues)
{
    SetupRegistry registry(true);
    // A second value makes the key hold more than the one looked for, so a lookup that takes
    // whatever value it meets would fail.
    ASSERT_TRUE(registry.SetRegDword(HKEY_LOCAL_MACHINE, key, L"Other", 1));
    ASSERT_TRUE(registry.SetRegDword(HKEY_LOCAL_MACHINE, key, L"Path", 7));
    std::wstring text;
    EXPECT_FALSE(registry.ReadRegValue(key, L"PATH", text));  // a number is no path

    // Registry value names ignore case, so "pAtH" overwrites "Path" and turns its type from number
    // to text. No second value appears.
    ASSERT_TRUE(registry.SetRegString(key, L"pAtH", L"C:\\text"));  // replaces the number
    ASSERT_TRUE(registry.ReadRegValue(key, L"PATH", text));
    EXPECT_EQ(text, L"C:\\text");
    EXPECT_FALSE(registry.ReadRegValue(key, L"Missing", text));
    EXPECT_FALSE(registry.ReadRegValue(key + L"\\Nope", L"Path", text));
}

TEST_F(RegistryTest, DeleteRegKeyTreeRemovesNestedKeysInTheWideView)
{
    SetupRegistry registry(true);
    // Windows' plain key deletion refuses a key that has subkeys. The three levels under A and the
    // sibling D therefore need a deletion that works from the deepest key up.
    ASSERT_TRUE(registry.SetRegString(key + L"\\A\\B\\C", L"v", L"1"));
    ASSERT_TRUE(registry.SetRegString(key + L"\\A\\D", L"v", L"2"));
    ASSERT_TRUE(registry.SetRegString(key, L"v", L"3"));
    RegistryKey other;
    ASSERT_TRUE(registry.CreateKey(HKEY_LOCAL_MACHINE, key, RegView::Default, other));
    other.Reset();

    EXPECT_EQ(registry.DeleteRegKeyTree(key, HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExistsInView(HKEY_LOCAL_MACHINE, key, KEY_WOW64_64KEY));
    EXPECT_TRUE(KeyExistsInView(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY));  // the other view is left alone
    // Deleting a tree that is already gone reports an error, so callers cannot take success for
    // granted on a second run.
    EXPECT_NE(registry.DeleteRegKeyTree(key, HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(RegistryTest, DeleteRegValueWorksOnTheUsersKeys)
{
    SetupRegistry registry(true);
    ASSERT_TRUE(registry.SetRegDword(HKEY_CURRENT_USER, key, L"PenCore", 1));
    // DeleteRegValue is given no root; the value written under HKEY_CURRENT_USER just above is the
    // one it removes.
    EXPECT_TRUE(registry.DeleteRegValue(key, L"PenCore"));
    EXPECT_FALSE(ReadValueInView(HKEY_CURRENT_USER, key, L"PenCore", KEY_WOW64_64KEY).found);
    EXPECT_FALSE(registry.DeleteRegValue(key, L"PenCore"));
}

TEST(SetupShell, LinksAreSavedUnderTheirNameOrTheTargetsAndResolve)
{
    // Shell links are COM objects, so the apartment has to exist before the first link call.
    // Declared first, it is also torn down last.
    ComApartment com(COINIT_APARTMENTTHREADED);
    TempDir dir(L"links");
    std::wstring target = dir.File(L"tool.exe");
    ASSERT_TRUE(WriteWholeFile(target, "x"));

    // With an empty link name the target's name is used and its extension exchanged: tool.exe
    // gives tool.lnk.
    ASSERT_TRUE(CreateShellLink(target, dir.Path(), L"", L"", L"", 0, SW_SHOWNORMAL));
    std::wstring resolved;
    ASSERT_TRUE(ReadShellLink(dir.File(L"tool.lnk"), resolved));
    // Compared without case, because Windows paths that differ only in case name the same file.
    EXPECT_EQ(_wcsicmp(resolved.c_str(), target.c_str()), 0) << resolved;

    // A given name is used as it stands, including its extension and characters outside ASCII. The
    // fourth argument is the working folder, read back below.
    ASSERT_TRUE(CreateShellLink(target, dir.Path(), L"Norvex 数位板.lnk", dir.Path(), L"", 0, SW_SHOWNORMAL));
    std::wstring working;
    ASSERT_TRUE(ReadShellLink(dir.File(L"Norvex 数位板.lnk"), resolved, &working));
    EXPECT_EQ(_wcsicmp(resolved.c_str(), target.c_str()), 0);
    EXPECT_EQ(working, dir.Path());

    EXPECT_FALSE(CreateShellLink(target, L"", L"x.lnk", L"", L"", 0, SW_SHOWNORMAL));

    std::wstring quick = dir.File(L"Quick Launch");
    CreateDirectoryW(quick.c_str(), nullptr);
    // Here the name comes without an extension: "Norvex" becomes Norvex.lnk in the given folder.
    EXPECT_TRUE(AddQuickLaunchShortcut(dir.File(L"tool.lnk"), quick, L"Norvex"));
    EXPECT_NE(GetFileAttributesW((quick + L"\\Norvex.lnk").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(AddQuickLaunchShortcut(dir.File(L"missing.lnk"), quick, L"Other"));
}

TEST(SetupPlaces, SystemFactsAndTheDefaultRoot)
{
    struct VersionCase {
        const wchar_t* text;
        // The major version is the number before the first dot. Text without a dot yields 0, so
        // "10" is not read as version 10.
        int major;
    } versions[] = {{L"10.0.19041.1", 10}, {L"6.1.7601.17514", 6}, {L"5.1.2600", 5}, {L"", 0}, {L"10", 0}};
    for (const VersionCase& c : versions)
        EXPECT_EQ(MajorFromVersionText(c.text), c.major) << c.text;

    SetupPlaces places;
    // programFilesDir is still empty, so the default root is built from the parent of the Windows
    // folder: "C:" plus "\\Program Files". Once programFilesDir is set, it wins.
    places.windowsDir = L"C:\\Windows";
    EXPECT_EQ(places.WindowsParentDir(), L"C:");
    EXPECT_EQ(places.DefaultInstallRoot(), L"C:\\Program Files");
    places.programFilesDir = L"C:\\Program Files (x86)";
    EXPECT_EQ(places.DefaultInstallRoot(), L"C:\\Program Files (x86)");
    // Without a backslash there is no parent to cut out, and the result is empty.
    places.windowsDir = L"Windows";
    EXPECT_EQ(places.WindowsParentDir(), L"");
    EXPECT_EQ(places.ArchFolder(), L"i386");
    places.is64BitSystem = true;
    EXPECT_EQ(places.ArchFolder(), L"amd64");

    // This machine: the default root is the program files folder of the architecture,
    // never a folder of the user's profile.
    SetupPlaces system = QuerySystemPlaces();
    wchar_t expected[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, expected), S_OK);
    EXPECT_EQ(system.DefaultInstallRoot(), expected);
    // Searching for an empty string finds it at position 0, so this also fails when roamingDir was
    // left empty.
    EXPECT_EQ(system.DefaultInstallRoot().find(system.roamingDir), std::wstring::npos);
    EXPECT_TRUE(system.is64BitSystem);
}

TEST(RunningSuite, ClosesTheMarkedWindowThenEndsTheProgramsOfThatName)
{
    TempDir dir(L"running");
    SetupBrand brand = MakeTestBrand(L"NvxRun");
    // The sweep goes by process name, so both helper programs are copied under the brand's project
    // name. That name is unique to the test, which keeps unrelated processes out of reach.
    std::wstring exe = dir.File(brand.GetProjectName() + L".exe");
    ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_marker_window").c_str(), exe.c_str(), FALSE));
    // Two files of the same name need separate folders.
    std::wstring stubborn = dir.File(L"copy\\" + brand.GetProjectName() + L".exe");
    CreateDirectoryW(dir.File(L"copy").c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_sleeper").c_str(), stubborn.c_str(), FALSE));

    NamedEvent windowReady(UniqueName(L"marked"));
    PeerProcess marked;
    ASSERT_TRUE(marked.Start(exe, L"--top --prop " + brand.GetWndMark() + L"=5 --timeout 60000", windowReady.Name()));
    PeerProcess other;
    ASSERT_TRUE(other.Start(stubborn, L"--timeout 60000", UniqueName(L"stubborn")));

    // Without this check, a marker window that never appeared would leave the closing step
    // untested.
    ASSERT_NE(FindMarkedTopLevelWindow(brand.GetWndMark()), nullptr);
    CloseRunningSuite(brand, 1000);

    DWORD code = 0;
    ASSERT_TRUE(marked.WaitExit(10000, &code));
    // The exit code tells the two ways apart: 0 means the program ended by itself after its window
    // was closed, 1981 means the sweep ended it.
    EXPECT_EQ(code, 0u);  // closed through its window, before the name sweep
    ASSERT_TRUE(other.WaitExit(10000, &code));
    EXPECT_EQ(code, 1981u);
    EXPECT_EQ(FindMarkedTopLevelWindow(brand.GetWndMark()), nullptr);
}
