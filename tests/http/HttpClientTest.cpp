// The HTTP client against a real HTTP server on 127.0.0.1 inside the test process:
// both request paths (WinINet, WinHTTP), their error texts, time-outs, and the
// WinINet-then-WinHTTP fallback with its switch. Nothing but 127.0.0.1 is ever
// contacted; HTTPS addresses are only split, never requested.
#include "common/HttpClient.h"
#include "common/Util.h"
#include "common/WinHandle.h"
#include "support/LocalHttpServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A proxy taken from the environment would send loopback requests elsewhere.
struct NoProxyEnvironment : ::testing::Environment {
    void SetUp() override { ClearProxyEnvironment(); }
};
::testing::Environment* const g_noProxy = ::testing::AddGlobalTestEnvironment(new NoProxyEnvironment);

const wchar_t kWinHttpAgent[] = L"WinHttpClient";

std::string TextBody(size_t size)
{
    std::string s;
    s.reserve(size);
    const char line[] = "<Describe Value=\"line of the update description\"/>\n";
    while (s.size() < size)
        s += line;
    s.resize(size);
    return s;
}

std::string BinaryBody(size_t size)
{
    // Every byte value, NULs included, in a pattern that does not repeat every 4096 bytes.
    std::string s(size, '\0');
    uint32_t x = 12345;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>((x >> 16) & 0xff);
    }
    s[0] = '\0';
    s[4095] = '\0';
    s[4096] = '\0';
    return s;
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

class HttpClientTest : public ::testing::Test {
protected:
    // Serves a fixed set of paths; everything else is 404.
    void StartServer(std::function<LocalHttpResponse(const LocalHttpRequest&)> handler = nullptr)
    {
        if (!handler) {
            handler = [this](const LocalHttpRequest& r) {
                LocalHttpResponse a;
                auto it = bodies_.find(r.path);
                if (it == bodies_.end()) {
                    a.status = 404;
                    a.body = "no such page";
                } else {
                    a.body = it->second;
                }
                return a;
            };
        }
        ASSERT_TRUE(server_.Start(handler, 64, 40000));
    }

    std::map<std::string, std::string> bodies_;
    LocalHttpServer server_;
};

// ---- URL splitting (no request is sent) ---------------------------------------------

struct UrlCase {
    const wchar_t* url;
    bool ok;
    const wchar_t* host;
    unsigned short port;
    const wchar_t* objectPath;
    bool secure;
};

TEST(HttpUrlTest, BothPathsSplitUrlsAlike)
{
    const UrlCase cases[] = {
        {L"http://127.0.0.1:8080/a/b?region=GB&sys_type=win", true, L"127.0.0.1", 8080, L"/a/b?region=GB&sys_type=win",
         false},
        {L"https://updates.example.com/desc/update.xml", true, L"updates.example.com", 443, L"/desc/update.xml", true},
        {L"HTTPS://Updates.Example.com:8443/x?q=1", true, L"Updates.Example.com", 8443, L"/x?q=1", true},
        {L"http://host.example", true, L"host.example", 80, L"/", false},
        {L"http://host.example/page#section", true, L"host.example", 80, L"/page", false},
        {L"http://host.example/a\r\nX-Injected: 1", false, L"", 0, L"", false},
        {L"http://host.example\r\nX-Injected: 1/", false, L"", 0, L"", false},
        {L"ftp://host.example/file", false, L"", 0, L"", false},
        {L"no address at all", false, L"", 0, L"", false},
        {L"", false, L"", 0, L"", false},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.url));
        HttpUrlParts inet, whttp;
        ASSERT_EQ(c.ok, ZHttpObj::SplitUrl(c.url, inet));
        ASSERT_EQ(c.ok, WinHttpClient::SplitUrl(c.url, whttp));
        if (!c.ok)
            continue;
        for (const HttpUrlParts* p : {&inet, &whttp}) {
            EXPECT_EQ(c.host, p->host);
            EXPECT_EQ(c.port, p->port);
            EXPECT_EQ(c.objectPath, p->objectPath);
            EXPECT_EQ(c.secure, p->secure);
        }
    }
}

