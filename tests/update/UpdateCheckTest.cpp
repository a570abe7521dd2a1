// The update check from the request to the bus announcement, against a description on
// the local server named by the brand configuration; this program's own version
// (1.2.3.4, its version resource) is the running version.
#include "settings/core/UpdateCheck.h"
#include "settings/core/UpdateObj.h"
#include "settings/core/UpdateUser.h"

#include "UpdateTestUtil.h"
#include "common/BrandConfig.h"
#include "common/Util.h"
#include "support/BusRecorder.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include "common/HttpClient.h"
#include "common/LogFile.h"

#include <atomic>
#include <memory>
#include <thread>

namespace {

using namespace update_test;
::testing::Environment* const g_noProxy = ::testing::AddGlobalTestEnvironment(new NoProxyEnvironment);

// The server's handler reads status_, body_ and drip_ afresh for each request, so a test sets them
// before it asks for a check and may change them between two checks, but not while one is being
// answered.
class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server_.Start(
            [this](const LocalHttpRequest& r) {
                LocalHttpResponse a;
                // A check that asked for another path would get 404 and end as no update, so the
                // tests expecting an update also prove that the configured address was used.
                if (r.path != "/update.xml") {
                    a.status = 404;
                    a.body = "not here";
                } else {
                    a.status = status_;
                    a.body = body_;
                    if (drip_) {
                        a.DripSlowly();
                    }
                }
                return a;
            },
            64, 120000));
        Json::Value brand(Json::objectValue);
        brand["UpdateDescUrl"] = WideToUtf8(server_.Url(L"/update.xml"));
        SetBrandConfig(brand);
    }
    // The brand configuration outlives the fixture. Without this reset a later test would still
    // see the address of a server that is gone.
    void TearDown() override { SetBrandConfig(Json::Value()); }

    int status_ = 200;
    std::string body_;
    std::atomic<bool> drip_{false};
    // Declared last, so it is destroyed first, before the fields that its handler reaches through
    // `this`.
    LocalHttpServer server_;
};

TEST_F(UpdateCheckTest, ProgramVersionIsReadFromItsResource)
{
    body_ = Description("1.2.3.5", "1.0.0.0", "https://dl.example.com/NorvexSetup.exe");
    UpdateInfoRecord record;
    std::wstring current;
    EXPECT_EQ(UpdateType::Newer, ZUpdateObj::CheckUpdate(record, current));
    // "1, 2, 3, 4" in the resource: commas become dots and blanks zeros.
    EXPECT_EQ(L"1.02.03.04", current);
    EXPECT_EQ(L"https://dl.example.com/NorvexSetup.exe", record.url);
}

TEST_F(UpdateCheckTest, EveryAnswerEndsInOneAnnouncement)
{
    const std::string package = "https://dl.example.com/pkg/NorvexSetup.exe";
    struct Case {
        const char* what;
        int status;
        std::string body;
        bool needUpdate;
    } cases[] = {
        {"newer version", 200, Description("1.2.3.5", "1.0.0.0", package), true},
        {"newer, running below the lowest", 200, Description("2.0.0.0", "1.3.0.0", package), true},
        {"same version", 200, Description("1.2.3.4", "1.0.0.0", package), false},
        {"older version", 200, Description("1.2.3.3", "1.0.0.0", package), false},
        {"server error", 503, Description("9.0.0.0", "9.0.0.0", package), false},
        {"not a description", 200, "<html><body>maintenance</body></html>", false},
        {"empty answer", 200, "", false},
    };
    settings::ZUser user;
    BusRecorder bus;
    // Incremented before each request, giving 41 to 47 for the seven rows. An announcement left
    // over from an earlier row would carry the wrong number.
    int sender = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        status_ = c.status;
        body_ = c.body;
        // Must come before the request, or the count of events at the end of the row would include
        // earlier rows.
        bus.Clear();
        user.RequestUpdateCheck(++sender, L"");
        const wchar_t* expected = c.needUpdate ? L"AppNeedUpdate" : L"AppNotNeedUpdate";
        // ASSERT, because back() below needs at least one recorded event.
        ASSERT_TRUE(bus.WaitFor(expected, 1, 30000));
        const Json::Value result = bus.Named(expected).back().param;
        EXPECT_EQ(sender, result["SenderID"].asInt64());
        if (c.needUpdate)
            EXPECT_EQ(package, result["DownURL"].asString());
        else
            EXPECT_FALSE(result.isMember("DownURL"));
        // WaitFor looks for the expected name only. The total also catches a second announcement,
        // or one of the opposite kind, recorded by then.
        EXPECT_EQ(1u, bus.events.size());
    }
}

