/*
 * A scroll bar that turns a range and a position into button and thumb rectangles, and mouse input
 * back into positions. Layout computes the rectangles, DoEvent hit-tests them and DoPaint draws
 * into them, so a change to the range, the position or the buttons has to be followed by Layout.
 * With an owner set, a new position goes to the owner instead of being stored, and the bar moves
 * when the owner passes it back. Holding a button or the rail scrolls at once and then repeats by
 * timer until release.
 */
#include "uikit/UIScrollBar.h"

#include "uikit/UIContainer.h"
#include "uikit/UIManager.h"
#include "uikit/UIRender.h"

#include <algorithm>
#include <cwchar>

namespace uikit {
namespace {

constexpr UINT kRepeatTimer = 10;
constexpr UINT kRepeatDelay = 300;
constexpr UINT kRepeatPeriod = 50;
// A long range would shrink the thumb to almost nothing; this keeps it large enough to grab,
// unless the rail itself is shorter.
constexpr int kMinThumb = 10;
constexpr int kDefaultWidth = 16;

bool IsEmptyRect(const RECT& rc)
{
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

}  // namespace

CScrollBarUI::CScrollBarUI()
{
    m_cxyFixed.cx = kDefaultWidth;
    m_cxyFixed.cy = 0;
}

const wchar_t* CScrollBarUI::GetClass() const
{
    return L"ScrollBarUI";
}

// For "ScrollBar", in upper or lower case, the result is a CScrollBarUI pointer passed as void, so
// the caller has to cast it to exactly that type.
void* CScrollBarUI::GetInterface(const wchar_t* name)
{
    if (name && _wcsicmp(name, L"ScrollBar") == 0)
        return this;
    return CControlUI::GetInterface(name);
}

// Moves the default thickness to the other side only if that side has no fixed size: 16 x 0
// becomes 0 x 16, while 16 x 20 stays. The part rectangles follow when SetPos runs Layout.
void CScrollBarUI::SetHorizontal(bool horizontal)
{
    if (m_bHorizontal == horizontal)
        return;
    m_bHorizontal = horizontal;
    if (horizontal) {
        if (m_cxyFixed.cy == 0) {
            m_cxyFixed.cx = 0;
            m_cxyFixed.cy = kDefaultWidth;
        }
    } else if (m_cxyFixed.cx == 0) {
        m_cxyFixed.cx = kDefaultWidth;
        m_cxyFixed.cy = 0;
    }
    NeedParentUpdate();
}

void CScrollBarUI::SetScrollRange(int range)
{
    if (range < 0)
        range = 0;
    if (m_nRange == range)
        return;
    m_nRange = range;
    // Pulls the position back under the new range directly, without going through the owner.
    // Layout relies on a position between 0 and the range.
    if (m_nScrollPos > m_nRange)
        m_nScrollPos = m_nRange;
    Layout();
    Invalidate();
}

void CScrollBarUI::SetScrollPos(int pos)
{
    pos = std::clamp(pos, 0, m_nRange);
    if (pos == m_nScrollPos)
        return;
    if (m_pOwner) {
        // The owner moves its content and sets this position back (without its owner).
        CContainerUI* owner = m_pOwner;
        // Only this bar's axis is replaced. With the owner at 30,0 a vertical bar moving to 120
        // asks for 30,120.
        SIZE sz = owner->GetScrollPos();
        if (m_bHorizontal)
            sz.cx = pos;
        else
            sz.cy = pos;
        owner->SetScrollPos(sz);
        return;
    }
    m_nScrollPos = pos;
    Layout();
    Invalidate();
}

void CScrollBarUI::SetLineSize(int size)
{
    // At least 1, because DoEvent reads a repeat step of 0 as nothing to repeat.
    m_nLineSize = size > 0 ? size : 1;
}

void CScrollBarUI::SetShowButton1(bool show)
{
    m_bShowButton1 = show;
    Layout();
    Invalidate();
}

void CScrollBarUI::SetShowButton2(bool show)
{
    m_bShowButton2 = show;
    Layout();
    Invalidate();
}

// Makes one setter per picture, for the normal, hot, pushed and disabled look of each part.
// Pictures do not affect the rectangles, so a repaint is enough and Layout is not run.
#define UIKIT_IMAGE_SETTER(Name, member)                                                                               \
    void CScrollBarUI::Name(const std::wstring& image)                                                                 \
    {                                                                                                                  \
        member = image;                                                                                                \
        Invalidate();                                                                                                  \
    }
UIKIT_IMAGE_SETTER(SetButton1NormalImage, m_sButton1NormalImage)
UIKIT_IMAGE_SETTER(SetButton1HotImage, m_sButton1HotImage)
UIKIT_IMAGE_SETTER(SetButton1PushedImage, m_sButton1PushedImage)
UIKIT_IMAGE_SETTER(SetButton1DisabledImage, m_sButton1DisabledImage)
UIKIT_IMAGE_SETTER(SetButton2NormalImage, m_sButton2NormalImage)
UIKIT_IMAGE_SETTER(SetButton2HotImage, m_sButton2HotImage)
UIKIT_IMAGE_SETTER(SetButton2PushedImage, m_sButton2PushedImage)
UIKIT_IMAGE_SETTER(SetButton2DisabledImage, m_sButton2DisabledImage)
UIKIT_IMAGE_SETTER(SetThumbNormalImage, m_sThumbNormalImage)
UIKIT_IMAGE_SETTER(SetThumbHotImage, m_sThumbHotImage)
UIKIT_IMAGE_SETTER(SetThumbPushedImage, m_sThumbPushedImage)
UIKIT_IMAGE_SETTER(SetThumbDisabledImage, m_sThumbDisabledImage)
UIKIT_IMAGE_SETTER(SetRailNormalImage, m_sRailNormalImage)
UIKIT_IMAGE_SETTER(SetRailHotImage, m_sRailHotImage)
UIKIT_IMAGE_SETTER(SetRailPushedImage, m_sRailPushedImage)
UIKIT_IMAGE_SETTER(SetRailDisabledImage, m_sRailDisabledImage)
UIKIT_IMAGE_SETTER(SetBkNormalImage, m_sBkNormalImage)
UIKIT_IMAGE_SETTER(SetBkHotImage, m_sBkHotImage)
UIKIT_IMAGE_SETTER(SetBkPushedImage, m_sBkPushedImage)
UIKIT_IMAGE_SETTER(SetBkDisabledImage, m_sBkDisabledImage)
#undef UIKIT_IMAGE_SETTER

void CScrollBarUI::SetPos(RECT rc, bool needInvalidate)
{
    // Layout reads m_rcItem, so the base class has to take the new rectangle first.
    CControlUI::SetPos(rc, needInvalidate);
    Layout();
}

void CScrollBarUI::SetEnabled(bool enabled)
{
    CControlUI::SetEnabled(enabled);
    // Hover and press marks would otherwise outlive the change; clearing Captured also ends a
    // thumb drag.
    m_uButton1State = m_uButton2State = m_uThumbState = m_uBkState = UiState::None;
}

// Works along the bar's length and swaps axes only at the end. For a vertical bar 16 wide and 200
// high with both buttons, range 300 and position 150, the buttons take 16 each, the rail is 168,
// the thumb 168 * 168 / 468 = 60, the travel 108, and the thumb starts at 16 + 108 * 150 / 300 =
// 70.
void CScrollBarUI::Layout()
{
    const RECT& rc = m_rcItem;
    const int breadth = m_bHorizontal ? rc.bottom - rc.top : rc.right - rc.left;
    const int length = m_bHorizontal ? rc.right - rc.left : rc.bottom - rc.top;
    // Buttons are square unless the bar is too short: 20 long and 16 across gives two of 10 and no
    // rail.
    const int b1 = m_bShowButton1 ? std::min(breadth, length / 2) : 0;
    const int b2 = m_bShowButton2 ? std::min(breadth, length / 2) : 0;
    const int railStart = b1, railLen = std::max(0, length - b1 - b2);
    int thumbLen = railLen;
    // The thumb is to the rail as the rail is to rail plus range. The inner minimum keeps it from
    // outgrowing a very short rail; without a range it fills the rail.
    if (m_nRange > 0 && railLen > 0)
        thumbLen = std::max(std::min(kMinThumb, railLen),
                            static_cast<int>(static_cast<long long>(railLen) * railLen / (railLen + m_nRange)));
    const int travel = railLen - thumbLen;
    const int thumbStart =
        railStart + (m_nRange > 0 ? static_cast<int>(static_cast<long long>(travel) * m_nScrollPos / m_nRange) : 0);
    if (m_bHorizontal) {
        m_rcButton1 = MakeRect(rc.left, rc.top, rc.left + b1, rc.bottom);
        m_rcButton2 = MakeRect(rc.right - b2, rc.top, rc.right, rc.bottom);
        m_rcThumb = MakeRect(rc.left + thumbStart, rc.top, rc.left + thumbStart + thumbLen, rc.bottom);
    } else {
        m_rcButton1 = MakeRect(rc.left, rc.top, rc.right, rc.top + b1);
        m_rcButton2 = MakeRect(rc.left, rc.bottom - b2, rc.right, rc.bottom);
        m_rcThumb = MakeRect(rc.left, rc.top + thumbStart, rc.right, rc.top + thumbStart + thumbLen);
    }
}

void CScrollBarUI::ScrollBy(int delta)
{
    SetScrollPos(m_nScrollPos + delta);
}

void CScrollBarUI::DoEvent(TEventUI& event)
{
    if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
        if (m_pOwner)
            m_pOwner->DoEvent(event);
        else
            CControlUI::DoEvent(event);
        return;
    }
    const POINT pt = event.ptMouse;
    switch (event.Type) {
    case UiEvent::ButtonDown:
    case UiEvent::DblClick: {
        if (!IsEnabled())
            return;
        // A step of 0 marks a thumb drag, which starts no timer; the buttons and the rail set a
        // step below.
        m_nRepeatDelta = 0;
        if (!IsEmptyRect(m_rcButton1) && PtInRect(&m_rcButton1, pt)) {
            m_uButton1State |= UiState::Pushed;
            m_nRepeatDelta = -m_nLineSize;
        } else if (!IsEmptyRect(m_rcButton2) && PtInRect(&m_rcButton2, pt)) {
            m_uButton2State |= UiState::Pushed;
            m_nRepeatDelta = m_nLineSize;
        } else if (PtInRect(&m_rcThumb, pt)) {
            m_uThumbState |= UiState::Captured | UiState::Pushed;
            // A drag is measured from its starting point, not from the last move, so rounding does
            // not add up and returning the mouse returns the position.
            m_ptLastMouse = pt;
            m_nLastScrollPos = m_nScrollPos;
        } else {
            // The rail: a page (the owner's visible length) towards the point.
            int page = m_bHorizontal ? m_rcItem.right - m_rcItem.left : m_rcItem.bottom - m_rcItem.top;
            if (m_pOwner) {
                const RECT& owner = m_pOwner->GetPos();
                page = m_bHorizontal ? owner.right - owner.left : owner.bottom - owner.top;
            }
            page = std::max(1, page);
            const bool before = m_bHorizontal ? pt.x < m_rcThumb.left : pt.y < m_rcThumb.top;
            m_nRepeatDelta = before ? -page : page;
        }
        m_uBkState |= UiState::Pushed;
        // The first step happens at once; the longer first delay lets a short click scroll only
        // once.
        if (m_nRepeatDelta != 0) {
            ScrollBy(m_nRepeatDelta);
            if (m_pManager)
                m_pManager->SetTimer(this, kRepeatTimer, kRepeatDelay);
        }
        Invalidate();
        return;
    }
    case UiEvent::ButtonUp:
        m_nRepeatDelta = 0;
        if (m_pManager)
            m_pManager->KillTimer(this, kRepeatTimer);
        m_uButton1State &= ~UiState::Pushed;
        m_uButton2State &= ~UiState::Pushed;
        m_uThumbState &= ~(UiState::Captured | UiState::Pushed);
        m_uBkState &= ~UiState::Pushed;
        Invalidate();
        return;
    case UiEvent::MouseMove:
        if (HasState(m_uThumbState, UiState::Captured)) {
            const int railLen =
                m_bHorizontal ? (m_rcButton2.left - m_rcButton1.right) : (m_rcButton2.top - m_rcButton1.bottom);
            const int thumbLen = m_bHorizontal ? m_rcThumb.right - m_rcThumb.left : m_rcThumb.bottom - m_rcThumb.top;
            const int travel = railLen - thumbLen;
            const int moved = m_bHorizontal ? pt.x - m_ptLastMouse.x : pt.y - m_ptLastMouse.y;
            // Pixels become positions by range / travel: with travel 108 and range 300, moving 36
            // pixels adds 100. Travel is 0 when the thumb fills the rail, and the test avoids
            // dividing by it.
            if (travel > 0)
                SetScrollPos(m_nLastScrollPos + static_cast<int>(static_cast<long long>(moved) * m_nRange / travel));
            return;
        }
        {
            const UiState oldThumb = m_uThumbState;
            if (PtInRect(&m_rcThumb, pt))
                m_uThumbState |= UiState::Hot;
            else
                m_uThumbState &= ~UiState::Hot;
            // Repaints only when the mark changes, not at every move across the bar.
            if (oldThumb != m_uThumbState)
                Invalidate();
        }
        return;
    case UiEvent::MouseEnter:
        m_uBkState |= UiState::Hot;
        Invalidate();
        return;
    case UiEvent::MouseLeave:
        m_uBkState &= ~UiState::Hot;
        m_uThumbState &= ~UiState::Hot;
        m_uButton1State &= ~UiState::Hot;
        m_uButton2State &= ~UiState::Hot;
        Invalidate();
        return;
    case UiEvent::Timer:
        if (event.wParam == kRepeatTimer) {
            // A tick that arrives after the release has reset the step only ends the timer.
            if (m_nRepeatDelta == 0) {
                if (m_pManager)
                    m_pManager->KillTimer(this, kRepeatTimer);
                return;
            }
            if (m_pManager)
                m_pManager->SetTimer(this, kRepeatTimer, kRepeatPeriod);
            ScrollBy(m_nRepeatDelta);
        }
        return;
    case UiEvent::ScrollWheel:
        if (m_pOwner)
            m_pOwner->DoEvent(event);
        return;
    default: break;
    }
    if (m_pOwner)
        m_pOwner->DoEvent(event);
    else
        CControlUI::DoEvent(event);
}

// Tries the pictures in the order disabled, pushed, hot, normal and passes over a state whose
// picture is empty: a part both pushed and hot, with no pushed picture, shows the hot one.
void CScrollBarUI::PaintPart(HDC hDC, const RECT& rc, UiState state, const std::wstring& normal,
                             const std::wstring& hot, const std::wstring& pushed, const std::wstring& disabled)
{
    if (IsEmptyRect(rc))
        return;
    const std::wstring* image = &normal;
    if (!IsEnabled() && !disabled.empty())
        image = &disabled;
    else if (HasState(state, UiState::Pushed) && !pushed.empty())
        image = &pushed;
    else if (HasState(state, UiState::Hot) && !hot.empty())
        image = &hot;
    if (!image->empty())
        CRenderEngine::DrawImage(hDC, m_pManager, rc, m_rcPaint, *image);
}

void CScrollBarUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    // The overlap is kept in a member because PaintPart reads it from there.
    if (!IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem))
        return;
    PaintBkColor(hDC);
    PaintPart(hDC, m_rcItem, m_uBkState, m_sBkNormalImage, m_sBkHotImage, m_sBkPushedImage, m_sBkDisabledImage);
    if (m_bShowButton1)
        PaintPart(hDC, m_rcButton1, m_uButton1State, m_sButton1NormalImage, m_sButton1HotImage, m_sButton1PushedImage,
                  m_sButton1DisabledImage);
    if (m_bShowButton2)
        PaintPart(hDC, m_rcButton2, m_uButton2State, m_sButton2NormalImage, m_sButton2HotImage, m_sButton2PushedImage,
                  m_sButton2DisabledImage);
    // The rail pictures use the thumb's rectangle and state, and come first so that the thumb
    // picture lies on top.
    PaintPart(hDC, m_rcThumb, m_uThumbState, m_sRailNormalImage, m_sRailHotImage, m_sRailPushedImage,
              m_sRailDisabledImage);
    PaintPart(hDC, m_rcThumb, m_uThumbState, m_sThumbNormalImage, m_sThumbHotImage, m_sThumbPushedImage,
              m_sThumbDisabledImage);
    PaintBorder(hDC);
}

