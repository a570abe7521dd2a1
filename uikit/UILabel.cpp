/*
 * Keeps the text settings of a control and turns them into a single draw call at paint time.
 * Attributes are parsed and passed to setters, which store the value and invalidate, so a change
 * shows at the next paint. Painting resolves the colours, shrinks the control's rectangle by the
 * padding and lets DrawLabelText choose the renderer. Attribute and interface names not handled
 * here go on to the base class.
 */
#include "uikit/UILabel.h"

#include "uikit/UIManager.h"
#include "uikit/UIRender.h"

#include <cwchar>

namespace uikit {
namespace {

UINT ParseAlignAttr(const std::wstring& value, UINT style, bool vertical)
{
    // Only the bits of one axis are cleared, so align and valign can come in either order. DT_TOP
    // and DT_LEFT are 0, so an unrecognised value means top or left. From the default DT_VCENTER |
    // DT_SINGLELINE (0x24), align "center" gives 0x25 and valign "bottom" gives 0x28.
    if (vertical) {
        style &= ~static_cast<UINT>(DT_TOP | DT_VCENTER | DT_BOTTOM);
        if (attr::NameIs(value, L"center") || attr::NameIs(value, L"vcenter"))
            style |= DT_VCENTER;
        else if (attr::NameIs(value, L"bottom"))
            style |= DT_BOTTOM;
        return style;
    }
    style &= ~static_cast<UINT>(DT_LEFT | DT_CENTER | DT_RIGHT);
    if (attr::NameIs(value, L"center"))
        style |= DT_CENTER;
    else if (attr::NameIs(value, L"right"))
        style |= DT_RIGHT;
    return style;
}

}  // namespace

CLabelUI::CLabelUI() = default;

const wchar_t* CLabelUI::GetClass() const
{
    return L"LabelUI";
}

void* CLabelUI::GetInterface(const wchar_t* name)
{
    if (name && _wcsicmp(name, L"Label") == 0)
        return this;
    return CControlUI::GetInterface(name);
}

void CLabelUI::SetTextStyle(UINT style)
{
    m_uTextStyle = style;
    Invalidate();
}

void CLabelUI::SetTextColor(DWORD argb)
{
    m_dwTextColor = argb;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD argb)
{
    m_dwDisabledTextColor = argb;
    Invalidate();
}

void CLabelUI::SetFont(int index)
{
    m_iFont = index;
    Invalidate();
}

void CLabelUI::SetTextPadding(const RECT& padding)
{
    m_rcTextPadding = padding;
    Invalidate();
}

void CLabelUI::SetShowHtml(bool showHtml)
{
    m_bShowHtml = showHtml;
    Invalidate();
}

void CLabelUI::SetEnabledEffect(bool enabled)
{
    m_bEnableEffect = enabled;
    Invalidate();
}

void CLabelUI::SetText(const std::wstring& text)
{
    CControlUI::SetText(text);
}

SIZE CLabelUI::EstimateSize(SIZE available)
{
    return CControlUI::EstimateSize(available);
}

RECT CLabelUI::GetTextRect() const
{
    // The result is not clamped: padding of 10 on both sides of a 15 pixel wide control gives a
    // right edge 5 pixels left of the left one. DrawLabelText draws nothing for such a rectangle.
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.top += m_rcTextPadding.top;
    rc.right -= m_rcTextPadding.right;
    rc.bottom -= m_rcTextPadding.bottom;
    return rc;
}

void CLabelUI::DrawLabelText(HDC hDC, RECT rc, const std::wstring& text, DWORD color, UINT style)
{
    if (text.empty() || rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    // Markup takes precedence: with both flags set, the anti-aliased branch is not reached.
    if (m_bShowHtml)
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, text, color, m_iFont, style);
    else if (m_bEnableEffect)
        CRenderEngine::DrawTextAntialiased(hDC, m_pManager, rc, text, color, m_iFont, style);
    else
        CRenderEngine::DrawText(hDC, m_pManager, rc, text, color, m_iFont, style);
}

void CLabelUI::PaintText(HDC hDC)
{
    DWORD color = m_dwTextColor;
    DWORD disabled = m_dwDisabledTextColor;
    // The default goes into the local only, so the member stays 0 and each paint asks the manager
    // again. Without a manager the colour stays 0.
    if (color == 0 && m_pManager)
        color = m_pManager->GetDefaultFontColor();
    if (disabled == 0 && m_pManager)
        disabled = m_pManager->GetDefaultDisabledColor();
    DrawLabelText(hDC, GetTextRect(), m_sText, IsEnabled() ? color : disabled, m_uTextStyle);
}

void CLabelUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    // Order matters for the style: textstyle replaces all flags, including those set earlier by
    // align, valign, endellipsis or wordbreak.
    RECT rc;
    if (attr::NameIs(name, L"align"))
        SetTextStyle(ParseAlignAttr(value, m_uTextStyle, false));
    else if (attr::NameIs(name, L"valign"))
        SetTextStyle(ParseAlignAttr(value, m_uTextStyle, true));
    else if (attr::NameIs(name, L"textstyle"))
        SetTextStyle(static_cast<UINT>(attr::ParseInt(value)));
    else if (attr::NameIs(name, L"endellipsis")) {
        SetTextStyle(attr::ParseBool(value) ? (m_uTextStyle | DT_END_ELLIPSIS)
                                            : (m_uTextStyle & ~static_cast<UINT>(DT_END_ELLIPSIS)));
    } else if (attr::NameIs(name, L"wordbreak")) {
        // Word break and single line exclude each other, so each setting clears the other flag:
        // 0x24 becomes 0x14 when on and 0x24 again when off.
        SetTextStyle(attr::ParseBool(value) ? ((m_uTextStyle | DT_WORDBREAK) & ~static_cast<UINT>(DT_SINGLELINE))
                                            : ((m_uTextStyle & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE));
    } else if (attr::NameIs(name, L"font"))
        SetFont(attr::ParseInt(value));
    else if (attr::NameIs(name, L"textcolor"))
        SetTextColor(attr::ParseColor(value));
    else if (attr::NameIs(name, L"disabledtextcolor"))
        SetDisabledTextColor(attr::ParseColor(value));
    else if (attr::NameIs(name, L"textpadding")) {
        // A value that does not parse leaves the old padding in place.
        if (attr::ParseRect(value, rc))
            SetTextPadding(rc);
    } else if (attr::NameIs(name, L"showhtml"))
        SetShowHtml(attr::ParseBool(value));
    else if (attr::NameIs(name, L"enabledeffect"))
        SetEnabledEffect(attr::ParseBool(value));
    else
        CControlUI::SetAttribute(name, value);
}

CTextUI::CTextUI()
{
    // Replaces the inherited default entirely, so the text starts at the top left and wraps.
    m_uTextStyle = DT_WORDBREAK;
}

const wchar_t* CTextUI::GetClass() const
{
    return L"TextUI";
}

void* CTextUI::GetInterface(const wchar_t* name)
{
    if (name && _wcsicmp(name, L"Text") == 0)
        return this;
    return CLabelUI::GetInterface(name);
}

UINT CTextUI::GetControlFlags() const
{
    return IsEnabled() ? ctlflag::kSetCursor : 0;
}

}  // namespace uikit
