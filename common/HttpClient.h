#pragma once
// Plain HTTP(S) GET requests for the update check and the notice service.
//
// ZHttpObj offers two independent ways to do one GET: through WinINet (Get) and
// through WinHTTP (GetWinHttp, by the own wrapper WinHttpClient). Each returns the
// response body as raw bytes and leaves lastErrorText on the object: "Success" after
// a request that succeeded, otherwise the text of the first failure.
//
// HttpGetWithFallback tries WinINet first and WinHTTP when WinINet did not end in
// "Success"; a WinINet failure that took 6 seconds or more switches WinINet off for
// the rest of the run (one switch per process).
//
// Answers read into memory are documents of a few kilobytes (the update description,
// the notice answer): a body beyond maxBodyBytes fails the request (system code 223,
// ERROR_FILE_TOO_LARGE), and a request ends within deadlineMs however slowly the server
// sends (system code 1460, ERROR_TIMEOUT), beside the time-out of each network stage: the
// deadline covers every phase (connect with its retries, send, the answer's head, its
// body), and with the fallback both paths together. A thread blocked in the library at
// the deadline is set free then (HttpRequestWatch), so the request leaves no thread or
// connection behind.
//
// This header includes neither <wininet.h> nor <winhttp.h> (the two clash in one
// translation unit): the WinINet path lives in HttpWinInet.cpp, the WinHTTP path
// in HttpWinHttp.cpp.
#include "common/HttpDeadline.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The largest answer read into memory: a few MB, far above any update description or
// notice answer.
const size_t kMaxAnswerBytes = 4 * 1024 * 1024;
// The overall time of one request, from connecting to the body's last byte; with the
// fallback, of both paths together.
const DWORD kRequestDeadlineMs = 30000;

// The parts of a URL as the system's URL cracking splits them.
struct HttpUrlParts {
    std::wstring scheme;  // as written in the URL ("http", "HTTPS", ...)
    std::wstring host;
    std::wstring objectPath;  // path and query ("/" when the URL has no path)
    unsigned short port = 0;  // the URL's port, or the scheme's default
    bool secure = false;      // the request goes out over TLS
};

// ---- streamed bodies ---------------------------------------------------------------
// Receiver of a response body as it arrives (a download into a file, with progress),
// instead of one collected string.
class IHttpBodySink {
public:
    // A response with an accepted status arrived. length: the announced body length,
    // -1 when the response announces none (never more than a hint). A path that tries
    // again calls this again: the sink then starts over. false ends the request.
    virtual bool OnBodyStart(int64_t length) = 0;
    // The next bytes of the body; false ends the request.
    virtual bool OnBodyData(const char* data, size_t size) = 0;
    // Why the sink refused: ERROR_CANCELLED (the request is given up), or the system code
    // of a body it cannot take (ERROR_FILE_TOO_LARGE, ERROR_NOT_ENOUGH_MEMORY, ...).
    virtual DWORD RefusalCode() const { return ERROR_CANCELLED; }

protected:
    ~IHttpBodySink() = default;
};

// Collects a streamed body into one string of at most maxBytes (0: no limit); a longer
// body, announced or received, is refused with ERROR_FILE_TOO_LARGE.
class HttpStringSink : public IHttpBodySink {
public:
    explicit HttpStringSink(size_t maxBytes = 0) : maxBytes_(maxBytes) {}
    bool OnBodyStart(int64_t length) override
    {
        body.clear();
        tooLarge = maxBytes_ != 0 && length > 0 && static_cast<uint64_t>(length) > maxBytes_;
        return !tooLarge;
    }
    bool OnBodyData(const char* data, size_t size) override
    {
        if (maxBytes_ != 0 && size > maxBytes_ - body.size()) {
            tooLarge = true;
            return false;
        }
        body.append(data, size);
        return true;
    }
    DWORD RefusalCode() const override { return tooLarge ? ERROR_FILE_TOO_LARGE : ERROR_CANCELLED; }
    std::string body;
    bool tooLarge = false;

private:
    size_t maxBytes_;
};

// The value of a Content-Length header: decimal digits only, at most 2^62; -1 for
// anything else (absent, signed, blank, huge).
int64_t ParseContentLength(const std::wstring& text);

// ---- the request object ---------------------------------------------------------
class WinHttpClient;

class ZHttpObj {
public:
    ZHttpObj() = default;
    virtual ~ZHttpObj() = default;
    ZHttpObj(const ZHttpObj&) = delete;
    ZHttpObj& operator=(const ZHttpObj&) = delete;

