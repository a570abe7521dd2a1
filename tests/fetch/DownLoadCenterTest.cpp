// Download tasks (IDownLoader) and the image download centre on top of them: finished
// files moved to their final names, failures reported, unknown tasks ignored.
#include "fetch/DownLoader.h"
#include "settings/core/NetImgDownLoadCenter.h"

#include "common/Util.h"

#include "FetchTestUtil.h"
#include "support/LocalHttpServer.h"
#include "support/Wait.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace fetch_test;
const UINT kReady = ZNetImgDownLoadCenter::kMsgFileReady;
const UINT kFailed = ZNetImgDownLoadCenter::kMsgFileFailed;

TEST(DownLoadCenterNameTest, OnlyTheFileNamesExtensionIsCut)
{
    struct Case {
        const wchar_t* temporary;
        const wchar_t* final;
    } cases[] = {
        {L"C:\\x\\picture.png.tmp", L"C:\\x\\picture.png"},
        {L"C:\\Users\\a.b\\AppData\\pic", L"C:\\Users\\a.b\\AppData\\pic"},
        {L"C:\\Users\\a.b\\AppData\\pic.tmp", L"C:\\Users\\a.b\\AppData\\pic"},
        {L"C:/web/a.b/pic", L"C:/web/a.b/pic"},
        {L"C:\\x\\.tmp", L"C:\\x\\.tmp"},
        {L"pic.tmp", L"pic"},
        {L".tmp", L".tmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.final, ZNetImgDownLoadCenter::FinalNameOf(c.temporary)) << WideToUtf8(c.temporary);
}

class DownLoadCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server_.Start([this](const LocalHttpRequest& r) {
            LocalHttpResponse a;
            if (r.path == "/missing.png") {
                a.status = 404;
            } else if (r.path == "/stalled.png") {
                a.body = picture_;
                a.bodyBytesBeforeCut = 1000;
                a.midBodyStallMs = 600000;  // until the server stops
            } else {
                a.body = picture_;
            }
            return a;
        }));
        FetchOptions o;
        o.timeoutMs = 5000;
        downloader_ = CreateDownLoader(o);
        center_ = std::make_unique<ZNetImgDownLoadCenter>(*downloader_);
        center_->SetNotifyWnd(recorder_.Window());
        downloader_->RegisterNotify(&watcher_);
    }
    void TearDown() override
    {
        downloader_->UnRegisterNotify(&watcher_);
        center_.reset();
        downloader_.reset();
    }

    // The downloader calls its receivers in turn, the center (which posts its message)
    // before this test's own: a message seen here says nothing yet of the watcher's note.
    bool WaitForWatchersLastNote(NoteKind kind, int64_t task)
    {
        return PumpUntil(
            [&] {
                const std::vector<Note> notes = watcher_.Notes();
                return !notes.empty() && notes.back().kind == kind && notes.back().task == task;
            },
            20000);
    }

    const std::string picture_ = BinaryBody(150000);
    LocalHttpServer server_;
    TempDir dir_{L"center"};
    MessageRecorder recorder_{{kReady, kFailed}, false};
    RecordingNotify watcher_;
    std::unique_ptr<IDownLoader> downloader_;
    std::unique_ptr<ZNetImgDownLoadCenter> center_;
};

TEST_F(DownLoadCenterTest, FinishedFileTakesItsFinalNameAndTheTaskIsForgotten)
{
    const std::wstring finalPath = dir_.File(L"picture.png");
    ASSERT_TRUE(WriteWholeFile(finalPath, "older picture"));
    const int64_t id = downloader_->AddTask(server_.Url(L"/picture.png"), finalPath + L".tmp");
    ASSERT_GT(id, 0);

    ASSERT_TRUE(recorder_.WaitFor(kReady, 20000));
    EXPECT_EQ(static_cast<WPARAM>(id), recorder_.Messages().front().wParam);
    EXPECT_TRUE(ReadWholeFile(finalPath) == picture_);
    EXPECT_EQ(std::vector<std::wstring>{L"picture.png"}, ListFolder(dir_.Path()));
    DownFileInfo info;
    EXPECT_EQ(0, downloader_->DownInfoByGUID(id, info));
    // The other receiver hears the same task end.
    EXPECT_TRUE(WaitForWatchersLastNote(NoteKind::Finished, id));
}

TEST_F(DownLoadCenterTest, DotInAFolderNameKeepsTheFileName)
{
    // "a.b\pic" must not become "a" beside the folder.
    const std::wstring folder = dir_.File(L"a.b");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(dir_.File(L"a"), "unrelated file"));
    const int64_t id = downloader_->AddTask(server_.Url(L"/pic"), folder + L"\\pic");
    ASSERT_GT(id, 0);

    ASSERT_TRUE(recorder_.WaitFor(kReady, 20000));
    EXPECT_TRUE(ReadWholeFile(folder + L"\\pic") == picture_);
    EXPECT_EQ("unrelated file", ReadWholeFile(dir_.File(L"a")));
}

TEST_F(DownLoadCenterTest, FailedTaskIsReportedAndForgotten)
{
    const int64_t id = downloader_->AddTask(server_.Url(L"/missing.png"), dir_.File(L"missing.png.tmp"));
    ASSERT_GT(id, 0);
    ASSERT_TRUE(recorder_.WaitFor(kFailed, 20000));
    EXPECT_EQ(static_cast<WPARAM>(id), recorder_.Messages().front().wParam);
    EXPECT_EQ(0u, recorder_.Count(kReady));
    DownFileInfo info;
    EXPECT_EQ(0, downloader_->DownInfoByGUID(id, info));
    EXPECT_TRUE(ListFolder(dir_.Path()).empty());
}

TEST_F(DownLoadCenterTest, DeletingARunningTaskCancelsIt)
{
    const int64_t id = downloader_->AddTask(server_.Url(L"/stalled.png"), dir_.File(L"stalled.png.tmp"));
    ASSERT_GT(id, 0);
    ASSERT_TRUE(watcher_.WaitForBytes(20000));
    DownFileInfo info;
    ASSERT_EQ(1, downloader_->DownInfoByGUID(id, info));
    EXPECT_EQ(DownTaskState::Running, info.state);
    EXPECT_EQ(server_.Url(L"/stalled.png"), info.url);

    downloader_->Delete(id);
    EXPECT_EQ(0, downloader_->DownInfoByGUID(id, info));
    // The stalled transfer ends at once: the receivers hear of the failure.
    ASSERT_TRUE(recorder_.WaitFor(kFailed, 20000));
    EXPECT_TRUE(WaitForWatchersLastNote(NoteKind::Failed, id));
    EXPECT_EQ(0u, recorder_.Count(kReady));
    // The abandoned transfer removes its file once its connection ends.
    server_.Stop();
    EXPECT_TRUE(PumpUntil([this] { return ListFolder(dir_.Path()).empty(); }, 20000));
}

TEST_F(DownLoadCenterTest, UnknownTaskChangesNothingAndPostsNothing)
{
    const std::wstring kept = dir_.File(L"kept.png.tmp");
    ASSERT_TRUE(WriteWholeFile(kept, "kept"));
    center_->DownFinished(987654);
    // A posted message would be here once the queue is drained.
    PumpPending();
    EXPECT_TRUE(recorder_.Messages().empty());
    EXPECT_EQ(std::vector<std::wstring>{L"kept.png.tmp"}, ListFolder(dir_.Path()));
}

}  // namespace
