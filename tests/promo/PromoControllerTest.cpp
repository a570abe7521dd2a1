// The notice program's logic with its real worker, real files and the local HTTP server
// as the notice service; the window is a recording stand-in and the ticks are driven by
// the test (600 ticks are ten minutes).
#include "promo/NoticeFiles.h"
#include "promo/NoticeQuery.h"
#include "promo/NoticeUser.h"
#include "promo/PromoController.h"

#include "common/CmdMsg.h"
#include "common/HttpClient.h"
#include "common/Util.h"
#include "support/BusRecorder.h"
#include "support/LocalHttpServer.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

struct NoProxyEnvironment : ::testing::Environment {
    void SetUp() override { ClearProxyEnvironment(); }
};
::testing::Environment* const g_noProxy = ::testing::AddGlobalTestEnvironment(new NoProxyEnvironment);

class FakeView : public INoticeView {
public:
    bool ShowNotice(const std::wstring& picturePath) override
    {
        shown.push_back(picturePath);
        return readable;
    }
    void HideNotice() override { ++hides; }
    void CloseWindow() override { ++closes; }
    std::vector<std::wstring> shown;
    int hides = 0;
    int closes = 0;
    bool readable = true;
};

class RecordingOpener : public ILinkOpener {
public:
    void OpenLink(const std::wstring& url) override { opened.push_back(url); }
    std::vector<std::wstring> opened;
};

// Hands the bus commands to the controller, as the window does.
class Forwarder : public ICmdMsgHandler {
public:
    PromoController* controller = nullptr;
    void OnCmdMsg(std::wstring name, Json::Value* param) override
    {
        if (controller)
            controller->OnCommand(name, param ? *param : Json::Value());
    }
};

std::string Answer(const std::string& link, const std::string& image, int code = 0)
{
    Json::Value a(Json::objectValue);
    a["code"] = code;
    a["msg"] = code == 0 ? "ok" : "no notice for this region";
    a["data"]["url"] = link;
    a["data"]["image"] = image;
    return Json::FastWriter().write(a);
}

class PromoControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server_.Start(
            [this](const LocalHttpRequest& r) {
                LocalHttpResponse a;
                if (r.path == "/notice") {
                    a.body = answer_;
                    if (dripAnswer_) {
                        a.DripSlowly();
                    }
                } else if (r.path.compare(0, 5, "/pic/") == 0 && r.path != "/pic/missing.jpg") {
                    a.body = "picture bytes of " + r.path + std::string(100000, 'x');
                    if (stallPicture_) {
                        a.bodyBytesBeforeCut = 1000;
                        a.midBodyStallMs = 600000;
                    }
                } else {
                    a.status = 404;
                }
                return a;
            },
            256, 600000));
        Restart();
    }
    void TearDown() override
    {
        forwarder_.controller = nullptr;
        controller_.reset();
        if (worker_)
            worker_->Cancel();
        worker_.reset();
    }

    // A fresh program on the same data folder.
    void Restart()
    {
        forwarder_.controller = nullptr;
        controller_.reset();
        worker_.reset();
        promo::ZUser::Config config;
        config.queryUrl = NoticeQueryUrl(server_.Url(L"/notice?"), CountryCode("[]", UserLocaleName()));
        config.picturePath = data_.File(L"ad.jpg");
        config.pictureFetch.timeoutMs = 5000;
        // The program's request, with a deadline that a test may shorten.
        auto getter = std::make_shared<HttpFallbackGetter>();
        getter->deadlineMs = queryDeadlineMs_;
        config.httpGet = [getter](const std::wstring& url, HANDLE cancel) { return getter->FetchWithin(url, cancel); };
        worker_ = std::make_unique<promo::ZUser>(config);
        controller_ = std::make_unique<PromoController>(
            view_, opener_, *worker_, [this] { return settingsWindow_; },
            PromoController::Paths{data_.File(L"record.js"), data_.File(L"ad.jpg")});
        forwarder_.controller = controller_.get();
        controller_->Start();
    }

    // Ten minutes of ticks; then the query's answer, and a picture it asked for, are in.
    void TenMinutes()
    {
        bus_.Clear();
        for (int i = 0; i < PromoController::kTicksPerQuery; ++i)
            controller_->OnTick();
        ASSERT_TRUE(bus_.WaitFor(L"ShowAdInfo", 1, 30000));
        if (controller_->PictureInProgress()) {
            ASSERT_TRUE(bus_.WaitFor(L"AdPictureReady", 1, 30000));
        }
    }
    size_t Requests(const std::string& prefix) const
    {
        size_t n = 0;
        for (const LocalHttpRequest& r : server_.Requests())
            n += r.path.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
    std::string RecordedImage()
    {
        AdRecord record(data_.File(L"record.js"));
        record.Load();
        return record.ImageUrl();
    }
    std::string PictureUrl(const char* name)
    {
        return WideToUtf8(server_.Url(Utf8ToWide(std::string("/pic/") + name)));
    }

    std::string answer_;
    std::atomic<bool> dripAnswer_{false};
    DWORD queryDeadlineMs_ = kRequestDeadlineMs;
    bool stallPicture_ = false;
    bool settingsWindow_ = true;
    LocalHttpServer server_;
    TempDir data_{L"promo"};
    FakeView view_;
    RecordingOpener opener_;
    BusRecorder bus_;
    Forwarder forwarder_;
    std::unique_ptr<promo::ZUser> worker_;
    std::unique_ptr<PromoController> controller_;
};

