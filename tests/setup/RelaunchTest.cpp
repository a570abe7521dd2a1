// The uninstaller's private copy: a fresh folder of its own below the temporary folder,
// the copy started there by its full path, recognised when it runs, and deleted at the end
// by the system's cmd.exe with a command that names only the private folder and waits for
// the copy's process to let go of its file, however busy the machine is.
#include <gtest/gtest.h>

#include "SetupTestSupport.h"
#include "common/Handles.h"
#include "common/Util.h"
#include "setup/common/DiskObject.h"
#include "setup/uninstall/Relaunch.h"
#include "support/PeerProcess.h"
#include "support/Wait.h"

#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace SetupUtil;

namespace {

// A temporary folder in a test folder, with a private folder for a copy in it.
struct PrivateFolder {
    explicit PrivateFolder(const wchar_t* test, const wchar_t* tempName = L"Temp")
        : dir(test), temp(dir.File(tempName))
    {
        CreateDirectoryChain(temp);
        folder = CreatePrivateFolder(temp);
    }
    std::wstring Copy() const { return folder + L"\\Uninstall.exe"; }

    TempDir dir;
    std::wstring temp;
    std::wstring folder;
};

// The programs another process started that still run, but the console host the system
// gives every console program (and one too young to have its name yet).
std::vector<std::wstring> ProgramsStartedBy(DWORD parent)
{
    std::vector<std::wstring> children;
    UniqueHandle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = snap && Process32FirstW(snap.Get(), &entry); more; more = Process32NextW(snap.Get(), &entry)) {
        if (entry.th32ParentProcessID == parent && entry.th32ProcessID != parent && entry.szExeFile[0] &&
            _wcsicmp(entry.szExeFile, L"conhost.exe") != 0)
            children.push_back(entry.szExeFile);
    }
    return children;
}

bool Gone(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// Every processor busy with threads of normal priority while it lives.
class BusyMachine {
public:
    BusyMachine()
    {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                volatile uint64_t x = 0;
                while (!stop_.load(std::memory_order_relaxed))
                    x = x * 6364136223846793005ull + 1;
            });
    }
    ~BusyMachine()
    {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

}  // namespace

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
    // A temporary folder whose path the command interpreter would expand.
    PrivateFolder place(L"selfdelete", L"100%PATH%Temp");
    const std::wstring& temp = place.temp;
    const std::wstring& folder = place.folder;
    ASSERT_FALSE(folder.empty());
    std::wstring self = place.Copy();
    ASSERT_TRUE(WriteWholeFile(self, "copy"));
    ASSERT_TRUE(WriteWholeFile(temp + L"\\keep.txt", "keep"));

    SelfDeleteCommand command;
    ASSERT_TRUE(BuildSelfDeleteCommand(self, temp, command));
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(command.program, std::wstring(system) + L"\\cmd.exe");
    // One "%" only, the loop's own variable: nothing can be expanded.
    EXPECT_EQ(std::count(command.parameters.begin(), command.parameters.end(), L'%'), 1);
    EXPECT_NE(command.parameters.find(L"for /l %i in "), std::wstring::npos);
    EXPECT_EQ(command.parameters.find(temp), std::wstring::npos);
    EXPECT_EQ(_wcsicmp(command.workingFolder.c_str(), temp.c_str()), 0);

    UniqueHandle process;
    ASSERT_TRUE(StartSelfDeleteCommand(command, process.Put()));
    EXPECT_EQ(WaitForSingleObject(process.Get(), 30000), WAIT_OBJECT_0);
    EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadWholeFile(temp + L"\\keep.txt"), "keep");

    // A program outside a private folder is never deleted this way.
    EXPECT_FALSE(BuildSelfDeleteCommand(temp + L"\\keep.txt", temp, command));
    EXPECT_FALSE(BuildSelfDeleteCommand(place.dir.File(L"Uninstall.exe"), temp, command));
}