    // WinINet GET. headers: the request's extra header lines (CR LF separated);
    // empty for BuildHeaders(). Returns the body bytes (empty on failure).
    std::string Get(const std::wstring& url, const std::wstring& headers = std::wstring());
    // WinHTTP GET, same contract.
    std::string GetWinHttp(const std::wstring& url, const std::wstring& headers = std::wstring());

    // The same two paths with the body handed to a sink as it arrives. True only when
    // the whole body arrived with a 2xx status; a body shorter than its announced
    // length fails like a broken connection, and a sink that refuses data ends the
    // request with lastErrorText "已取消".
    bool GetToSink(const std::wstring& url, IHttpBodySink& sink, const std::wstring& headers = std::wstring());
    bool GetWinHttpToSink(const std::wstring& url, IHttpBodySink& sink, const std::wstring& headers = std::wstring());

    // lastErrorText = message + the calling thread's last system error code,
    // "%s【系统错误码:%u】".
    void SetErrorText(const std::wstring& message);
    // "Referer: <host>", content type, accepted types and keep-alive lines,
    // each ended by CR LF, and a final empty line.
    std::wstring BuildHeaders() const;

    // True when the URL, with every blank removed and in lower case, starts with
    // "https://".
    static bool IsSecureUrl(const std::wstring& url);
    // WinINet's split of a URL (the WinINet path's own cracking); false for a URL
    // it cannot split, for a scheme other than http/https and for a URL holding
    // control characters (they would end up in the request line or headers).
    static bool SplitUrl(const std::wstring& url, HttpUrlParts& parts);

    std::wstring lastErrorText;
    std::wstring host;  // filled by the WinINet path only
    std::wstring objectPath;
    unsigned short port = 80;  // callers preset 80; the URL's own port replaces it

    // Time-out of each network stage (connect, send, receive and, for WinHTTP,
    // resolve) in milliseconds.
    DWORD timeoutMs = 10000;
    // The overall time of one request (0: only the stage time-outs): past it the request
    // fails with ERROR_TIMEOUT in whatever phase it is, also while a server still sends a
    // byte now and then.
    DWORD deadlineMs = kRequestDeadlineMs;
    // Instead of deadlineMs: the deadline of a GET this request is one path of (the
    // fallback's, a download's), so that the second path gets only what the first left,
    // and sends nothing once it has passed.
    std::optional<HttpDeadline> sharedDeadline;
    // The largest body Get and GetWinHttp keep (0: no limit); a longer one fails with
    // ERROR_FILE_TOO_LARGE. A sink decides for itself.
    size_t maxBodyBytes = kMaxAnswerBytes;

protected:
    std::string RequestWinInet(const std::wstring& url, const std::wstring& headers);
    std::string RequestWinHttp(const std::wstring& url, const std::wstring& headers);
    // Headers, time-outs and deadline of a WinHTTP request of this object.
    void PrepareWinHttp(WinHttpClient& client, const std::wstring& headers) const;
    bool RequestWinInet(const std::wstring& url, const std::wstring& headers, IHttpBodySink& sink);
};

// ---- WinHTTP wrapper ------------------------------------------------------------
// Serves one request at a time on the calling thread; owns its handles and buffers.
class WinHttpClient {
public:
    explicit WinHttpClient(const std::wstring& url);
    ~WinHttpClient();
    WinHttpClient(const WinHttpClient&) = delete;
    WinHttpClient& operator=(const WinHttpClient&) = delete;

    // "GET" (any case) sends a GET, any other verb a POST without data. Up to three
    // attempts; false when none got a response. A body cut short of its announced
    // length counts as no response.
    bool SendHttpRequest(const std::wstring& verb = L"GET");
    // The same with the body of a 2xx response handed to the sink instead of kept
    // (a response of another status is read for its status only). A sink that refuses
    // data ends the request at once: false with lastError ERROR_CANCELLED.
    bool SendHttpRequest(const std::wstring& verb, IHttpBodySink* sink);
    // The response's status code as text ("200", "404", ...).
    const std::wstring& GetStatusCode() const { return statusText; }
    // The raw response bytes of the last request.
    const std::vector<char>& GetResponseBytes() const { return body; }
    // lastError: the last system error code recorded by a step (3 without a URL).
    DWORD GetLastErrorCode() const { return lastError; }

