// Shared parts of the HTTP client: error texts, default headers and the
// WinINet-then-WinHTTP fallback. The two request paths are in HttpWinInet.cpp and
// HttpWinHttp.cpp.
#include "common/HttpClient.h"

#include "common/Util.h"
#include "common/WinHandle.h"

#include <algorithm>
#include <cwctype>
#include <thread>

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

HttpFallbackGetter::HttpFallbackGetter()
    : clockSeconds(MonotonicSeconds), winInetOff_(std::make_shared<std::atomic<long>>(0))
{
}

HttpAnswer HttpFallbackGetter::Attempt(const std::wstring& url, std::wstring& status)
{
    const int64_t started = clockSeconds ? clockSeconds() : MonotonicSeconds();
    // One deadline for both paths: the second gets what the first left.
    const HttpDeadline deadline(deadlineMs);
    HttpAnswer answer;
    bool triedWinInet = false;

    if (winInetOff_->load() == 0) {
        ZHttpObj http;
        http.port = 80;
        http.timeoutMs = timeoutMs;
        http.sharedDeadline = deadline;
        http.maxBodyBytes = maxBodyBytes;
        answer.body = http.Get(url);
        status = http.lastErrorText;
        triedWinInet = true;
        if (status != L"Success")
            answer.failure = status;
    }

    if (triedWinInet && status != L"Success") {
        const int64_t now = clockSeconds ? clockSeconds() : MonotonicSeconds();
        if (now - started >= switchOffSeconds)
            winInetOff_->store(1);
    }

    if (!triedWinInet || status != L"Success") {
        ZHttpObj http;
        http.port = 80;
        http.timeoutMs = timeoutMs;
        http.sharedDeadline = deadline;
        http.maxBodyBytes = maxBodyBytes;
        answer.body = http.GetWinHttp(url);
        status = http.lastErrorText;
        if (status != L"Success")
            answer.failure += (answer.failure.empty() ? L"" : L" | ") + status;
    }

    answer.ok = status == L"Success";
    // A failed request has no body: its error text is no answer of the server.
    if (!answer.ok)
        answer.body.clear();
    else
        answer.failure.clear();
    return answer;
}

HttpAnswer HttpFallbackGetter::Fetch(const std::wstring& url)
{
    std::wstring status;
    return Attempt(url, status);
}

std::string HttpFallbackGetter::Get(const std::wstring& url, std::wstring* statusOut)
{
    std::wstring status;
    HttpAnswer answer = Attempt(url, status);
    if (statusOut)
        *statusOut = status;
    return std::move(answer.body);
}

namespace {

// One request on a thread of its own: the thread owns a copy of the getter (sharing its
// WinINet switch) and this block, so a caller that stops waiting leaves it nothing to
// touch.
struct DetachedFetch {
    DetachedFetch(const HttpFallbackGetter& g, const std::wstring& u) : getter(g), url(u) {}
    HttpFallbackGetter getter;
    const std::wstring url;
    HttpAnswer answer;  // written before `done` is set
    UniqueHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

const DWORD kFetchWaitMarginMs = 5000;

}  // namespace

HttpAnswer HttpFallbackGetter::FetchWithin(const std::wstring& url, HANDLE cancel)
{
    HttpAnswer answer;
    if (cancel && WaitForSingleObject(cancel, 0) == WAIT_OBJECT_0) {
        answer.failure = L"已取消";
        return answer;
    }
    auto job = std::make_shared<DetachedFetch>(*this, url);
    if (!job->done) {
        answer.failure = L"请求线程创建失败";
        return answer;
    }
    try {
        std::thread([job] {
            job->answer = job->getter.Fetch(job->url);
            SetEvent(job->done.Get());
        }).detach();
    } catch (...) {
        answer.failure = L"请求线程创建失败";
        return answer;
    }

    // The request ends by its deadline; the wait's own limit only stands in for a
    // library that ignores everything.
    const DWORD limit =
        deadlineMs == 0
            ? INFINITE
            : static_cast<DWORD>(std::min<ULONGLONG>(ULONGLONG(deadlineMs) + kFetchWaitMarginMs, INFINITE - 1));
    const HANDLE waits[2] = {job->done.Get(), cancel};
    const DWORD which = WaitForMultipleObjects(cancel ? 2 : 1, waits, FALSE, limit);
    if (which == WAIT_OBJECT_0)
        return std::move(job->answer);
    if (which == WAIT_OBJECT_0 + 1) {
        answer.failure = L"已取消";
        return answer;
    }
    answer.failure = L"请求超时【系统错误码:" + std::to_wstring(static_cast<unsigned>(ERROR_TIMEOUT)) + L"】";
    return answer;
}

HttpFallbackGetter& ProcessHttpFallback()
{
    static HttpFallbackGetter getter;
    return getter;
}

HttpAnswer HttpGetWithFallback(const std::wstring& url, HANDLE cancel)
{
    return ProcessHttpFallback().FetchWithin(url, cancel);
}

bool UrlHasControlChars(const std::wstring& url)
{
    for (wchar_t c : url) {
        if (c < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}
