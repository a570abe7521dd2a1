// The WinINet request path of ZHttpObj. Kept apart from the WinHTTP path because
// <wininet.h> and <winhttp.h> cannot share a translation unit.
#include "common/HttpClient.h"

#include "common/HttpDeadline.h"

#include <wininet.h>

#include <algorithm>

namespace {

// Closes a WinINet handle when it goes out of scope.
class InetHandle {
public:
    explicit InetHandle(HINTERNET h = nullptr) : h_(h) {}
    ~InetHandle()
    {
        if (h_)
            InternetCloseHandle(h_);
    }
    InetHandle(const InetHandle&) = delete;
    InetHandle& operator=(const InetHandle&) = delete;
    void Reset(HINTERNET h)
    {
        if (h_)
            InternetCloseHandle(h_);
        h_ = h;
    }
    HINTERNET Get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HINTERNET h_;
};

void SetTimeoutOption(HINTERNET h, DWORD option, DWORD value)
{
    InternetSetOptionW(h, option, &value, sizeof(value));
}

// The program's own name serves as user agent.
std::wstring ProgramAgentName()
{
    wchar_t path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, n < MAX_PATH ? n : 0);
    size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name.empty() ? std::wstring(L"NorvexHttp") : name;
}

}  // namespace

bool ZHttpObj::SplitUrl(const std::wstring& url, HttpUrlParts& parts)
{
    parts = HttpUrlParts();
    if (url.empty() || UrlHasControlChars(url)) {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return false;
    }
    // Zero-length pointers with non-zero lengths make the call point into url.
    URL_COMPONENTSW uc = {};
    uc.dwStructSize = sizeof(uc);
    uc.dwSchemeLength = 1;
    uc.dwHostNameLength = 1;
    uc.dwUrlPathLength = 1;
    uc.dwExtraInfoLength = 1;
    if (!InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &uc))
        return false;
    if (uc.nScheme != INTERNET_SCHEME_HTTP && uc.nScheme != INTERNET_SCHEME_HTTPS) {
        SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
        return false;
    }
    if (!uc.lpszHostName || uc.dwHostNameLength == 0) {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return false;
    }
    if (uc.lpszScheme)
        parts.scheme.assign(uc.lpszScheme, uc.dwSchemeLength);
    parts.host.assign(uc.lpszHostName, uc.dwHostNameLength);
    if (uc.lpszUrlPath)
        parts.objectPath.assign(uc.lpszUrlPath, uc.dwUrlPathLength);
    if (uc.lpszExtraInfo)
        parts.objectPath.append(uc.lpszExtraInfo, uc.dwExtraInfoLength);
    // A fragment stays on the client side.
    size_t hash = parts.objectPath.find(L'#');
    if (hash != std::wstring::npos)
        parts.objectPath.erase(hash);
    if (parts.objectPath.empty() || parts.objectPath[0] != L'/')
        parts.objectPath.insert(0, 1, L'/');
    parts.port = uc.nPort;
    parts.secure = IsSecureUrl(url);
    return true;
}

std::string ZHttpObj::Get(const std::wstring& url, const std::wstring& headers)
{
    return RequestWinInet(url, headers);
}

std::string ZHttpObj::RequestWinInet(const std::wstring& url, const std::wstring& headers)
{
    HttpStringSink sink(maxBodyBytes);
    if (!RequestWinInet(url, headers, sink))
        return std::string();
    return sink.body;
}

