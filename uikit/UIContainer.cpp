/*
 * Implements the base container: an ordered list of child controls, usually owned, with two
 * optional scrollbars. SetPos places the children in the inner rectangle, shifted by the scroll
 * position, and then lets ProcessScrollBar show or hide the bars, which may cause another layout
 * pass. Scroll commands and the wheel go through SetScrollPos, which lays out again and sends the
 * scroll notification. The order of m_items is also the stacking order: DoPaint draws from first
 * to last, and FindControl can search from the last. The bars are kept outside m_items, so methods
 * that walk the children handle them separately.
 */
#include "uikit/UIContainer.h"

#include "uikit/UIManager.h"
#include "uikit/UIRender.h"
#include "uikit/UIScrollBar.h"
#include "uikit/LayoutInternals.h"

#include <algorithm>
#include <cwchar>
#include <optional>

namespace uikit {
namespace {

// Turns an alignment word into a DT_ flag for both the horizontal and the vertical attribute.
// DT_LEFT and DT_TOP are both 0, so an unknown word means left or top, depending on which setter
// receives it.
UINT ParseAlign(const std::wstring& v)
{
    if (attr::NameIs(v, L"center"))
        return DT_CENTER;
    if (attr::NameIs(v, L"right"))
        return DT_RIGHT;
    if (attr::NameIs(v, L"vcenter"))
        return DT_VCENTER;
    if (attr::NameIs(v, L"bottom"))
        return DT_BOTTOM;
    if (attr::NameIs(v, L"top"))
        return DT_TOP;
    return DT_LEFT;
}

}  // namespace

// ---- CContainerUI ------------------------------------------------------------------------------
CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI()
{
    // From here on DestroyChild would delete at once instead of passing a control to the manager.
    m_bDelayedDestroy = false;
    // Without auto-destroy the children belong to someone else and are only dropped from the list.
    // The scrollbars are created by the container and deleted in both cases.
    if (m_bAutoDestroy)
        for (CControlUI* item : m_items)
            delete item;
    m_items.clear();
    delete m_pVerticalScrollBar;
    delete m_pHorizontalScrollBar;
}

const wchar_t* CContainerUI::GetClass() const
{
    return L"ContainerUI";
}

void* CContainerUI::GetInterface(const wchar_t* name)
{
    // The pointer leaves as a CContainerUI*, and callers must cast the void* back to exactly that
    // type, as FindSubControl does.
    if (name && _wcsicmp(name, L"Container") == 0)
        return this;
    return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const
{
    // Any index out of range, including -1, gives null, so callers may pass an unset selection.
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_items[static_cast<size_t>(index)];
}

int CContainerUI::GetItemIndex(CControlUI* control) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == control)
            return static_cast<int>(i);
    return -1;
}

// Moves a child to a final position, counted after it has been taken out. With A, B, C, moving A
// to 2 gives B, C, A. The index equal to the count is refused, unlike in AddAt.
bool CContainerUI::SetItemIndex(CControlUI* control, int index)
{
    const int current = GetItemIndex(control);
    if (current < 0 || index < 0 || index >= GetCount())
        return false;
    m_items.erase(m_items.begin() + current);
    m_items.insert(m_items.begin() + index, control);
    NeedUpdate();
    return true;
}

bool CContainerUI::Add(CControlUI* control)
{
    return AddAt(control, GetCount());
}

bool CContainerUI::AddAt(CControlUI* control, int index)
{
    // Refuses null, the container itself, a child already in the list and an index outside 0 to
    // count; index == count appends. On false nothing was taken over, so the control still belongs
    // to the caller.
    if (!control || control == this || index < 0 || index > GetCount() || GetItemIndex(control) >= 0)
        return false;
    m_items.insert(m_items.begin() + index, control);
    // The child is initialised only if a manager exists already; otherwise that is left to a later
    // SetManager call, which passes the manager down to the children.
    control->SetManager(m_pManager, this, m_pManager != nullptr);
    control->SetInternVisible(IsVisible());
    NeedUpdate();
    return true;
}

