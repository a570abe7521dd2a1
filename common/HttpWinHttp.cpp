// The WinHTTP request path of ZHttpObj and its wrapper WinHttpClient. Kept apart
// from the WinINet path because <wininet.h> and <winhttp.h> cannot share a
// translation unit.
#include "common/HttpClient.h"

#include "common/HttpRequestWatch.h"

#include <winhttp.h>

#include <algorithm>
#include <new>

namespace {

const DWORD kCrackBufferChars = 10240;
const size_t kInitialBodyBuffer = 1024 * 1024;
const DWORD kReadChunk = 64 * 1024;

void FreeIeProxyConfig(WINHTTP_CURRENT_USER_IE_PROXY_CONFIG& config)
{
    if (config.lpszAutoConfigUrl)
        GlobalFree(config.lpszAutoConfigUrl);
    if (config.lpszProxy)
        GlobalFree(config.lpszProxy);
    if (config.lpszProxyBypass)
        GlobalFree(config.lpszProxyBypass);
    config = WINHTTP_CURRENT_USER_IE_PROXY_CONFIG();
}

}  // namespace

// ---- WinHttpClient -----------------------------------------------------------------

WinHttpClient::WinHttpClient(const std::wstring& requestUrl) : url(requestUrl) {}

WinHttpClient::~WinHttpClient()
{
    if (root_)
        WinHttpCloseHandle(static_cast<HINTERNET>(root_));
}

void WinHttpClient::SetTimeouts(int resolveMs, int connectMs, int sendMs, int receiveMs)
{
    resolveTimeout = resolveMs;
    connectTimeout = connectMs;
    sendTimeout = sendMs;
    receiveTimeout = receiveMs;
}

