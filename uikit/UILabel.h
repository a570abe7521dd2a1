#pragma once
// CLabelUI: a control with text drawn by DrawText with its style flags (DT_*), text colour,
// font index and text padding. CTextUI: a label that stays clickable in a caption area.
#include "uikit/UIControl.h"

namespace uikit {

class CLabelUI : public CControlUI {
public:
    CLabelUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;

    // DrawText flags (DT_LEFT, DT_CENTER, DT_VCENTER, DT_SINGLELINE, DT_WORDBREAK,
    // DT_END_ELLIPSIS, ...). Default: DT_VCENTER | DT_SINGLELINE.
    UINT GetTextStyle() const { return m_uTextStyle; }
    void SetTextStyle(UINT style);
    // Text colours (0 = the manager's default colour).
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetTextColor(DWORD argb);
    DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    void SetDisabledTextColor(DWORD argb);
    // Index into the window's font list (-1: the default font).
    int GetFont() const { return m_iFont; }
    void SetFont(int index);
    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(const RECT& padding);
    // Text with markup (see CRenderEngine::DrawHtmlText).
    bool IsShowHtml() const { return m_bShowHtml; }
    void SetShowHtml(bool showHtml = true);
    // Draws the text anti-aliased with GDI+ instead of GDI.
    bool GetEnabledEffect() const { return m_bEnableEffect; }
    void SetEnabledEffect(bool enabled);

    void SetText(const std::wstring& text) override;
    SIZE EstimateSize(SIZE available) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void PaintText(HDC hDC) override;

protected:
    // The rectangle the text goes into: the position less the text padding.
    RECT GetTextRect() const;
    // Draws `text` in `rc` with this label's font, colour (or the disabled colour) and style.
    void DrawLabelText(HDC hDC, RECT rc, const std::wstring& text, DWORD color, UINT style);

    UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
    DWORD m_dwTextColor = 0;
    DWORD m_dwDisabledTextColor = 0;
    int m_iFont = -1;
    RECT m_rcTextPadding{0, 0, 0, 0};
    bool m_bShowHtml = false;
    bool m_bEnableEffect = false;
};

class CTextUI : public CLabelUI {
public:
    CTextUI();
    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetControlFlags() const override;
};

}  // namespace uikit