void CContainerUI::DestroyChild(CControlUI* control)
{
    // With delayed destruction the manager receives the control instead of it being deleted here,
    // so callers must not assume that it is gone, or still usable, after a removal.
    if (m_bDelayedDestroy && m_pManager)
        m_pManager->DelayedDelete(control);
    else
        delete control;
}

bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy)
{
    const int index = GetItemIndex(control);
    if (index < 0)
        return false;
    return RemoveAt(index, doNotDestroy);
}

bool CContainerUI::RemoveAt(int index, bool doNotDestroy)
{
    CControlUI* control = GetItemAt(index);
    if (!control)
        return false;
    // The child leaves the list first, then the manager is told while the object still exists, and
    // only then is it destroyed.
    m_items.erase(m_items.begin() + index);
    if (m_pManager)
        m_pManager->ReapObjects(control);
    // With doNotDestroy, or without auto-destroy, the control survives and the caller is
    // responsible for it.
    if (m_bAutoDestroy && !doNotDestroy)
        DestroyChild(control);
    NeedUpdate();
    return true;
}

void CContainerUI::RemoveAll()
{
    std::vector<CControlUI*> items;
    // The list is emptied before the first child is destroyed, so code that runs during the
    // destruction and looks at the container sees no half-deleted children.
    items.swap(m_items);
    for (CControlUI* control : items) {
        if (m_pManager)
            m_pManager->ReapObjects(control);
        if (m_bAutoDestroy)
            DestroyChild(control);
    }
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetScrollPos(0);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->SetScrollPos(0);
    NeedUpdate();
}

void CContainerUI::SetInset(const RECT& inset)
{
    m_rcInset = inset;
    NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding)
{
    m_iChildPadding = padding;
    NeedUpdate();
}

void CContainerUI::SetChildAlign(UINT align)
{
    m_uChildAlign = align;
    NeedUpdate();
}

void CContainerUI::SetChildVAlign(UINT align)
{
    m_uChildVAlign = align;
    NeedUpdate();
}

// Creates or deletes the bars to match the two flags; a bar that already exists in the wanted
// state is kept with its position. A new bar starts hidden, and ProcessScrollBar shows it once the
// content needs it.
void CContainerUI::EnableScrollBar(bool enableVertical, bool enableHorizontal)
{
    if (enableVertical && !m_pVerticalScrollBar) {
        m_pVerticalScrollBar = new CScrollBarUI;
        m_pVerticalScrollBar->SetOwner(this);
        // The bar gets no parent, only an owner, because it is not one of the children.
        m_pVerticalScrollBar->SetManager(m_pManager, nullptr, false);
        m_pVerticalScrollBar->SetVisible(false);
    } else if (!enableVertical && m_pVerticalScrollBar) {
        delete m_pVerticalScrollBar;
        m_pVerticalScrollBar = nullptr;
    }
    if (enableHorizontal && !m_pHorizontalScrollBar) {
        m_pHorizontalScrollBar = new CScrollBarUI;
        m_pHorizontalScrollBar->SetHorizontal(true);
        m_pHorizontalScrollBar->SetOwner(this);
        m_pHorizontalScrollBar->SetManager(m_pManager, nullptr, false);
        m_pHorizontalScrollBar->SetVisible(false);
    } else if (!enableHorizontal && m_pHorizontalScrollBar) {
        delete m_pHorizontalScrollBar;
        m_pHorizontalScrollBar = nullptr;
    }
    NeedUpdate();
}

SIZE CContainerUI::GetScrollPos() const
{
    SIZE pos{0, 0};
    // A hidden bar counts as position 0, so a leftover value cannot shift the children.
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        pos.cy = m_pVerticalScrollBar->GetScrollPos();
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        pos.cx = m_pHorizontalScrollBar->GetScrollPos();
    return pos;
}

SIZE CContainerUI::GetScrollRange() const
{
    SIZE range{0, 0};
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        range.cy = m_pVerticalScrollBar->GetScrollRange();
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        range.cx = m_pHorizontalScrollBar->GetScrollRange();
    return range;
}

