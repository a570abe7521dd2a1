// The image description language (see UIRender.h).
#include "uikit/UIRender.h"
#include "uikit/UIControl.h"

#include <cwctype>

namespace uikit {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring Trim(const std::wstring& text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

bool EqualsNoCase(const std::wstring& a, const wchar_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return i == a.size() && b[i] == 0;
}

}  // namespace

TDrawInfo ParseImageDescription(const std::wstring& description) {
    TDrawInfo info;
    const std::wstring text = Trim(description);
    if (text.empty()) return info;
    if (text.find(L'=') == std::wstring::npos) {
        info.sFile = text;
        info.valid = true;
        return info;
    }

    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && IsBlank(text[i])) ++i;
        if (i >= n) break;
        const size_t nameStart = i;
        while (i < n && (std::iswalnum(text[i]) || text[i] == L'_')) ++i;
        const std::wstring name = text.substr(nameStart, i - nameStart);
        while (i < n && IsBlank(text[i])) ++i;
        if (name.empty() || i >= n || text[i] != L'=') return TDrawInfo();
        ++i;
        while (i < n && IsBlank(text[i])) ++i;
        std::wstring value;
        if (i < n && (text[i] == L'\'' || text[i] == L'"')) {
            const wchar_t quote = text[i++];
            const size_t close = text.find(quote, i);
            if (close == std::wstring::npos) return TDrawInfo();
            value = text.substr(i, close - i);
            i = close + 1;
        } else {
            const size_t start = i;
            while (i < n && !IsBlank(text[i])) ++i;
            value = text.substr(start, i - start);
        }

        if (EqualsNoCase(name, L"file") || EqualsNoCase(name, L"res")) {
            info.sFile = Trim(value);
        } else if (EqualsNoCase(name, L"source")) {
            if (!attr::ParseRect(value, info.rcSource)) return TDrawInfo();
            info.hasSource = true;
        } else if (EqualsNoCase(name, L"dest")) {
            if (!attr::ParseRect(value, info.rcDest)) return TDrawInfo();
            info.hasDest = true;
        } else if (EqualsNoCase(name, L"corner")) {
            if (!attr::ParseRect(value, info.rcCorner)) return TDrawInfo();
            if (info.rcCorner.left < 0 || info.rcCorner.top < 0 || info.rcCorner.right < 0 || info.rcCorner.bottom < 0)
                return TDrawInfo();
        } else if (EqualsNoCase(name, L"fade")) {
            int fade = attr::ParseInt(value);
            info.uFade = static_cast<BYTE>(fade < 0 ? 0 : fade > 255 ? 255 : fade);
        } else if (EqualsNoCase(name, L"hole")) {
            info.bHole = attr::ParseBool(value);
        }
        // Other attributes (mask, xtiled, ytiled, restype) are accepted and ignored.
    }
    info.valid = !info.sFile.empty();
    return info;
}

}  // namespace uikit
