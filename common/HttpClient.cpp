// Shared parts of the HTTP client: error texts, default headers and the
// WinINet-then-WinHTTP fallback. The two request paths are in HttpWinInet.cpp and
// HttpWinHttp.cpp.
#include "common/HttpClient.h"

#include "common/Util.h"

#include <cwctype>

void ZHttpObj::SetErrorText(const std::wstring& message)
{
    // Read the code first: building the text must not disturb it.
    const DWORD code = GetLastError();
    lastErrorText = message + L"【系统错误码:" + std::to_wstring(static_cast<unsigned>(code)) + L"】";
}

std::wstring ZHttpObj::BuildHeaders() const
{
    std::wstring text;
    text += L"Referer: " + host + L"\r\n";
    text += L"Content-Type: application/x-www-form-urlencoded\r\n";
    text += L"Accept: */*\r\n";
    text += L"Connection: Keep-Alive\r\n";
    text += L"\r\n";
    return text;
}

bool ZHttpObj::IsSecureUrl(const std::wstring& url)
{
    std::wstring compact;
    compact.reserve(url.size());
    for (wchar_t c : url) {
        if (c == L' ')
            continue;
        compact.push_back(static_cast<wchar_t>(std::towlower(c)));
    }
    return compact.compare(0, 8, L"https://") == 0;
}

int64_t ParseContentLength(const std::wstring& text)
{
    if (text.empty() || text.size() > 19)
        return -1;
    int64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return -1;
        value = value * 10 + (c - L'0');
    }
    return value > (int64_t(1) << 62) ? -1 : value;
}

bool ZHttpObj::GetToSink(const std::wstring& url, IHttpBodySink& sink, const std::wstring& headers)
{
    return RequestWinInet(url, headers, sink);
}

// ---- fallback -------------------------------------------------------------------

static int64_t MonotonicSeconds()
{
    return static_cast<int64_t>(GetTickCount64() / 1000);
}

HttpFallbackGetter::HttpFallbackGetter() : clockSeconds(MonotonicSeconds) {}

std::string HttpFallbackGetter::Get(const std::wstring& url, std::wstring* statusOut)
{
    const int64_t started = clockSeconds ? clockSeconds() : MonotonicSeconds();
    std::string body;
    std::wstring status;
    bool triedWinInet = false;

    if (winInetOff_ == 0) {
        ZHttpObj http;
        http.port = 80;
        http.timeoutMs = timeoutMs;
        body = http.Get(url);
        status = http.lastErrorText;
        triedWinInet = true;
    }

    if (triedWinInet && status != L"Success") {
        const int64_t now = clockSeconds ? clockSeconds() : MonotonicSeconds();
        if (now - started >= switchOffSeconds)
            InterlockedExchange(&winInetOff_, 1);
    }

    if (!triedWinInet || status != L"Success") {
        ZHttpObj http;
        http.port = 80;
        http.timeoutMs = timeoutMs;
        body = http.GetWinHttp(url);
        status = http.lastErrorText;
    }

    // A failed request has no body: its error text is no answer of the server.
    if (status != L"Success")
        body.clear();
    if (statusOut)
        *statusOut = status;
    return body;
}

HttpFallbackGetter& ProcessHttpFallback()
{
    static HttpFallbackGetter getter;
    return getter;
}

std::string HttpGetWithFallback(const std::wstring& url)
{
    return ProcessHttpFallback().Get(url);
}

bool UrlHasControlChars(const std::wstring& url)
{
    for (wchar_t c : url) {
        if (c < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}