TEST_F(UpdateCheckTest, UnreachableServiceIsNoUpdate)
{
    Json::Value brand(Json::objectValue);
    brand["UpdateDescUrl"] = "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort()) + "/update.xml";
    SetBrandConfig(brand);
    settings::ZUser user;
    BusRecorder bus;
    // A negative sender tests the widening from 32 to 64 bits: zero extension would return
    // 4294967289 instead of -7.
    user.RequestUpdateCheck(-7, L"");
    ASSERT_TRUE(bus.WaitFor(L"AppNotNeedUpdate", 1, 60000));
    // The identifier comes back sign-extended.
    EXPECT_EQ(-7, bus.Named(L"AppNotNeedUpdate").back().param["SenderID"].asInt64());
}

TEST_F(UpdateCheckTest, CheckWithoutProgramVersionIsNoUpdate)
{
    body_ = Description("9.0.0.0", "9.0.0.0", "https://dl.example.com/a.exe");
    UpdateCheckSources sources = ProcessUpdateCheckSources();
    sources.programPath = L"C:\\windows\\no-such-program.exe";
    UpdateInfoRecord record;
    // Filled beforehand to prove that a failed version read clears the output instead of leaving
    // the old text.
    std::wstring current = L"stale";
    EXPECT_EQ(UpdateType::None, CheckUpdate(sources, record, current));
    EXPECT_EQ(L"", current);
}

// A description of many MB is no description; the log says why the request failed.
TEST_F(UpdateCheckTest, OversizedDescriptionIsNoUpdateAndTheLogSaysWhy)
{
    TempDir logs(L"updlog");
    ASSERT_TRUE(g_LogFile.Open(logs.File(L"check.txt"), false, true));
    // Blanks after the root element leave the XML well formed, so nothing but the size,
    // kMaxAnswerBytes plus the description itself, can make this answer fail.
    body_ = Description("9.0.0.0", "1.0.0.0", "https://dl.example.com/a.exe") + std::string(kMaxAnswerBytes, ' ');
    settings::ZUser user;
    BusRecorder bus;
    user.RequestUpdateCheck(5, L"");
    ASSERT_TRUE(bus.WaitFor(L"AppNotNeedUpdate", 1, 60000));
    EXPECT_EQ(0u, bus.Count(L"AppNeedUpdate"));
    // (The log is in the system's code page.)
    const std::string log = ReadWholeFile(logs.File(L"check.txt"));
    EXPECT_NE(std::string::npos,
              log.find(WideToAnsi(L"获取最新版本信息Json:Read异常:【系统错误码:223】 | 网络异常,请检查网络设置。223")))
        << log;
}

// The program ends while the service drips its description (a byte every 300 ms, far
// longer than the request's deadline): the update worker goes at once.
TEST_F(UpdateCheckTest, EndingDuringADrippingCheckEndsTheWorkerAtOnce)
{
    drip_ = true;
    body_ = Description("9.0.0.0", "1.0.0.0", "https://dl.example.com/a.exe");
    auto user = std::make_unique<settings::ZUser>();
    BusRecorder bus;
    user->RequestUpdateCheck(6, L"");
    // The object may go only once the server has the request. Otherwise the worker might end
    // before it ever waits on the network, and the test would prove nothing.
    ASSERT_TRUE(PumpUntil([this] { return server_.RequestCount() == 1; }, 30000));

    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Destruction runs on its own thread so that a hanging destructor fails the test after 20 s
    // instead of blocking it. No ASSERT may return between here and join(), since destroying a
    // joinable std::thread terminates the process; the result is kept and checked afterwards.
    std::thread end([&] {
        user.reset();
        SetEvent(ended);
    });
    // The description has over 250 bytes, so at 300 ms each it takes more than 75 s to serve. A
    // worker that waited for the whole answer could not end within these 20 s.
    const bool endedAtOnce = WaitForSingleObject(ended, 20000) == WAIT_OBJECT_0;
    // Still being served when the worker had ended.
    EXPECT_TRUE(server_.Deliveries().empty());
    if (!endedAtOnce)
        server_.Stop();
    // The thread uses `user` and `ended` by reference, so it must finish before the handle is
    // closed. If the destructor was late, stopping the server first breaks off the slow answer it
    // may be waiting for.
    end.join();
    CloseHandle(ended);
    EXPECT_TRUE(endedAtOnce);
    // The interrupted check still gets its one announcement, as no update and under its own
    // sender, even though the ZUser is already destroyed.
    ASSERT_TRUE(bus.WaitFor(L"AppNotNeedUpdate", 1, 30000));
    EXPECT_EQ(6, bus.Named(L"AppNotNeedUpdate").back().param["SenderID"].asInt64());
}

}  // namespace
