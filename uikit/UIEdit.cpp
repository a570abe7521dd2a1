#include "uikit/UIEdit.h"

#include "uikit/NativeEdit.h"
#include "uikit/UIManager.h"
#include "uikit/UIRender.h"

#include <commctrl.h>
#include <imm.h>

#include <cwchar>
#include <algorithm>
#include <cwctype>

namespace uikit {
namespace {

constexpr wchar_t kEditProperty[] = L"uikit.CEditWnd";
constexpr UINT kCloseNativeMessage = WM_APP + 0x0F2;

COLORREF ToColorRef(DWORD argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

}  // namespace

// The native EDIT window of an edit while it has the focus.
class CEditWnd {
public:
    explicit CEditWnd(CEditUI* owner) : m_owner(owner) {}
    ~CEditWnd()
    {
        Destroy();
        if (m_brush)
            DeleteObject(m_brush);
    }
    CEditWnd(const CEditWnd&) = delete;
    CEditWnd& operator=(const CEditWnd&) = delete;

    bool Create()
    {
        CPaintManagerUI* manager = m_owner->GetManager();
        if (!manager || !manager->GetPaintWindow())
            return false;
        DWORD style = WS_CHILD | ES_AUTOHSCROLL;
        if (m_owner->IsPasswordMode())
            style |= ES_PASSWORD;
        if (m_owner->IsReadOnly())
            style |= ES_READONLY;
        if (m_owner->IsNumberOnly())
            style |= ES_NUMBER;
        const UINT align = m_owner->GetTextStyle();
        if (align & DT_CENTER)
            style |= ES_CENTER;
        else if (align & DT_RIGHT)
            style |= ES_RIGHT;
        const RECT rc = Placement();
        m_hwnd = CreateWindowExW(0, L"EDIT", nullptr, style, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                                 manager->GetPaintWindow(), nullptr, CPaintManagerUI::GetInstance(), nullptr);
        if (!m_hwnd)
            return false;
        SetPropW(m_hwnd, kEditProperty, this);
        SetWindowSubclass(m_hwnd, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
        ::SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(manager->GetFont(m_owner->GetFont())), FALSE);
        ::SendMessageW(m_hwnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
        if (m_owner->GetMaxChar() > 0)
            ::SendMessageW(m_hwnd, EM_LIMITTEXT, m_owner->GetMaxChar(), 0);
        if (m_owner->IsPasswordMode())
            ::SendMessageW(m_hwnd, EM_SETPASSWORDCHAR, m_owner->GetPasswordChar(), 0);
        SetText(m_owner->m_sText);
        ApplyIme(m_owner->IsImeEnabled());
        SetSel(m_owner->m_selStart, m_owner->m_selEnd);
        ::ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
        ::SetFocus(m_hwnd);
        return true;
    }

    void Destroy()
    {
        if (!m_hwnd)
            return;
        HWND hwnd = m_hwnd;
        m_hwnd = nullptr;
        RemoveWindowSubclass(hwnd, SubclassProc, 1);
        RemovePropW(hwnd, kEditProperty);
        DestroyWindow(hwnd);
    }

    HWND GetHWND() const { return m_hwnd; }

    RECT Placement() const
    {
        RECT rc = m_owner->GetPos();
        const RECT pad = m_owner->GetTextPadding();
        rc.left += pad.left;
        rc.top += pad.top;
        rc.right -= pad.right;
        rc.bottom -= pad.bottom;
        CPaintManagerUI* manager = m_owner->GetManager();
        const LONG fontHeight = manager ? manager->GetFontInfo(m_owner->GetFont())->tm.tmHeight : 0;
        if (fontHeight > 0 && fontHeight < rc.bottom - rc.top) {
            rc.top += (rc.bottom - rc.top - fontHeight) / 2;
            rc.bottom = rc.top + fontHeight;
        }
        if (rc.right < rc.left)
            rc.right = rc.left;
        if (rc.bottom < rc.top)
            rc.bottom = rc.top;
        return rc;
    }

    void Move()
    {
        if (!m_hwnd)
            return;
        const RECT rc = Placement();
        MoveWindow(m_hwnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    }

    void SetText(const std::wstring& text)
    {
        if (!m_hwnd)
            return;
        m_settingText = true;
        SetWindowTextW(m_hwnd, text.c_str());
        m_settingText = false;
    }

    // -1 as start or end means the end of the text.
    void SetSel(long start, long end)
    {
        if (!m_hwnd)
            return;
        const long length = GetWindowTextLengthW(m_hwnd);
        ::SendMessageW(m_hwnd, EM_SETSEL, static_cast<WPARAM>(start < 0 ? length : start),
                       static_cast<LPARAM>(end < 0 ? length : end));
    }

    void ApplyIme(bool enabled)
    {
        if (!m_hwnd)
            return;
        if (enabled)
            ImmAssociateContextEx(m_hwnd, nullptr, IACE_DEFAULT);
        else
            ImmAssociateContext(m_hwnd, nullptr);
    }

    LRESULT OnCtlColor(HDC hdc)
    {
        const DWORD bk = m_owner->GetNativeEditBkColor() ? m_owner->GetNativeEditBkColor() : 0xFFFFFFFF;
        DWORD text = m_owner->GetNativeEditTextColor();
        if (!text)
            text = m_owner->GetTextColor();
        if (!text && m_owner->GetManager())
            text = m_owner->GetManager()->GetDefaultFontColor();
        SetTextColor(hdc, ToColorRef(text));
        SetBkColor(hdc, ToColorRef(bk));
        if (!m_brush || m_brushColor != bk) {
            if (m_brush)
                DeleteObject(m_brush);
            m_brush = CreateSolidBrush(ToColorRef(bk));
            m_brushColor = bk;
        }
        return reinterpret_cast<LRESULT>(m_brush);
    }

    void OnChanged()
    {
        if (m_settingText || !m_hwnd)
            return;
        const int length = GetWindowTextLengthW(m_hwnd);
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        GetWindowTextW(m_hwnd, &text[0], length + 1);
        text.resize(static_cast<size_t>(length));
        m_owner->OnNativeTextChanged(text);
    }

    static CEditWnd* FromHandle(HWND hwnd)
    {
        return hwnd ? static_cast<CEditWnd*>(GetPropW(hwnd, kEditProperty)) : nullptr;
    }

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR refData)
    {
        auto* self = reinterpret_cast<CEditWnd*>(refData);
        switch (uMsg) {
        case WM_KILLFOCUS:
            // Closed once the focus change is over.
            PostMessageW(hwnd, kCloseNativeMessage, 0, 0);
            break;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN && self->m_owner->GetManager())
                self->m_owner->GetManager()->SendNotify(self->m_owner, notify::kReturn);
            break;
        case WM_CHAR:
            if (wParam == VK_RETURN || wParam == VK_TAB)
                return 0;
            break;
        default:
            if (uMsg == kCloseNativeMessage) {
                if (::GetFocus() != hwnd)
                    self->m_owner->CloseNativeWindow();
                return 0;
            }
            break;
        }
        return DefSubclassProc(hwnd, uMsg, wParam, lParam);
    }