TEST(HttpUrlTest, SecureFlagIgnoresBlanksAndCase)
{
    EXPECT_TRUE(ZHttpObj::IsSecureUrl(L"HTTPS ://host/x"));
    EXPECT_TRUE(ZHttpObj::IsSecureUrl(L" h t t p s : / / host"));
    EXPECT_TRUE(ZHttpObj::IsSecureUrl(L"HtTpS://host"));
    EXPECT_FALSE(ZHttpObj::IsSecureUrl(L"http://host/https://"));
    EXPECT_FALSE(ZHttpObj::IsSecureUrl(L"https:/host"));
    EXPECT_FALSE(ZHttpObj::IsSecureUrl(L""));
}

TEST(HttpUrlTest, DefaultHeadersCarryTheHost)
{
    ZHttpObj http;
    http.host = L"updates.example.com";
    EXPECT_EQ(L"Referer: updates.example.com\r\n"
              L"Content-Type: application/x-www-form-urlencoded\r\n"
              L"Accept: */*\r\n"
              L"Connection: Keep-Alive\r\n\r\n",
              http.BuildHeaders());
}

TEST(HttpUrlTest, ErrorTextCarriesTheSystemCode)
{
    ZHttpObj http;
    SetLastError(12029);
    http.SetErrorText(L"SendRequest失败");
    EXPECT_EQ(L"SendRequest失败【系统错误码:12029】", http.lastErrorText);
}

// ---- bodies ----------------------------------------------------------------------------

TEST_F(HttpClientTest, BothPathsReturnTextAndBinaryBodiesWhole)
{
    bodies_["/text.xml"] = TextBody(10000);
    bodies_["/binary.bin"] = BinaryBody(3 * 1024 * 1024 + 17);
    bodies_["/empty"] = "";
    StartServer();

    for (const auto& item : bodies_) {
        SCOPED_TRACE(item.first);
        const std::wstring url = server_.Url(Utf8ToWide(item.first));
        ZHttpObj inet;
        std::string got = inet.Get(url);
        EXPECT_EQ(L"Success", inet.lastErrorText);
        EXPECT_EQ(item.second.size(), got.size());
        EXPECT_TRUE(got == item.second);

        ZHttpObj whttp;
        got = whttp.GetWinHttp(url);
        EXPECT_EQ(L"Success", whttp.lastErrorText);
        EXPECT_EQ(item.second.size(), got.size());
        EXPECT_TRUE(got == item.second);
    }

    // Every request was a GET; the WinINet ones carried the default headers with the host.
    std::vector<LocalHttpRequest> seen = server_.Requests();
    ASSERT_EQ(6u, seen.size());
    int winHttpCount = 0;
    for (const LocalHttpRequest& r : seen) {
        EXPECT_EQ("GET", r.method);
        EXPECT_EQ("*/*", r.Header("Accept"));
        EXPECT_EQ("application/x-www-form-urlencoded", r.Header("Content-Type"));
        if (r.Header("User-Agent") == WideToUtf8(kWinHttpAgent)) {
            ++winHttpCount;
        } else {
            EXPECT_EQ("127.0.0.1", r.Header("Referer"));
        }
    }
    EXPECT_EQ(3, winHttpCount);
}

