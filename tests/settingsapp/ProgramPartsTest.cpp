// The parts the program's composition root owns for the whole run: among them the download
// tasks and their receiver, which puts a finished file under its final name; and their end
// when the program ends.
#include "settings/app/ProgramParts.h"

#include "common/Util.h"

#include "support/LocalHttpServer.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

// A finished task's file takes its final name; parts that end while a transfer stalls
// half-way end at once (the receiver goes before the downloader, which cancels the task).
TEST(ProgramParts, DownloadsEndUnderTheirFinalNamesAndEndWithTheProgram)
{
    ClearProxyEnvironment();
    const std::string picture(40000, 'p');
    LocalHttpServer server;
    ASSERT_TRUE(server.Start([&](const LocalHttpRequest& r) {
        LocalHttpResponse a;
        a.body = picture;
        if (r.path == "/stalled.png") {
            a.bodyBytesBeforeCut = 1000;
            a.midBodyStallMs = 600000;  // until the server stops
        }
        return a;
    }));
    TempDir dir(L"programparts");
    const std::wstring finished = dir.File(L"picture.png");
    {
        auto parts = std::make_unique<ProgramParts>();
        IDownLoader& downloader = *parts->downloads.downloader;
        const int64_t id = downloader.AddTask(server.Url(L"/picture.png"), finished + L".tmp");
        ASSERT_GT(id, 0);
        ASSERT_TRUE(PumpUntil([&] { return ReadWholeFile(finished) == picture; }, 20000));
        DownFileInfo info;
        EXPECT_EQ(0, downloader.DownInfoByGUID(id, info)) << "the finished task is forgotten";
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((finished + L".tmp").c_str()));

        const int64_t stalled = downloader.AddTask(server.Url(L"/stalled.png"), dir.File(L"stalled.png.tmp"));
        ASSERT_GT(stalled, 0);
        ASSERT_TRUE(PumpUntil(
            [&] { return downloader.DownInfoByGUID(stalled, info) && info.state == DownTaskState::Running; }, 20000));
        parts.reset();
    }
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.File(L"stalled.png").c_str()))
        << "a cancelled task never takes its final name";
    server.Stop();
}

// The end of the parts: the copy of the monitor-settings program the program started ends
// with 1981 while one the user started on their own (same name) runs on; the WinTab library
// is unloaded; every part is gone.
TEST(ProgramParts, TheirEndEndsOnlyTheScreenTuneCopyStartedHere)
{
    TempDir dir(L"endparts");
    ASSERT_TRUE(CreateDirectoryW(dir.File(L"ScreenTune").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(dir.File(L"user").c_str(), nullptr));
    const std::wstring ours = dir.File(L"ScreenTune\\ScreenTune.exe");
    const std::wstring usersOwn = dir.File(L"user\\ScreenTune.exe");
    ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_sleeper").c_str(), ours.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_sleeper").c_str(), usersOwn.c_str(), FALSE));
    PeerProcess user;
    ASSERT_TRUE(user.Start(usersOwn, L"--timeout 60000", UniqueName(L"screentune_ready")));

    auto parts = std::make_unique<ProgramParts>();
    ASSERT_TRUE(parts->wintab.LoadWintab()) << "the tests' wintab32.dll lies beside the test program";
    ASSERT_NE(nullptr, GetModuleHandleW(L"wintab32.dll"));
    ASSERT_TRUE(parts->screenTune.Start(ours, SW_SHOWNORMAL));
    UniqueHandle started;
    for (const ProcessEntry& e : ListProcesses()) {
        if (e.pid != user.Pid() && _wcsicmp(e.exeName.c_str(), L"ScreenTune.exe") == 0 &&
            _wcsicmp(GetProcessImagePath(e.pid).c_str(), ours.c_str()) == 0)
            started.Reset(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, e.pid));
    }
    ASSERT_TRUE(started) << "the started copy runs";
    EXPECT_EQ(1u, parts->screenTune.RunningCount());

    EndProgramParts(parts);
    EXPECT_EQ(nullptr, parts);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(started.Get(), 10000));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(started.Get(), &code));
    EXPECT_EQ(kScreenTuneExitCode, code);
    EXPECT_TRUE(user.Running()) << "the user's own copy is left alone";
    EXPECT_EQ(nullptr, GetModuleHandleW(L"wintab32.dll"));
    user.Kill();
}
