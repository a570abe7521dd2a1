#include "settings/ui/MultilineLabel.h"

#include "uikit/UIManager.h"
#include "uikit/UIRender.h"

#include <objidl.h>
#include <gdiplus.h>

void CMultilineLableUI::PaintText(HDC hDC)
{
    if (m_dwTextColor == 0 && m_pManager)
        m_dwTextColor = m_pManager->GetDefaultFontColor();
    if (m_dwDisabledTextColor == 0 && m_pManager)
        m_dwDisabledTextColor = m_pManager->GetDefaultDisabledColor();

    RECT rc = GetTextRect();
    const std::wstring text = GetText();
    if (text.empty() || m_bEnableEffect)
        return;
    const DWORD colour = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;

    if (m_bShowHtml) {
        if (IsEnabled())
            m_uTextStyle = (m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK;
        else
            m_uTextStyle |= DT_SINGLELINE;
        uikit::CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, text, colour, m_iFont, m_uTextStyle);
        return;
    }

    if (rc.right - rc.left < OutlineWidth(hDC, text))
        m_uTextStyle = (m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK;
    else
        m_uTextStyle |= DT_SINGLELINE;
    uikit::CRenderEngine::DrawText(hDC, m_pManager, rc, text, colour, m_iFont, m_uTextStyle);
}

float CMultilineLableUI::OutlineWidth(HDC hDC, const std::wstring& text)
{
    HFONT font = m_pManager ? m_pManager->GetFont(m_iFont) : nullptr;
    if (!font)
        font = static_cast<HFONT>(GetCurrentObject(hDC, OBJ_FONT));
    if (font != measuredFont_ || text != measuredText_) {
        measuredWidth_ = MeasureOutline(hDC, font, text);
        measuredFont_ = font;
        measuredText_ = text;
    }
    return measuredWidth_;
}

float CMultilineLableUI::MeasureOutline(HDC hDC, HFONT font, const std::wstring& text)
{
    LOGFONTW logFont = {};
    if (!font || !GetObjectW(font, sizeof(logFont), &logFont))
        return 0;
    Gdiplus::Font gdipFont(hDC, &logFont);
    if (gdipFont.GetLastStatus() != Gdiplus::Ok)
        return 0;
    Gdiplus::FontFamily family;
    if (gdipFont.GetFamily(&family) != Gdiplus::Ok)
        return 0;
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::GraphicsPath path;
    path.AddString(text.c_str(), static_cast<INT>(text.size()), &family, gdipFont.GetStyle(), gdipFont.GetSize(),
                   Gdiplus::PointF(0, 0), &format);
    Gdiplus::RectF bounds;
    if (path.GetBounds(&bounds) != Gdiplus::Ok)
        return 0;
    return bounds.Width;
}