TEST_F(HttpClientTest, QueryStringAndUrlPartsReachTheServer)
{
    StartServer([](const LocalHttpRequest&) {
        LocalHttpResponse a;
        a.body = "{\"code\":0}";
        return a;
    });
    const std::wstring url = server_.Url(L"/api/notice?region=GB&sys_type=win");

    ZHttpObj inet;
    EXPECT_EQ("{\"code\":0}", inet.Get(url));
    EXPECT_EQ(L"127.0.0.1", inet.host);
    EXPECT_EQ(server_.Port(), inet.port);
    EXPECT_EQ(L"/api/notice?region=GB&sys_type=win", inet.objectPath);

    ZHttpObj whttp;
    EXPECT_EQ("{\"code\":0}", whttp.GetWinHttp(url));

    // Caller headers replace the default ones on both paths.
    ZHttpObj custom;
    custom.Get(url, L"X-Probe: inet\r\n");
    custom.GetWinHttp(url, L"X-Probe: winhttp\r\n");

    std::vector<LocalHttpRequest> seen = server_.Requests();
    ASSERT_EQ(4u, seen.size());
    for (const LocalHttpRequest& r : seen) {
        EXPECT_EQ("/api/notice", r.path);
        EXPECT_EQ("region=GB&sys_type=win", r.query);
        EXPECT_EQ("127.0.0.1:" + std::to_string(server_.Port()), r.Header("Host"));
    }
    EXPECT_EQ("inet", seen[2].Header("X-Probe"));
    EXPECT_EQ("", seen[2].Header("Referer"));
    EXPECT_EQ("winhttp", seen[3].Header("X-Probe"));
    EXPECT_EQ("", seen[3].Header("Content-Type"));
}

TEST_F(HttpClientTest, BodyCutShortOfItsLengthIsAFailureOnBothPaths)
{
    StartServer([](const LocalHttpRequest&) {
        LocalHttpResponse a;
        a.body = TextBody(50000);
        a.bodyBytesBeforeCut = 12000;
        return a;
    });
    const std::wstring url = server_.Url(L"/update.xml");

    ZHttpObj inet;
    inet.Get(url);
    EXPECT_TRUE(StartsWith(inet.lastErrorText, L"Read异常:【系统错误码:")) << WideToUtf8(inet.lastErrorText);

    ZHttpObj whttp;
    EXPECT_TRUE(whttp.GetWinHttp(url).empty());
    EXPECT_TRUE(StartsWith(whttp.lastErrorText, L"网络异常,请检查网络设置。")) << WideToUtf8(whttp.lastErrorText);

    HttpFallbackGetter getter;
    EXPECT_EQ("", getter.Get(url));
}

// ---- status codes -------------------------------------------------------------------------

