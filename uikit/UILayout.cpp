// The vertical and horizontal layouts: fixed sizes as set, the free space shared by the
// children without one, padding as margins, alignment of what does not fill the layout.
#include "uikit/UIContainer.h"

#include "uikit/LayoutInternals.h"

#include <algorithm>
#include <cwchar>

namespace uikit {
namespace {

// Lays out the non-floating children of a container along one axis.
// Returns the length the children need along that axis.
int LayOutLine(std::vector<CControlUI*>& items, const RECT& inner, SIZE scroll, int childPadding, UINT crossAlign,
               UINT mainAlign, bool vertical)
{
    // Works in two passes: the first adds up what the children need, the second places them. Main
    // is the axis the children follow, cross the other one; the lambdas below hide which is which,
    // so one routine serves both layouts.
    const int availMain = vertical ? inner.bottom - inner.top : inner.right - inner.left;
    const int availCross = vertical ? inner.right - inner.left : inner.bottom - inner.top;
    const SIZE available{inner.right - inner.left, inner.bottom - inner.top};

    auto mainOf = [&](const SIZE& s) { return vertical ? s.cy : s.cx; };
    auto crossOf = [&](const SIZE& s) { return vertical ? s.cx : s.cy; };
    auto minMain = [&](CControlUI* c) { return vertical ? c->GetMinHeight() : c->GetMinWidth(); };
    auto maxMain = [&](CControlUI* c) { return vertical ? c->GetMaxHeight() : c->GetMaxWidth(); };
    auto minCross = [&](CControlUI* c) { return vertical ? c->GetMinWidth() : c->GetMinHeight(); };
    auto maxCross = [&](CControlUI* c) { return vertical ? c->GetMaxWidth() : c->GetMaxHeight(); };

    int adjustables = 0, fixedTotal = 0, count = 0;
    for (CControlUI* c : items) {
        if (!c->IsVisible() || c->IsFloat())
            continue;
        // Both passes call EstimateSize with the same available size and must get the same answer,
        // because the second relies on the counts of the first. A main size of 0 marks a child
        // that shares the free space; its padding still counts as fixed.
        const SIZE sz = c->EstimateSize(available);
        const RECT pad = c->GetPadding();
        if (mainOf(sz) == 0)
            ++adjustables;
        else
            fixedTotal += ClampToLimits(mainOf(sz), minMain(c), maxMain(c));
        fixedTotal += vertical ? pad.top + pad.bottom : pad.left + pad.right;
        ++count;
    }
    // Gaps lie only between placed children, so hidden and floating ones add none.
    if (count > 1)
        fixedTotal += (count - 1) * childPadding;

    // With 301 pixels, a gap of 10 and children of 50, 0 and 0, the fixed part is 70 and the free
    // space 231. Each stretching child gets 115, and the last also takes the remainder of 1, so
    // the line ends exactly at 301.
    const int freeSpace = std::max(0, availMain - fixedTotal);
    const int expand = adjustables > 0 ? freeSpace / adjustables : 0;
    const int remainder = adjustables > 0 ? freeSpace - expand * adjustables : 0;

    int pos = (vertical ? inner.top - scroll.cy : inner.left - scroll.cx);
    // Alignment matters only when no child stretches and space is left over. A longer line keeps
    // its start at the inner edge, less the scroll offset.
    if (adjustables == 0 && fixedTotal < availMain) {
        if (mainAlign == DT_CENTER || mainAlign == DT_VCENTER)
            pos += (availMain - fixedTotal) / 2;
        else if (mainAlign == DT_RIGHT || mainAlign == DT_BOTTOM)
            pos += availMain - fixedTotal;
    }
    // Taken after scrolling and alignment, so neither affects the returned length.
    const int start = pos;
    int adjustIndex = 0;
    int placed = 0;
    for (CControlUI* c : items) {
        if (!c->IsVisible() || c->IsFloat())
            continue;
        const SIZE sz = c->EstimateSize(available);
        const RECT pad = c->GetPadding();
        int main = mainOf(sz);
        if (main == 0) {
            main = expand + (++adjustIndex == adjustables ? remainder : 0);
        }
        // The limits apply after the sharing, so a minimum size can make the line longer than the
        // available space; the returned length includes that.
        main = ClampToLimits(main, minMain(c), maxMain(c));
        const int padBefore = vertical ? pad.top : pad.left, padAfter = vertical ? pad.bottom : pad.right;
        const int padCrossBefore = vertical ? pad.left : pad.top, padCrossAfter = vertical ? pad.right : pad.bottom;
        int cross = crossOf(sz);
        // A cross size of 0 fills the width or height between the margins. With 200 available,
        // margins of 10 and a maximum of 100, the child shrinks from 180 to 100; centring then
        // splits the remaining 80 and places it from 50 to 150.
        if (cross == 0)
            cross = availCross - padCrossBefore - padCrossAfter;
        cross = ClampToLimits(cross, minCross(c), maxCross(c));
        // Margins larger than the available space would otherwise give an inverted rectangle.
        if (cross < 0)
            cross = 0;
        const int crossFree = availCross - padCrossBefore - padCrossAfter - cross;
        int crossPos = (vertical ? inner.left - scroll.cx : inner.top - scroll.cy) + padCrossBefore;
        if (crossAlign == DT_CENTER || crossAlign == DT_VCENTER)
            crossPos += crossFree / 2;
        else if (crossAlign == DT_RIGHT || crossAlign == DT_BOTTOM)
            crossPos += crossFree;

        pos += padBefore;
        RECT rc = vertical ? MakeRect(crossPos, pos, crossPos + cross, pos + main)
                           : MakeRect(pos, crossPos, pos + main, crossPos + cross);
        c->SetPos(rc, false);
        pos += main + padAfter;
        if (++placed < count)
            pos += childPadding;
    }
    return pos - start;
}

}  // namespace

const wchar_t* CVerticalLayoutUI::GetClass() const
{
    return L"VerticalLayoutUI";
}

void* CVerticalLayoutUI::GetInterface(const wchar_t* name)
{
    if (name && _wcsicmp(name, L"VerticalLayout") == 0)
        return this;
    return CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool needInvalidate)
{
    CControlUI::SetPos(rc, needInvalidate);
    const RECT inner = GetInnerRect();
    // In a column the horizontal alignment is the cross one and the vertical alignment the main
    // one; the row layout passes them the other way round.
    const int needed = LayOutLine(m_items, inner, GetScrollPos(), m_iChildPadding, m_uChildAlign, m_uChildVAlign, true);
    // LayOutLine skips floating children, so they are positioned here, by index.
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[static_cast<size_t>(i)]->IsFloat())
            SetFloatPos(i);
    // Only the height was measured; the width is passed as 0.
    ProcessScrollBar(m_rcItem, 0, needed);
}

const wchar_t* CHorizontalLayoutUI::GetClass() const
{
    return L"HorizontalLayoutUI";
}

void* CHorizontalLayoutUI::GetInterface(const wchar_t* name)
{
    if (name && _wcsicmp(name, L"HorizontalLayout") == 0)
        return this;
    return CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool needInvalidate)
{
    CControlUI::SetPos(rc, needInvalidate);
    const RECT inner = GetInnerRect();
    const int needed =
        LayOutLine(m_items, inner, GetScrollPos(), m_iChildPadding, m_uChildVAlign, m_uChildAlign, false);
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[static_cast<size_t>(i)]->IsFloat())
            SetFloatPos(i);
    // The row reports its needed width and passes 0 for the height.
    ProcessScrollBar(m_rcItem, needed, 0);
}

}  // namespace uikit
