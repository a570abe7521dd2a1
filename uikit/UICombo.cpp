/*
 * Implements the combo field, its item list and its selection, while the popup is a separate
 * CComboWnd that exists only while the list is open. The items are children of the combo in the
 * container sense, but layout, painting and searching of children are bypassed here, because the
 * popup shows them. m_iCurSel is an index, so the methods that insert, remove or move items must
 * adjust it and renumber the items. Clicks, keys and the wheel end in Activate or SelectItem.
 * Closing runs from CloseDropBox through the destruction of the window to OnDropClosed, which
 * clears m_pWindow.
 */
#include "uikit/UICombo.h"

#include "uikit/ComboDropWindow.h"
#include "uikit/UIManager.h"
#include "uikit/UIRender.h"
#include "uikit/UIScrollBar.h"
#include "uikit/UIWindow.h"

#include <algorithm>
#include <cwchar>

namespace uikit {
namespace {

// Null for a null control and for a child that is not a list element, so callers can pass
// GetItemAt results unchecked. The cast from void* relies on the element returning exactly an
// IListItemUI* under this name.
IListItemUI* ItemOf(CControlUI* control)
{
    return control ? static_cast<IListItemUI*>(control->GetInterface(kListItemInterface)) : nullptr;
}

}  // namespace

// ---- CComboUI ----------------------------------------------------------------------------------------------
CComboUI::CComboUI()
{
    // DT_VCENTER has an effect only together with DT_SINGLELINE, so the two belong together.
    m_ListInfo.uTextStyle = DT_VCENTER | DT_SINGLELINE;
    m_rcTextPadding = MakeRect(4, 0, 4, 0);
}

CComboUI::~CComboUI()
{
    // The popup must be gone before the base destructor deletes the items, since it holds them
    // while it is open.
    CloseDropBox();
}

const wchar_t* CComboUI::GetClass() const
{
    return L"ComboUI";
}

void* CComboUI::GetInterface(const wchar_t* name)
{
    if (name && _wcsicmp(name, L"Combo") == 0)
        return this;
    // IListOwnerUI is the second base class and can lie at another address than the combo, so the
    // pointer has to be converted before it becomes a void*.
    if (name && _wcsicmp(name, kListOwnerInterface) == 0)
        return static_cast<IListOwnerUI*>(this);
    return CContainerUI::GetInterface(name);
}

UINT CComboUI::GetControlFlags() const
{
    // A disabled combo reports no flags at all, which also takes it out of the tab order.
    return IsEnabled() ? (ctlflag::kTabStop | ctlflag::kSetCursor) : 0;
}

// Renumbers the items from the given position on, so that each list element's stored index matches
// its place in the container. Children that are not list elements keep their place in the count:
// with one at position 1, the next element still gets index 2.
void CComboUI::ReindexItems(int from)
{
    for (int i = std::max(0, from); i < GetCount(); ++i)
        if (IListItemUI* item = ItemOf(GetItemAt(i)))
            item->SetIndex(i);
}

bool CComboUI::Add(CControlUI* control)
{
    return AddAt(control, GetCount());
}

bool CComboUI::AddAt(CControlUI* control, int index)
{
    if (!CContainerUI::AddAt(control, index))
        return false;
    // A child that is not a list element is accepted too, but it gets no owner and SelectItem
    // refuses it.
    if (IListItemUI* item = ItemOf(control))
        item->SetOwner(this);
    // Keeps the same item selected: with item 3 selected, an insertion at 2 moves the selection to
    // 4. Without a selection the value is -1, below any valid index, and stays as it is.
    if (m_iCurSel >= index)
        ++m_iCurSel;
    ReindexItems(index);
    return true;
}

bool CComboUI::Remove(CControlUI* control, bool doNotDestroy)
{
    const int index = GetItemIndex(control);
    return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CComboUI::RemoveAt(int index, bool doNotDestroy)
{
    // An invalid index is turned down before the popup is touched, so a failed call does not close
    // an open list.
    if (!GetItemAt(index))
        return false;
    // The list is closed first so that the items are back with the combo when one of them is taken
    // out and perhaps deleted.
    CloseDropBox();
    if (!CContainerUI::RemoveAt(index, doNotDestroy))
        return false;
    // Removing the selected item leaves no selection and sends no "itemselect". Removing an
    // earlier one shifts the index: with 4 selected, removing 1 gives 3.
    if (index == m_iCurSel)
        m_iCurSel = -1;
    else if (index < m_iCurSel)
        --m_iCurSel;
    ReindexItems(index);
    Invalidate();
    return true;
}

void CComboUI::RemoveAll()
{
    // Same order as in RemoveAt: the popup gives the items back before they are destroyed.
    CloseDropBox();
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
    Invalidate();
}

bool CComboUI::SetItemIndex(CControlUI* control, int index)
{
    const int old = GetItemIndex(control);
    if (old < 0)
        return false;
    // The selected control is remembered by pointer because a move can shift it either way. With
    // A, B, C and C selected (2), moving A to 2 gives B, C, A, and the lookup afterwards finds C
    // at 1.
    CControlUI* selected = GetItemAt(m_iCurSel);
    if (!CContainerUI::SetItemIndex(control, index))
        return false;
    // A move can change the numbers both before and after the target, so all of them are renewed.
    ReindexItems(0);
    m_iCurSel = selected ? GetItemIndex(selected) : -1;
    return true;
}

// Moves the selection to an index, or clears it with -1. Choosing the current index again counts
// as success but sends nothing and does not take the focus. A hidden or disabled item, or a child
// that is not a list element, is refused and the old selection stays.
bool CComboUI::SelectItem(int index, bool takeFocus, bool triggerEvent)
{
    if (index == m_iCurSel)
        return true;
    if (index < -1 || index >= GetCount())
        return false;
    CControlUI* control = index >= 0 ? GetItemAt(index) : nullptr;
    IListItemUI* item = ItemOf(control);
    if (index >= 0 && (!item || !control->IsOwnVisible() || !control->IsEnabled()))
        return false;
    const int old = m_iCurSel;
    // The new index is stored before the items are told, so a nested SelectItem call for the same
    // index ends at the first test instead of recursing.
    m_iCurSel = index;
    if (IListItemUI* previous = ItemOf(GetItemAt(old)))
        previous->Select(false, false);
    if (item)
        item->Select(true, false);
    if (m_pWindow && index >= 0)
        m_pWindow->EnsureVisible(index);
    if (takeFocus && m_pManager)
        SetFocus();
    Invalidate();
    // Sent last, when the index and both items are up to date. wParam carries the new index and
    // lParam the old one; either can be -1 for "none", so a receiver has to cast wParam back to
    // int.
    if (triggerEvent && m_pManager)
        m_pManager->SendNotify(this, notify::kItemSelect, static_cast<WPARAM>(index), static_cast<LPARAM>(old));
    return true;
}

std::wstring CComboUI::GetText() const
{
    // GetItemAt returns null for -1, which covers the case without a selection.
    CControlUI* item = GetItemAt(m_iCurSel);
    return item ? item->GetText() : std::wstring();
}

// Opens the popup, and counts as success when it is already open, so a repeated click or F4 does
// not create a second window.
bool CComboUI::Activate()
{
    if (!CControlUI::Activate())
        return false;
    if (m_pWindow)
        return true;
    if (!m_pManager || !m_pManager->GetPaintWindow())
        return false;
    m_pWindow = new CComboWnd(this);
    // After a failed Open the pointer goes back to null; otherwise IsDropOpen would report a list
    // that is not there and later calls would not try again.
    if (!m_pWindow->Open()) {
        delete m_pWindow;
        m_pWindow = nullptr;
        return false;
    }
    m_pManager->SendNotify(this, notify::kDropDown);
    Invalidate();
    return true;
}

void CComboUI::CloseDropBox()
{
    if (!m_pWindow)
        return;
    // Without a window handle there is nothing to destroy and m_pWindow stays set. With one,
    // DestroyWindow delivers its messages before it returns, so the closing work is done when this
    // method ends.
    HWND hwnd = m_pWindow->GetHWND();
    if (hwnd)
        DestroyWindow(hwnd);  // its final message hands the items back
}

// Called from the popup's side when it goes away. It only forgets the pointer and does not delete
// the object. Pushed is cleared here because ButtonUp leaves it set as long as the list is open.
void CComboUI::OnDropClosed()
{
    m_pWindow = nullptr;
    m_uButtonState &= ~(UiState::Pushed | UiState::Captured);
    Invalidate();
}

CContainerUI* CComboUI::GetDropBox() const
{
    return m_pWindow ? m_pWindow->GetBody() : nullptr;
}

// Generates the image setters, which differ only in the member they store to; a new state image
// needs one more line below.
#define UIKIT_COMBO_IMAGE(Name, member)                                                                                \
    void CComboUI::Name(const std::wstring& image)                                                                     \
    {                                                                                                                  \
        member = image;                                                                                                \
        Invalidate();                                                                                                  \
    }
UIKIT_COMBO_IMAGE(SetNormalImage, m_sNormalImage)
UIKIT_COMBO_IMAGE(SetHotImage, m_sHotImage)
UIKIT_COMBO_IMAGE(SetPushedImage, m_sPushedImage)
UIKIT_COMBO_IMAGE(SetFocusedImage, m_sFocusedImage)
UIKIT_COMBO_IMAGE(SetDisabledImage, m_sDisabledImage)
#undef UIKIT_COMBO_IMAGE

void CComboUI::SetTextPadding(const RECT& padding)
{
    m_rcTextPadding = padding;
    Invalidate();
}

void CComboUI::SetTextColor(DWORD argb)
{
    m_dwTextColor = argb;
    Invalidate();
}

void CComboUI::SetFont(int index)
{
    m_iFont = index;
    Invalidate();
}

void CComboUI::SetShowText(bool show)
{
    m_bShowText = show;
    Invalidate();
}

// The item setters write into m_ListInfo, the same structure that GetListInfo hands out, so one
// change applies to all items that read their look from it.
#define UIKIT_ITEM_LOOK(Name, Type, field)                                                                             \
    void CComboUI::Name(Type value)                                                                                    \
    {                                                                                                                  \
        m_ListInfo.field = value;                                                                                      \
        Invalidate();                                                                                                  \
    }
UIKIT_ITEM_LOOK(SetItemFont, int, nFont)
UIKIT_ITEM_LOOK(SetItemTextStyle, UINT, uTextStyle)
UIKIT_ITEM_LOOK(SetItemTextPadding, const RECT&, rcTextPadding)
UIKIT_ITEM_LOOK(SetItemTextColor, DWORD, dwTextColor)
UIKIT_ITEM_LOOK(SetItemBkColor, DWORD, dwBkColor)
UIKIT_ITEM_LOOK(SetItemBkImage, const std::wstring&, sBkImage)
UIKIT_ITEM_LOOK(SetItemSelectedTextColor, DWORD, dwSelectedTextColor)
UIKIT_ITEM_LOOK(SetItemSelectedBkColor, DWORD, dwSelectedBkColor)
UIKIT_ITEM_LOOK(SetItemSelectedImage, const std::wstring&, sSelectedImage)
UIKIT_ITEM_LOOK(SetItemHotTextColor, DWORD, dwHotTextColor)
UIKIT_ITEM_LOOK(SetItemHotBkColor, DWORD, dwHotBkColor)
UIKIT_ITEM_LOOK(SetItemHotImage, const std::wstring&, sHotImage)
UIKIT_ITEM_LOOK(SetItemDisabledTextColor, DWORD, dwDisabledTextColor)
UIKIT_ITEM_LOOK(SetItemDisabledBkColor, DWORD, dwDisabledBkColor)
UIKIT_ITEM_LOOK(SetItemDisabledImage, const std::wstring&, sDisabledImage)
UIKIT_ITEM_LOOK(SetItemShowHtml, bool, bShowHtml)
#undef UIKIT_ITEM_LOOK

void CComboUI::SetEnabled(bool enabled)
{
    CContainerUI::SetEnabled(enabled);
    // Tests the resulting state, not the argument. A combo that ends up disabled drops its hot and
    // pushed state and may not keep a list open.
    if (!IsEnabled()) {
        m_uButtonState = UiState::None;
        CloseDropBox();
    }
}

void CComboUI::SetPos(RECT rc, bool needInvalidate)
{
    // The items are laid out by the drop-down list, not inside the field.
    CControlUI::SetPos(rc, needInvalidate);
}

SIZE CComboUI::EstimateSize(SIZE available)
{
    return CControlUI::EstimateSize(available);
}

namespace {
// The next item at or after (or before) `index` that can be selected; -1 when none.
int FindSelectable(CComboUI* combo, int index, bool forward)
{
    const int count = combo->GetCount();
    if (count == 0)
        return -1;
    // Clamping lets callers step past either end: with 3 items and 2 selected, Down asks for 3,
    // gets 2 again, and SelectItem then does nothing. Without a selection, Up asks for -2 and
    // starts at item 0.
    index = std::clamp(index, 0, count - 1);
    for (int i = index; i >= 0 && i < count; i += forward ? 1 : -1) {
        CControlUI* control = combo->GetItemAt(i);
        if (ItemOf(control) && control->IsVisible() && control->IsEnabled())
            return i;
    }
    return -1;
}
}  // namespace

void CComboUI::DoEvent(TEventUI& event)
{
    if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
        // With the mouse disabled the parent gets the event, as if the combo were not there.
        if (m_pParent)
            m_pParent->DoEvent(event);
        else
            CContainerUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
    case UiEvent::SetFocus:
    case UiEvent::KillFocus: CControlUI::DoEvent(event); return;
    case UiEvent::ButtonDown:
    case UiEvent::DblClick:  // a quick second click opens the list again
        if (IsEnabled()) {
            // Activate comes before the state change; if the list cannot open, Pushed is still set
            // and ButtonUp takes it away again.
            Activate();
            m_uButtonState |= UiState::Pushed | UiState::Captured;
            Invalidate();
        }
        return;
    case UiEvent::ButtonUp:
        if (HasState(m_uButtonState, UiState::Captured)) {
            m_uButtonState &= ~UiState::Captured;
            // While the list is open the field keeps its pushed look; OnDropClosed ends it.
            if (!m_pWindow)
                m_uButtonState &= ~UiState::Pushed;
            Invalidate();
        }
        return;
    case UiEvent::MouseMove: return;
    case UiEvent::KeyDown:
        switch (event.chKey) {
        case VK_F4: Activate(); return;
        case VK_ESCAPE:
            // Escape and Return belong to the combo only while the list is open. Otherwise they
            // leave the switch and reach the base class.
            if (m_pWindow) {
                m_pWindow->Cancel();
                return;
            }
            break;
        case VK_RETURN:
            if (m_pWindow) {
                m_pWindow->Choose();
                return;
            }
            break;
        case VK_UP: {
            const int next = FindSelectable(this, m_iCurSel - 1, false);
            if (next >= 0)
                SelectItem(next);
            return;
        }
        case VK_DOWN: {
            const int next = FindSelectable(this, m_iCurSel + 1, true);
            if (next >= 0)
                SelectItem(next);
            return;
        }
        case VK_HOME: {
            const int next = FindSelectable(this, 0, true);
            if (next >= 0)
                SelectItem(next);
            return;
        }
        case VK_END: {
            const int next = FindSelectable(this, GetCount() - 1, false);
            if (next >= 0)
                SelectItem(next);
            return;
        }
        default: break;
        }
        break;
    case UiEvent::ScrollWheel: {
        if (!IsEnabled())
            return;
        const bool down = event.wParam == SB_LINEDOWN;
        // The wheel moves the selection one selectable item per event, skipping hidden and
        // disabled ones, and stops at the ends without wrapping.
        const int next = FindSelectable(this, m_iCurSel + (down ? 1 : -1), down);
        if (next >= 0 && next != m_iCurSel)
            SelectItem(next);
        return;
    }
    case UiEvent::MouseEnter:
        if (IsEnabled() && PtInRect(&m_rcItem, event.ptMouse)) {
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
    case UiEvent::SetCursor: SetCursor(LoadCursorW(nullptr, IDC_ARROW)); return;
    default: break;
    }
    CControlUI::DoEvent(event);
}

void CComboUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    // Skips the container's painting on purpose, so the items are not drawn inside the field.
    CControlUI::DoPaint(hDC, rcPaint);
}

CControlUI* CComboUI::FindControl(FindControlProc proc, void* data, UINT flags)
{
    // A search can find the combo itself but not its items, so a click on the field goes to the
    // combo.
    return CControlUI::FindControl(proc, data, flags);
}

void CComboUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    RECT rc;
    SIZE sz;
    if (attr::NameIs(name, L"normalimage"))
        SetNormalImage(value);
    else if (attr::NameIs(name, L"hotimage"))
        SetHotImage(value);
    else if (attr::NameIs(name, L"pushedimage"))
        SetPushedImage(value);
    else if (attr::NameIs(name, L"focusedimage"))
        SetFocusedImage(value);
    else if (attr::NameIs(name, L"disabledimage"))
        SetDisabledImage(value);
    else if (attr::NameIs(name, L"textpadding")) {
        // A value that cannot be parsed leaves the current setting unchanged; the same goes for
        // the other rectangles and sizes below.
        if (attr::ParseRect(value, rc))
            SetTextPadding(rc);
    } else if (attr::NameIs(name, L"textcolor"))
        SetTextColor(attr::ParseColor(value));
    else if (attr::NameIs(name, L"font"))
        SetFont(attr::ParseInt(value));
    else if (attr::NameIs(name, L"showtext"))
        SetShowText(attr::ParseBool(value));
    else if (attr::NameIs(name, L"dropbox"))
        SetDropBoxAttributeList(value);
    else if (attr::NameIs(name, L"dropboxsize")) {
        if (attr::ParseSize(value, sz))
            SetDropBoxSize(sz);
    } else if (attr::NameIs(name, L"itemfont"))
        SetItemFont(attr::ParseInt(value));
    else if (attr::NameIs(name, L"itemtextstyle"))
        SetItemTextStyle(static_cast<UINT>(attr::ParseInt(value)));
    else if (attr::NameIs(name, L"itemtextpadding")) {
        if (attr::ParseRect(value, rc))
            SetItemTextPadding(rc);
    } else if (attr::NameIs(name, L"itemtextcolor"))
        SetItemTextColor(attr::ParseColor(value));
    else if (attr::NameIs(name, L"itembkcolor"))
        SetItemBkColor(attr::ParseColor(value));
    else if (attr::NameIs(name, L"itemselectedtextcolor"))
        SetItemSelectedTextColor(attr::ParseColor(value));
    else if (attr::NameIs(name, L"itemselectedbkcolor"))
        SetItemSelectedBkColor(attr::ParseColor(value));
    else if (attr::NameIs(name, L"itemhottextcolor"))
        SetItemHotTextColor(attr::ParseColor(value));
    else if (attr::NameIs(name, L"itemhotbkcolor"))
        SetItemHotBkColor(attr::ParseColor(value));
    else if (attr::NameIs(name, L"itemdisabledtextcolor"))
        SetItemDisabledTextColor(attr::ParseColor(value));
    else
        CContainerUI::SetAttribute(name, value);
}

