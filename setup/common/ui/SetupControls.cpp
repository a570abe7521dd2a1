#include "setup/common/ui/SetupControls.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>

namespace SetupUI {
namespace {

template <class T>
T* Configure(T* control, const std::wstring& name, const std::wstring& text, int width, int height, DWORD color,
             int font, UINT style)
{
    control->SetName(name);
    control->SetText(text);
    control->SetTextColor(color);
    control->SetFont(font);
    control->SetTextStyle(style);
    if (width > 0)
        control->SetFixedWidth(width);
    if (height > 0)
        control->SetFixedHeight(height);
    return control;
}

}  // namespace

uikit::CLabelUI* CreateLabelUI(const std::wstring& name, const std::wstring& text, int width, int height, DWORD color,
                               int font)
{
    return Configure(new uikit::CLabelUI, name, text, width, height, color, font, kLabelStyle);
}

uikit::CButtonUI* CreateButtonUI(const std::wstring& name, const std::wstring& text, int width, int height, DWORD color,
                                 int font)
{
    return Configure(new uikit::CButtonUI, name, text, width, height, color, font, kLabelStyle);
}

uikit::CCheckBoxUI* CreateCheckBoxUI(const std::wstring& name, const std::wstring& text, int width, int height,
                                     DWORD color, int font)
{
    return Configure(new uikit::CCheckBoxUI, name, text, width, height, color, font, kLabelStyle);
}

CMultilineLableUI* CreateMultilineLabelUI(const std::wstring& name, const std::wstring& text, int width, int height,
                                          DWORD color, int font)
{
    return Configure(new CMultilineLableUI, name, text, width, height, color, font, kMultilineStyle);
}

uikit::CControlUI* CreateSpacer(int width, int height)
{
    auto* spacer = new uikit::CControlUI;
    if (width > 0)
        spacer->SetFixedWidth(width);
    if (height > 0)
        spacer->SetFixedHeight(height);
    return spacer;
}

int TextWidth(uikit::CPaintManagerUI* manager, const std::wstring& text, int font)
{
    if (!manager)
        return 0;
    return uikit::CRenderEngine::GetTextSize(manager->GetPaintDC(), manager, text, font, DT_SINGLELINE).cx;
}

// ---- CMultilineLableUI ---------------------------------------------------------------------

void CMultilineLableUI::PaintText(HDC hDC)
{
    if (!m_pManager)
        return;
    DWORD color = m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor();
    DWORD disabled = m_dwDisabledTextColor ? m_dwDisabledTextColor : m_pManager->GetDefaultDisabledColor();
    RECT rc = GetTextRect();
    std::wstring text = GetText();
    if (text.empty() || m_bEnableEffect)
        return;
    if (m_bShowHtml) {
        m_uTextStyle = IsEnabled() ? ((m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK) : (m_uTextStyle | DT_SINGLELINE);
        uikit::CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, text, IsEnabled() ? color : disabled, m_iFont,
                                           m_uTextStyle);
        return;
    }
    int width = uikit::CRenderEngine::GetTextSize(hDC, m_pManager, text, m_iFont, DT_SINGLELINE).cx;
    if (rc.right - rc.left < width)
        m_uTextStyle = (m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK;
    else
        m_uTextStyle = (m_uTextStyle & ~DT_WORDBREAK) | DT_SINGLELINE;
    DrawLabelText(hDC, rc, text, IsEnabled() ? color : disabled, m_uTextStyle);
}

// ---- ZCircleProgressBarUI ------------------------------------------------------------------

void ZCircleProgressBarUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    uikit::CControlUI::DoPaint(hDC, rcPaint);
    const int inset = penWidth / 2 + 1;
    RECT rc = m_rcItem;
    InflateRect(&rc, -inset, -inset);
    {
        Gdiplus::Graphics graphics(hDC);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::Pen ring(Gdiplus::Color(ringColor), static_cast<Gdiplus::REAL>(penWidth));
        graphics.DrawEllipse(&ring, static_cast<INT>(rc.left), static_cast<INT>(rc.top),
                             static_cast<INT>(rc.right - rc.left), static_cast<INT>(rc.bottom - rc.top));
        if (maximum > 0) {
            int sweep = static_cast<int>(value * 360 / maximum);
            if (sweep > 0) {
                Gdiplus::Pen arc(Gdiplus::Color(progressColor), static_cast<Gdiplus::REAL>(penWidth));
                graphics.DrawArc(&arc, static_cast<INT>(rc.left), static_cast<INT>(rc.top),
                                 static_cast<INT>(rc.right - rc.left), static_cast<INT>(rc.bottom - rc.top), -90.0f,
                                 static_cast<Gdiplus::REAL>(sweep));
            }
        }
    }
    if (!m_pManager)
        return;
    wchar_t number[16];
    swprintf(number, 16, L"%d", static_cast<int>(value));
    int lineHeight = uikit::CRenderEngine::GetTextSize(hDC, m_pManager, L"100", font, DT_SINGLELINE).cy;
    RECT text = m_rcItem;
    int shrink = (GetHeight() - lineHeight) / 2;
    text.top += shrink;
    text.bottom -= shrink;
    uikit::CRenderEngine::DrawText(hDC, m_pManager, text, number, textColor, font,
                                   DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// ---- ZInstallProgressUI -------------------------------------------------------------------

ZInstallProgressUI::ZInstallProgressUI()
    : fill_(new uikit::CControlUI), point_(new uikit::CControlUI), rest_(new uikit::CControlUI)
{
    Add(fill_);
    Add(point_);
    Add(rest_);
    rest_->SetFixedWidth(443);
}

}  // namespace SetupUI
