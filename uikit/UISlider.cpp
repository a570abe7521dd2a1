#include "uikit/UISlider.h"

#include "uikit/ResourceStore.h"
#include "uikit/UIManager.h"
#include "uikit/UIRender.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace uikit {
namespace {

std::wstring DestText(const RECT& rc)
{
    return L"dest='" + std::to_wstring(rc.left) + L"," + std::to_wstring(rc.top) + L"," + std::to_wstring(rc.right) +
           L"," + std::to_wstring(rc.bottom) + L"'";
}

RECT Relative(const RECT& rc, const RECT& origin)
{
    return MakeRect(rc.left - origin.left, rc.top - origin.top, rc.right - origin.left, rc.bottom - origin.top);
}

}  // namespace

// ---- CProgressUI ------------------------------------------------------------------------------------
CProgressUI::CProgressUI()
{
    m_uTextStyle = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
}

const wchar_t* CProgressUI::GetClass() const
{
    return L"ProgressUI";
}

void* CProgressUI::GetInterface(const wchar_t* name)
{
    if (name && _wcsicmp(name, L"Progress") == 0)
        return this;
    return CLabelUI::GetInterface(name);
}

void CProgressUI::SetHorizontal(bool horizontal)
{
    m_bHorizontal = horizontal;
    Invalidate();
}

void CProgressUI::SetMinValue(int min)
{
    m_nMin = min;
    if (m_nMax < m_nMin)
        m_nMax = m_nMin;
    m_nValue = std::clamp(m_nValue, m_nMin, m_nMax);
    Invalidate();
}

void CProgressUI::SetMaxValue(int max)
{
    m_nMax = max;
    if (m_nMin > m_nMax)
        m_nMin = m_nMax;
    m_nValue = std::clamp(m_nValue, m_nMin, m_nMax);
    Invalidate();
}

void CProgressUI::SetValue(int value)
{
    value = std::clamp(value, m_nMin, m_nMax);
    if (value == m_nValue)
        return;
    m_nValue = value;
    Invalidate();
}

void CProgressUI::SetForeImage(const std::wstring& image)
{
    m_sForeImage = image;
    Invalidate();
}

void CProgressUI::SetStretchForeImage(bool stretch)
{
    m_bStretchForeImage = stretch;
    Invalidate();
}

void CProgressUI::SetForeColor(DWORD argb)
{
    m_dwForeColor = argb;
    Invalidate();
}

RECT CProgressUI::GetFillRect() const
{
    RECT rc = m_rcItem;
    const long long span = static_cast<long long>(m_nMax) - m_nMin;
    const long long done = static_cast<long long>(m_nValue) - m_nMin;
    if (m_bHorizontal) {
        const long long width = rc.right - rc.left;
        rc.right = rc.left + static_cast<LONG>(span > 0 ? width * done / span : 0);
    } else {
        const long long height = rc.bottom - rc.top;
        rc.top = rc.bottom - static_cast<LONG>(span > 0 ? height * done / span : 0);
    }
    return rc;
}

void CProgressUI::PaintStatusImage(HDC hDC)
{
    const RECT fill = GetFillRect();
    if (fill.right <= fill.left || fill.bottom <= fill.top)
        return;
    if (m_dwForeColor) {
        RECT visible;
        if (IntersectRect(&visible, &fill, &m_rcPaint))
            CRenderEngine::DrawColor(hDC, visible, m_dwForeColor);
    }
    if (m_sForeImage.empty())
        return;
    const TDrawInfo& info = CPaintManagerUI::Resources().GetDrawInfo(m_sForeImage);
    if (!info.valid)
        return;
    if (m_bStretchForeImage) {
        // The whole picture squeezed into the part of its place that is filled.
        RECT place = info.hasDest ? MakeRect(m_rcItem.left + info.rcDest.left, m_rcItem.top + info.rcDest.top,
                                             m_rcItem.left + info.rcDest.right, m_rcItem.top + info.rcDest.bottom)
                                  : m_rcItem;
        RECT visible;
        if (!IntersectRect(&visible, &place, &fill))
            return;
        DrawImage(hDC, m_sForeImage, DestText(Relative(visible, m_rcItem)));
    } else {
        // The picture stays where it is; the filled part uncovers it.
        RECT clipRc;
        if (!IntersectRect(&clipRc, &fill, &m_rcPaint))
            return;
        CRenderClip clip(hDC, clipRc);
        DrawImage(hDC, m_sForeImage);
    }
}

void CProgressUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (attr::NameIs(name, L"hor"))
        SetHorizontal(attr::ParseBool(value));
    else if (attr::NameIs(name, L"min"))
        SetMinValue(attr::ParseInt(value));
    else if (attr::NameIs(name, L"max"))
        SetMaxValue(attr::ParseInt(value));
    else if (attr::NameIs(name, L"value"))
        SetValue(attr::ParseInt(value));
    else if (attr::NameIs(name, L"foreimage"))
        SetForeImage(value);
    else if (attr::NameIs(name, L"isstretchfore"))
        SetStretchForeImage(attr::ParseBool(value));
    else if (attr::NameIs(name, L"forecolor"))
        SetForeColor(attr::ParseColor(value));
    else
        CLabelUI::SetAttribute(name, value);
}

// ---- CSliderUI ----------------------------------------------------------------------------------------
CSliderUI::CSliderUI()
{
    m_uTextStyle = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
}

const wchar_t* CSliderUI::GetClass() const
{
    return L"SliderUI";
}

void* CSliderUI::GetInterface(const wchar_t* name)
{
    if (name && _wcsicmp(name, L"Slider") == 0)
        return this;
    return CProgressUI::GetInterface(name);
}

UINT CSliderUI::GetControlFlags() const
{
    return IsEnabled() ? ctlflag::kSetCursor : 0;
}

void CSliderUI::SetEnabled(bool enabled)
{
    CProgressUI::SetEnabled(enabled);
    if (!IsEnabled())
        m_uButtonState = UiState::None;
}

void CSliderUI::SetChangeStep(int step)
{
    m_nStep = step > 0 ? step : 1;
}

void CSliderUI::SetThumbSize(SIZE size)
{
    m_szThumb = MakeSize(std::max<LONG>(0, size.cx), std::max<LONG>(0, size.cy));
    Invalidate();
}

RECT CSliderUI::GetThumbRect() const
{
    const long long span = static_cast<long long>(m_nMax) - m_nMin;
    const long long done = static_cast<long long>(m_nValue) - m_nMin;
    if (m_bHorizontal) {
        const long long travel = std::max<long long>(0, (m_rcItem.right - m_rcItem.left) - m_szThumb.cx);
        const LONG left = m_rcItem.left + static_cast<LONG>(span > 0 ? travel * done / span : 0);
        const LONG top = (m_rcItem.top + m_rcItem.bottom - m_szThumb.cy) / 2;
        return MakeRect(left, top, left + m_szThumb.cx, top + m_szThumb.cy);
    }
    const long long travel = std::max<long long>(0, (m_rcItem.bottom - m_rcItem.top) - m_szThumb.cy);
    const LONG bottom = m_rcItem.bottom - static_cast<LONG>(span > 0 ? travel * done / span : 0);
    const LONG left = (m_rcItem.left + m_rcItem.right - m_szThumb.cx) / 2;
    return MakeRect(left, bottom - m_szThumb.cy, left + m_szThumb.cx, bottom);
}

RECT CSliderUI::GetFillRect() const
{
    // Filled up to the middle of the thumb.
    const RECT thumb = GetThumbRect();
    RECT rc = m_rcItem;
    if (m_bHorizontal)
        rc.right = (thumb.left + thumb.right) / 2;
    else
        rc.top = (thumb.top + thumb.bottom) / 2;
    return rc;
}

int CSliderUI::ValueAtPoint(POINT pt) const
{
    const long long span = static_cast<long long>(m_nMax) - m_nMin;
    long long travel, offset;
    if (m_bHorizontal) {
        travel = (m_rcItem.right - m_rcItem.left) - m_szThumb.cx;
        offset = pt.x - m_rcItem.left - m_szThumb.cx / 2;
    } else {
        travel = (m_rcItem.bottom - m_rcItem.top) - m_szThumb.cy;
        offset = m_rcItem.bottom - pt.y - m_szThumb.cy / 2;
    }
    if (travel <= 0 || span <= 0)
        return m_nMin;
    offset = std::clamp<long long>(offset, 0, travel);
    long long value = m_nMin + (offset * span + travel / 2) / travel;
    if (m_nStep > 1)
        value = m_nMin + ((value - m_nMin + m_nStep / 2) / m_nStep) * m_nStep;
    return static_cast<int>(std::clamp<long long>(value, m_nMin, m_nMax));
}

