#include "settings/core/PackageRules.h"

#include "common/HttpClient.h"

#include <cwctype>

namespace {

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

bool IsSafeNameChar(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.' || c == L'_' ||
           c == L'-';
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices whatever extension follows.
bool IsDeviceName(const std::wstring& stem)
{
    const std::wstring s = Lower(stem);
    if (s == L"con" || s == L"prn" || s == L"aux" || s == L"nul")
        return true;
    return s.size() == 4 && (s.compare(0, 3, L"com") == 0 || s.compare(0, 3, L"lpt") == 0) && s[3] >= L'1' &&
           s[3] <= L'9';
}

}  // namespace

bool IsAcceptedPackageAddress(const std::wstring& url, bool allowLoopbackHttp)
{
    HttpUrlParts parts;
    if (!ZHttpObj::SplitUrl(url, parts))
        return false;
    const std::wstring scheme = Lower(parts.scheme);
    if (scheme == L"https")
        return true;
    const std::wstring host = Lower(parts.host);
    return allowLoopbackHttp && scheme == L"http" && (host == L"127.0.0.1" || host == L"localhost");
}

std::wstring PackageFileNameOf(const std::wstring& url)
{
    std::wstring path = url.substr(0, url.find_first_of(L"?#"));
    const size_t slash = path.find_last_of(L"/\\");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);

    if (name.size() < 5 || name.size() > 100 || name[0] == L'.')
        return std::wstring();
    for (wchar_t c : name) {
        if (!IsSafeNameChar(c))
            return std::wstring();
    }
    if (name.find(L"..") != std::wstring::npos || Lower(name.substr(name.size() - 4)) != L".exe")
        return std::wstring();
    if (IsDeviceName(name.substr(0, name.find(L'.'))))
        return std::wstring();
    return name;
}

uint64_t PackageSizeLimit(int64_t announcedSize)
{
    if (announcedSize <= 0 || static_cast<uint64_t>(announcedSize) > kMaxPackageBytes)
        return kMaxPackageBytes;
    return static_cast<uint64_t>(announcedSize);
}

int64_t ParsePackageSize(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return 0;
    const size_t last = text.find_last_not_of(L" \t");
    int64_t value = 0;
    for (size_t i = first; i <= last; ++i) {
        const wchar_t c = text[i];
        if (c < L'0' || c > L'9')
            return 0;
        const int digit = c - L'0';
        if (value > (INT64_MAX - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}
