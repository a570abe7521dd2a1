/*
 * Implements the base control: its property setters, event handling, painting, and the parsing of
 * textual attributes into typed values. Setters store a value and then either invalidate the
 * control's rectangle, when only its look changed, or ask the parent for a new layout, when its
 * geometry changed. The parent answers by calling SetPos(), which stores the rectangle that
 * painting, hit testing and invalidation all rely on. Repaint and layout requests end at the
 * manager, so a control without one can be configured but requests nothing. Attribute text takes
 * the same setters, through ApplyAttributeList() and SetAttribute(), so both routes obey the same
 * checks.
 */
#include "uikit/UIControl.h"

#include "uikit/UIManager.h"
#include "uikit/UIRender.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cwchar>
#include <cwctype>

namespace uikit {
namespace {

// One slot for all controls, not one per control; null means no hook.
SetTextHook g_setTextHook = nullptr;
DestructHook g_destructHook = nullptr;

// Reads exactly `count` comma-separated decimal integers, with blanks allowed around each. For
// count 4, "1, 2,3 ,4" succeeds, while "1,2,3" fails at the missing comma and "1,2,3,4,5" fails at
// the final end-of-text test. On failure `out` may already hold the leading values, so callers
// parse into a local array.
bool ParseInts(const std::wstring& value, long* out, int count)
{
    const wchar_t* p = value.c_str();
    for (int i = 0; i < count; ++i) {
        while (*p && std::iswspace(*p))
            ++p;
        wchar_t* end = nullptr;
        const long v = std::wcstol(p, &end, 10);
        // wcstol leaves `end` at the start when it finds no digits, which is how an empty or
        // non-numeric item is told apart from a real 0.
        if (end == p)
            return false;
        out[i] = v;
        p = end;
        while (*p && std::iswspace(*p))
            ++p;
        if (i + 1 < count) {
            if (*p != L',')
                return false;
            ++p;
        }
    }
    while (*p && std::iswspace(*p))
        ++p;
    return *p == 0;
}

}  // namespace

// ---- attribute values ---------------------------------------------------------------------
namespace attr {

std::wstring Trim(const std::wstring& text)
{
    size_t b = 0, e = text.size();
    while (b < e && std::iswspace(text[b]))
        ++b;
    while (e > b && std::iswspace(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

bool NameIs(const std::wstring& name, const wchar_t* expected)
{
    return _wcsicmp(name.c_str(), expected) == 0;
}

// Yields 0xAARRGGBB from "#hex", "0xhex" or plain decimal text; empty text gives 0, which paints
// nothing. Only the '#' form fills in a missing alpha: "#FF0000" becomes 0xFFFF0000, while
// "#80FF0000" keeps its alpha of 0x80. The other two forms are taken as written, so their alpha
// must be spelled out.
DWORD ParseColor(const std::wstring& raw)
{
    std::wstring value = Trim(raw);
    if (value.empty())
        return 0;
    if (value[0] == L'#') {
        const std::wstring hex = value.substr(1);
        DWORD v = static_cast<DWORD>(std::wcstoul(hex.c_str(), nullptr, 16));
        if (hex.size() <= 6)
            v |= 0xFF000000;
        return v;
    }
    if (value.size() > 2 && value[0] == L'0' && (value[1] == L'x' || value[1] == L'X'))
        return static_cast<DWORD>(std::wcstoul(value.c_str() + 2, nullptr, 16));
    return static_cast<DWORD>(std::wcstoul(value.c_str(), nullptr, 10));
}

// `out` is written only on success, so a caller's rectangle survives malformed text.
bool ParseRect(const std::wstring& value, RECT& out)
{
    long v[4];
    if (!ParseInts(value, v, 4))
        return false;
    out = MakeRect(v[0], v[1], v[2], v[3]);
    return true;
}

bool ParseSize(const std::wstring& value, SIZE& out)
{
    long v[2];
    if (!ParseInts(value, v, 2))
        return false;
    out = MakeSize(v[0], v[1]);
    return true;
}

// Only "true" in any letter case and "1" count as true, blanks around them ignored; everything
// else, "yes" included, is false.
bool ParseBool(const std::wstring& value)
{
    const std::wstring v = Trim(value);
    return NameIs(v, L"true") || v == L"1";
}

// Lenient, unlike ParseInts(): text without leading digits gives 0 and trailing text is ignored,
// so "12px" gives 12.
int ParseInt(const std::wstring& value)
{
    return static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
}

}  // namespace attr

// ---- CControlUI ---------------------------------------------------------------------------------
CControlUI::CControlUI() = default;

// Listeners and the hook run while this class's members are still intact, and the manager drops
// its references last. Derived parts are already destroyed by then, so virtual calls made from a
// listener or the hook reach the CControlUI versions.
CControlUI::~CControlUI()
{
    OnDestroy(*this);
    if (g_destructHook)
        g_destructHook(this);
    if (m_pManager)
        m_pManager->ReapObjects(this);
}

const wchar_t* CControlUI::GetClass() const
{
    return L"ControlUI";
}

void* CControlUI::GetInterface(const wchar_t* name)
{
    if (name && _wcsicmp(name, L"Control") == 0)
        return this;
    return nullptr;
}

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init)
{
    // The old manager must forget this control before the pointer is replaced, because the
    // destructor only reaps from the current one. Passing a null manager detaches in the same way.
    if (m_pManager && m_pManager != manager)
        m_pManager->ReapObjects(this);
    m_pManager = manager;
    m_pParent = parent;
    if (init)
        Init();
}

// Runs at most once in the control's life and not before a manager is set. Moving to another
// manager later does not repeat it.
void CControlUI::Init()
{
    if (m_bInited || !m_pManager)
        return;
    // Set before DoInit() so that a nested Init() call returns at once instead of recursing.
    m_bInited = true;
    DoInit();
    OnInit(*this);
}

// Replaces any earlier hook, and null removes it. To chain hooks, fetch the current one with
// GetHook_SetText() first and call it from the new one.
void CControlUI::SetHook_SetText(SetTextHook hook)
{
    g_setTextHook = hook;
}
void CControlUI::SetHook_Destruct(DestructHook hook)
{
    g_destructHook = hook;
}
SetTextHook CControlUI::GetHook_SetText()
{
    return g_setTextHook;
}
DestructHook CControlUI::GetHook_Destruct()
{
    return g_destructHook;
}

// The hook's return value, not the caller's text, is what gets stored. Code that must store text
// unchanged calls SetText_NoHook().
void CControlUI::SetText(const std::wstring& text)
{
    SetText_NoHook(g_setTextHook ? g_setTextHook(this, text) : text);
}

void CControlUI::SetText_NoHook(const std::wstring& text)
{
    if (m_sText == text)
        return;
    m_sText = text;
    Invalidate();
}

void CControlUI::SetToolTip(const std::wstring& text)
{
    m_sToolTip = text;
}

void CControlUI::SetBkColor(DWORD argb)
{
    if (m_dwBackColor == argb)
        return;
    m_dwBackColor = argb;
    Invalidate();
}

void CControlUI::SetBkImage(const std::wstring& image)
{
    if (m_sBkImage == image)
        return;
    m_sBkImage = image;
    Invalidate();
}

// Takes ownership and frees the previous bitmap. While one is set it is painted instead of the
// image named by SetBkImage(); passing null brings that image back.
void CControlUI::SetBkBmp(std::unique_ptr<Gdiplus::Bitmap> bitmap)
{
    m_pBkBmp = std::move(bitmap);
    Invalidate();
}

void CControlUI::SetBorderColor(DWORD argb)
{
    if (m_dwBorderColor == argb)
        return;
    m_dwBorderColor = argb;
    Invalidate();
}

void CControlUI::SetFocusBorderColor(DWORD argb)
{
    m_dwFocusBorderColor = argb;
    Invalidate();
}

// The two overloads are exclusive: whichever ran last decides, through m_bPerSideBorder, how
// PaintBorder() draws. Negative sizes become 0.
void CControlUI::SetBorderSize(int size)
{
    m_nBorderSize = size < 0 ? 0 : size;
    m_bPerSideBorder = false;
    Invalidate();
}

void CControlUI::SetBorderSize(const RECT& sizes)
{
    m_rcBorderSize = sizes;
    m_bPerSideBorder = true;
    Invalidate();
}

void CControlUI::SetBorderRound(SIZE round)
{
    m_cxyBorderRound = round;
    Invalidate();
}

// Stores the rectangle chosen by the layout. An inverted one is collapsed to empty: left 50 with
// right 30 becomes right 50. OnSize fires for any change of the rectangle, a pure move included,
// and not when it stays the same.
void CControlUI::SetPos(RECT rc, bool needInvalidate)
{
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    const RECT old = m_rcItem;
    const bool moved = !EqualRect(&old, &rc);
    if (needInvalidate && moved && IsVisible()) {
        // Invalidate() works on m_rcItem, so it is called once for the area being left and again
        // for the area being entered; without the first call the old image would stay on screen.
        Invalidate();
        m_rcItem = rc;
        Invalidate();
    } else {
        m_rcItem = rc;
    }
    // Cleared even when nothing moved, since being placed is what settles a pending NeedUpdate().
    m_bUpdateNeeded = false;
    if (moved)
        OnSize(*this);
}

void CControlUI::SetPadding(const RECT& padding)
{
    m_rcPadding = padding;
    NeedParentUpdate();
}

void CControlUI::SetFixedXY(SIZE xy)
{
    m_cXY = xy;
    NeedParentUpdate();
}

// Negative sizes are ignored here and in the five setters below, leaving the previous value in
// place.
void CControlUI::SetFixedWidth(int cx)
{
    if (cx < 0)
        return;
    m_cxyFixed.cx = cx;
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy)
{
    if (cy < 0)
        return;
    m_cxyFixed.cy = cy;
    NeedParentUpdate();
}

void CControlUI::SetMinWidth(int cx)
{
    if (cx < 0)
        return;
    m_cxyMin.cx = cx;
    NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int cx)
{
    if (cx < 0)
        return;
    m_cxyMax.cx = cx;
    NeedParentUpdate();
}

void CControlUI::SetMinHeight(int cy)
{
    if (cy < 0)
        return;
    m_cxyMin.cy = cy;
    NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int cy)
{
    if (cy < 0)
        return;
    m_cxyMax.cy = cy;
    NeedParentUpdate();
}

// Four zeros switch percentage placement off, as m_bHasPercent then becomes false.
void CControlUI::SetFloatPercent(const TPercentInfo& percent)
{
    m_percent = percent;
    m_bHasPercent = percent.left != 0 || percent.top != 0 || percent.right != 0 || percent.bottom != 0;
    NeedParentUpdate();
}

void CControlUI::SetFloat(bool isFloat)
{
    if (m_bFloat == isFloat)
        return;
    m_bFloat = isFloat;
    NeedParentUpdate();
}

// The base control ignores the space on offer and reports its fixed size.
SIZE CControlUI::EstimateSize(SIZE)
{
    return m_cxyFixed;
}

void CControlUI::SetVisible(bool visible)
{
    if (m_bVisible == visible)
        return;
    // Visibility is sampled before and after the flag changes, so a layout is requested only when
    // the effective result differs.
    const bool wasVisible = IsVisible();
    m_bVisible = visible;
    if (m_bFocused && !visible && m_pManager)
        m_pManager->SetFocus(nullptr);
    if (IsVisible() != wasVisible)
        NeedParentUpdate();
}

// Unlike SetVisible(), this requests neither layout nor repaint; that is left to the caller. Focus
// is still given up when hiding.
void CControlUI::SetInternVisible(bool visible)
{
    m_bInternVisible = visible;
    if (!visible && m_bFocused && m_pManager)
        m_pManager->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    Invalidate();
}

void CControlUI::SetMouseEnabled(bool enabled)
{
    m_bMouseEnabled = enabled;
}

void CControlUI::SetKeyboardEnabled(bool enabled)
{
    m_bKeyboardEnabled = enabled;
}

void CControlUI::SetFocus()
{
    if (m_pManager)
        m_pManager->SetFocus(this);
}

bool CControlUI::Activate()
{
    return IsVisible() && IsEnabled();
}

// With find::kHitTest, `data` must point to a POINT in the same coordinates as m_rcItem. Being
// mouse-disabled excludes a control from hit tests only; other searches still reach it. Once the
// filters pass, `proc` decides the result.
CControlUI* CControlUI::FindControl(FindControlProc proc, void* data, UINT flags)
{
    if ((flags & find::kVisible) && !IsVisible())
        return nullptr;
    if ((flags & find::kEnabled) && !IsEnabled())
        return nullptr;
    if ((flags & find::kHitTest) && (!m_bMouseEnabled || !PtInRect(&m_rcItem, *static_cast<POINT*>(data))))
        return nullptr;
    return proc(this, data);
}

void CControlUI::Invalidate()
{
    Invalidate(m_rcItem);
}

// `part` uses the same coordinates as m_rcItem, not offsets within the control. It is cut down by
// the control and then by each ancestor: item (10,10,110,60) inside a parent (0,0,80,100) repaints
// only (10,10,80,60). An empty intersection at any level ends the request.
void CControlUI::Invalidate(const RECT& part)
{
    if (!IsVisible() || !m_pManager)
        return;
    RECT rc;
    if (!IntersectRect(&rc, &part, &m_rcItem))
        return;
    // Only what the ancestors show of it.
    for (CControlUI* parent = m_pParent; parent; parent = parent->GetParent()) {
        const RECT rcParent = parent->GetPos();
        if (!IntersectRect(&rc, &rc, &rcParent))
            return;
    }
    m_pManager->Invalidate(rc);
}

void CControlUI::NeedUpdate()
{
    if (!IsVisible())
        return;
    m_bUpdateNeeded = true;
    Invalidate();
    if (m_pManager)
        m_pManager->NeedUpdate();
}

// A child's size and place are decided by its parent, so the parent is marked for layout rather
// than the child. A control without a parent marks itself.
void CControlUI::NeedParentUpdate()
{
    if (m_pParent) {
        m_pParent->NeedUpdate();
        m_pParent->Invalidate();
    } else {
        NeedUpdate();
    }
    // NeedUpdate() returns early on a hidden control, so without this call hiding a parentless
    // control would not reach the manager.
    if (m_pManager)
        m_pManager->NeedUpdate();
}

// OnEvent sees the event first, and a false result from it suppresses the built-in handling,
// including the hand-over to the parent.
void CControlUI::Event(TEventUI& event)
{
    if (OnEvent(event))
        DoEvent(event);
}

// Cases that return consume the event; those that break pass it up the parent chain. A timer event
// is consumed even without a manager.
void CControlUI::DoEvent(TEventUI& event)
{
    switch (event.Type) {
    case UiEvent::SetCursor: SetCursor(LoadCursorW(nullptr, IDC_ARROW)); return;
    case UiEvent::SetFocus:
        m_bFocused = true;
        Invalidate();
        return;
    case UiEvent::KillFocus:
        m_bFocused = false;
        Invalidate();
        return;
    case UiEvent::Timer:
        if (m_pManager)
            m_pManager->SendNotify(this, notify::kTimer, event.wParam, event.lParam);
        return;
    case UiEvent::ContextMenu:
        if (IsContextMenuUsed() && m_pManager) {
            m_pManager->SendNotify(this, notify::kMenu, event.wParam, event.lParam);
            return;
        }
        break;
    default: break;
    }
    // Calls DoEvent() rather than Event(), so the parent's OnEvent listeners are not consulted for
    // events that bubble up.
    if (m_pParent)
        m_pParent->DoEvent(event);
}

// Names match in any letter case and unknown names are ignored. Malformed "pos", "padding" and
// "borderround" values leave the property as it was, whereas numbers go through ParseInt() and
// fall back to 0.
void CControlUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    RECT rc;
    SIZE sz;
    if (attr::NameIs(name, L"name"))
        SetName(value);
    else if (attr::NameIs(name, L"text"))
        SetText(value);
    else if (attr::NameIs(name, L"tooltip"))
        SetToolTip(value);
    else if (attr::NameIs(name, L"userdata"))
        SetUserData(value);
    else if (attr::NameIs(name, L"tag"))
        SetTag(static_cast<UINT_PTR>(attr::ParseInt(value)));
    else if (attr::NameIs(name, L"pos")) {
        // The four values are edges, not a size: "10,20,110,50" gives position (10,20), width 100
        // and height 30. If right is less than left, the negative width is ignored by
        // SetFixedWidth().
        if (attr::ParseRect(value, rc)) {
            SetFixedXY(MakeSize(rc.left, rc.top));
            SetFixedWidth(rc.right - rc.left);
            SetFixedHeight(rc.bottom - rc.top);
        }
    } else if (attr::NameIs(name, L"padding")) {
        if (attr::ParseRect(value, rc))
            SetPadding(rc);
    } else if (attr::NameIs(name, L"bkcolor"))
        SetBkColor(attr::ParseColor(value));
    else if (attr::NameIs(name, L"bkimage"))
        SetBkImage(value);
    else if (attr::NameIs(name, L"bordercolor"))
        SetBorderColor(attr::ParseColor(value));
    else if (attr::NameIs(name, L"focusbordercolor"))
        SetFocusBorderColor(attr::ParseColor(value));
    else if (attr::NameIs(name, L"bordersize")) {
        // Four numbers set each side separately; anything else is read as one uniform size, so "2"
        // gives 2 all round.
        if (attr::ParseRect(value, rc))
            SetBorderSize(rc);
        else
            SetBorderSize(attr::ParseInt(value));
    } else if (attr::NameIs(name, L"borderround")) {
        if (attr::ParseSize(value, sz))
            SetBorderRound(sz);
    } else if (attr::NameIs(name, L"width"))
        SetFixedWidth(attr::ParseInt(value));
    else if (attr::NameIs(name, L"height"))
        SetFixedHeight(attr::ParseInt(value));
    else if (attr::NameIs(name, L"minwidth"))
        SetMinWidth(attr::ParseInt(value));
    else if (attr::NameIs(name, L"maxwidth"))
        SetMaxWidth(attr::ParseInt(value));
    else if (attr::NameIs(name, L"minheight"))
        SetMinHeight(attr::ParseInt(value));
    else if (attr::NameIs(name, L"maxheight"))
        SetMaxHeight(attr::ParseInt(value));
    else if (attr::NameIs(name, L"float"))
        SetFloat(attr::ParseBool(value));
    else if (attr::NameIs(name, L"visible"))
        SetVisible(attr::ParseBool(value));
    else if (attr::NameIs(name, L"enabled"))
        SetEnabled(attr::ParseBool(value));
    else if (attr::NameIs(name, L"mouse"))
        SetMouseEnabled(attr::ParseBool(value));
    else if (attr::NameIs(name, L"keyboard"))
        SetKeyboardEnabled(attr::ParseBool(value));
    else if (attr::NameIs(name, L"menu"))
        SetContextMenuUsed(attr::ParseBool(value));
}

// Applies a list such as width="80" text='Open' from left to right. Parsing stops silently at the
// first syntax error, and attributes before it stay applied. Order matters where two names touch
// the same property, as "pos" and "width" do: the later one wins.
void CControlUI::ApplyAttributeList(const std::wstring& list)
{
    size_t i = 0;
    const size_t n = list.size();
    while (i < n) {
        while (i < n && std::iswspace(list[i]))
            ++i;
        const size_t nameStart = i;
        while (i < n && list[i] != L'=' && !std::iswspace(list[i]))
            ++i;
        const std::wstring name = list.substr(nameStart, i - nameStart);
        while (i < n && std::iswspace(list[i]))
            ++i;
        if (name.empty() || i >= n || list[i] != L'=')
            return;
        ++i;
        while (i < n && std::iswspace(list[i]))
            ++i;
        if (i >= n || (list[i] != L'"' && list[i] != L'\''))
            return;
        // The value runs to the next quote of the same kind, so the other kind may appear inside
        // it, as in text='say "hi"'. There is no escape for the enclosing quote.
        const wchar_t quote = list[i++];
        const size_t close = list.find(quote, i);
        if (close == std::wstring::npos)
            return;
        SetAttribute(name, list.substr(i, close - i));
        i = close + 1;
    }
}

// Stores the dirty part of the control in m_rcPaint, which the Paint methods and DrawImage() read,
// so it must be set before they run. They draw back to front, leaving the border on top.
void CControlUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    if (!IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem))
        return;
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);
}