TEST(Relaunch, TheSelfDeletionTriesAgainUntilTheCopysFileIsLetGo)
{
    // The copy's process has not ended when the command first tries (its file stays in use
    // after the command started, here held by the test): the command waits and tries again.
    PrivateFolder place(L"selfdelete_late");
    const std::wstring& folder = place.folder;
    ASSERT_FALSE(folder.empty());
    const std::wstring self = place.Copy();
    ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_sleeper").c_str(), self.c_str(), FALSE));
    UniqueHandle inUse(CreateFileW(self.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(inUse);

    SelfDeleteCommand command;
    ASSERT_TRUE(BuildSelfDeleteCommand(self, place.temp, command));
    UniqueHandle process;
    ASSERT_TRUE(StartSelfDeleteCommand(command, process.Put()));
    // Its first try is over once it has ended (given up) or pauses before the next one (the
    // pause is a program it starts).
    const DWORD pid = GetProcessId(process.Get());
    std::vector<std::wstring> started;
    ASSERT_TRUE(PumpUntil(
        [&] {
            started = ProgramsStartedBy(pid);
            return WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0 || !started.empty();
        },
        60000));
    for (const std::wstring& program : started)
        printf("the command pauses with %s\n", WideToUtf8(program).c_str());
    EXPECT_FALSE(Gone(self)) << "the file was in use";
    inUse.Reset();

    EXPECT_TRUE(PumpUntil([&] { return Gone(folder); }, 60000)) << "the copy and its folder go once it is let go";
    EXPECT_EQ(WaitForSingleObject(process.Get(), 60000), WAIT_OBJECT_0) << "and the command ends";
}

TEST(Relaunch, TheFolderGoesOnceAProgramWorkingInItHasEnded)
{
    // A program the copy started outlives it with the private folder as its working folder
    // (a folder in use that way cannot be removed): the copy's file goes at once, the folder
    // once that program has ended.
    PrivateFolder place(L"selfdelete_cwd");
    const std::wstring& folder = place.folder;
    ASSERT_FALSE(folder.empty());
    const std::wstring self = place.Copy();
    ASSERT_TRUE(WriteWholeFile(self, "copy"));
    std::wstring line = Quote(PeerExePath(L"peer_sleeper")) + L" --timeout 120000";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &info));
    UniqueHandle worker(info.hProcess), workerThread(info.hThread);

    SelfDeleteCommand command;
    ASSERT_TRUE(BuildSelfDeleteCommand(self, place.temp, command));
    UniqueHandle process;
    ASSERT_TRUE(StartSelfDeleteCommand(command, process.Put()));
    ASSERT_TRUE(PumpUntil([&] { return Gone(self); }, 60000)) << "the copy's file goes at once";
    // Its first try at the folder is over once it has ended (given up) or pauses.
    const DWORD pid = GetProcessId(process.Get());
    ASSERT_TRUE(PumpUntil(
        [&] { return WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0 || !ProgramsStartedBy(pid).empty(); },
        60000));
    EXPECT_FALSE(Gone(folder)) << "the folder was in use";
    TerminateProcess(worker.Get(), 0);
    ASSERT_EQ(WaitForSingleObject(worker.Get(), 30000), WAIT_OBJECT_0);

    EXPECT_TRUE(PumpUntil([&] { return Gone(folder); }, 60000)) << "the folder goes once nothing works in it";
    EXPECT_EQ(WaitForSingleObject(process.Get(), 60000), WAIT_OBJECT_0) << "and the command ends";
}

TEST(Relaunch, TheCopyDeletesItselfEveryTimeOnABusyMachine)
{
    TempDir dir(L"selfdelete_busy");
    std::wstring temp = dir.File(L"Temp");
    CreateDirectoryChain(temp);
    BusyMachine busy;
    for (int run = 0; run < 12; ++run) {
        std::wstring folder = CreatePrivateFolder(temp);
        ASSERT_FALSE(folder.empty());
        ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_self_delete").c_str(), (folder + L"\\Uninstall.exe").c_str(), FALSE));
        PeerProcess copy;
        ASSERT_TRUE(copy.Start(folder + L"\\Uninstall.exe", L"--temp " + Quote(temp), UniqueName(L"copy"), 60000));
        DWORD code = 1;
        ASSERT_TRUE(copy.WaitExit(60000, &code)) << "run " << run;
        EXPECT_EQ(code, 0u) << "run " << run;
        ASSERT_TRUE(PumpUntil([&] { return Gone(folder); }, 120000)) << "run " << run << ": the private folder stays";
    }
    EXPECT_TRUE(ListFolders(temp).empty());
}
