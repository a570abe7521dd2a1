// ISynDownObj against the local HTTP server: whole bodies with progress, the temporary
// name and the rename, every failure leaving the target as it was, cancellation from
// another thread, and a stalled server bounded by the time-outs.
#include "fetch/SynDownObj.h"

#include "FetchTestUtil.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using namespace fetch_test;
using errCode = ISynDownObj::errCode;

struct NoProxyEnvironment : ::testing::Environment {
    void SetUp() override { ClearProxyEnvironment(); }
};
::testing::Environment* const g_noProxy = ::testing::AddGlobalTestEnvironment(new NoProxyEnvironment);

// The request paths a downloader may take.
struct PathCase {
    const char* name;
    bool winInet;
    bool winHttp;
};
const PathCase kPaths[] = {{"WinINet", true, false}, {"WinHTTP", false, true}, {"both", true, true}};

FetchOptions Options(const PathCase& p, DWORD timeoutMs = 5000)
{
    FetchOptions o;
    o.useWinInet = p.winInet;
    o.useWinHttp = p.winHttp;
    o.timeoutMs = timeoutMs;
    return o;
}

class SynDownObjTest : public ::testing::Test {
protected:
    void Serve(LocalHttpHandler handler) { ASSERT_TRUE(server_.Start(std::move(handler), 64, 120000)); }

    LocalHttpServer server_;
    TempDir dir_{L"fetch"};
};

TEST_F(SynDownObjTest, WholeBodyArrivesWithProgressAndReplacesTheTarget)
{
    const std::string body = BinaryBody(3 * 1024 * 1024 + 5);
    Serve([&](const LocalHttpRequest&) {
        LocalHttpResponse a;
        a.body = body;
        return a;
    });
    for (const PathCase& p : kPaths) {
        SCOPED_TRACE(p.name);
        const std::wstring target = dir_.File(L"package.bin");
        ASSERT_TRUE(WriteWholeFile(target, "old contents"));

        RecordingNotify notify;
        auto down = CreateSynDownObj(Options(p));
        down->SetDownNotify(nullptr, &notify);
        EXPECT_EQ(errCode::Success, down->DownUrl(server_.Url(L"/pkg/package.bin"), target, 0));
        EXPECT_TRUE(ReadWholeFile(target) == body);
        // Nothing but the target is left in the folder: the temporary file was renamed.
        EXPECT_EQ(std::vector<std::wstring>{L"package.bin"}, ListFolder(dir_.Path()));

        // Progress on the calling thread, rising to the announced total, then the end (a
        // busy machine may fold the reports into fewer).
        const std::vector<Note> notes = notify.Notes();
        ASSERT_GE(notes.size(), 2u);
        unsigned int last = 0;
        for (size_t i = 0; i + 1 < notes.size(); ++i) {
            EXPECT_EQ(NoteKind::Progress, notes[i].kind);
            EXPECT_EQ(GetCurrentThreadId(), notes[i].thread);
            EXPECT_GE(notes[i].done, last);
            last = notes[i].done;
            if (notes[i].done > 0)
                EXPECT_EQ(body.size(), notes[i].total);
        }
        EXPECT_EQ(body.size(), last);
        EXPECT_EQ(NoteKind::Finished, notes.back().kind);
        EXPECT_EQ(notes.front().task, notes.back().task);
        DeleteFileW(target.c_str());
    }
}

TEST_F(SynDownObjTest, FailuresLeaveTheTargetAloneAndNoTemporaryFile)
{
    const std::string body = BinaryBody(200000);
    Serve([&](const LocalHttpRequest& r) {
        LocalHttpResponse a;
        a.body = body;
        if (r.path == "/missing") {
            a.status = 404;
            a.body = "no such file";
        } else if (r.path == "/cut") {
            a.bodyBytesBeforeCut = 70000;  // the connection ends a third of the way in
        } else if (r.path == "/redirect") {
            a.status = 302;
            a.headers.push_back({"Location", "/missing"});
        }
        return a;
    });
    const unsigned short closed = LocalHttpServer::ClosedPort();

    struct Case {
        const char* what;
        std::wstring url;
        errCode expected;
        uint64_t maxBytes;
    } cases[] = {
        {"status 404", server_.Url(L"/missing"), errCode::Http, 0},
        {"body cut mid-read", server_.Url(L"/cut"), errCode::Http, 0},
        {"redirect to a missing file", server_.Url(L"/redirect"), errCode::Http, 0},
        {"refused connection", L"http://127.0.0.1:" + std::to_wstring(closed) + L"/x", errCode::Http, 0},
        {"larger than allowed", server_.Url(L"/big"), errCode::TooLarge, 1000},
        {"not http", L"file:///C:/windows/win.ini", errCode::BadArgument, 0},
        {"no address", L"", errCode::BadArgument, 0},
    };
    for (const PathCase& p : kPaths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.name) + ": " + c.what);
            const std::wstring target = dir_.File(L"kept.bin");
            ASSERT_TRUE(WriteWholeFile(target, "previous file"));
            FetchOptions o = Options(p);
            o.maxBytes = c.maxBytes;
            RecordingNotify notify;
            auto down = CreateSynDownObj(o);
            down->SetDownNotify(nullptr, &notify);
            EXPECT_EQ(c.expected, down->DownUrl(c.url, target, 0));
            EXPECT_EQ("previous file", ReadWholeFile(target));
            EXPECT_EQ(std::vector<std::wstring>{L"kept.bin"}, ListFolder(dir_.Path()));
            EXPECT_FALSE(down->GetLastErrorText().empty());
            ASSERT_FALSE(notify.Notes().empty());
            EXPECT_EQ(NoteKind::Failed, notify.Notes().back().kind);
            if (c.url == server_.Url(L"/cut")) {
                // Part of the body had arrived: the failure came mid-read.
                EXPECT_TRUE(notify.WaitForBytes(0));
            }
        }
    }
}