TEST_F(HttpClientTest, StatusCodesOutsideSuccessFailWithTheirTexts)
{
    StartServer([](const LocalHttpRequest& r) {
        LocalHttpResponse a;
        a.status = std::atoi(r.path.c_str() + 1);
        a.body = "page for " + r.path;
        if (a.status == 302)
            a.headers.push_back({"Location", "/200"});
        return a;
    });

    struct Case {
        int status;
        bool inetOk;
        bool winHttpOk;
    } cases[] = {{404, false, false}, {500, false, false}, {304, false, true}, {302, true, true}, {204, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const std::wstring url = server_.Url(L"/" + std::to_wstring(c.status));

        ZHttpObj inet;
        std::string body = inet.Get(url);
        if (c.inetOk) {
            EXPECT_EQ(L"Success", inet.lastErrorText);
        } else {
            EXPECT_TRUE(body.empty());
            EXPECT_TRUE(
                StartsWith(inet.lastErrorText, L"请求状态错误：" + std::to_wstring(c.status) + L"【系统错误码:"))
                << WideToUtf8(inet.lastErrorText);
        }

        ZHttpObj whttp;
        body = whttp.GetWinHttp(url);
        if (c.winHttpOk) {
            EXPECT_EQ(L"Success", whttp.lastErrorText);
        } else {
            EXPECT_TRUE(body.empty());
            EXPECT_EQ(L"网络异常,请检查网络设置. RetCode:" + std::to_wstring(c.status), whttp.lastErrorText);
        }
        if (c.status == 302) {
            // WinHTTP does not follow the redirection: the redirect's own body comes back.
            EXPECT_EQ("page for /302", body);
        }
    }
    // WinINet follows the 302 to /200; WinHTTP does not.
    int to200 = 0;
    for (const LocalHttpRequest& r : server_.Requests())
        to200 += r.path == "/200";
    EXPECT_EQ(1, to200);
}

// ---- unreachable and stalled servers ---------------------------------------------------------

TEST(HttpFailureTest, RefusedConnectionFailsBothPaths)
{
    const unsigned short port = LocalHttpServer::ClosedPort();
    ASSERT_NE(0, port);
    const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(port) + L"/update.xml";

    ZHttpObj inet;
    EXPECT_TRUE(inet.Get(url).empty());
    EXPECT_TRUE(StartsWith(inet.lastErrorText, L"SendRequest失败【系统错误码:")) << WideToUtf8(inet.lastErrorText);
    EXPECT_NE(L"SendRequest失败【系统错误码:0】", inet.lastErrorText);

    ZHttpObj whttp;
    EXPECT_TRUE(whttp.GetWinHttp(url).empty());
    EXPECT_TRUE(StartsWith(whttp.lastErrorText, L"网络异常,请检查网络设置。")) << WideToUtf8(whttp.lastErrorText);
    EXPECT_NE(L"网络异常,请检查网络设置。0", whttp.lastErrorText);
}

TEST(HttpFailureTest, MalformedUrlsFailBeforeAnyRequest)
{
    ZHttpObj inet;
    EXPECT_TRUE(inet.Get(L"not an address").empty());
    EXPECT_TRUE(StartsWith(inet.lastErrorText, L"Url格式错误【系统错误码:")) << WideToUtf8(inet.lastErrorText);

    ZHttpObj whttp;
    EXPECT_TRUE(whttp.GetWinHttp(L"http://127.0.0.1:1/a\r\nX-Injected: 1").empty());
    EXPECT_TRUE(StartsWith(whttp.lastErrorText, L"网络异常,请检查网络设置。")) << WideToUtf8(whttp.lastErrorText);

    WinHttpClient none(L"");
    EXPECT_FALSE(none.SendHttpRequest(L"GET"));
    EXPECT_EQ(3u, none.GetLastErrorCode());
}

TEST_F(HttpClientTest, StalledServerTimesOut)
{
    StartServer([](const LocalHttpRequest&) {
        LocalHttpResponse a;
        a.stallMs = 20000;
        a.body = "too late";
        return a;
    });
    const std::wstring url = server_.Url(L"/stall");

    ZHttpObj inet;
    inet.timeoutMs = 600;
    ULONGLONG t0 = GetTickCount64();
    EXPECT_TRUE(inet.Get(url).empty());
    ULONGLONG inetMs = GetTickCount64() - t0;
    EXPECT_NE(L"Success", inet.lastErrorText);
    EXPECT_LT(inetMs, 8000u);

    ZHttpObj whttp;
    whttp.timeoutMs = 600;
    t0 = GetTickCount64();
    EXPECT_TRUE(whttp.GetWinHttp(url).empty());
    ULONGLONG winHttpMs = GetTickCount64() - t0;
    // Three attempts, each ended by the receive time-out (Windows reports 12002,
    // Wine the socket's 10060).
    EXPECT_TRUE(whttp.lastErrorText == L"网络异常,请检查网络设置。12002" ||
                whttp.lastErrorText == L"网络异常,请检查网络设置。10060")
        << WideToUtf8(whttp.lastErrorText);
    EXPECT_GE(winHttpMs, 1500u);
    EXPECT_LT(winHttpMs, 8000u);
    server_.Stop();
}

// ---- answers read into memory: size limit and deadline ------------------------------------------

TEST_F(HttpClientTest, AnswersBeyondTheLimitFailOnBothPathsWithTheirCode)
{
    const size_t limit = 64 * 1024;
    StartServer([limit](const LocalHttpRequest& r) {
        LocalHttpResponse a;
        const size_t size = r.path == "/at" ? limit : r.path == "/over" ? limit + 1 : kMaxAnswerBytes + 1;
        a.body = TextBody(size);
        a.announceLength = r.query != "unannounced";
        return a;
    });
    struct Case {
        const wchar_t* target;
        bool ok;
    } cases[] = {
        {L"/at?announced", true},
        {L"/at?unannounced", true},
        {L"/over?announced", false},  // refused on its announced length
        {L"/over?unannounced", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.target));
        const std::wstring url = server_.Url(c.target);
        ZHttpObj inet;
        inet.maxBodyBytes = limit;
        const std::string viaInet = inet.Get(url);
        ZHttpObj whttp;
        whttp.maxBodyBytes = limit;
        const std::string viaWinHttp = whttp.GetWinHttp(url);
        if (c.ok) {
            EXPECT_EQ(limit, viaInet.size());
            EXPECT_EQ(limit, viaWinHttp.size());
            EXPECT_EQ(L"Success", inet.lastErrorText);
            EXPECT_EQ(L"Success", whttp.lastErrorText);
        } else {
            EXPECT_EQ("", viaInet);
            EXPECT_EQ("", viaWinHttp);
            EXPECT_EQ(L"Read异常:【系统错误码:223】", inet.lastErrorText);
            EXPECT_EQ(L"网络异常,请检查网络设置。223", whttp.lastErrorText);
        }
    }

    // The programs' own requests stop at a few MB, whether the length is announced or not.
    for (const wchar_t* target : {L"/huge?announced", L"/huge?unannounced"}) {
        SCOPED_TRACE(WideToUtf8(target));
        HttpFallbackGetter getter;
        const HttpAnswer answer = getter.Fetch(server_.Url(target));
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ("", answer.body);
        EXPECT_EQ(L"Read异常:【系统错误码:223】 | 网络异常,请检查网络设置。223", answer.failure);
    }
}

