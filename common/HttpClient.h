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
// This header includes neither <wininet.h> nor <winhttp.h> (the two clash in one
// translation unit): the WinINet path lives in HttpWinInet.cpp, the WinHTTP path
// in HttpWinHttp.cpp.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

protected:
    ~IHttpBodySink() = default;
};

// Collects a streamed body into one string.
class HttpStringSink : public IHttpBodySink {
public:
    bool OnBodyStart(int64_t) override
    {
        body.clear();
        return true;
    }
    bool OnBodyData(const char* data, size_t size) override
    {
        body.append(data, size);
        return true;
    }
    std::string body;
};

// The value of a Content-Length header: decimal digits only, at most 2^62; -1 for
// anything else (absent, signed, blank, huge).
int64_t ParseContentLength(const std::wstring& text);

// ---- the request object ---------------------------------------------------------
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

protected:
    std::string RequestWinInet(const std::wstring& url, const std::wstring& headers);
    std::string RequestWinHttp(const std::wstring& url, const std::wstring& headers);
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
    DWORD lastError = 0;
    std::wstring statusText;
    std::vector<char> body;

private:
    class BufferSink;
    bool Exchange(const std::wstring& verb, IHttpBodySink& sink, bool anyStatusBody);

    void* root_ = nullptr;  // WinHTTP session handle, opened on first use
};

// ---- WinINet first, WinHTTP second -----------------------------------------------
// The fallback rule with its WinINet switch. The program uses one process-wide
// instance through HttpGetWithFallback; tests make their own with a fake clock.
class HttpFallbackGetter {
public:
    HttpFallbackGetter();

    // Returns the body of the path that succeeded; empty when both failed (the
    // error text never stands in for a body). statusOut (optional) receives the
    // final result text ("Success" when a path succeeded).
    std::string Get(const std::wstring& url, std::wstring* statusOut = nullptr);

    bool IsWinInetOff() const { return winInetOff_ != 0; }
    void ResetWinInetSwitch() { winInetOff_ = 0; }

    // A clock in whole seconds (monotonic by default).
    std::function<int64_t()> clockSeconds;
    // A failed WinINet request that took at least this many clock seconds
    // switches WinINet off.
    int64_t switchOffSeconds = 6;
    // Time-out handed to ZHttpObj::timeoutMs.
    DWORD timeoutMs = 10000;

private:
    volatile long winInetOff_ = 0;
};

// The process-wide getter used by HttpGetWithFallback.
HttpFallbackGetter& ProcessHttpFallback();
// One GET by WinINet, then by WinHTTP when the result is not "Success"; returns the
// body bytes (UTF-8 text for the callers), empty when both paths failed.
std::string HttpGetWithFallback(const std::wstring& url);

// True when the URL holds a control character (CR, LF, ...): such a URL could smuggle
// text into the request line or a header, so both request paths refuse it.
bool UrlHasControlChars(const std::wstring& url);
