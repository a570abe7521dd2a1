// The parts the program's composition root owns for the whole run: among them the download
// tasks and their receiver, which puts a finished file under its final name.
#include "settings/app/ProgramParts.h"

#include "support/LocalHttpServer.h"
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