void CContainerUI::SetScrollPos(SIZE pos)
{
    // The position is read before and after the bars are set. What the bars kept decides, not the
    // requested value, so a request that changes nothing costs no layout and sends no
    // notification.
    const SIZE old = GetScrollPos();
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
        m_pVerticalScrollBar->SetOwner(nullptr);  // no call back into us while we set it
        m_pVerticalScrollBar->SetScrollPos(pos.cy);
        m_pVerticalScrollBar->SetOwner(this);
    }
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
        m_pHorizontalScrollBar->SetOwner(nullptr);
        m_pHorizontalScrollBar->SetScrollPos(pos.cx);
        m_pHorizontalScrollBar->SetOwner(this);
    }
    const SIZE now = GetScrollPos();
    if (now.cx == old.cx && now.cy == old.cy)
        return;
    // The children's rectangles contain the scroll offset, so they must be computed again for the
    // same outer rectangle.
    SetPos(m_rcItem, false);
    Invalidate();
    if (m_pManager)
        m_pManager->SendNotify(this, notify::kScroll);
}

void CContainerUI::LineUp()
{
    // The fallback of 8 only avoids a null pointer: without a vertical bar SetScrollPos ignores
    // the vertical part. The result may go below 0 here, as the limits are left to the bar.
    const int line = m_pVerticalScrollBar ? m_pVerticalScrollBar->GetLineSize() : 8;
    SIZE pos = GetScrollPos();
    pos.cy -= line;
    SetScrollPos(pos);
}

void CContainerUI::LineDown()
{
    const int line = m_pVerticalScrollBar ? m_pVerticalScrollBar->GetLineSize() : 8;
    SIZE pos = GetScrollPos();
    pos.cy += line;
    SetScrollPos(pos);
}

void CContainerUI::PageUp()
{
    const RECT inner = GetInnerRect();
    SIZE pos = GetScrollPos();
    // A page is the visible inner height, at least 1 pixel so that a collapsed container still
    // gives a step.
    pos.cy -= std::max<int>(1, inner.bottom - inner.top);
    SetScrollPos(pos);
}

void CContainerUI::PageDown()
{
    const RECT inner = GetInnerRect();
    SIZE pos = GetScrollPos();
    pos.cy += std::max<int>(1, inner.bottom - inner.top);
    SetScrollPos(pos);
}

void CContainerUI::HomeUp()
{
    SIZE pos = GetScrollPos();
    pos.cy = 0;
    SetScrollPos(pos);
}

void CContainerUI::EndDown()
{
    SIZE pos = GetScrollPos();
    // The range is the content size minus the visible size, so its end shows the last part: 500
    // pixels of content in 200 visible give 300.
    pos.cy = GetScrollRange().cy;
    SetScrollPos(pos);
}

void CContainerUI::LineLeft()
{
    const int line = m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetLineSize() : 8;
    SIZE pos = GetScrollPos();
    pos.cx -= line;
    SetScrollPos(pos);
}

void CContainerUI::LineRight()
{
    const int line = m_pHorizontalScrollBar ? m_pHorizontalScrollBar->GetLineSize() : 8;
    SIZE pos = GetScrollPos();
    pos.cx += line;
    SetScrollPos(pos);
}

// Scrolls vertically by the smallest amount that brings a direct child into view. With an inner
// area from 100 to 300 and a child from 280 to 340, the position grows by 40. If the top is cut
// off, that edge is served first, even if the bottom is cut off as well.
void CContainerUI::EnsureVisible(CControlUI* control)
{
    if (!control || GetItemIndex(control) < 0)
        return;
    const RECT inner = GetInnerRect();
    const RECT rc = control->GetPos();
    SIZE pos = GetScrollPos();
    if (rc.top < inner.top)
        pos.cy -= inner.top - rc.top;
    else if (rc.bottom > inner.bottom)
        pos.cy += rc.bottom - inner.bottom;
    SetScrollPos(pos);
}