    CEditUI* m_owner;
    HWND m_hwnd = nullptr;
    HBRUSH m_brush = nullptr;
    DWORD m_brushColor = 0;
    bool m_settingText = false;
};

namespace detail {
bool HandleNativeEditParentMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    CEditWnd* edit = CEditWnd::FromHandle(reinterpret_cast<HWND>(lParam));
    if (!edit)
        return false;
    switch (uMsg) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: lRes = edit->OnCtlColor(reinterpret_cast<HDC>(wParam)); return true;
    case WM_COMMAND:
        if (HIWORD(wParam) == EN_CHANGE)
            edit->OnChanged();
        lRes = 0;
        return true;
    default: return false;
    }
}
}  // namespace detail

// ---- CEditUI ---------------------------------------------------------------------------------------
CEditUI::CEditUI()
{
    m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
    m_rcTextPadding = MakeRect(4, 3, 4, 3);
}

CEditUI::~CEditUI()
{
    delete m_pWindow;
    m_pWindow = nullptr;
}

const wchar_t* CEditUI::GetClass() const
{
    return L"EditUI";
}

void* CEditUI::GetInterface(const wchar_t* name)
{
    if (name && _wcsicmp(name, L"Edit") == 0)
        return this;
    return CLabelUI::GetInterface(name);
}

UINT CEditUI::GetControlFlags() const
{
    return IsEnabled() ? (ctlflag::kSetCursor | ctlflag::kTabStop) : 0;
}

HWND CEditUI::GetNativeEditHWND() const
{
    return m_pWindow ? m_pWindow->GetHWND() : nullptr;
}

void CEditUI::OpenNativeWindow()
{
    if (m_pWindow || !IsEnabled() || !IsVisible() || !m_pManager || !m_pManager->GetPaintWindow())
        return;
    m_pWindow = new CEditWnd(this);
    if (!m_pWindow->Create()) {
        delete m_pWindow;
        m_pWindow = nullptr;
    }
    Invalidate();
}

void CEditUI::CloseNativeWindow()
{
    if (!m_pWindow)
        return;
    CEditWnd* window = m_pWindow;
    m_pWindow = nullptr;
    delete window;
    Invalidate();
}

