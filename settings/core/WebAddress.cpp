#include "settings/core/WebAddress.h"

#include "common/HttpClient.h"

bool IsWebPageAddress(const std::wstring& url)
{
    for (wchar_t c : url) {
        if (c <= L' ' || c == 0x7F || c == L'"')
            return false;
    }
    // Splits only http and https addresses that name a host.
    HttpUrlParts parts;
    return ZHttpObj::SplitUrl(url, parts);
}