void CComboUI::PaintStatusImage(HDC hDC)
{
    // Picks one image by priority: disabled, pushed, hot, focused. A state without an image falls
    // through to the next, and if nothing was chosen or the drawing fails, the normal image is
    // used.
    const std::wstring* image = nullptr;
    if (!IsEnabled() && !m_sDisabledImage.empty())
        image = &m_sDisabledImage;
    else if (HasState(m_uButtonState, UiState::Pushed) && !m_sPushedImage.empty())
        image = &m_sPushedImage;
    else if (HasState(m_uButtonState, UiState::Hot) && !m_sHotImage.empty())
        image = &m_sHotImage;
    else if (IsFocused() && !m_sFocusedImage.empty())
        image = &m_sFocusedImage;
    if (image && DrawImage(hDC, *image))
        return;
    if (!m_sNormalImage.empty())
        DrawImage(hDC, m_sNormalImage);
}

void CComboUI::PaintText(HDC hDC)
{
    if (!m_bShowText)
        return;
    const std::wstring text = GetText();
    if (text.empty())
        return;
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.top += m_rcTextPadding.top;
    rc.right -= m_rcTextPadding.right;
    rc.bottom -= m_rcTextPadding.bottom;
    // 0 stands for "not set" and falls back to the items' colour, so a fully zero ARGB value
    // cannot be chosen for the field. The disabled colour overrides both.
    DWORD color = m_dwTextColor ? m_dwTextColor : m_ListInfo.dwTextColor;
    if (!IsEnabled())
        color = m_ListInfo.dwDisabledTextColor;
    const int font = m_iFont >= 0 ? m_iFont : m_ListInfo.nFont;
    // DT_SINGLELINE is added here because SetItemTextStyle may have replaced the default style
    // without it.
    CRenderEngine::DrawText(hDC, m_pManager, rc, text, color, font, m_ListInfo.uTextStyle | DT_SINGLELINE);
}

}  // namespace uikit
