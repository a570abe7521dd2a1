/*
 * Implements items that belong to a list owner and take their colours, images, font and padding
 * from the owner's TListInfoUI when they paint. SetOwner resolves the owning control to its
 * IListOwnerUI interface; selection, key events and drawing then go through that pointer. Input
 * enters at DoEvent, where the shared element handling runs first and turns presses into Select
 * and double clicks into Activate. Painting enters at DoPaint, which stores the clipped rectangle
 * in m_rcPaint before DrawItemBk reads it.
 */
#include "uikit/UIList.h"

#include "uikit/UIManager.h"
#include "uikit/UIRender.h"

#include <cwchar>

namespace uikit {
namespace {

IListOwnerUI* OwnerOf(CControlUI* owner)
{
    // The void pointer must hold exactly an IListOwnerUI pointer, because this cast cannot adjust
    // the address from another type.
    return owner ? static_cast<IListOwnerUI*>(owner->GetInterface(kListOwnerInterface)) : nullptr;
}

// Background of an item from the owner's look and the item's state.
void PaintItemBackground(HDC hDC, CControlUI* item, IListOwnerUI* owner, bool selected, bool hot, const RECT& rcItem,
                         const RECT& rcPaint)
{
    if (!owner)
        return;
    const TListInfoUI* info = owner->GetListInfo();
    DWORD color = info->dwBkColor;
    const std::wstring* image = &info->sBkImage;
    // Disabled wins over selected, and selected over hot. With the default look, a disabled item
    // that is still selected is filled with 0xFFFFFFFF, not 0xFFC1E3FF.
    if (!item->IsEnabled()) {
        color = info->dwDisabledBkColor;
        image = &info->sDisabledImage;
    } else if (selected) {
        color = info->dwSelectedBkColor;
        image = &info->sSelectedImage;
    } else if (hot) {
        color = info->dwHotBkColor;
        image = &info->sHotImage;
    }
    RECT visible;
    // A colour of 0 means no fill. The image comes after the fill and so lies on top of it.
    if (color && IntersectRect(&visible, &rcItem, &rcPaint))
        CRenderEngine::DrawColor(hDC, visible, color);
    if (!image->empty())
        CRenderEngine::DrawImage(hDC, item->GetManager(), rcItem, rcPaint, *image);
}

// The element part of an event: true when the element used it.
template <class Element>
bool HandleElementEvent(Element* element, TEventUI& event, bool& hot)
{
    // The hot argument is the caller's own hover flag, changed in place. A disabled element still
    // uses up presses and clicks, so they go no further.
    CPaintManagerUI* manager = element->GetManager();
    switch (event.Type) {
    case UiEvent::DblClick:
        if (element->IsEnabled()) {
            element->Activate();
            element->Invalidate();
        }
        return true;
    case UiEvent::ButtonDown:
    case UiEvent::RButtonDown:
        if (element->IsEnabled()) {
            if (manager)
                manager->SendNotify(element, notify::kItemClick);
            element->Select();
            element->Invalidate();
        }
        return true;
    case UiEvent::ButtonUp:
    case UiEvent::MouseMove: return true;
    case UiEvent::MouseEnter:
        if (element->IsEnabled()) {
            hot = true;
            element->Invalidate();
        }
        return true;
    case UiEvent::MouseLeave:
        // Needs no enabled check: disabling an item has already cleared its flag, and the event
        // then changes nothing.
        if (hot) {
            hot = false;
            element->Invalidate();
        }
        return true;
    default: return false;
    }
}

}  // namespace

// ---- CListItemUI ----------------------------------------------------------------------------------------
template <class Base>
void* CListItemUI<Base>::GetInterface(const wchar_t* name)
{
    // The cast selects the IListItemUI part of the object, whose address can differ from that of
    // Base. Callers must cast the result back to IListItemUI*.
    if (name && _wcsicmp(name, kListItemInterface) == 0)
        return static_cast<IListItemUI*>(this);
    return Base::GetInterface(name);
}

template <class Base>
UINT CListItemUI<Base>::GetControlFlags() const
{
    return ctlflag::kWantReturn;
}

// A null control, or one without the owner interface, leaves the item ownerless: Select then
// changes just the item, and background and text are not drawn.
template <class Base>
void CListItemUI<Base>::SetOwner(CControlUI* owner)
{
    m_pOwner = OwnerOf(owner);
}

// Returns false for a disabled item, even when deselecting. Asking for the state it already has
// returns true without telling the owner. Deselecting is not reported to the owner either.
template <class Base>
bool CListItemUI<Base>::Select(bool select, bool triggerEvent)
{
    if (!this->IsEnabled())
        return false;
    if (select == m_bSelected)
        return true;
    // Set before the owner is called, so that a Select(true) coming back from the owner ends at
    // the equality test above instead of recursing.
    m_bSelected = select;
    if (select && m_pOwner)
        m_pOwner->SelectItem(m_iIndex, false, triggerEvent);
    this->Invalidate();
    return true;
}

template <class Base>
void CListItemUI<Base>::SetVisible(bool visible)
{
    Base::SetVisible(visible);
    // Visibility is read back after the base call rather than taken from the argument. The item
    // drops its own flag first, then -1 clears the owner's selection.
    if (!this->IsVisible() && m_bSelected) {
        m_bSelected = false;
        if (m_pOwner)
            m_pOwner->SelectItem(-1);
    }
}

template <class Base>
void CListItemUI<Base>::SetEnabled(bool enabled)
{
    Base::SetEnabled(enabled);
    if (!this->IsEnabled())
        m_bHot = false;
}

template <class Base>
bool CListItemUI<Base>::Activate()
{
    // When the base refuses the activation, no notification goes out.
    if (!Base::Activate())
        return false;
    if (this->m_pManager)
        this->m_pManager->SendNotify(this, L"itemactivate");
    return true;
}

template <class Base>
void CListItemUI<Base>::DoEvent(TEventUI& event)
{
    // An item closed to the mouse hands mouse events to its parent before the shared handling
    // could select it or make it hot.
    if (!this->IsMouseEnabled() && IsMouseEvent(event.Type)) {
        if (this->m_pParent)
            this->m_pParent->DoEvent(event);
        return;
    }
    if (HandleElementEvent(this, event, m_bHot))
        return;
    if (event.Type == UiEvent::ScrollWheel) {
        // The wheel scrolls the list the item is in.
        if (this->m_pParent)
            this->m_pParent->DoEvent(event);
        return;
    }
    // Without an owner, key events fall through to the base control.
    if (IsKeyEvent(event.Type) && m_pOwner) {
        m_pOwner->DoEvent(event);
        return;
    }
    Base::DoEvent(event);
}

// Reads m_rcPaint, so DoPaint must have set it for the current paint pass.
template <class Base>
void CListItemUI<Base>::DrawItemBk(HDC hDC, const RECT& rcItem)
{
    PaintItemBackground(hDC, this, m_pOwner, m_bSelected, m_bHot, rcItem, this->m_rcPaint);
}

// The member templates are defined in this source file, so another Base needs its own
// instantiation here and a matching extern declaration in the header.
template class CListItemUI<CControlUI>;
template class CListItemUI<CContainerUI>;

// ---- CListElementUI ---------------------------------------------------------------------------------
const wchar_t* CListElementUI::GetClass() const
{
    return L"ListElementUI";
}

void* CListElementUI::GetInterface(const wchar_t* name)
{
    if (name && _wcsicmp(name, L"ListElement") == 0)
        return this;
    return CListItemUI<CControlUI>::GetInterface(name);
}

// ---- CListLabelElementUI ------------------------------------------------------------------------------
const wchar_t* CListLabelElementUI::GetClass() const
{
    return L"ListLabelElementUI";
}

void* CListLabelElementUI::GetInterface(const wchar_t* name)
{
    if (name && _wcsicmp(name, L"ListLabelElement") == 0)
        return this;
    return CListElementUI::GetInterface(name);
}

SIZE CListLabelElementUI::EstimateSize(SIZE available)
{
    SIZE size = m_cxyFixed;
    // A height of 0 means automatic: text height plus 8 pixels, so a font with tmHeight 16 gives
    // 24. Without an owner, index -1 selects the default font.
    if (size.cy == 0 && m_pManager) {
        const int font = m_pOwner ? m_pOwner->GetListInfo()->nFont : -1;
        size.cy = m_pManager->GetFontInfo(font)->tm.tmHeight + 8;
    }
    return size;
}

void CListLabelElementUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    if (!IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem))
        return;
    DrawItemBk(hDC, m_rcItem);
    DrawItemText(hDC, m_rcItem);
}

