#include "settings/pages/PageText.h"

int TextWidth(uikit::CPaintManagerUI* manager, int font, const std::wstring& text)
{
    if (!manager || text.empty())
        return 0;
    HDC dc = manager->GetPaintDC();
    bool own = false;
    if (!dc) {
        dc = CreateCompatibleDC(nullptr);
        own = true;
    }
    if (!dc)
        return 0;
    HGDIOBJ old = SelectObject(dc, manager->GetFont(font));
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    if (own)
        DeleteDC(dc);
    return size.cx;
}
