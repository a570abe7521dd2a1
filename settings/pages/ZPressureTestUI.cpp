/*
 * Lets the user draw test strokes whose width follows the pen pressure. Mouse moves during a press
 * go through MessageHandler to AddStrokePoint, which draws short Bezier pieces into the off-screen
 * canvas_ and invalidates just their area; DoPaint copies from that canvas. SetPenPressure changes
 * the shared pen between pieces, so ink already drawn keeps its width. canvas_ is null until
 * SetPos gives the control a size, and its users check for that.
 */
#include "settings/pages/ZPressureTestUI.h"

#include "settings/pages/PressureReadout.h"

#include <windowsx.h>

#include <cmath>

namespace {
const DWORD kPenColour = 0xFFA349A4;
// Five points must be waiting before a piece is drawn from the oldest four, so the ink trails the
// pointer by one point and a stroke of fewer than five moves leaves no mark.
const size_t kStrokeWindow = 5;
}  // namespace

ZPressureTestUI::ZPressureTestUI()
{
    // GDI+ must be started before this control is constructed. Round caps and joins let
    // neighbouring pieces of different widths run into each other.
    pen_.reset(new Gdiplus::Pen(Gdiplus::Color(kPenColour), 1.0f));
    pen_->SetStartCap(Gdiplus::LineCapRound);
    pen_->SetEndCap(Gdiplus::LineCapRound);
    pen_->SetLineJoin(Gdiplus::LineJoinRound);
}

ZPressureTestUI::~ZPressureTestUI() {}

void ZPressureTestUI::DoInit()
{
    registration_.Follow(GetManager());
}

bool ZPressureTestUI::SetPenPressure(unsigned pressure)
{
    if (pressure == lastPressure_)
        return false;
    lastPressure_ = pressure;
    pen_->SetWidth(PressurePenWidth(pressure));
    return true;
}

float ZPressureTestUI::PenWidth() const
{
    return pen_->GetWidth();
}

// Every call makes a new surface, even for an unchanged size, so the drawing is lost.
void ZPressureTestUI::SetPos(RECT rc, bool needInvalidate)
{
    CControlUI::SetPos(rc, needInvalidate);
    const int w = GetWidth(), h = GetHeight();
    canvas_.reset();
    if (w > 0 && h > 0) {
        canvas_.reset(new CanvasSurface(w, h));
        if (!canvas_->Valid())
            canvas_.reset();
    }
}

void ZPressureTestUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    CControlUI::DoPaint(hDC, rcPaint);
    RECT overlap;
    if (!canvas_ || !IntersectRect(&overlap, &rcPaint, &GetPos()))
        return;
    // Window coordinates become canvas coordinates: with the control at x = 100, a repaint from
    // 120 to 130 copies columns 20 to 30.
    OffsetRect(&overlap, -GetX(), -GetY());
    canvas_->Draw(hDC, GetX(), GetY(), overlap);
}

void ZPressureTestUI::Clear()
{
    if (canvas_)
        canvas_->Fill(GetBkColor());
    Invalidate();
}

// Expects pt relative to the control's corner, as the canvas is; the caller subtracts the
// position.
void ZPressureTestUI::AddStrokePoint(POINT pt)
{
    if (!press_.Held() || !canvas_)
        return;
    recent_.emplace_back(pt.x, pt.y);
    if (recent_.size() < kStrokeWindow)
        return;
    Gdiplus::GraphicsPath path;
    path.AddBezier(recent_[0], recent_[1], recent_[2], recent_[3]);
    path.Flatten(nullptr, 2.0f);
    {
        Gdiplus::Graphics graphics(canvas_->Bitmap());
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        graphics.DrawPath(pen_.get(), &path);
    }
    // Only the oldest point goes. After points 1 to 4, the next piece uses 2 to 5, so consecutive
    // pieces overlap and the line stays closed.
    recent_.pop_front();
    InvalidateSegment(path);
}

void ZPressureTestUI::InvalidateSegment(const Gdiplus::GraphicsPath& segment)
{
    // Only the new segment is repainted: its outline with the pen's width, plus the
    // anti-aliased rim.
    Gdiplus::RectF bounds;
    if (segment.GetBounds(&bounds, nullptr, pen_.get()) != Gdiplus::Ok) {
        Invalidate();
        return;
    }
    const int rim = 2;
    // Rounded outwards: bounds from 10.4 to 15.6 become 8 to 18 with the rim.
    RECT rc = {static_cast<LONG>(std::floor(bounds.X)) - rim, static_cast<LONG>(std::floor(bounds.Y)) - rim,
               static_cast<LONG>(std::ceil(bounds.X + bounds.Width)) + rim,
               static_cast<LONG>(std::ceil(bounds.Y + bounds.Height)) + rim};
    OffsetRect(&rc, GetX(), GetY());
    Invalidate(rc);
}

LRESULT ZPressureTestUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    if (!GetManager())
        return 0;
    // A stroke whose button-up will never come here ends now.
    if (press_.Held() && HeldPress::IsPressLost(GetManager()->GetPaintWindow(), uMsg, wParam, lParam)) {
        press_.Lose(*GetManager());
        return 0;
    }
    if (!IsVisible())
        return 0;
    const POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const RECT rc = GetPos();
    switch (uMsg) {
    case WM_LBUTTONDOWN: press_.Press(*GetManager(), rc, pt); break;
    case WM_MOUSEMOVE:
        if (!PtInRect(&rc, pt))
            break;
        // A move without a press empties the window, so the next stroke doesn't begin with points
        // of the previous one.
        if (!press_.Held())
            recent_.clear();
        else
            AddStrokePoint(POINT{pt.x - rc.left, pt.y - rc.top});
        break;
    case WM_LBUTTONUP: press_.Let(*GetManager()); break;
    default: break;
    }
    return 0;
}