bool WinHttpClient::SplitUrl(const std::wstring& requestUrl, HttpUrlParts& parts)
{
    parts = HttpUrlParts();
    if (requestUrl.empty() || UrlHasControlChars(requestUrl)) {
        SetLastError(ERROR_WINHTTP_INVALID_URL);
        return false;
    }
    std::vector<wchar_t> scheme(32), hostName(kCrackBufferChars), path(kCrackBufferChars), extra(kCrackBufferChars);
    URL_COMPONENTS uc = {};
    uc.dwStructSize = sizeof(uc);
    uc.lpszScheme = scheme.data();
    uc.dwSchemeLength = static_cast<DWORD>(scheme.size());
    uc.lpszHostName = hostName.data();
    uc.dwHostNameLength = kCrackBufferChars;
    uc.lpszUrlPath = path.data();
    uc.dwUrlPathLength = kCrackBufferChars;
    uc.lpszExtraInfo = extra.data();
    uc.dwExtraInfoLength = kCrackBufferChars;
    if (!WinHttpCrackUrl(requestUrl.c_str(), static_cast<DWORD>(requestUrl.size()), 0, &uc))
        return false;
    if (uc.nScheme != INTERNET_SCHEME_HTTP && uc.nScheme != INTERNET_SCHEME_HTTPS) {
        SetLastError(ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
        return false;
    }
    if (uc.dwHostNameLength == 0) {
        SetLastError(ERROR_WINHTTP_INVALID_URL);
        return false;
    }
    parts.scheme.assign(scheme.data(), uc.dwSchemeLength);
    parts.host.assign(hostName.data(), uc.dwHostNameLength);
    parts.objectPath.assign(path.data(), uc.dwUrlPathLength);
    parts.objectPath.append(extra.data(), uc.dwExtraInfoLength);
    // A fragment stays on the client side.
    size_t hash = parts.objectPath.find(L'#');
    if (hash != std::wstring::npos)
        parts.objectPath.erase(hash);
    if (parts.objectPath.empty() || parts.objectPath[0] != L'/')
        parts.objectPath.insert(0, 1, L'/');
    parts.port = uc.nPort;
    parts.secure = (uc.nScheme == INTERNET_SCHEME_HTTPS);
    return true;
}

// Keeps the body in the client's own buffer, which starts at 1 MiB and at least
// doubles when it must grow; a body beyond maxBytes (0: no limit) is refused, announced
// or received.
class WinHttpClient::BufferSink : public IHttpBodySink {
public:
    BufferSink(std::vector<char>& buffer, size_t maxBytes) : buffer_(buffer), maxBytes_(maxBytes) {}
    bool OnBodyStart(int64_t length) override
    {
        buffer_.clear();
        if (maxBytes_ != 0 && length > 0 && static_cast<uint64_t>(length) > maxBytes_) {
            tooLarge = true;
            return false;
        }
        return Reserve(maxBytes_ != 0 ? std::min(kInitialBodyBuffer, maxBytes_) : kInitialBodyBuffer);
    }
    bool OnBodyData(const char* data, size_t size) override
    {
        if (maxBytes_ != 0 && size > maxBytes_ - buffer_.size()) {
            tooLarge = true;
            return false;
        }
        const size_t needed = buffer_.size() + size;
        if (needed > buffer_.capacity() && !Reserve(std::max(buffer_.capacity() * 2, needed + 1)))
            return false;
        buffer_.insert(buffer_.end(), data, data + size);
        return true;
    }
    DWORD RefusalCode() const override
    {
        return tooLarge ? ERROR_FILE_TOO_LARGE : outOfMemory ? ERROR_NOT_ENOUGH_MEMORY : ERROR_CANCELLED;
    }
    bool outOfMemory = false;
    bool tooLarge = false;

private:
    bool Reserve(size_t size)
    {
        try {
            buffer_.reserve(size);
            return true;
        } catch (const std::bad_alloc&) {
            buffer_.clear();
            buffer_.shrink_to_fit();
            outOfMemory = true;
            return false;
        }
    }
    std::vector<char>& buffer_;
    const size_t maxBytes_;
};

bool WinHttpClient::SendHttpRequest(const std::wstring& verb)
{
    BufferSink sink(body, maxBodyBytes);
    const bool ok = Exchange(verb, sink, true);
    if (sink.outOfMemory || sink.tooLarge) {
        lastError = sink.RefusalCode();
        body.clear();
        return false;
    }
    return ok;
}

bool WinHttpClient::SendHttpRequest(const std::wstring& verb, IHttpBodySink* sink)
{
    if (!sink)
        return SendHttpRequest(verb);
    return Exchange(verb, *sink, false);
}

bool WinHttpClient::Exchange(const std::wstring& verb, IHttpBodySink& out, bool anyStatusBody)
{
    statusText.clear();
    body.clear();
    if (url.empty()) {
        lastError = 3;
        return false;
    }
    const wchar_t* verbText = (_wcsicmp(verb.c_str(), L"GET") == 0) ? L"GET" : L"POST";
    const HttpDeadline deadline = sharedDeadline.value_or(HttpDeadline(deadlineMs));
    // Ends every blocking call below when the deadline passes, and owns the request's
    // handles (the root stays the client's).
    HttpRequestWatch watch(deadline, WinHttpCloseHandle);
    auto expired = [this, &deadline, &watch] {
        if (!deadline.Passed() && !watch.Expired())
            return false;
        lastError = ERROR_TIMEOUT;
        return true;
    };

    if (!root_) {
        root_ = WinHttpOpen(userAgent.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
        if (!root_) {
            lastError = GetLastError();
            return false;
        }
    }
    HINTERNET root = static_cast<HINTERNET>(root_);
    auto stage = [&deadline](int ms) { return static_cast<int>(deadline.Clamp(ms > 0 ? static_cast<DWORD>(ms) : 0)); };
    WinHttpSetTimeouts(root, stage(resolveTimeout), stage(connectTimeout), stage(sendTimeout), stage(receiveTimeout));

    HttpUrlParts parts;
    if (!SplitUrl(url, parts)) {
        lastError = GetLastError();
        return false;
    }
    HINTERNET connection = watch.Hold(WinHttpConnect(root, parts.host.c_str(), parts.port, 0));
    if (!connection) {
        if (!expired())
            lastError = GetLastError();
        return false;
    }
    HINTERNET request =
        watch.Hold(WinHttpOpenRequest(connection, verbText, parts.objectPath.c_str(), nullptr, WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES, parts.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request) {
        if (!expired())
            lastError = GetLastError();
        return false;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (expired())
            break;
        // Each attempt gets the stage time-outs, held to the time left.
        WinHttpSetTimeouts(request, stage(resolveTimeout), stage(connectTimeout), stage(sendTimeout),
                           stage(receiveTimeout));
        // Waiting for the response headers has a limit of its own (90 s or none,
        // depending on the system); hold it to the receive time-out so a server that
        // accepts and never answers cannot stall each attempt.
        if (receiveTimeout > 0 || !deadline.None()) {
            DWORD headerWait = static_cast<DWORD>(stage(receiveTimeout));
            WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headerWait, sizeof(headerWait));
        }
        if (!extraHeaders.empty())
            WinHttpAddRequestHeaders(request, extraHeaders.c_str(), static_cast<DWORD>(-1L),
                                     WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_COALESCE);
        DWORD disable = WINHTTP_DISABLE_REDIRECTS;
        WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &disable, sizeof(disable));

        BOOL sent = WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0);
        if (expired())
            break;
        if (!sent) {
            lastError = GetLastError();
            // The direct way failed: try the user's configured proxy.
            WINHTTP_CURRENT_USER_IE_PROXY_CONFIG ie = {};
            if (!WinHttpGetIEProxyConfigForCurrentUser(&ie)) {
                lastError = GetLastError();
                continue;
            }
            if (ie.lpszAutoConfigUrl) {
                WINHTTP_AUTOPROXY_OPTIONS options = {};
                options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
                options.lpszAutoConfigUrl = ie.lpszAutoConfigUrl;
                options.fAutoLogonIfChallenged = TRUE;
                WINHTTP_PROXY_INFO proxy = {};
                if (WinHttpGetProxyForUrl(root, url.c_str(), &options, &proxy)) {
                    WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &proxy, sizeof(proxy));
                    if (proxy.lpszProxy)
                        GlobalFree(proxy.lpszProxy);
                    if (proxy.lpszProxyBypass)
                        GlobalFree(proxy.lpszProxyBypass);
                }
                FreeIeProxyConfig(ie);
                sent = WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0);
                if (expired())
                    break;
                if (!sent) {
                    lastError = GetLastError();
                    continue;
                }
            } else if (ie.lpszProxy) {
                WINHTTP_PROXY_INFO proxy = {};
                proxy.dwAccessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
                proxy.lpszProxy = ie.lpszProxy;
                proxy.lpszProxyBypass = ie.lpszProxyBypass;
                WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &proxy, sizeof(proxy));
                FreeIeProxyConfig(ie);
                continue;
            } else {
                FreeIeProxyConfig(ie);
                continue;
            }
        }

        const BOOL answered = WinHttpReceiveResponse(request, nullptr);
        if (expired())
            break;
        if (!answered) {
            lastError = GetLastError();
            continue;
        }

        wchar_t status[32] = {};
        DWORD statusSize = sizeof(status);
        if (WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE, WINHTTP_HEADER_NAME_BY_INDEX, status, &statusSize,
                                WINHTTP_NO_HEADER_INDEX))
            statusText.assign(status, statusSize / sizeof(wchar_t));
        else
            statusText.clear();

        if (expired())
            break;
        // A caller's sink takes only a 2xx body; the own buffer keeps any body.
        if (!anyStatusBody && statusText.compare(0, 1, L"2") != 0)
            return true;

        wchar_t lengthText[32] = {};
        DWORD lengthSize = sizeof(lengthText) - sizeof(wchar_t);
        const int64_t announced =
            WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, lengthText,
                                &lengthSize, WINHTTP_NO_HEADER_INDEX)
                ? ParseContentLength(lengthText)
                : -1;
        if (!out.OnBodyStart(announced)) {
            lastError = out.RefusalCode();
            return false;
        }

        // Body: whatever is available, until nothing remains.
        bool readFailed = false;
        int64_t received = 0;
        std::vector<char> chunk;
        for (;;) {
            if (expired()) {
                statusText.clear();
                body.clear();
                return false;
            }
            DWORD available = 0;
            const BOOL queried = WinHttpQueryDataAvailable(request, &available);
            if (expired())
                continue;
            if (!queried) {
                lastError = GetLastError();
                readFailed = true;
                break;
            }
            if (available == 0)
                break;
            available = std::min<DWORD>(available, kReadChunk);
            chunk.resize(available);
            DWORD got = 0;
            const BOOL read = WinHttpReadData(request, chunk.data(), available, &got);
            if (expired())
                continue;
            if (!read) {
                lastError = GetLastError();
                readFailed = true;
                break;
            }
            if (got == 0)
                break;
            received += got;
            if (!out.OnBodyData(chunk.data(), got)) {
                lastError = out.RefusalCode();
                return false;
            }
        }
        if (!readFailed && announced >= 0 && received != announced) {
            lastError = ERROR_WINHTTP_CONNECTION_ERROR;
            readFailed = true;
        }
        if (readFailed) {
            // A body cut short is no answer: try again.
            statusText.clear();
            continue;
        }
        return true;
    }
    statusText.clear();
    body.clear();
    return false;
}