TEST_F(PromoControllerTest, QueryEveryTenMinutesWithTheCountryOfTheLocale)
{
    answer_ = Answer("", "");
    for (int i = 0; i < PromoController::kTicksPerQuery - 1; ++i)
        controller_->OnTick();
    EXPECT_EQ(0u, server_.RequestCount());
    TenMinutes();  // the 600th tick of the first ten minutes, then another 599
    ASSERT_EQ(1u, server_.RequestCount());
    bus_.Clear();
    controller_->OnTick();
    ASSERT_TRUE(bus_.WaitFor(L"ShowAdInfo", 1, 30000));

    const std::vector<LocalHttpRequest> requests = server_.Requests();
    ASSERT_EQ(2u, requests.size());
    std::wstring locale = UserLocaleName();
    const std::wstring code = CountryCode("[]", locale);
    ASSERT_FALSE(code.empty());
    for (const LocalHttpRequest& r : requests) {
        EXPECT_EQ("/notice", r.path);
        EXPECT_EQ("region=" + WideToUtf8(code) + "&sys_type=win", r.query);
    }
}

TEST_F(PromoControllerTest, EachAnswerVariant)
{
    struct Case {
        const char* what;
        std::string answer;
        size_t pictureRequests;  // a failing download tries both request paths
        bool shown;
        bool recorded;
        bool drips = false;  // one byte of the answer every 300 ms
    } cases[] = {
        {"valid", Answer("https://shop.example.com/tablet", PictureUrl("a.jpg")), 1, true, true},
        {"error code", Answer("https://shop.example.com/tablet", PictureUrl("a.jpg"), 3), 0, false, false},
        {"missing members", "{\"code\":0,\"msg\":\"ok\"}", 0, false, false},
        {"not JSON", "Bad Gateway", 0, false, false},
        {"no picture", Answer("https://shop.example.com/tablet", " "), 0, false, false},
        {"short link", Answer("abcd", PictureUrl("a.jpg")), 1, false, true},
        {"picture not on the web", Answer("https://shop.example.com/tablet", "file:///C:/Windows/win.ini"), 0, false,
         false},
        {"picture download fails", Answer("https://shop.example.com/tablet", PictureUrl("missing.jpg")), 2, false,
         false},
        {"answer beyond the size limit",
         Answer("https://shop.example.com/tablet", PictureUrl("a.jpg")) + std::string(kMaxAnswerBytes, ' '), 0, false,
         false},
        {"answer dripping past the deadline", Answer("https://shop.example.com/tablet", PictureUrl("a.jpg")), 0, false,
         false, true},
    };
    // A dripping answer would take two minutes; the request gives up after two seconds.
    queryDeadlineMs_ = 2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(data_.File(L"record.js").c_str());
        dripAnswer_ = c.drips;
        Restart();
        view_.shown.clear();
        server_.ClearRequests();
        answer_ = c.answer;
        TenMinutes();
        EXPECT_EQ(c.pictureRequests, Requests("/pic/"));
        EXPECT_EQ(c.shown ? 1u : 0u, view_.shown.size());
        if (c.shown) {
            EXPECT_EQ(data_.File(L"ad.jpg"), view_.shown[0]);
        }
        EXPECT_EQ(c.recorded ? PictureUrl("a.jpg") : std::string(), RecordedImage());
    }
}