TEST_F(HttpClientTest, ADrippingServerEndsAtTheDeadlineOnBothPaths)
{
    // One byte every 300 ms: each comes well within the stage time-out, the whole body
    // would take two minutes.
    StartServer([](const LocalHttpRequest&) {
        LocalHttpResponse a;
        a.body = TextBody(400);
        a.DripSlowly();
        return a;
    });
    const std::wstring url = server_.Url(L"/notice");

    ZHttpObj inet;
    inet.deadlineMs = 1500;
    EXPECT_EQ("", inet.Get(url));
    EXPECT_EQ(L"Read异常:【系统错误码:1460】", inet.lastErrorText);

    ZHttpObj whttp;
    whttp.deadlineMs = 1500;
    EXPECT_EQ("", whttp.GetWinHttp(url));
    EXPECT_EQ(L"网络异常,请检查网络设置。1460", whttp.lastErrorText);

    // The server saw each client leave before its body was out.
    ASSERT_TRUE(PumpUntil([this] { return server_.Deliveries().size() == 2; }, 30000));
    for (const LocalHttpDelivery& d : server_.Deliveries()) {
        EXPECT_FALSE(d.complete);
        EXPECT_LT(d.bodyBytesSent, 400u);
    }
}

TEST_F(HttpClientTest, AGetGivenUpReturnsAtOnceAndItsRequestEndsOnItsOwn)
{
    StartServer([](const LocalHttpRequest&) {
        LocalHttpResponse a;
        a.body = TextBody(400);
        a.DripSlowly();
        return a;
    });
    HttpFallbackGetter getter;
    getter.deadlineMs = 5000;
    HANDLE cancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE returned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(cancel && returned);
    HttpAnswer answer;
    std::thread caller([&] {
        answer = getter.FetchWithin(server_.Url(L"/desc"), cancel);
        SetEvent(returned);
    });
    EXPECT_TRUE(PumpUntil([this] { return server_.RequestCount() == 1; }, 30000));
    SetEvent(cancel);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(returned, 30000));
    // Back while the request it gave up was still being served.
    EXPECT_TRUE(server_.Deliveries().empty());
    caller.join();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(L"已取消", answer.failure);
    EXPECT_EQ("", answer.body);

    // Left alone, the request ends at its deadline on its own thread. The WinINet path
    // used all of it: the WinHTTP path, left no time, sends nothing.
    EXPECT_TRUE(PumpUntil([this] { return server_.Deliveries().size() == 1; }, 60000));
    for (const LocalHttpDelivery& d : server_.Deliveries())
        EXPECT_FALSE(d.complete);
    EXPECT_EQ(1u, server_.RequestCount());
    CloseHandle(cancel);
    CloseHandle(returned);
}