// Passes the manager to the whole subtree. The children get this container as their parent, while
// the bars keep none and are not initialised.
void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init)
{
    CControlUI::SetManager(manager, parent, init);
    for (CControlUI* item : m_items)
        item->SetManager(manager, this, init);
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetManager(manager, nullptr, false);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->SetManager(manager, nullptr, false);
}

void CContainerUI::SetVisible(bool visible)
{
    // Compares with the container's own flag. The children are then given the result of IsVisible,
    // not the argument, because an ancestor may still hide this container.
    if (m_bVisible == visible)
        return;
    CControlUI::SetVisible(visible);
    for (CControlUI* item : m_items)
        item->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible)
{
    CControlUI::SetInternVisible(visible);
    for (CControlUI* item : m_items)
        item->SetInternVisible(IsVisible());
}

void CContainerUI::SetMouseEnabled(bool enabled)
{
    // The bars are not children and would otherwise keep reacting to the mouse.
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetMouseEnabled(enabled);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->SetMouseEnabled(enabled);
    CControlUI::SetMouseEnabled(enabled);
}

// The area left for children: the control's rectangle less the inset and the visible bars. If
// these take more than there is, the result collapses to zero width or height at the left or top
// edge and never becomes inverted.
RECT CContainerUI::GetInnerRect() const
{
    RECT rc = m_rcItem;
    rc.left += m_rcInset.left;
    rc.top += m_rcInset.top;
    rc.right -= m_rcInset.right;
    rc.bottom -= m_rcInset.bottom;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    return rc;
}

// Gives all visible children in the layout the same area, so they overlap. Hidden children are
// skipped and keep their old rectangle.
void CContainerUI::SetPos(RECT rc, bool needInvalidate)
{
    CControlUI::SetPos(rc, needInvalidate);
    const RECT inner = GetInnerRect();
    const SIZE scroll = GetScrollPos();
    for (size_t i = 0; i < m_items.size(); ++i) {
        CControlUI* item = m_items[i];
        if (!item->IsVisible())
            continue;
        if (item->IsFloat()) {
            SetFloatPos(static_cast<int>(i));
            continue;
        }
        RECT rcItem = inner;
        const RECT pad = item->GetPadding();
        // The scroll offset moves both edges the same way and keeps the size. With an inner width
        // of 200, padding 5 on both sides and scroll 30, the child runs from -25 to 165, still 190
        // wide.
        rcItem.left += pad.left - scroll.cx;
        rcItem.top += pad.top - scroll.cy;
        rcItem.right -= pad.right + scroll.cx;
        rcItem.bottom -= pad.bottom + scroll.cy;
        if (rcItem.right < rcItem.left)
            rcItem.right = rcItem.left;
        if (rcItem.bottom < rcItem.top)
            rcItem.bottom = rcItem.top;
        item->SetPos(rcItem, false);
    }
    // With no required size neither bar is needed, so visible ones are hidden. A layout that
    // scrolls has to pass the size of its content here.
    ProcessScrollBar(m_rcItem, 0, 0);
}