TEST_F(PromoControllerTest, EachPictureIsShownOnceAlsoAcrossRestarts)
{
    answer_ = Answer("https://shop.example.com/tablet", "  " + PictureUrl("first.jpg") + " ");
    TenMinutes();
    ASSERT_EQ(1u, view_.shown.size());
    EXPECT_EQ(PictureUrl("first.jpg"), RecordedImage());  // trimmed
    EXPECT_EQ(L"https://shop.example.com/tablet", controller_->Link());
    EXPECT_NE(std::string::npos, ReadWholeFile(data_.File(L"ad.jpg")).find("/pic/first.jpg"));

    TenMinutes();  // the same notice again
    Restart();
    TenMinutes();  // and after a restart
    EXPECT_EQ(1u, view_.shown.size());
    EXPECT_EQ(1u, Requests("/pic/"));

    // A new picture shows, even with the same link.
    answer_ = Answer("https://shop.example.com/tablet", PictureUrl("second.jpg"));
    TenMinutes();
    EXPECT_EQ(2u, view_.shown.size());
    EXPECT_EQ(PictureUrl("second.jpg"), RecordedImage());
    EXPECT_NE(std::string::npos, ReadWholeFile(data_.File(L"ad.jpg")).find("/pic/second.jpg"));
}

TEST_F(PromoControllerTest, UnreadablePictureIsRecordedButNotShown)
{
    view_.readable = false;
    answer_ = Answer("https://shop.example.com/tablet", PictureUrl("broken.jpg"));
    TenMinutes();
    EXPECT_EQ(1u, view_.shown.size());  // tried once
    EXPECT_EQ(PictureUrl("broken.jpg"), RecordedImage());
    TenMinutes();
    EXPECT_EQ(1u, view_.shown.size());
}