// ---- one deadline over every phase and both paths ---------------------------------------

// The deadline of the requests below, and how much later than it a request may end on a
// loaded machine: less than the deadline itself, so that a path given a deadline of its
// own would show.
const DWORD kShortDeadlineMs = 5000;
const DWORD kEndMarginMs = 4000;

// Servers no stage time-out ends a request with: one that drips its status line and
// headers, one that never answers.
struct SlowServerCase {
    const char* what;
    void (*shape)(LocalHttpResponse& answer);
    // Only the deadline ends the request (no stage time-out comes first).
    bool endedByDeadlineOnly;
};
const SlowServerCase kSlowServers[] = {
    {"status line and headers a byte a second", [](LocalHttpResponse& a) { a.DripHeadEverySecond(); }, true},
    {"accepts and never answers", [](LocalHttpResponse& a) { a.NeverAnswer(); }, false},
};

bool StartSlowServer(LocalHttpServer& server, const SlowServerCase& c)
{
    return server.Start(
        [&c](const LocalHttpRequest&) {
            LocalHttpResponse a;
            a.body = TextBody(400);
            c.shape(a);
            return a;
        },
        16, 120000);
}

// Runs `request` on a thread of its own: true when it ended within `ms`. Otherwise the
// server is stopped, which ends it, before the thread is joined.
bool EndsWithin(const std::function<void()>& request, DWORD ms, LocalHttpServer& server)
{
    UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread worker([&] {
        request();
        SetEvent(done.Get());
    });
    const bool inTime = WaitForSingleObject(done.Get(), ms) == WAIT_OBJECT_0;
    if (!inTime)
        server.Stop();
    worker.join();
    return inTime;
}

// Every connection the server took has been closed by the client, each within the
// deadline and the margin of its request.
void ExpectEveryConnectionClosedInTime(const LocalHttpServer& server)
{
    EXPECT_TRUE(PumpUntil([&server] { return server.Deliveries().size() == server.RequestCount(); }, kEndMarginMs))
        << server.RequestCount() - server.Deliveries().size() << " connection(s) still open";
    for (const LocalHttpDelivery& d : server.Deliveries()) {
        EXPECT_TRUE(d.clientLeft);
        EXPECT_LE(d.endTick - d.requestTick, ULONGLONG(kShortDeadlineMs + kEndMarginMs));
    }
}

TEST(HttpDeadlineTest, EachPathEndsByItsDeadlineInEveryPhase)
{
    for (const SlowServerCase& c : kSlowServers) {
        SCOPED_TRACE(c.what);
        for (const bool winHttp : {false, true}) {
            SCOPED_TRACE(winHttp ? "WinHTTP" : "WinINet");
            LocalHttpServer server;
            ASSERT_TRUE(StartSlowServer(server, c));
            ZHttpObj http;
            http.deadlineMs = kShortDeadlineMs;
            std::string body = "not yet";
            EXPECT_TRUE(EndsWithin(
                [&] { body = winHttp ? http.GetWinHttp(server.Url(L"/desc")) : http.Get(server.Url(L"/desc")); },
                kShortDeadlineMs + kEndMarginMs, server));
            EXPECT_EQ("", body);
            const std::wstring timedOut =
                winHttp ? L"网络异常,请检查网络设置。1460" : L"SendRequest失败【系统错误码:1460】";
            if (c.endedByDeadlineOnly) {
                EXPECT_EQ(timedOut, http.lastErrorText);
            } else {
                // The receive time-out, held to the time left, may come a moment first.
                const std::wstring stage = winHttp ? L"网络异常,请检查网络设置。" : L"SendRequest失败【系统错误码:";
                EXPECT_TRUE(StartsWith(http.lastErrorText, stage)) << WideToUtf8(http.lastErrorText);
            }
            EXPECT_EQ(1u, server.RequestCount());
            ExpectEveryConnectionClosedInTime(server);
        }
    }
}