// Places a floating child relative to the container's full rectangle, ignoring inset, scroll
// position and bars. The child's size is its own estimate, held within its minimum and maximum.
void CContainerUI::SetFloatPos(int index)
{
    CControlUI* item = GetItemAt(index);
    if (!item || !item->IsVisible())
        return;
    const RECT& parent = m_rcItem;
    const int pw = parent.right - parent.left, ph = parent.bottom - parent.top;
    const SIZE xy = item->GetFixedXY();
    SIZE sz = item->EstimateSize(MakeSize(pw, ph));
    sz.cx = ClampToLimits(sz.cx, item->GetMinWidth(), item->GetMaxWidth());
    sz.cy = ClampToLimits(sz.cy, item->GetMinHeight(), item->GetMaxHeight());
    RECT rc;
    const TPercentInfo pct = item->GetFloatPercent();
    // One non-zero percentage switches to this mode, where the edges are fractions of the parent
    // plus the fixed offset, and the size is added to the far edge. In a parent 400 wide, left and
    // right 0.5 with offset -50 and width 100 give 150 to 250, which is centred.
    if (pct.left != 0 || pct.top != 0 || pct.right != 0 || pct.bottom != 0) {
        rc.left = parent.left + static_cast<LONG>(pw * pct.left) + xy.cx;
        rc.top = parent.top + static_cast<LONG>(ph * pct.top) + xy.cy;
        rc.right = parent.left + static_cast<LONG>(pw * pct.right) + xy.cx + sz.cx;
        rc.bottom = parent.top + static_cast<LONG>(ph * pct.bottom) + xy.cy + sz.cy;
    } else {
        // A negative position counts from the right or bottom edge.
        rc.left = xy.cx >= 0 ? parent.left + xy.cx : parent.right + xy.cx - sz.cx;
        // For example, with a parent bottom of 400, a position of -10 and a height of 30, the
        // child spans 360 to 390.
        rc.top = xy.cy >= 0 ? parent.top + xy.cy : parent.bottom + xy.cy - sz.cy;
        rc.right = rc.left + sz.cx;
        rc.bottom = rc.top + sz.cy;
    }
    item->SetPos(rc, false);
}

// Compares the content size with the visible area, sets range, visibility and place of the bars,
// and repeats the layout if a bar appeared or vanished. Required sizes are in pixels and do not
// include the inset.
void CContainerUI::ProcessScrollBar(RECT rc, int cxRequired, int cyRequired)
{
    rc.left += m_rcInset.left;
    rc.top += m_rcInset.top;
    rc.right -= m_rcInset.right;
    rc.bottom -= m_rcInset.bottom;
    bool relayout = false;
    if (m_pVerticalScrollBar) {
        const bool hsb = m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible();
        // Uses the horizontal bar's visibility as it was before this call; if that changes below,
        // the extra layout pass corrects the height. An area of zero or less shows no bar.
        const int avail = (rc.bottom - rc.top) - (hsb ? m_pHorizontalScrollBar->GetFixedHeight() : 0);
        const bool need = cyRequired > avail && avail > 0;
        if (need) {
            const int width = m_pVerticalScrollBar->GetFixedWidth();
            // Only the hidden part can be scrolled: 500 required in 200 available give a range of
            // 300.
            m_pVerticalScrollBar->SetScrollRange(cyRequired - avail);
            if (!m_pVerticalScrollBar->IsVisible()) {
                m_pVerticalScrollBar->SetVisible(true);
                relayout = true;
            }
            // The bar lies inside the inset at the right edge and ends above a visible horizontal
            // bar, so the two do not overlap in the corner.
            m_pVerticalScrollBar->SetPos(MakeRect(rc.right - width, rc.top, rc.right, rc.top + avail), false);
        } else if (m_pVerticalScrollBar->IsVisible()) {
            m_pVerticalScrollBar->SetVisible(false);
            m_pVerticalScrollBar->SetScrollRange(0);
            // The owner is detached during the reset so that the bar does not call back into the
            // container in the middle of a layout.
            m_pVerticalScrollBar->SetOwner(nullptr);
            m_pVerticalScrollBar->SetScrollPos(0);
            m_pVerticalScrollBar->SetOwner(this);
            relayout = true;
        }
    }
    if (m_pHorizontalScrollBar) {
        // Reads the vertical bar's state after the block above has updated it, so a bar that has
        // just appeared already narrows the width.
        const bool vsb = m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible();
        const int avail = (rc.right - rc.left) - (vsb ? m_pVerticalScrollBar->GetFixedWidth() : 0);
        const bool need = cxRequired > avail && avail > 0;
        if (need) {
            const int height = m_pHorizontalScrollBar->GetFixedHeight();
            m_pHorizontalScrollBar->SetScrollRange(cxRequired - avail);
            if (!m_pHorizontalScrollBar->IsVisible()) {
                m_pHorizontalScrollBar->SetVisible(true);
                relayout = true;
            }
            m_pHorizontalScrollBar->SetPos(MakeRect(rc.left, rc.bottom - height, rc.left + avail, rc.bottom), false);
        } else if (m_pHorizontalScrollBar->IsVisible()) {
            m_pHorizontalScrollBar->SetVisible(false);
            m_pHorizontalScrollBar->SetScrollRange(0);
            m_pHorizontalScrollBar->SetOwner(nullptr);
            m_pHorizontalScrollBar->SetScrollPos(0);
            m_pHorizontalScrollBar->SetOwner(this);
            relayout = true;
        }
    }
    // The inner rectangle changed: lay the children out once more (the scrollbars'
    // visibility is settled for this size, so this does not recurse further).
    if (relayout) {
        // SetPos can lead back to this method, and two bars that depend on each other could keep
        // switching. The counter stops that after two nested passes; it is shared by all
        // containers laid out on this thread.
        static thread_local int depth = 0;
        if (depth < 2) {
            ++depth;
            // Calls the virtual SetPos, so a derived layout runs its own placement again with the
            // new inner rectangle.
            SetPos(m_rcItem, false);
            --depth;
        }
    }
}