TEST_F(PromoControllerTest, ClicksOpenOnlyWebLinks)
{
    struct Case {
        const char* link;
        bool opened;
    } cases[] = {
        {"https://shop.example.com/tablet", true},
        {"http://shop.example.com/", true},
        {"file:///C:/Windows/System32/calc.exe", false},
        {"C:\\Windows\\System32\\calc.exe", false},
        {"javascript:alert(1)", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        opener_.opened.clear();
        answer_ = Answer(c.link, PictureUrl(("click" + std::to_string(++n) + ".jpg").c_str()));
        TenMinutes();
        ASSERT_EQ(static_cast<size_t>(n), view_.shown.size());  // every one of them shows
        const int hides = view_.hides;
        controller_->OnPictureClicked();
        EXPECT_EQ(hides + 1, view_.hides);
        EXPECT_EQ(c.opened ? std::vector<std::wstring>{Utf8ToWide(c.link)} : std::vector<std::wstring>{},
                  opener_.opened);
    }
    opener_.opened.clear();
    controller_->OnCloseClicked();
    EXPECT_TRUE(opener_.opened.empty());
}

TEST_F(PromoControllerTest, CloseCommandAndWatchdog)
{
    struct Case {
        std::string text;
        bool closes;
    } cases[] = {
        {"{\n   \"cmd\" : \"close\"\n}", true},
        {"{\"cmd\":\"close\",\"extra\":1}", true},
        {"{\"cmd\":\"CLOSE\"}", false},
        {"{\"cmd\":\"open\"}", false},
        {"{\"cmd\":7}", false},
        {"close", false},
        {"{\"cmd\":\"close\"", false},
        {"", false},
        {std::string(20000, '[') + "\"close\"" + std::string(20000, ']'), false},
    };
    for (const Case& c : cases) {
        const int closes = view_.closes;
        EXPECT_EQ(c.closes, controller_->OnCopyData(c.text.data(), c.text.size())) << c.text.substr(0, 40);
        EXPECT_EQ(closes + (c.closes ? 1 : 0), view_.closes);
    }
    // Exactly the received bytes are read: a close command followed by more text is
    // not one, and an oversized block is not read at all.
    const std::string padded = "{\"cmd\":\"close\"}" + std::string(PromoController::kMaxCommandBytes, ' ');
    EXPECT_FALSE(controller_->OnCopyData(padded.data(), padded.size()));
    EXPECT_FALSE(controller_->OnCopyData(nullptr, 10));

    // No settings window left: the next tick closes the program, and queries nothing.
    settingsWindow_ = false;
    const int closes = view_.closes;
    for (int i = 0; i < PromoController::kTicksPerQuery; ++i)
        controller_->OnTick();
    EXPECT_EQ(closes + PromoController::kTicksPerQuery, view_.closes);
    EXPECT_EQ(0u, server_.RequestCount());
}

TEST_F(PromoControllerTest, CloseIsHandledWhileThePictureStalls)
{
    stallPicture_ = true;
    answer_ = Answer("https://shop.example.com/tablet", PictureUrl("slow.jpg"));
    for (int i = 0; i < PromoController::kTicksPerQuery; ++i)
        controller_->OnTick();
    ASSERT_TRUE(bus_.WaitFor(L"ShowAdInfo", 1, 30000));
    ASSERT_TRUE(controller_->PictureInProgress());

    // The window's thread is free: the close command is taken at once.
    const std::string close = "{\"cmd\":\"close\"}";
    EXPECT_TRUE(controller_->OnCopyData(close.data(), close.size()));
    EXPECT_EQ(1, view_.closes);

    // At the window's end the stalled download is cancelled and the worker ends.
    worker_->Cancel();
    ASSERT_TRUE(bus_.WaitFor(L"AdPictureReady", 1, 30000));
    EXPECT_FALSE(bus_.Named(L"AdPictureReady").back().param["ok"].asBool());
    EXPECT_TRUE(view_.shown.empty());
    EXPECT_EQ("", RecordedImage());
}

TEST_F(PromoControllerTest, EndingDuringADrippingQueryEndsTheWorkerAtOnce)
{
    // Only the end of the program can stop this query early: its deadline is far away.
    queryDeadlineMs_ = 600000;
    dripAnswer_ = true;
    answer_ = Answer("https://shop.example.com/tablet", PictureUrl("a.jpg"));
    Restart();
    for (int i = 0; i < PromoController::kTicksPerQuery; ++i)
        controller_->OnTick();
    ASSERT_TRUE(PumpUntil([this] { return server_.RequestCount() == 1; }, 30000));

    // The program's end: the window and controller go, then the worker.
    forwarder_.controller = nullptr;
    controller_.reset();
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread end([&] {
        worker_.reset();
        SetEvent(ended);
    });
    const bool endedAtOnce = WaitForSingleObject(ended, 30000) == WAIT_OBJECT_0;
    // Still being served when the worker had ended.
    EXPECT_TRUE(server_.Deliveries().empty());
    if (!endedAtOnce)
        server_.Stop();  // the only other way the query ends
    end.join();
    CloseHandle(ended);
    EXPECT_TRUE(endedAtOnce);
    // The query counts as failed.
    ASSERT_TRUE(bus_.WaitFor(L"ShowAdInfo", 1, 30000));
    EXPECT_TRUE(bus_.Named(L"ShowAdInfo").back().param.isNull());
    EXPECT_TRUE(view_.shown.empty());
}

TEST(NoticeFilesTest, DataFolderIsCreatedInTheTemporaryFolder)
{
    const std::wstring brand = UniqueName(L"NvxBrand");
    std::wstring temp;
    ASSERT_TRUE(GetTempDir(temp));
    const std::wstring expected = temp + L"\\" + brand;
    ASSERT_FALSE(IsDirectory(expected));
    EXPECT_EQ(expected, PrepareNoticeDataFolder(brand));
    EXPECT_TRUE(IsDirectory(expected));
    EXPECT_EQ(expected, PrepareNoticeDataFolder(brand));  // there already: fine
    RemoveDirectoryW(expected.c_str());
}

}  // namespace
