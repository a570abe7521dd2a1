// The tab layout: one child shown at a time.
#include "uikit/UIContainer.h"

#include "uikit/LayoutInternals.h"
#include "uikit/UIManager.h"

#include <algorithm>
#include <cwchar>

namespace uikit {

const wchar_t* CTabLayoutUI::GetClass() const
{
    return L"TabLayoutUI";
}

void* CTabLayoutUI::GetInterface(const wchar_t* name)
{
    if (name && _wcsicmp(name, L"TabLayout") == 0)
        return this;
    return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control)
{
    return AddAt(control, GetCount());
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index)
{
    if (!CContainerUI::AddAt(control, index))
        return false;
    if (m_iCurSel < 0 && control->IsOwnVisible()) {
        m_iCurSel = GetItemIndex(control);
    } else {
        if (m_iCurSel >= index)
            ++m_iCurSel;
        control->SetVisible(false);
    }
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* control, bool doNotDestroy)
{
    const int index = GetItemIndex(control);
    if (index < 0)
        return false;
    if (!CContainerUI::Remove(control, doNotDestroy))
        return false;
    if (m_iCurSel == index) {
        m_iCurSel = -1;
        if (GetCount() > 0)
            SelectItem(std::min(index, GetCount() - 1), false);
    } else if (m_iCurSel > index) {
        --m_iCurSel;
    }
    return true;
}

void CTabLayoutUI::RemoveAll()
{
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int index, bool triggerEvent)
{
    if (index < 0 || index >= GetCount())
        return false;
    if (index == m_iCurSel)
        return true;
    const int old = m_iCurSel;
    m_iCurSel = index;
    for (int i = 0; i < GetCount(); ++i)
        m_items[static_cast<size_t>(i)]->SetVisible(i == index);
    NeedParentUpdate();
    NeedUpdate();
    if (triggerEvent && m_pManager)
        m_pManager->SendNotify(this, notify::kTabSelect, static_cast<WPARAM>(index), static_cast<LPARAM>(old));
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control, bool triggerEvent)
{
    const int index = GetItemIndex(control);
    return index >= 0 && SelectItem(index, triggerEvent);
}

void CTabLayoutUI::SetPos(RECT rc, bool needInvalidate)
{
    CControlUI::SetPos(rc, needInvalidate);
    RECT inner = GetInnerRect();
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* item = m_items[static_cast<size_t>(i)];
        if (!item->IsVisible())
            continue;
        if (item->IsFloat()) {
            SetFloatPos(i);
            continue;
        }
        const RECT pad = item->GetPadding();
        RECT area{inner.left + pad.left, inner.top + pad.top, inner.right - pad.right, inner.bottom - pad.bottom};
        SIZE sz = item->EstimateSize(MakeSize(area.right - area.left, area.bottom - area.top));
        if (sz.cx == 0)
            sz.cx = std::max<LONG>(0, area.right - area.left);
        if (sz.cy == 0)
            sz.cy = std::max<LONG>(0, area.bottom - area.top);
        sz.cx = ClampToLimits(sz.cx, item->GetMinWidth(), item->GetMaxWidth());
        sz.cy = ClampToLimits(sz.cy, item->GetMinHeight(), item->GetMaxHeight());
        item->SetPos(MakeRect(area.left, area.top, area.left + sz.cx, area.top + sz.cy), false);
    }
    ProcessScrollBar(m_rcItem, 0, 0);
}

void CTabLayoutUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (attr::NameIs(name, L"selectedid"))
        SelectItem(attr::ParseInt(value), false);
    else
        CContainerUI::SetAttribute(name, value);
}

}  // namespace uikit