    void SetTimeouts(int resolveMs, int connectMs, int sendMs, int receiveMs);
    // The overall time of one request, all attempts and phases together (0: none): past
    // it the request ends with lastError ERROR_TIMEOUT.
    void SetDeadline(DWORD ms) { deadlineMs = ms; }
    // Instead: a deadline shared with a request before it (ZHttpObj::sharedDeadline).
    void SetDeadline(const HttpDeadline& deadline) { sharedDeadline = deadline; }
    // The largest body kept in the client's own buffer (0: no limit): a longer one ends
    // the request with lastError ERROR_FILE_TOO_LARGE.
    void SetMaxBodyBytes(size_t bytes) { maxBodyBytes = bytes; }
    void SetAdditionalRequestHeaders(const std::wstring& headers) { extraHeaders = headers; }
    void SetUserAgent(const std::wstring& agent) { userAgent = agent; }

    // WinHTTP's split of a URL; false for a URL it cannot split, a scheme other
    // than http/https or a URL holding control characters.
    static bool SplitUrl(const std::wstring& url, HttpUrlParts& parts);

    std::wstring url;
    std::wstring userAgent = L"WinHttpClient";
    int resolveTimeout = 0;
    int connectTimeout = 6000;
    int sendTimeout = 3000;
    int receiveTimeout = 3000;
    std::wstring extraHeaders;
    DWORD deadlineMs = 0;
    std::optional<HttpDeadline> sharedDeadline;
    size_t maxBodyBytes = 0;
    DWORD lastError = 0;
    std::wstring statusText;
    std::vector<char> body;

private:
    class BufferSink;
    bool Exchange(const std::wstring& verb, IHttpBodySink& sink, bool anyStatusBody);

    void* root_ = nullptr;  // WinHTTP session handle, opened on first use
};

// ---- WinINet first, WinHTTP second -----------------------------------------------
// What one GET with the fallback gave: the body of the path that succeeded, or why
// there is none (the result text of every path tried, for the log; the error text never
// stands in for a body).
struct HttpAnswer {
    bool ok = false;
    std::string body;
    std::wstring failure;
};

// The fallback rule with its WinINet switch. The settings program uses one process-wide
// instance through HttpGetWithFallback, the notice program one of its own (owned by its
// composition root), tests theirs with a fake clock. Copies share the switch.
class HttpFallbackGetter {
public:
    HttpFallbackGetter();

    // The GET on the calling thread; both paths together end within deadlineMs (the
    // WinHTTP path gets what the WinINet path left).
    HttpAnswer Fetch(const std::wstring& url);
    // The same on a thread of its own, which the caller stops waiting for when `cancel`
    // (optional) is set, with the failure "已取消", or when the request should long have
    // ended (deadlineMs and a margin), with the failure "请求超时【系统错误码:1460】".
    // A request given up ends on its own thread by its deadline, thread and connection
    // included, touching nothing of the caller's.
    HttpAnswer FetchWithin(const std::wstring& url, HANDLE cancel = nullptr);
    // Fetch's body; empty when both paths failed. statusOut (optional) receives the
    // final result text ("Success" when a path succeeded).
    std::string Get(const std::wstring& url, std::wstring* statusOut = nullptr);

    bool IsWinInetOff() const { return winInetOff_->load() != 0; }
    void ResetWinInetSwitch() { winInetOff_->store(0); }

    // A clock in whole seconds (monotonic by default).
    std::function<int64_t()> clockSeconds;
    // A failed WinINet request that took at least this many clock seconds
    // switches WinINet off.
    int64_t switchOffSeconds = 6;
    // Time-out handed to ZHttpObj::timeoutMs.
    DWORD timeoutMs = 10000;
    // The overall time of one GET, both paths together (0: none), and the body limit
    // handed to ZHttpObj::maxBodyBytes.
    DWORD deadlineMs = kRequestDeadlineMs;
    size_t maxBodyBytes = kMaxAnswerBytes;

private:
    HttpAnswer Attempt(const std::wstring& url, std::wstring& status);

    std::shared_ptr<std::atomic<long>> winInetOff_;
};

// The process-wide getter used by HttpGetWithFallback.
HttpFallbackGetter& ProcessHttpFallback();
// One GET by WinINet, then by WinHTTP when the result is not "Success", on a thread of
// its own (ProcessHttpFallback().FetchWithin): the body bytes (UTF-8 text for the
// callers), or why there are none. Returns early when `cancel` is set.
HttpAnswer HttpGetWithFallback(const std::wstring& url, HANDLE cancel = nullptr);

// True when the URL holds a control character (CR, LF, ...): such a URL could smuggle
// text into the request line or a header, so both request paths refuse it.
bool UrlHasControlChars(const std::wstring& url);
