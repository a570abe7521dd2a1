#pragma once
// CEditUI: a one-line text field. While it has the focus in a real window the typing
// happens in a native EDIT child window laid over the control (GetNativeEditHWND); the
// control paints the text otherwise. Its text never passes through the translation of
// the set-text hook (IsEditControl).
//
// Notifications: "setfocus"/"killfocus" (from the manager), "textchanged" while the user
// types, "return" on Enter.
#include "uikit/UILabel.h"

namespace uikit {

class CEditWnd;

class CEditUI : public CLabelUI {
public:
    CEditUI();
    ~CEditUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetControlFlags() const override;
    bool IsEditControl() const override { return true; }

    void SetEnabled(bool enabled = true) override;
    void SetText(const std::wstring& text) override;
    void SetText_NoHook(const std::wstring& text) override;
    // At most this many characters can be typed (0 = the native default).
    void SetMaxChar(UINT max);
    UINT GetMaxChar() const { return m_uMaxChar; }
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetPasswordMode(bool password);
    bool IsPasswordMode() const { return m_bPasswordMode; }
    void SetPasswordChar(wchar_t ch);
    wchar_t GetPasswordChar() const { return m_cPasswordChar; }
    void SetNumberOnly(bool numberOnly);
    bool IsNumberOnly() const { return m_bNumberOnly; }
    // Whether the native window accepts input-method (IME) input.
    void SetImeEnabled(bool enabled);
    bool IsImeEnabled() const { return m_bImeEnabled; }

    const std::wstring& GetNormalImage() const { return m_sNormalImage; }
    void SetNormalImage(const std::wstring& image);
    const std::wstring& GetHotImage() const { return m_sHotImage; }
    void SetHotImage(const std::wstring& image);
    const std::wstring& GetFocusedImage() const { return m_sFocusedImage; }
    void SetFocusedImage(const std::wstring& image);
    const std::wstring& GetDisabledImage() const { return m_sDisabledImage; }
    void SetDisabledImage(const std::wstring& image);
    // Background colour of the native window (0: white).
    void SetNativeEditBkColor(DWORD argb);
    DWORD GetNativeEditBkColor() const { return m_dwEditbkColor; }
    // Text colour of the native window (0: the text colour).
    void SetNativeEditTextColor(DWORD argb);
    DWORD GetNativeEditTextColor() const { return m_dwEditTextColor; }

    // Selection (and caret) in the text; -1 as start or end means the end of the text
    // (SetSel(-1, -1) puts the caret after the last character). Kept for the next time
    // the native window opens.
    void SetSel(long startChar, long endChar);
    void SetSelAll();
    void SetReplaceSel(const std::wstring& text);

    // The native window while the edit has the focus in a real window, else nullptr.
    HWND GetNativeEditHWND() const;

    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    SIZE EstimateSize(SIZE available) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

private:
    friend class CEditWnd;
    void OpenNativeWindow();
    void CloseNativeWindow();
    void OnNativeTextChanged(const std::wstring& text);

    CEditWnd* m_pWindow = nullptr;
    UINT m_uMaxChar = 255;
    bool m_bReadOnly = false;
    bool m_bPasswordMode = false;
    bool m_bNumberOnly = false;
    bool m_bImeEnabled = true;
    wchar_t m_cPasswordChar = L'*';
    UiState m_uButtonState = UiState::None;
    DWORD m_dwEditbkColor = 0xFFFFFFFF;
    DWORD m_dwEditTextColor = 0;
    long m_selStart = 0;
    long m_selEnd = -1;
    std::wstring m_sNormalImage;
    std::wstring m_sHotImage;
    std::wstring m_sFocusedImage;
    std::wstring m_sDisabledImage;
};

}  // namespace uikit