void CSliderUI::DoEvent(TEventUI& event)
{
    if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        else
            CProgressUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
    case UiEvent::ButtonDown:
    case UiEvent::DblClick:
        if (IsEnabled() && PtInRect(&m_rcItem, event.ptMouse)) {
            m_uButtonState |= UiState::Pushed | UiState::Captured;
            const RECT thumb = GetThumbRect();
            if (!PtInRect(&thumb, event.ptMouse))
                SetValue(ValueAtPoint(event.ptMouse));
            Invalidate();
        }
        return;
    case UiEvent::MouseMove:
        if (HasState(m_uButtonState, UiState::Captured)) {
            SetValue(ValueAtPoint(event.ptMouse));
        } else {
            const RECT thumb = GetThumbRect();
            const UiState old = m_uButtonState;
            if (IsEnabled() && PtInRect(&thumb, event.ptMouse))
                m_uButtonState |= UiState::Hot;
            else
                m_uButtonState &= ~UiState::Hot;
            if (old != m_uButtonState)
                Invalidate();
        }
        return;
    case UiEvent::ButtonUp:
        if (HasState(m_uButtonState, UiState::Captured)) {
            m_uButtonState &= ~(UiState::Pushed | UiState::Captured);
            if (event.ptMouse.x >= 0 || event.ptMouse.y >= 0)
                SetValue(ValueAtPoint(event.ptMouse));
            Invalidate();
            if (m_pManager)
                m_pManager->SendNotify(this, notify::kValueChanged);
        }
        return;
    case UiEvent::ScrollWheel:
        if (IsEnabled()) {
            SetValue(m_nValue + (event.wParam == SB_LINEUP ? m_nStep : -m_nStep));
            if (m_pManager)
                m_pManager->SendNotify(this, notify::kValueChanged);
        }
        return;
    case UiEvent::MouseLeave:
        if (HasState(m_uButtonState, UiState::Hot)) {
            m_uButtonState &= ~UiState::Hot;
            Invalidate();
        }
        return;
    case UiEvent::MouseEnter: return;
    default: break;
    }
    CProgressUI::DoEvent(event);
}

void CSliderUI::SetThumbImage(const std::wstring& image)
{
    m_sThumbImage = image;
    Invalidate();
}

void CSliderUI::SetThumbHotImage(const std::wstring& image)
{
    m_sThumbHotImage = image;
    Invalidate();
}

void CSliderUI::SetThumbPushedImage(const std::wstring& image)
{
    m_sThumbPushedImage = image;
    Invalidate();
}

void CSliderUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    SIZE sz;
    if (attr::NameIs(name, L"thumbimage"))
        SetThumbImage(value);
    else if (attr::NameIs(name, L"thumbhotimage"))
        SetThumbHotImage(value);
    else if (attr::NameIs(name, L"thumbpushedimage"))
        SetThumbPushedImage(value);
    else if (attr::NameIs(name, L"thumbsize")) {
        if (attr::ParseSize(value, sz))
            SetThumbSize(sz);
    } else if (attr::NameIs(name, L"step"))
        SetChangeStep(attr::ParseInt(value));
    else
        CProgressUI::SetAttribute(name, value);
}

void CSliderUI::PaintStatusImage(HDC hDC)
{
    CProgressUI::PaintStatusImage(hDC);
    const std::wstring* image = &m_sThumbImage;
    if (HasState(m_uButtonState, UiState::Captured) && !m_sThumbPushedImage.empty())
        image = &m_sThumbPushedImage;
    else if (HasState(m_uButtonState, UiState::Hot) && !m_sThumbHotImage.empty())
        image = &m_sThumbHotImage;
    if (image->empty())
        return;
    DrawImage(hDC, *image, DestText(Relative(GetThumbRect(), m_rcItem)));
}

}  // namespace uikit