void CContainerUI::DoEvent(TEventUI& event)
{
    // With the mouse disabled the event goes to the parent; without a parent it is dropped.
    if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        return;
    }
    if (event.Type == UiEvent::ScrollWheel) {
        // A usable vertical bar takes the wheel, then a horizontal one. If neither is visible and
        // enabled, the event goes on to the base class.
        if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible() && m_pVerticalScrollBar->IsEnabled()) {
            if (event.wParam == SB_LINEUP)
                LineUp();
            else
                LineDown();
            return;
        }
        if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible() && m_pHorizontalScrollBar->IsEnabled()) {
            if (event.wParam == SB_LINEUP)
                LineLeft();
            else
                LineRight();
            return;
        }
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    RECT rcTemp;
    if (!IntersectRect(&rcTemp, &rcPaint, &m_rcItem))
        return;
    CRenderClip clip(hDC, rcTemp);
    // The container's own content comes first, then the children, then the bars, so that the bars
    // lie on top.
    CControlUI::DoPaint(hDC, rcPaint);
    if (!m_items.empty()) {
        const RECT inner = GetInnerRect();
        RECT rcInnerPaint;
        const bool innerVisible = IntersectRect(&rcInnerPaint, &rcPaint, &inner) != FALSE;
        // Children in order; the ones in the layout are clipped to the inner rectangle,
        // floating ones only to the container.
        std::optional<CRenderClip> innerClip;
        for (CControlUI* item : m_items) {
            if (!item->IsVisible())
                continue;
            const RECT& pos = item->GetPos();
            if (!IntersectRect(&rcTemp, &rcPaint, &pos))
                continue;
            if (item->IsFloat()) {
                // The inner clip must go before a floating child is drawn, or the child would be
                // cut at the inset. The next child in the layout sets the clip up again, and
                // neighbours without a floating child between them share one.
                innerClip.reset();
                item->DoPaint(hDC, rcPaint);
            } else if (innerVisible) {
                if (!IntersectRect(&rcTemp, &rcInnerPaint, &pos))
                    continue;
                if (!innerClip)
                    innerClip.emplace(hDC, rcInnerPaint);
                item->DoPaint(hDC, rcInnerPaint);
            }
        }
        innerClip.reset();
    }
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        m_pVerticalScrollBar->DoPaint(hDC, rcPaint);
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        m_pHorizontalScrollBar->DoPaint(hDC, rcPaint);
}