void CControlUI::PaintBkColor(HDC hDC)
{
    // The top byte is alpha; zero means there is no background to draw.
    if ((m_dwBackColor >> 24) == 0)
        return;
    // The rounded fill needs the whole rectangle to keep its corners in place during a partial
    // repaint; a flat fill can cover just the dirty part.
    if (m_cxyBorderRound.cx > 0 && m_cxyBorderRound.cy > 0)
        CRenderEngine::FillRoundRect(hDC, m_rcItem, m_cxyBorderRound, m_dwBackColor);
    else
        CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwBackColor);
}

void CControlUI::PaintBkImage(HDC hDC)
{
    if (m_pBkBmp) {
        CRenderEngine::DrawBitmap(hDC, m_pBkBmp.get(), m_rcItem, m_rcPaint);
        return;
    }
    if (!m_sBkImage.empty())
        DrawImage(hDC, m_sBkImage);
}

// Nothing is drawn at this level; the step sits above the background image and below the text and
// border.
void CControlUI::PaintStatusImage(HDC) {}

void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC hDC)
{
    // A focus colour of 0 means none is set, so the normal border colour stays in use while
    // focused.
    const DWORD color = (m_bFocused && m_dwFocusBorderColor) ? m_dwFocusBorderColor : m_dwBorderColor;
    if ((color >> 24) == 0)
        return;
    // Per-side borders are filled strips inside the item rectangle, and the rounding and uniform
    // size are ignored. With a right edge at 100 and a right size of 2, the strip spans 98 to 100.
    // A side of zero or less is skipped.
    if (m_bPerSideBorder) {
        const RECT& b = m_rcBorderSize;
        const RECT& r = m_rcItem;
        if (b.left > 0)
            CRenderEngine::DrawColor(hDC, MakeRect(r.left, r.top, r.left + b.left, r.bottom), color);
        if (b.top > 0)
            CRenderEngine::DrawColor(hDC, MakeRect(r.left, r.top, r.right, r.top + b.top), color);
        if (b.right > 0)
            CRenderEngine::DrawColor(hDC, MakeRect(r.right - b.right, r.top, r.right, r.bottom), color);
        if (b.bottom > 0)
            CRenderEngine::DrawColor(hDC, MakeRect(r.left, r.bottom - b.bottom, r.right, r.bottom), color);
        return;
    }
    if (m_nBorderSize <= 0)
        return;
    if (m_cxyBorderRound.cx > 0 && m_cxyBorderRound.cy > 0)
        CRenderEngine::DrawRoundRect(hDC, m_rcItem, m_nBorderSize, m_cxyBorderRound, color);
    else
        CRenderEngine::DrawRect(hDC, m_rcItem, m_nBorderSize, color);
}

// Passes the full rectangle for placement and m_rcPaint for the dirty part, so it belongs inside a
// DoPaint() pass.
bool CControlUI::DrawImage(HDC hDC, const std::wstring& image, const std::wstring& modify)
{
    return CRenderEngine::DrawImage(hDC, m_pManager, m_rcItem, m_rcPaint, image, modify);
}

}  // namespace uikit
