/*
 * Draws the pressure curve and lets the user reshape it by dragging its two handles.
 * SetControlPoints turns stored points into handles_, which are pixels counted from the control's
 * lower-left corner with y upwards; painting and dragging both work on these. MessageHandler
 * starts a drag on a press, moves the handle with the mouse and leaves the end to EndDrag, which
 * posts the result. While hasHandles_ is false, only the grid is drawn and no handle can be
 * caught.
 */
#include "settings/pages/ZPressureControlUI.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/ui/DrawHelpers.h"

#include "common/CmdMsg.h"
#include "common/PressureCurve.h"

#include <windowsx.h>

#include <vector>

namespace {
const DWORD kHandleP0 = 0xF08300;
const DWORD kHandleP1 = 0x2B2B2B;
const int kHandleRadius = 5;
}  // namespace

ZPressureControlUI::ZPressureControlUI() = default;

ZPressureControlUI::~ZPressureControlUI() {}

void ZPressureControlUI::DoInit()
{
    registration_.Follow(GetManager());
}

void ZPressureControlUI::SetControlPoints(int ctr0x, int ctr0y, int ctr1x, int ctr1y)
{
    SetControlPoints(ctr0x, ctr0y, ctr1x, ctr1y, GetCurrentDevice().maxP);
}

// Scales by the fixed size, not the laid-out one, so it works before the first layout; the fixed
// width and height must be set before this call.
void ZPressureControlUI::SetControlPoints(int ctr0x, int ctr0y, int ctr1x, int ctr1y, int maxP)
{
    SetMouseEnabled(true);
    hasHandles_ =
        HandlesFromControlPoints(ctr0x, ctr0y, ctr1x, ctr1y, maxP, GetFixedWidth(), GetFixedHeight(), handles_);
    Invalidate();
}

void ZPressureControlUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    CControlUI::DoPaint(hDC, rcPaint);
    RECT overlap;
    if (!IntersectRect(&overlap, &rcPaint, &GetPos()))
        return;
    const RECT rc = GetPos();
    const RECT inner = {rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
    DrawGrid(hDC, inner.left, inner.top, inner.right, inner.bottom);
    if (!hasHandles_)
        return;

    const int w = inner.right - inner.left, h = inner.bottom - inner.top;
    // The end points are pinned to the corners of the inner area, and y grows upwards, hence the
    // subtraction from inner.bottom below.
    const POINT curve[4] = {{0, 0}, {handles_.x0, handles_.y0}, {handles_.x1, handles_.y1}, {w, h}};
    std::vector<Gdiplus::Point> vertices;
    vertices.reserve(static_cast<size_t>(w > 0 ? w + 1 : 1));
    // One vertex per pixel column, both ends included: a control 200 wide has w = 198 and gets 199
    // vertices.
    for (int x = 0; x <= w; ++x) {
        const float y = EvalPressureCurve(curve, 4, x);
        vertices.emplace_back(inner.left + x, inner.bottom - static_cast<int>(y));
    }
    {
        // The block ends the GDI+ object before plain GDI calls draw on the same device context.
        Gdiplus::Graphics graphics(hDC);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        Gdiplus::Pen pen(Gdiplus::Color(0xFF000000), 1.0f);
        if (vertices.size() > 1)
            graphics.DrawLines(&pen, vertices.data(), static_cast<INT>(vertices.size()));
    }
    FillEllipse(hDC, rc.left + handles_.x1 - kHandleRadius, rc.bottom - handles_.y1 - kHandleRadius,
                rc.left + handles_.x1 + kHandleRadius, rc.bottom - handles_.y1 + kHandleRadius, kHandleP1);
    // P0 is drawn last and lies on top where the handles overlap. The clip cuts it at the
    // control's edge: with x0 = 2 the circle would reach 3 pixels past the left side. RestoreDC
    // lifts the clip again for whatever is painted next.
    const int saved = SaveDC(hDC);
    IntersectClipRect(hDC, rc.left, rc.top, rc.right, rc.bottom);
    FillEllipse(hDC, rc.left + handles_.x0 - kHandleRadius, rc.bottom - handles_.y0 - kHandleRadius,
                rc.left + handles_.x0 + kHandleRadius, rc.bottom - handles_.y0 + kHandleRadius, kHandleP0);
    RestoreDC(hDC, saved);
}

// A press that hit no handle posts nothing, while a click on a handle posts even if it never
// moved. The size goes along because the handles are pixels and mean nothing without it.
void ZPressureControlUI::EndDrag()
{
    if (dragged_ != CurveHandle::None)
        PostCmdMsg(BusEvent::kPressureControlPointChanged, CurveHandlesEvent(handles_, GetWidth(), GetHeight()));
    dragged_ = CurveHandle::None;
}

// Sees the window's messages, not just those over this control, so it tests the position itself.
// It returns 0 and leaves bHandled alone, so other receivers still get the message. The lost-press
// check comes before the visibility check, so a drag also ends on a control hidden meanwhile.
LRESULT ZPressureControlUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    if (!GetManager())
        return 0;
    // A drag whose button-up will never come here (another window took the mouse or the
    // foreground) ends now, as a release would: the curve as dragged is reported.
    if (press_.Held() && HeldPress::IsPressLost(GetManager()->GetPaintWindow(), uMsg, wParam, lParam)) {
        if (press_.Lose(*GetManager()))
            EndDrag();
        return 0;
    }
    if (!IsVisible())
        return 0;
    // These macros keep the sign, which matters for positions left of or above the window.
    const POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const RECT rc = GetPos();
    switch (uMsg) {
    case WM_LBUTTONDOWN:
        if (press_.Press(*GetManager(), rc, pt))
            dragged_ = hasHandles_ ? HitCurveHandle(handles_, rc, pt) : CurveHandle::None;
        break;
    case WM_MOUSEMOVE:
        // Outside the square the handle stays at its last place; the drag goes on when the pointer
        // returns.
        if (!press_.Held() || !PtInRect(&rc, pt) || dragged_ == CurveHandle::None)
            break;
        DragCurveHandle(handles_, dragged_, rc, pt);
        Invalidate();
        break;
    case WM_LBUTTONUP:
        if (press_.Let(*GetManager()))
            EndDrag();
        break;
    default: break;
    }
    return 0;
}
