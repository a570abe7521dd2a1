// The WinINet request path of ZHttpObj. Kept apart from the WinHTTP path because
// <wininet.h> and <winhttp.h> cannot share a translation unit.
#include "common/HttpClient.h"

#include "common/HttpRequestWatch.h"

#include <wininet.h>

#include <algorithm>

namespace {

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
    const HttpDeadline deadline = sharedDeadline.value_or(HttpDeadline(deadlineMs));
    // Ends every blocking call below when the deadline passes, and owns the handles.
    HttpRequestWatch watch(deadline, InternetCloseHandle);
    auto overdue = [&deadline, &watch] { return deadline.Passed() || watch.Expired(); };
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

    HINTERNET root =
        watch.Hold(InternetOpenW(ProgramAgentName().c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!root) {
        if (overdue())
            return timedOut(L"连接服务器失败");
        SetErrorText(L"连接服务器失败");
        return false;
    }
    SetTimeoutOption(root, INTERNET_OPTION_CONNECT_TIMEOUT, deadline.Clamp(timeoutMs));
    SetTimeoutOption(root, INTERNET_OPTION_CONNECT_RETRIES, 3);
    // Without these a server that accepts the connection and never answers would
    // hold the request (and the worker waiting for it) for as long as it likes.
    SetTimeoutOption(root, INTERNET_OPTION_SEND_TIMEOUT, deadline.Clamp(timeoutMs));
    SetTimeoutOption(root, INTERNET_OPTION_RECEIVE_TIMEOUT, deadline.Clamp(timeoutMs));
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
    HINTERNET connection = nullptr;
    try {
        connection =
            watch.Hold(InternetConnectW(root, host.c_str(), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
        if (!connection) {
            if (overdue())
                return timedOut(L"连接服务器失败");
            SetErrorText(L"连接服务器失败");
            return false;
        }
    } catch (...) {
        SetErrorText(L"连接服务器异常:");
        return false;
    }

    // Request: always from the server, never into the cache.
    HINTERNET request = nullptr;
    try {
        DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
        if (secure)
            flags |= INTERNET_FLAG_SECURE;
        request = watch.Hold(
            HttpOpenRequestW(connection, L"GET", objectPath.c_str(), L"HTTP/1.1", nullptr, nullptr, flags, 0));
        if (!request) {
            if (overdue())
                return timedOut(L"OpenRequest失败");
            SetErrorText(L"OpenRequest失败");
            return false;
        }
        SetTimeoutOption(request, INTERNET_OPTION_SEND_TIMEOUT, deadline.Clamp(timeoutMs));
        SetTimeoutOption(request, INTERNET_OPTION_RECEIVE_TIMEOUT, deadline.Clamp(timeoutMs));
    } catch (...) {
        SetErrorText(L"OpenRequest异常:");
        return false;
    }

    // Send, and receive the answer's head: connect, send and head all end by the deadline.
    if (overdue())
        return timedOut(L"SendRequest失败");
    try {
        const std::wstring sendHeaders = headers.empty() ? BuildHeaders() : headers;
        const BOOL sent =
            HttpSendRequestW(request, sendHeaders.c_str(), static_cast<DWORD>(sendHeaders.size()), nullptr, 0);
        if (overdue())
            return timedOut(L"SendRequest失败");
        if (!sent) {
            SetErrorText(L"SendRequest失败");
            return false;
        }
    } catch (...) {
        SetErrorText(L"SendRequest异常:");
        return false;
    }

    DWORD status = 0;
    DWORD statusSize = sizeof(status);
    if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &statusSize, nullptr))
        status = 0;
    if (overdue())
        return timedOut(L"SendRequest失败");
    if (status < 200 || status > 299) {
        SetErrorText(L"请求状态错误：" + std::to_wstring(status));
        return false;
    }

    wchar_t lengthText[32] = {};
    DWORD lengthSize = sizeof(lengthText) - sizeof(wchar_t);
    const int64_t announced = HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, lengthText, &lengthSize, nullptr)
                                  ? ParseContentLength(lengthText)
                                  : -1;
    if (overdue())
        return timedOut(L"Read异常:");
    if (!sink.OnBodyStart(announced))
        return refused();

    // Body: every byte as received, chunk by chunk. Each read takes only what has
    // arrived (a read of a whole chunk would wait for all of it); a read still waiting
    // at the deadline is ended by the watch.
    try {
        char chunk[4096];
        int64_t received = 0;
        for (;;) {
            if (overdue())
                return timedOut(L"Read异常:");
            DWORD available = 0;
            const BOOL queried = InternetQueryDataAvailable(request, &available, 0, 0);
            if (overdue())
                return timedOut(L"Read异常:");
            if (!queried) {
                SetErrorText(L"Read异常:");
                return false;
            }
            if (available == 0)
                break;
            DWORD got = 0;
            const BOOL read = InternetReadFile(request, chunk, std::min<DWORD>(available, sizeof(chunk)), &got);
            if (overdue())
                return timedOut(L"Read异常:");
            if (!read) {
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