void CEditUI::OnNativeTextChanged(const std::wstring& text)
{
    if (text == m_sText)
        return;
    m_sText = text;
    if (m_pManager)
        m_pManager->SendNotify(this, notify::kTextChanged);
}

void CEditUI::SetEnabled(bool enabled)
{
    CLabelUI::SetEnabled(enabled);
    if (!IsEnabled()) {
        m_uButtonState = UiState::None;
        CloseNativeWindow();
    }
}

void CEditUI::SetText(const std::wstring& text)
{
    CLabelUI::SetText(text);
}

void CEditUI::SetText_NoHook(const std::wstring& text)
{
    if (m_pWindow)
        m_pWindow->SetText(text);
    CLabelUI::SetText_NoHook(text);
}

void CEditUI::SetMaxChar(UINT max)
{
    m_uMaxChar = max;
    if (HWND hwnd = GetNativeEditHWND())
        ::SendMessageW(hwnd, EM_LIMITTEXT, max, 0);
}

void CEditUI::SetReadOnly(bool readOnly)
{
    m_bReadOnly = readOnly;
    if (HWND hwnd = GetNativeEditHWND())
        ::SendMessageW(hwnd, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
    Invalidate();
}

void CEditUI::SetPasswordMode(bool password)
{
    m_bPasswordMode = password;
    Invalidate();
}

void CEditUI::SetPasswordChar(wchar_t ch)
{
    m_cPasswordChar = ch;
    if (HWND hwnd = GetNativeEditHWND())
        ::SendMessageW(hwnd, EM_SETPASSWORDCHAR, ch, 0);
    Invalidate();
}

void CEditUI::SetNumberOnly(bool numberOnly)
{
    m_bNumberOnly = numberOnly;
}

void CEditUI::SetImeEnabled(bool enabled)
{
    m_bImeEnabled = enabled;
    if (m_pWindow)
        m_pWindow->ApplyIme(enabled);
}

#define UIKIT_EDIT_IMAGE(Name, member)                                                                                 \
    void CEditUI::Name(const std::wstring& image)                                                                      \
    {                                                                                                                  \
        member = image;                                                                                                \
        Invalidate();                                                                                                  \
    }
UIKIT_EDIT_IMAGE(SetNormalImage, m_sNormalImage)
UIKIT_EDIT_IMAGE(SetHotImage, m_sHotImage)
UIKIT_EDIT_IMAGE(SetFocusedImage, m_sFocusedImage)
UIKIT_EDIT_IMAGE(SetDisabledImage, m_sDisabledImage)
#undef UIKIT_EDIT_IMAGE

void CEditUI::SetNativeEditBkColor(DWORD argb)
{
    m_dwEditbkColor = argb;
    if (HWND hwnd = GetNativeEditHWND())
        InvalidateRect(hwnd, nullptr, TRUE);
}

void CEditUI::SetNativeEditTextColor(DWORD argb)
{
    m_dwEditTextColor = argb;
    if (HWND hwnd = GetNativeEditHWND())
        InvalidateRect(hwnd, nullptr, TRUE);
}

void CEditUI::SetSel(long startChar, long endChar)
{
    m_selStart = startChar;
    m_selEnd = endChar;
    if (m_pWindow)
        m_pWindow->SetSel(startChar, endChar);
}

void CEditUI::SetSelAll()
{
    SetSel(0, -1);
}

void CEditUI::SetReplaceSel(const std::wstring& text)
{
    if (HWND hwnd = GetNativeEditHWND()) {
        ::SendMessageW(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
        return;
    }
    const size_t length = m_sText.size();
    size_t start = m_selStart < 0 ? length : std::min<size_t>(static_cast<size_t>(m_selStart), length);
    size_t end = m_selEnd < 0 ? length : std::min<size_t>(static_cast<size_t>(m_selEnd), length);
    if (end < start)
        std::swap(start, end);
    m_sText.replace(start, end - start, text);
    m_selStart = m_selEnd = static_cast<long>(start + text.size());
    Invalidate();
}

void CEditUI::SetVisible(bool visible)
{
    CLabelUI::SetVisible(visible);
    if (!IsVisible())
        CloseNativeWindow();
}

void CEditUI::SetInternVisible(bool visible)
{
    CLabelUI::SetInternVisible(visible);
    if (!IsVisible())
        CloseNativeWindow();
}

void CEditUI::SetPos(RECT rc, bool needInvalidate)
{
    CLabelUI::SetPos(rc, needInvalidate);
    if (m_pWindow)
        m_pWindow->Move();
}

SIZE CEditUI::EstimateSize(SIZE available)
{
    return CLabelUI::EstimateSize(available);
}

void CEditUI::DoEvent(TEventUI& event)
{
    if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        else
            CLabelUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
    case UiEvent::SetCursor: SetCursor(LoadCursorW(nullptr, IDC_IBEAM)); return;
    case UiEvent::SetFocus:
        CLabelUI::DoEvent(event);
        OpenNativeWindow();
        return;
    case UiEvent::KillFocus:
        CLabelUI::DoEvent(event);
        CloseNativeWindow();
        return;
    case UiEvent::ButtonDown:
    case UiEvent::DblClick:
    case UiEvent::RButtonDown:
        if (IsFocused() && !m_pWindow)
            OpenNativeWindow();
        return;
    case UiEvent::ButtonUp:
    case UiEvent::MouseMove: return;
    case UiEvent::MouseEnter:
        if (IsEnabled()) {
            m_uButtonState |= UiState::Hot;
            Invalidate();
        }
        return;
    case UiEvent::MouseLeave:
        if (HasState(m_uButtonState, UiState::Hot)) {
            m_uButtonState &= ~UiState::Hot;
            Invalidate();
        }
        return;
    case UiEvent::KeyDown:
        // Typing without a native window (off screen): Enter only.
        if (!m_pWindow && event.chKey == VK_RETURN && m_pManager)
            m_pManager->SendNotify(this, notify::kReturn);
        return;
    case UiEvent::Char:
        // Typing without a native window (off screen): characters and backspace.
        if (!m_pWindow && IsEnabled() && !m_bReadOnly) {
            std::wstring text = m_sText;
            if (event.chKey == VK_BACK) {
                if (!text.empty())
                    text.pop_back();
            } else if (event.chKey >= 0x20 && (m_uMaxChar == 0 || text.size() < m_uMaxChar)) {
                if (m_bNumberOnly && !std::iswdigit(event.chKey))
                    return;
                text.push_back(event.chKey);
            }
            if (text != m_sText) {
                m_sText = text;
                Invalidate();
                if (m_pManager)
                    m_pManager->SendNotify(this, notify::kTextChanged);
            }
        }
        return;
    default: break;
    }
    CLabelUI::DoEvent(event);
}

void CEditUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (attr::NameIs(name, L"readonly"))
        SetReadOnly(attr::ParseBool(value));
    else if (attr::NameIs(name, L"password"))
        SetPasswordMode(attr::ParseBool(value));
    else if (attr::NameIs(name, L"numberonly"))
        SetNumberOnly(attr::ParseBool(value));
    else if (attr::NameIs(name, L"maxchar"))
        SetMaxChar(static_cast<UINT>(attr::ParseInt(value)));
    else if (attr::NameIs(name, L"ime"))
        SetImeEnabled(attr::ParseBool(value));
    else if (attr::NameIs(name, L"normalimage"))
        SetNormalImage(value);
    else if (attr::NameIs(name, L"hotimage"))
        SetHotImage(value);
    else if (attr::NameIs(name, L"focusedimage"))
        SetFocusedImage(value);
    else if (attr::NameIs(name, L"disabledimage"))
        SetDisabledImage(value);
    else if (attr::NameIs(name, L"nativebkcolor"))
        SetNativeEditBkColor(attr::ParseColor(value));
    else if (attr::NameIs(name, L"nativetextcolor"))
        SetNativeEditTextColor(attr::ParseColor(value));
    else
        CLabelUI::SetAttribute(name, value);
}