void CListLabelElementUI::DrawItemText(HDC hDC, const RECT& rcItem)
{
    if (m_sText.empty() || !m_pOwner)
        return;
    const TListInfoUI* info = m_pOwner->GetListInfo();
    DWORD color = info->dwTextColor;
    // Uses the same precedence as the background, so text and fill match in state.
    if (!IsEnabled())
        color = info->dwDisabledTextColor;
    else if (m_bSelected)
        color = info->dwSelectedTextColor;
    else if (m_bHot)
        color = info->dwHotTextColor;
    // Padding shrinks a copy: an item spanning 0 to 200 with 5 left and 10 right gets text from 5
    // to 190.
    RECT rc = rcItem;
    rc.left += info->rcTextPadding.left;
    rc.top += info->rcTextPadding.top;
    rc.right -= info->rcTextPadding.right;
    rc.bottom -= info->rcTextPadding.bottom;
    if (info->bShowHtml)
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText, color, info->nFont, info->uTextStyle);
    else
        CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, color, info->nFont, info->uTextStyle);
}

// ---- CListContainerElementUI ------------------------------------------------------------------------------
const wchar_t* CListContainerElementUI::GetClass() const
{
    return L"ListContainerElementUI";
}

void* CListContainerElementUI::GetInterface(const wchar_t* name)
{
    if (name && _wcsicmp(name, L"ListContainerElement") == 0)
        return this;
    return CListItemUI<CContainerUI>::GetInterface(name);
}

void CListContainerElementUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    if (!IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem))
        return;
    // The background goes first so that the contained controls paint over it.
    DrawItemBk(hDC, m_rcItem);
    CContainerUI::DoPaint(hDC, rcPaint);
}

// Empty because the contained controls draw the content, yet IListItemUI requires an
// implementation.
void CListContainerElementUI::DrawItemText(HDC, const RECT&) {}

}  // namespace uikit