// Searches the container, its bars and its children, and returns the first match. With the
// hit-test flag, data must point to a POINT, and a point outside the container ends the search,
// even if a floating child reaches out to it.
CControlUI* CContainerUI::FindControl(FindControlProc proc, void* data, UINT flags)
{
    if ((flags & find::kVisible) && !IsVisible())
        return nullptr;
    if ((flags & find::kEnabled) && !IsEnabled())
        return nullptr;
    if (flags & find::kHitTest) {
        if (!PtInRect(&m_rcItem, *static_cast<POINT*>(data)))
            return nullptr;
        // When children do not take the mouse, the bars still do; any other point belongs to the
        // container itself.
        if (!m_bMouseChildEnabled) {
            CControlUI* result = nullptr;
            if (m_pVerticalScrollBar)
                result = m_pVerticalScrollBar->FindControl(proc, data, flags);
            if (!result && m_pHorizontalScrollBar)
                result = m_pHorizontalScrollBar->FindControl(proc, data, flags);
            return result ? result : CControlUI::FindControl(proc, data, flags);
        }
    }
    if (flags & find::kMeFirst) {
        if (CControlUI* me = CControlUI::FindControl(proc, data, flags))
            return me;
    }
    if (m_pVerticalScrollBar)
        if (CControlUI* r = m_pVerticalScrollBar->FindControl(proc, data, flags))
            return r;
    if (m_pHorizontalScrollBar)
        if (CControlUI* r = m_pHorizontalScrollBar->FindControl(proc, data, flags))
            return r;

    const RECT inner = GetInnerRect();
    const bool hitTest = (flags & find::kHitTest) != 0;
    const int count = GetCount();
    for (int k = 0; k < count; ++k) {
        // From the last child to the first when the topmost is wanted, because later children are
        // painted over earlier ones.
        const int i = (flags & find::kTopFirst) ? count - 1 - k : k;
        // The callback may have removed children, so the index is checked against the current
        // count and not the one from the start.
        if (i >= GetCount())
            continue;
        CControlUI* item = m_items[static_cast<size_t>(i)];
        // Children in the layout can extend past the inner rectangle when scrolled, and the part
        // that is clipped away must not be hit. Floating children are exempt, as in painting.
        if (hitTest && !item->IsFloat() && !PtInRect(&inner, *static_cast<POINT*>(data)))
            continue;
        if (CControlUI* r = item->FindControl(proc, data, flags))
            return r;
    }
    // The container was already asked at the start and did not match, so it is not asked twice.
    if (flags & find::kMeFirst)
        return nullptr;
    return CControlUI::FindControl(proc, data, flags);
}

CControlUI* CContainerUI::FindSubControl(const std::wstring& name)
{
    if (!m_pManager) {
        // Without a manager: a plain search of the subtree.
        for (CControlUI* item : m_items) {
            // Depth first: a child's own name is tested before its descendants, and the first
            // match wins when a name occurs twice. The name of the container that starts the
            // search is not tested.
            if (item->GetName() == name)
                return item;
            if (auto* container = static_cast<CContainerUI*>(item->GetInterface(L"Container")))
                if (CControlUI* r = container->FindSubControl(name))
                    return r;
        }
        return nullptr;
    }
    return m_pManager->FindSubControlByName(this, name);
}

void CContainerUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    RECT rc;
    if (attr::NameIs(name, L"inset")) {
        // A value that cannot be parsed leaves the current inset in place.
        if (attr::ParseRect(value, rc))
            SetInset(rc);
    } else if (attr::NameIs(name, L"childpadding")) {
        SetChildPadding(attr::ParseInt(value));
    } else if (attr::NameIs(name, L"childalign")) {
        SetChildAlign(ParseAlign(value));
    } else if (attr::NameIs(name, L"childvalign")) {
        SetChildVAlign(ParseAlign(value));
    } else if (attr::NameIs(name, L"mousechild")) {
        SetMouseChildEnabled(attr::ParseBool(value));
    } else if (attr::NameIs(name, L"vscrollbar")) {
        // EnableScrollBar sets both bars at once, so the current state of the other one is passed
        // along; otherwise one attribute would remove the bar created by the other.
        EnableScrollBar(attr::ParseBool(value), m_pHorizontalScrollBar != nullptr);
    } else if (attr::NameIs(name, L"hscrollbar")) {
        EnableScrollBar(m_pVerticalScrollBar != nullptr, attr::ParseBool(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

}  // namespace uikit