void CEditUI::PaintStatusImage(HDC hDC)
{
    const std::wstring* image = nullptr;
    if (!IsEnabled() && !m_sDisabledImage.empty())
        image = &m_sDisabledImage;
    else if (IsFocused() && !m_sFocusedImage.empty())
        image = &m_sFocusedImage;
    else if (HasState(m_uButtonState, UiState::Hot) && !m_sHotImage.empty())
        image = &m_sHotImage;
    if (image && DrawImage(hDC, *image))
        return;
    if (!m_sNormalImage.empty())
        DrawImage(hDC, m_sNormalImage);
}

void CEditUI::PaintText(HDC hDC)
{
    if (m_pWindow)
        return;  // the native window shows the text
    std::wstring text = m_sText;
    if (m_bPasswordMode)
        text.assign(text.size(), m_cPasswordChar);
    DWORD color = m_dwTextColor;
    if (color == 0 && m_pManager)
        color = m_pManager->GetDefaultFontColor();
    DWORD disabled = m_dwDisabledTextColor;
    if (disabled == 0 && m_pManager)
        disabled = m_pManager->GetDefaultDisabledColor();
    DrawLabelText(hDC, GetTextRect(), text, IsEnabled() ? color : disabled, m_uTextStyle);
}

}  // namespace uikit