// The request's own thread, as a getter's clock sees it (the clock is read first on the
// thread the paths run on).
class RequestThread {
public:
    void Note()
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (thread_)
            return;
        HANDLE self = nullptr;
        if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, SYNCHRONIZE, FALSE, 0))
            thread_.Reset(self);
    }
    HANDLE Get()
    {
        std::lock_guard<std::mutex> lock(lock_);
        return thread_.Get();
    }

private:
    std::mutex lock_;
    UniqueHandle thread_;
};

// The notice program's and the update check's case: the caller gives the request up, and
// the request, both paths together, ends on its own thread by the deadline, thread and
// connection included.
TEST(HttpDeadlineTest, AGetGivenUpLeavesNoThreadOrConnectionPastItsDeadline)
{
    for (const SlowServerCase& c : kSlowServers) {
        SCOPED_TRACE(c.what);
        LocalHttpServer server;
        ASSERT_TRUE(StartSlowServer(server, c));
        HttpFallbackGetter getter;
        getter.deadlineMs = kShortDeadlineMs;
        auto requestThread = std::make_shared<RequestThread>();
        getter.clockSeconds = [requestThread] {
            requestThread->Note();
            return static_cast<int64_t>(GetTickCount64() / 1000);
        };
        UniqueHandle cancel(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        const ULONGLONG started = GetTickCount64();
        HttpAnswer answer;
        std::thread caller([&] { answer = getter.FetchWithin(server.Url(L"/notice"), cancel.Get()); });
        EXPECT_TRUE(PumpUntil([&server] { return server.RequestCount() == 1; }, kShortDeadlineMs));
        SetEvent(cancel.Get());
        caller.join();
        EXPECT_EQ(L"已取消", answer.failure);
        ASSERT_NE(nullptr, requestThread->Get());

        const ULONGLONG end = started + kShortDeadlineMs + kEndMarginMs;
        const ULONGLONG now = GetTickCount64();
        const bool ended =
            WaitForSingleObject(requestThread->Get(), now < end ? static_cast<DWORD>(end - now) : 0) == WAIT_OBJECT_0;
        EXPECT_TRUE(ended) << "the request's thread still runs";
        if (!ended) {
            server.Stop();
            WaitForSingleObject(requestThread->Get(), 60000);
            continue;
        }
        ExpectEveryConnectionClosedInTime(server);
        if (c.endedByDeadlineOnly) {
            // The WinINet path used the whole deadline: the WinHTTP path sent nothing.
            EXPECT_EQ(1u, server.RequestCount());
        }
    }
}

TEST(WinHttpClientTest, VerbIsGetOrPost)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.Start([](const LocalHttpRequest& r) {
        LocalHttpResponse a;
        a.body = r.method;
        return a;
    }));
    for (const wchar_t* verb : {L"get", L"PUT"}) {
        WinHttpClient client(server.Url(L"/verb"));
        ASSERT_TRUE(client.SendHttpRequest(verb));
        EXPECT_EQ(L"200", client.GetStatusCode());
        std::string body(client.GetResponseBytes().begin(), client.GetResponseBytes().end());
        EXPECT_EQ(_wcsicmp(verb, L"GET") == 0 ? "GET" : "POST", body);
    }
}

// ---- fallback ------------------------------------------------------------------------------------

class HttpFallbackTest : public ::testing::Test {
protected:
    // WinINet requests (any agent but WinHTTP's) get inetStatus, WinHTTP ones winHttpStatus.
    void StartServer(int inetStatus, int winHttpStatus)
    {
        ASSERT_TRUE(server_.Start([=](const LocalHttpRequest& r) {
            LocalHttpResponse a;
            const bool winHttp = r.Header("User-Agent") == "WinHttpClient";
            a.status = winHttp ? winHttpStatus : inetStatus;
            a.body = winHttp ? "via winhttp" : "via wininet";
            return a;
        }));
    }
    // A clock that moves by `step` seconds on every reading.
    void UseClock(int64_t step)
    {
        auto now = std::make_shared<int64_t>(1000);
        getter_.clockSeconds = [now, step]() {
            int64_t t = *now;
            *now += step;
            return t;
        };
    }
    int CountAgent(bool winHttp) const
    {
        int n = 0;
        for (const LocalHttpRequest& r : server_.Requests())
            n += (r.Header("User-Agent") == "WinHttpClient") == winHttp;
        return n;
    }

