// The image description language (see UIRender.h).
#include "uikit/UIRender.h"
#include "uikit/UIControl.h"

#include <cwctype>

namespace uikit {
namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

}  // namespace

TDrawInfo ParseImageDescription(const std::wstring& description)
{
    TDrawInfo info;
    const std::wstring text = attr::Trim(description);
    if (text.empty())
        return info;
    if (text.find(L'=') == std::wstring::npos) {
        info.sFile = text;
        info.valid = true;
        return info;
    }

    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i >= n)
            break;
        const size_t nameStart = i;
        while (i < n && (std::iswalnum(text[i]) || text[i] == L'_'))
            ++i;
        const std::wstring name = text.substr(nameStart, i - nameStart);
        while (i < n && IsBlank(text[i]))
            ++i;
        if (name.empty() || i >= n || text[i] != L'=')
            return TDrawInfo();
        ++i;
        while (i < n && IsBlank(text[i]))
            ++i;
        std::wstring value;
        if (i < n && (text[i] == L'\'' || text[i] == L'"')) {
            const wchar_t quote = text[i++];
            const size_t close = text.find(quote, i);
            if (close == std::wstring::npos)
                return TDrawInfo();
            value = text.substr(i, close - i);
            i = close + 1;
        } else {
            const size_t start = i;
            while (i < n && !IsBlank(text[i]))
                ++i;
            value = text.substr(start, i - start);
        }

        if (attr::NameIs(name, L"file") || attr::NameIs(name, L"res")) {
            info.sFile = attr::Trim(value);
        } else if (attr::NameIs(name, L"source")) {
            if (!attr::ParseRect(value, info.rcSource))
                return TDrawInfo();
            info.hasSource = true;
        } else if (attr::NameIs(name, L"dest")) {
            if (!attr::ParseRect(value, info.rcDest))
                return TDrawInfo();
            info.hasDest = true;
        } else if (attr::NameIs(name, L"corner")) {
            if (!attr::ParseRect(value, info.rcCorner))
                return TDrawInfo();
            if (info.rcCorner.left < 0 || info.rcCorner.top < 0 || info.rcCorner.right < 0 || info.rcCorner.bottom < 0)
                return TDrawInfo();
        } else if (attr::NameIs(name, L"fade")) {
            int fade = attr::ParseInt(value);
            info.uFade = static_cast<BYTE>(fade < 0 ? 0 : fade > 255 ? 255 : fade);
        } else if (attr::NameIs(name, L"hole")) {
            info.bHole = attr::ParseBool(value);
        }
        // Other attributes (mask, xtiled, ytiled, restype) are accepted and ignored.
    }
    info.valid = !info.sFile.empty();
    return info;
}

}  // namespace uikit
