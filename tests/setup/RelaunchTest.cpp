// The uninstaller's private copy: a fresh folder of its own below the temporary folder,
// the copy started there by its full path, recognised when it runs, and deleted at the end
// by the system's cmd.exe with a command that names only the private folder.
#include <gtest/gtest.h>

#include "SetupTestSupport.h"
#include "common/Handles.h"
#include "common/Util.h"
#include "setup/common/DiskObject.h"
#include "setup/uninstall/Relaunch.h"
#include "support/PeerProcess.h"

using namespace SetupUtil;

TEST(Relaunch, OnlyAPrivateFolderDirectlyBelowTheTemporaryFolderIsTheCopysFolder)
{
    struct Case {
        const wchar_t* own;
        const wchar_t* temp;
        bool copy;
    } cases[] = {
        {L"C:\\Temp\\NvxUninstall-0123abcd", L"C:\\Temp", true},
        {L"C:\\TEMP\\nvxuninstall-0123ABCD", L"c:\\temp\\", true},  // case and a trailing backslash
        {L"C:\\Temp\\Other", L"C:\\Temp", false},
        {L"C:\\Temp\\NvxUninstall-", L"C:\\Temp", false},
        {L"C:\\Temp\\NvxUninstall-12zz", L"C:\\Temp", false},
        {L"C:\\Temp\\a\\NvxUninstall-0123abcd", L"C:\\Temp", false},
        {L"C:\\Temp", L"C:\\Temp", false},  // the shared temporary folder itself never is
        {L"", L"C:\\Temp", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPrivateCopyFolder(c.own, c.temp), c.copy) << c.own;
}

TEST(Relaunch, TheCopyRunsFromAFreshPrivateFolderByItsFullPath)
{
    TempDir dir(L"relaunch");
    std::wstring temp = dir.File(L"Temp");
    std::wstring install = dir.File(L"Program Files\\NorvexTablet");
    CreateDirectoryChain(temp);
    CreateDirectoryChain(install);
    std::wstring self = install + L"\\Uninstall.exe";
    ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_setup_tool").c_str(), self.c_str(), FALSE));
    // A planted folder and program in the shared temporary folder are never used.
    ASSERT_TRUE(WriteWholeFile(temp + L"\\Uninstall.exe", "planted"));

    std::wstring log = dir.File(L"tools.log");
    std::wstring copy;
    {
        ToolEnvironment env(log);
        ASSERT_EQ(RelaunchFromTemp(temp, self, &copy), RelaunchResult::Relaunched);
    }
    std::wstring privateFolder = CDiskObject::FolderPart(copy);
    EXPECT_TRUE(IsPrivateCopyFolder(privateFolder, temp));
    EXPECT_EQ(ReadWholeFile(temp + L"\\Uninstall.exe"), "planted");

    ULONGLONG deadline = GetTickCount64() + 20000;
    while (ReadToolRecords(log).empty() && GetTickCount64() < deadline)
        Sleep(20);
    std::vector<ToolRecord> started = ReadToolRecords(log);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(_wcsicmp(started[0].path.c_str(), copy.c_str()), 0) << WideToUtf8(started[0].path);
    EXPECT_EQ(_wcsicmp(started[0].folder.c_str(), privateFolder.c_str()), 0);
    EXPECT_EQ(started[0].args, L"AppPath=" + install);

    // The copy itself goes on without copying again.
    EXPECT_EQ(RelaunchFromTemp(temp, copy), RelaunchResult::IsPrivateCopy);
    std::vector<std::wstring> folders = ListFolders(temp);
    EXPECT_EQ(folders.size(), 1u);

    // Two relaunches never share a folder.
    std::wstring other = CreatePrivateFolder(temp);
    EXPECT_FALSE(other.empty());
    EXPECT_NE(_wcsicmp(other.c_str(), privateFolder.c_str()), 0);
}

TEST(Relaunch, TheSelfDeletionNamesOnlyThePrivateFolderAndRemovesIt)
{
    TempDir dir(L"selfdelete");
    // A temporary folder whose path the command interpreter would expand.
    std::wstring temp = dir.File(L"100%PATH%Temp");
    CreateDirectoryChain(temp);
    std::wstring folder = CreatePrivateFolder(temp);
    ASSERT_FALSE(folder.empty());
    std::wstring self = folder + L"\\Uninstall.exe";
    ASSERT_TRUE(WriteWholeFile(self, "copy"));
    ASSERT_TRUE(WriteWholeFile(temp + L"\\keep.txt", "keep"));

    SelfDeleteCommand command;
    ASSERT_TRUE(BuildSelfDeleteCommand(self, temp, command));
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(command.program, std::wstring(system) + L"\\cmd.exe");
    EXPECT_EQ(command.parameters.find(L'%'), std::wstring::npos);
    EXPECT_EQ(command.parameters.find(temp), std::wstring::npos);
    EXPECT_EQ(_wcsicmp(command.workingFolder.c_str(), temp.c_str()), 0);

    UniqueHandle process;
    ASSERT_TRUE(StartSelfDeleteCommand(command, process.Put()));
    EXPECT_EQ(WaitForSingleObject(process.Get(), 30000), WAIT_OBJECT_0);
    EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadWholeFile(temp + L"\\keep.txt"), "keep");

    // A program outside a private folder is never deleted this way.
    EXPECT_FALSE(BuildSelfDeleteCommand(temp + L"\\keep.txt", temp, command));
    EXPECT_FALSE(BuildSelfDeleteCommand(dir.File(L"Uninstall.exe"), temp, command));
}