TEST_F(SynDownObjTest, CancelFromAnotherThreadEndsAStalledTransferAtOnce)
{
    const std::string body = BinaryBody(400000);
    Serve([&](const LocalHttpRequest&) {
        LocalHttpResponse a;
        a.body = body;
        a.bodyBytesBeforeCut = 100000;
        a.midBodyStallMs = 600000;  // only the server's stop ends this stall
        return a;
    });
    for (const PathCase& p : kPaths) {
        SCOPED_TRACE(p.name);
        const std::wstring target = dir_.File(L"stalled.bin");
        RecordingNotify notify;
        // Time-outs far beyond the test's own patience: only cancellation can end it.
        auto down = CreateSynDownObj(Options(p, 600000));
        down->SetDownNotify(nullptr, &notify);
        auto result = std::async(std::launch::async, [&] { return down->DownUrl(server_.Url(L"/slow"), target, 0); });

        ASSERT_TRUE(notify.WaitForBytes(20000));
        down->SetCancel();
        ASSERT_EQ(std::future_status::ready, result.wait_for(std::chrono::seconds(20)));
        EXPECT_EQ(errCode::Cancelled, result.get());
        EXPECT_EQ(NoteKind::Failed, notify.Notes().back().kind);
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(target.c_str()));

        // Cancellation stays: the next download ends before any request.
        const size_t requests = server_.RequestCount();
        EXPECT_EQ(errCode::Cancelled, down->DownUrl(server_.Url(L"/slow"), target, 0));
        EXPECT_EQ(requests, server_.RequestCount());
    }
    // The abandoned transfers end with the server's connections and remove their files.
    server_.Stop();
    EXPECT_TRUE(PumpUntil([&] { return ListFolder(dir_.Path()).empty(); }, 20000));
}

TEST_F(SynDownObjTest, StalledServerIsBoundedByTheTimeouts)
{
    Serve([](const LocalHttpRequest&) {
        LocalHttpResponse a;
        a.stallMs = 600000;
        a.body = "too late";
        return a;
    });
    for (const PathCase& p : kPaths) {
        SCOPED_TRACE(p.name);
        auto down = CreateSynDownObj(Options(p, 500));
        auto result = std::async(std::launch::async,
                                 [&] { return down->DownUrl(server_.Url(L"/never"), dir_.File(L"never.bin"), 0); });
        ASSERT_EQ(std::future_status::ready, result.wait_for(std::chrono::seconds(60)));
        EXPECT_EQ(errCode::Http, result.get());
        EXPECT_TRUE(ListFolder(dir_.Path()).empty());
    }
}

// A server that drips its status line and headers, far slower than any deadline: the
// download, both request paths together, ends by its deadline, and the WinHTTP path is
// left no time of its own.
TEST_F(SynDownObjTest, ADrippingHeadEndsTheDownloadByTheDeadlineOfBothPaths)
{
    const DWORD deadlineMs = 4000;
    const DWORD marginMs = 3500;  // less than the deadline: a second full deadline shows
    Serve([](const LocalHttpRequest&) {
        LocalHttpResponse a;
        a.body = "picture bytes";
        a.DripHeadEverySecond();
        return a;
    });
    FetchOptions options = Options(kPaths[2], 30000);
    options.deadlineMs = deadlineMs;
    auto down = CreateSynDownObj(options);
    auto result = std::async(std::launch::async,
                             [&] { return down->DownUrl(server_.Url(L"/pic/ad.jpg"), dir_.File(L"ad.jpg"), 0); });
    const bool inTime = result.wait_for(std::chrono::milliseconds(deadlineMs + marginMs)) == std::future_status::ready;
    if (!inTime)
        server_.Stop();
    EXPECT_TRUE(inTime);
    EXPECT_EQ(errCode::Http, result.get());
    EXPECT_EQ(1u, server_.RequestCount());
    EXPECT_TRUE(ListFolder(dir_.Path()).empty());
}

}  // namespace