    LocalHttpServer server_;
    HttpFallbackGetter getter_;
};

TEST_F(HttpFallbackTest, WinInetSuccessNeedsNoWinHttp)
{
    StartServer(200, 200);
    UseClock(30);  // even a slow success switches nothing off
    std::wstring status;
    EXPECT_EQ("via wininet", getter_.Get(server_.Url(L"/desc"), &status));
    EXPECT_EQ(L"Success", status);
    EXPECT_FALSE(getter_.IsWinInetOff());
    EXPECT_EQ(0, CountAgent(true));
    EXPECT_EQ(1, CountAgent(false));
}

TEST_F(HttpFallbackTest, SlowWinInetFailureSwitchesWinInetOffForTheRun)
{
    StartServer(500, 200);
    UseClock(6);
    std::wstring status;
    EXPECT_EQ("via winhttp", getter_.Get(server_.Url(L"/desc"), &status));
    EXPECT_EQ(L"Success", status);
    EXPECT_TRUE(getter_.IsWinInetOff());
    EXPECT_EQ(1, CountAgent(false));
    EXPECT_EQ(1, CountAgent(true));

    // Later requests go straight to WinHTTP.
    EXPECT_EQ("via winhttp", getter_.Get(server_.Url(L"/desc")));
    EXPECT_EQ("via winhttp", getter_.Get(server_.Url(L"/desc")));
    EXPECT_EQ(1, CountAgent(false));
    EXPECT_EQ(3, CountAgent(true));
}

TEST_F(HttpFallbackTest, QuickWinInetFailureFallsBackButSwitchesNothingOff)
{
    StartServer(404, 200);
    UseClock(5);
    EXPECT_EQ("via winhttp", getter_.Get(server_.Url(L"/desc")));
    EXPECT_FALSE(getter_.IsWinInetOff());
    EXPECT_EQ("via winhttp", getter_.Get(server_.Url(L"/desc")));
    EXPECT_EQ(2, CountAgent(false));
    EXPECT_EQ(2, CountAgent(true));
}

TEST_F(HttpFallbackTest, BothPathsFailingIsAFailureWithoutBody)
{
    StartServer(500, 503);
    UseClock(0);
    std::wstring status;
    std::string body = getter_.Get(server_.Url(L"/desc"), &status);
    EXPECT_EQ(L"网络异常,请检查网络设置. RetCode:503", status);
    // The error text is the status, never the body a caller would parse.
    EXPECT_EQ("", body);

    // For the log: why each path failed.
    const HttpAnswer answer = getter_.Fetch(server_.Url(L"/desc"));
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ("", answer.body);
    const std::wstring winHttpPart = L"】 | 网络异常,请检查网络设置. RetCode:503";
    EXPECT_TRUE(StartsWith(answer.failure, L"请求状态错误：500【系统错误码:")) << WideToUtf8(answer.failure);
    EXPECT_TRUE(answer.failure.size() > winHttpPart.size() &&
                answer.failure.compare(answer.failure.size() - winHttpPart.size(), winHttpPart.size(), winHttpPart) ==
                    0)
        << WideToUtf8(answer.failure);
}

TEST_F(HttpFallbackTest, ProcessWideGetterUsesTheRealClock)
{
    StartServer(200, 200);
    ProcessHttpFallback().ResetWinInetSwitch();
    const HttpAnswer answer = HttpGetWithFallback(server_.Url(L"/desc"));
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ("via wininet", answer.body);
    EXPECT_EQ(L"", answer.failure);
    EXPECT_FALSE(ProcessHttpFallback().IsWinInetOff());
}

}  // namespace