// The order of attributes matters: a position is limited to the range known at that moment, so a
// value of 50 set while the range is still 0 ends at 0.
void CScrollBarUI::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (attr::NameIs(name, L"hor"))
        SetHorizontal(attr::ParseBool(value));
    else if (attr::NameIs(name, L"linesize"))
        SetLineSize(attr::ParseInt(value));
    else if (attr::NameIs(name, L"range"))
        SetScrollRange(attr::ParseInt(value));
    else if (attr::NameIs(name, L"value"))
        SetScrollPos(attr::ParseInt(value));
    else if (attr::NameIs(name, L"showbutton1"))
        SetShowButton1(attr::ParseBool(value));
    else if (attr::NameIs(name, L"showbutton2"))
        SetShowButton2(attr::ParseBool(value));
    else if (attr::NameIs(name, L"thumbnormalimage"))
        SetThumbNormalImage(value);
    else if (attr::NameIs(name, L"thumbhotimage"))
        SetThumbHotImage(value);
    else if (attr::NameIs(name, L"thumbpushedimage"))
        SetThumbPushedImage(value);
    else if (attr::NameIs(name, L"bknormalimage"))
        SetBkNormalImage(value);
    else if (attr::NameIs(name, L"bkhotimage"))
        SetBkHotImage(value);
    else if (attr::NameIs(name, L"bkpushedimage"))
        SetBkPushedImage(value);
    else if (attr::NameIs(name, L"railnormalimage"))
        SetRailNormalImage(value);
    else if (attr::NameIs(name, L"button1normalimage"))
        SetButton1NormalImage(value);
    else if (attr::NameIs(name, L"button2normalimage"))
        SetButton2NormalImage(value);
    else
        CControlUI::SetAttribute(name, value);
}

}  // namespace uikit