bool ZHttpObj::RequestWinInet(const std::wstring& url, const std::wstring& headers, IHttpBodySink& sink)
{
    const bool secure = IsSecureUrl(url);
    const HttpDeadline deadline(deadlineMs);
    // Past the deadline: the stage's label with ERROR_TIMEOUT as its system code.
    auto timedOut = [this](const wchar_t* stage) {
        SetLastError(ERROR_TIMEOUT);
        SetErrorText(stage);
        return false;
    };
    // The sink gave up, or cannot take the body.
    auto refused = [this, &sink] {
        const DWORD code = sink.RefusalCode();
        SetLastError(code);
        if (code == ERROR_CANCELLED)
            lastErrorText = L"已取消";
        else
            SetErrorText(L"Read异常:");
        return false;
    };

    InetHandle root(InternetOpenW(ProgramAgentName().c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!root) {
        SetErrorText(L"连接服务器失败");
        return false;
    }
    SetTimeoutOption(root.Get(), INTERNET_OPTION_CONNECT_TIMEOUT, deadline.Clamp(timeoutMs));
    SetTimeoutOption(root.Get(), INTERNET_OPTION_CONNECT_RETRIES, 3);
    // Without these a server that accepts the connection and never answers would
    // hold the request (and the worker waiting for it) for as long as it likes.
    SetTimeoutOption(root.Get(), INTERNET_OPTION_SEND_TIMEOUT, deadline.Clamp(timeoutMs));
    SetTimeoutOption(root.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, deadline.Clamp(timeoutMs));
    lastErrorText = L"Success";

    // Split the URL.
    HttpUrlParts parts;
    try {
        if (!SplitUrl(url, parts)) {
            SetErrorText(L"Url格式错误");
            return false;
        }
        host = parts.host;
        objectPath = parts.objectPath;
        port = parts.port;
    } catch (...) {
        SetErrorText(L"AfxParseURL异常:");
        return false;
    }

    // Connection.
    InetHandle connection;
    try {
        connection.Reset(
            InternetConnectW(root.Get(), host.c_str(), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
        if (!connection) {
            SetErrorText(L"连接服务器失败");
            return false;
        }
    } catch (...) {
        SetErrorText(L"连接服务器异常:");
        return false;
    }

    // Request: always from the server, never into the cache.
    InetHandle request;
    try {
        DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
        if (secure)
            flags |= INTERNET_FLAG_SECURE;
        request.Reset(
            HttpOpenRequestW(connection.Get(), L"GET", objectPath.c_str(), L"HTTP/1.1", nullptr, nullptr, flags, 0));
        if (!request) {
            SetErrorText(L"OpenRequest失败");
            return false;
        }
        SetTimeoutOption(request.Get(), INTERNET_OPTION_SEND_TIMEOUT, deadline.Clamp(timeoutMs));
        SetTimeoutOption(request.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, deadline.Clamp(timeoutMs));
    } catch (...) {
        SetErrorText(L"OpenRequest异常:");
        return false;
    }

    // Send.
    if (deadline.Passed())
        return timedOut(L"SendRequest失败");
    try {
        const std::wstring sendHeaders = headers.empty() ? BuildHeaders() : headers;
        if (!HttpSendRequestW(request.Get(), sendHeaders.c_str(), static_cast<DWORD>(sendHeaders.size()), nullptr, 0)) {
            SetErrorText(L"SendRequest失败");
            return false;
        }
    } catch (...) {
        SetErrorText(L"SendRequest异常:");
        return false;
    }

    DWORD status = 0;
    DWORD statusSize = sizeof(status);
    if (!HttpQueryInfoW(request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &statusSize, nullptr))
        status = 0;
    if (status < 200 || status > 299) {
        SetErrorText(L"请求状态错误：" + std::to_wstring(status));
        return false;
    }

    wchar_t lengthText[32] = {};
    DWORD lengthSize = sizeof(lengthText) - sizeof(wchar_t);
    const int64_t announced = HttpQueryInfoW(request.Get(), HTTP_QUERY_CONTENT_LENGTH, lengthText, &lengthSize, nullptr)
                                  ? ParseContentLength(lengthText)
                                  : -1;
    if (!sink.OnBodyStart(announced))
        return refused();

    // Body: every byte as received, chunk by chunk. Each read takes only what has
    // arrived (a read of a whole chunk would wait for all of it), so the deadline is
    // looked at after every piece, however slowly they come.
    try {
        char chunk[4096];
        int64_t received = 0;
        for (;;) {
            if (deadline.Passed())
                return timedOut(L"Read异常:");
            DWORD available = 0;
            if (!InternetQueryDataAvailable(request.Get(), &available, 0, 0)) {
                SetErrorText(L"Read异常:");
                return false;
            }
            if (available == 0)
                break;
            DWORD got = 0;
            if (!InternetReadFile(request.Get(), chunk, std::min<DWORD>(available, sizeof(chunk)), &got)) {
                SetErrorText(L"Read异常:");
                return false;
            }
            if (got == 0)
                break;
            received += got;
            if (!sink.OnBodyData(chunk, got))
                return refused();
        }
        // The connection ended before the announced length: the body is cut short.
        if (announced >= 0 && received != announced) {
            SetLastError(ERROR_INTERNET_CONNECTION_RESET);
            SetErrorText(L"Read异常:");
            return false;
        }
    } catch (...) {
        SetErrorText(L"Read异常:");
        return false;
    }
    return true;
}