// ---- ZHttpObj's WinHTTP path ------------------------------------------------------

std::string ZHttpObj::GetWinHttp(const std::wstring& url, const std::wstring& headers)
{
    return RequestWinHttp(url, headers);
}

void ZHttpObj::PrepareWinHttp(WinHttpClient& client, const std::wstring& headers) const
{
    client.SetAdditionalRequestHeaders(headers.empty() ? BuildHeaders() : headers);
    const int t = static_cast<int>(timeoutMs);
    client.SetTimeouts(t, t, t, t);
    if (sharedDeadline)
        client.SetDeadline(*sharedDeadline);
    else
        client.SetDeadline(deadlineMs);
}

std::string ZHttpObj::RequestWinHttp(const std::wstring& url, const std::wstring& headers)
{
    WinHttpClient client(url);
    PrepareWinHttp(client, headers);
    client.SetMaxBodyBytes(maxBodyBytes);
    lastErrorText = L"Success";

    if (!client.SendHttpRequest(L"GET")) {
        lastErrorText = L"网络异常,请检查网络设置。" + std::to_wstring(static_cast<unsigned>(client.lastError));
        return std::string();
    }
    const std::wstring& status = client.GetStatusCode();
    if (status == L"200" || status.compare(0, 2, L"30") == 0) {
        const std::vector<char>& bytes = client.GetResponseBytes();
        return std::string(bytes.begin(), bytes.end());
    }
    lastErrorText = L"网络异常,请检查网络设置. RetCode:" + status;
    return std::string();
}

bool ZHttpObj::GetWinHttpToSink(const std::wstring& url, IHttpBodySink& sink, const std::wstring& headers)
{
    WinHttpClient client(url);
    PrepareWinHttp(client, headers);
    lastErrorText = L"Success";

    if (!client.SendHttpRequest(L"GET", &sink)) {
        lastErrorText = client.lastError == ERROR_CANCELLED
                            ? std::wstring(L"已取消")
                            : L"网络异常,请检查网络设置。" + std::to_wstring(static_cast<unsigned>(client.lastError));
        return false;
    }
    const std::wstring& status = client.GetStatusCode();
    if (status.size() == 3 && status[0] == L'2')
        return true;
    lastErrorText = L"网络异常,请检查网络设置. RetCode:" + status;
    return false;
}
