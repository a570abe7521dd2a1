/*
 * Lays out the screen thumbnails above the tablet frame and turns mouse input into changes of the
 * mapping fractions. BuildThumbnails must run before ApplyMapping, which places the screen area
 * and calls SetRotation to derive the turned tablet rectangles from the unturned frame. Press
 * picks a rectangle and an edge, Move changes that rectangle and writes its fractions through
 * StoreFractions, and Release ends the drag. Each mouse call returns a result for the owner to act
 * on; nothing here draws, captures the mouse or sets a cursor.
 */
#include "settings/pages/ScreenMappingGeometry.h"

#include "settings/ui/DrawHelpers.h"

#include <algorithm>

namespace {

// Half up by adding 0.5 and truncating, as the picture rounds its positions.
int Near(double v)
{
    return static_cast<int>(v + 0.5);
}

int Width(const RECT& r)
{
    return r.right - r.left;
}

int Height(const RECT& r)
{
    return r.bottom - r.top;
}

RECT Normalised(POINT a, POINT b)
{
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The rectangle's corners turned about (cx, cy), as a rectangle again.
RECT Turned(const RECT& r, int degrees, int cx, int cy)
{
    // Two opposite corners are enough for quarter turns, where the sides stay parallel to the
    // axes. The turn may swap which corner is upper left, so Normalised sorts them again.
    POINT a = {r.left, r.top}, b = {r.right, r.bottom};
    RotatePoint(a, degrees, 0, cx, cy, 0);
    RotatePoint(b, degrees, 0, cx, cy, 0);
    return Normalised(a, b);
}

RECT Scaled(const RECT& r, int cx, int cy, double sx, double sy)
{
    // Both edges are scaled as offsets from the centre, so rectangles scaled with the same centre
    // and factors keep their places relative to each other.
    return RECT{cx + Near((r.left - cx) * sx), cy + Near((r.top - cy) * sy), cx + Near((r.right - cx) * sx),
                cy + Near((r.bottom - cy) * sy)};
}

// The part of `whole` that the fractions cover.
RECT Part(const RECT& whole, const MappingArea& area)
{
    const int w = Width(whole), h = Height(whole);
    return RECT{whole.left + Near(area.left * w), whole.top + Near(area.top * h), whole.left + Near(area.right * w),
                whole.top + Near(area.bottom * h)};
}

// Moves a rectangle back inside the bounds without changing its size.
void PushInside(RECT& r, const RECT& bounds)
{
    // Left and top are tested first, so a rectangle larger than the bounds ends up aligned to
    // their left or top edge and sticks out on the other side.
    if (r.left < bounds.left)
        OffsetRect(&r, bounds.left - r.left, 0);
    else if (r.right > bounds.right)
        OffsetRect(&r, bounds.right - r.right, 0);
    if (r.top < bounds.top)
        OffsetRect(&r, 0, bounds.top - r.top);
    else if (r.bottom > bounds.bottom)
        OffsetRect(&r, 0, bounds.bottom - r.bottom);
}

bool Inside(const RECT& r, POINT pt)
{
    return PtInRect(&r, pt) != FALSE;
}

}  // namespace

void ScreenMappingGeometry::LayoutFrame(const MappingFrameSource& source)
{
    // The layout takes precedence over the picture; with neither, the frame keeps its previous
    // width, at first kInitialFrameWidth. A layout of 1600 x 1000 gives 200 * 1600 / 1000 = 320.
    if (source.hasLayout && source.layoutWidth > 0 && source.layoutHeight > 0)
        frameWidth_ = kFrameHeight * source.layoutWidth / source.layoutHeight;
    else if (source.pictureWidth > 0 && source.pictureHeight > 0)
        frameWidth_ = kFrameHeight * source.pictureWidth / source.pictureHeight;
    frame_.left = control_.left + (Width(control_) - frameWidth_) / 2;
    frame_.right = frame_.left + frameWidth_;
    frame_.bottom = control_.bottom - 1;
    frame_.top = frame_.bottom - kFrameHeight;
    if (source.hasLayout && source.layoutWidth > 0 && source.layoutHeight > 0) {
        const RECT& wa = source.layoutWorkArea;
        // Multiplying before dividing keeps the integer result from collapsing to 0: a work area
        // starting at 100 of 1600 lies 100 * 320 / 1600 = 20 pixels into a 320-pixel frame.
        workArea_.left = frame_.left + wa.left * frameWidth_ / source.layoutWidth;
        workArea_.right = frame_.left + wa.right * frameWidth_ / source.layoutWidth;
        workArea_.top = frame_.top + wa.top * kFrameHeight / source.layoutHeight;
        workArea_.bottom = frame_.top + wa.bottom * kFrameHeight / source.layoutHeight;
    } else {
        // Without a layout the whole picture is the tablet's surface.
        workArea_ = frame_;
    }
}

void ScreenMappingGeometry::BuildThumbnails(const std::vector<RECT>& displays, const MappingFrameSource& source)
{
    // Cleared first, so every early return below leaves no thumbnails rather than old ones.
    thumbnails_.clear();
    if (Width(control_) <= 0 || Height(control_) <= 0)
        return;
    // The frame is laid out even without displays, so the tablet's place is known when there is no
    // screen to show.
    LayoutFrame(source);
    if (displays.empty())
        return;

    // The desktop's bounding box, with the origin always inside it.
    RECT box = {0, 0, 0, 0};
    for (const RECT& d : displays) {
        box.left = std::min(box.left, d.left);
        box.top = std::min(box.top, d.top);
        box.right = std::max(box.right, d.right);
        box.bottom = std::max(box.bottom, d.bottom);
    }
    const int boxWidth = Width(box), boxHeight = Height(box);
    if (boxWidth <= 0 || boxHeight <= 0)
        return;

    // The height left above the frame, less a gap of 10, is tried first; if the desktop is then
    // too wide, the width less 20 decides. With a control of 800 x 500 and a desktop of 3840 x
    // 1080, h is 290 and w 1031, so w becomes 780 and h 219.
    int h = Height(control_) - kFrameHeight - 10;
    int w = h * boxWidth / boxHeight;
    if (w > Width(control_) - 20) {
        w = Width(control_) - 20;
        h = w * boxHeight / boxWidth;
    }
    const int areaLeft = control_.left + (Width(control_) - w) / 2;
    const int areaTop = control_.top;
    const double scale = static_cast<double>(w) / boxWidth;
    for (const RECT& d : displays) {
        // Subtracting the box's origin brings displays with negative coordinates into the area.
        // Both edges go through the same formula, so displays that touch on the desktop share an
        // edge here: at x 1920 and scale 780 / 3840 both lie at 390.
        thumbnails_.push_back(RECT{areaLeft + static_cast<int>((d.left - box.left) * scale),
                                   areaTop + static_cast<int>((d.top - box.top) * scale),
                                   areaLeft + static_cast<int>((d.right - box.left) * scale),
                                   areaTop + static_cast<int>((d.bottom - box.top) * scale)});
    }
}

void ScreenMappingGeometry::ApplyMapping()
{
    if (thumbnails_.empty())
        return;
    const int n = mapping.screenNum;
    // Only the shown selection falls back to 0; the record keeps its own screenNum.
    selectedScreen_ = n >= 0 && n < static_cast<int>(thumbnails_.size()) ? n : 0;
    screenRect_ = Part(thumbnails_[selectedScreen_], mapping.screenArea);
    SetRotation(mapping.rotateAngle);
}

void ScreenMappingGeometry::SetRotation(int degrees)
{
    rotation_ = degrees;
    // Everything starts again from the unturned frame and work area, so repeated calls don't add
    // up their angles. The angle is not written to the record.
    const int cx = (frame_.left + frame_.right) / 2, cy = (frame_.top + frame_.bottom) / 2;
    pictureBox_ = Turned(frame_, -degrees, cx, cy);
    workBox_ = Turned(workArea_, -degrees, cx, cy);
    // The fractions belong to the unturned tablet, so the area is cut out first and turned
    // afterwards.
    tabletRect_ = Turned(Part(workArea_, mapping.tabletArea), -degrees, cx, cy);

    // The turned picture keeps its proportions and takes the frame's height.
    const int bw = Width(pictureBox_), bh = Height(pictureBox_);
    if (bw <= 0 || bh <= 0)
        return;
    // One centre and one pair of factors serve all three rectangles, which keeps them aligned. A
    // 320 x 200 frame turned by 90 becomes 200 x 320; sy is 200 / 320 = 0.625, and the width 200 *
    // 200 / 320 = 125 gives sx 0.625.
    const int bx = (pictureBox_.left + pictureBox_.right) / 2, by = (pictureBox_.top + pictureBox_.bottom) / 2;
    const double sy = static_cast<double>(kFrameHeight) / bh;
    const double sx = static_cast<double>(bw * kFrameHeight / bh) / bw;
    pictureBox_ = Scaled(pictureBox_, bx, by, sx, sy);
    workBox_ = Scaled(workBox_, bx, by, sx, sy);
    tabletRect_ = Scaled(tabletRect_, bx, by, sx, sy);
}

MappingCursor ScreenMappingGeometry::CursorOf(int grip) const
{
    switch (grip) {
    case kEdgeTop:
    case kEdgeBottom: return MappingCursor::SizeNS;
    case kEdgeLeft:
    case kEdgeRight: return MappingCursor::SizeWE;
    case kEdgeInside: return MappingCursor::Move;
    default: return MappingCursor::Unchanged;
    }
}

MappingMouseResult ScreenMappingGeometry::Press(POINT pt)
{
    MappingMouseResult result;
    if (!Inside(control_, pt) || thumbnails_.empty())
        return result;
    pressed_ = true;
    last_ = pt;
    // The screen area is tested first and wins over the tablet area.
    selected_ = Inside(screenRect_, pt)   ? MappingRect::Screen
                : Inside(tabletRect_, pt) ? MappingRect::Tablet
                                          : MappingRect::None;
    grip_ = -1;
    // A click beside both areas may choose another screen. It is only reported: the selection
    // changes when the owner updates the record and calls ApplyMapping.
    if (selected_ == MappingRect::None) {
        for (size_t i = 0; i < thumbnails_.size(); ++i) {
            if (Inside(thumbnails_[i], pt)) {
                if (static_cast<int>(i) != selectedScreen_) {
                    result.event = MappingEvent::SelectedScreenChanged;
                    result.screen = static_cast<int>(i);
                }
                break;
            }
        }
        return result;
    }
    // The edge is fixed at the press, so the drag keeps it even when the pointer leaves that edge.
    grip_ = RectEdgeHit(selected_ == MappingRect::Screen ? screenRect_ : tabletRect_, pt.x, pt.y);
    result.cursor = CursorOf(grip_);
    result.capture = true;
    return result;
}

MappingMouseResult ScreenMappingGeometry::Move(POINT pt)
{
    MappingMouseResult result;
    // Negative coordinates are ignored even during a drag; other points outside the control count
    // only while pressed and are clamped to its border.
    if (pt.x < 0 || pt.y < 0 || (!pressed_ && !Inside(control_, pt)))
        return result;
    pt.x = std::max(control_.left, std::min(pt.x, control_.right));
    pt.y = std::max(control_.top, std::min(pt.y, control_.bottom));

    if (pressed_)
        result.cursor = CursorOf(grip_);
    else if (Inside(screenRect_, pt))
        result.cursor = CursorOf(RectEdgeHit(screenRect_, pt.x, pt.y));
    else if (Inside(tabletRect_, pt))
        result.cursor = CursorOf(RectEdgeHit(tabletRect_, pt.x, pt.y));

    if (!pressed_ || selected_ == MappingRect::None)
        return result;
    // The thumbnails can be cleared or rebuilt during a drag, so the index is checked before it is
    // used for the bounds.
    if (selected_ == MappingRect::Screen &&
        (selectedScreen_ < 0 || selectedScreen_ >= static_cast<int>(thumbnails_.size())))
        return result;
    RECT& r = selected_ == MappingRect::Screen ? screenRect_ : tabletRect_;
    // Tablet drags are bounded by the turned work area, because tabletRect_ is turned as well.
    const RECT bounds = selected_ == MappingRect::Screen ? thumbnails_[selectedScreen_] : workBox_;
    switch (grip_) {
    // An edge follows the pointer but stops kMinAreaSize before the opposite one: with right at
    // 100, a pointer at 98 puts left at 95.
    case kEdgeLeft: r.left = std::min(pt.x, r.right - kMinAreaSize); break;
    case kEdgeRight: r.right = std::max(pt.x, r.left + kMinAreaSize); break;
    case kEdgeTop: r.top = std::min(pt.y, r.bottom - kMinAreaSize); break;
    case kEdgeBottom: r.bottom = std::max(pt.y, r.top + kMinAreaSize); break;
    case kEdgeInside:
        OffsetRect(&r, pt.x - last_.x, pt.y - last_.y);
        // The last point advances even when PushInside holds the rectangle back, so it moves off
        // the border as soon as the pointer turns round.
        last_ = pt;
        PushInside(r, bounds);
        break;
    default: break;
    }
    // The edge cases above don't check the bounds, so the result is clipped here before its
    // fractions are taken.
    r.left = std::max(r.left, bounds.left);
    r.top = std::max(r.top, bounds.top);
    r.right = std::min(r.right, bounds.right);
    r.bottom = std::min(r.bottom, bounds.bottom);
    StoreFractions(selected_);

    result.event = MappingEvent::TabletMapAreaChanged;
    result.buttonUp = false;
    result.rect = selected_;
    result.repaint = true;
    // Lets Release report the end of a real drag and stay silent after a mere click.
    moved_ = true;
    return result;
}

void ScreenMappingGeometry::StoreFractions(MappingRect which)
{
    const RECT& r = which == MappingRect::Screen ? screenRect_ : tabletRect_;
    const RECT& bounds = which == MappingRect::Screen ? thumbnails_[selectedScreen_] : workBox_;
    const float bw = static_cast<float>(Width(bounds)), bh = static_cast<float>(Height(bounds));
    if (bw <= 0.0f || bh <= 0.0f)
        return;
    const float fl = (r.left - bounds.left) / bw, fr = (r.right - bounds.left) / bw;
    const float ft = (r.top - bounds.top) / bh, fb = (r.bottom - bounds.top) / bh;
    if (which == MappingRect::Screen) {
        mapping.screenArea = MappingArea{fl, fr, ft, fb};
        return;
    }
    MappingArea a;  // left, right, top, bottom on the unturned tablet
    // The fractions were measured on the turned picture and are mapped back to the tablet's own
    // orientation. At 90, a turned area with left 0, right 0.5, top 0.25 and bottom 1 becomes left
    // 0.25, right 1, top 0.5 and bottom 1. Angles other than 90, 180 and 270 are stored as
    // measured.
    switch (rotation_) {
    case 90: a = MappingArea{ft, fb, 1.0f - fr, 1.0f - fl}; break;
    case 180: a = MappingArea{1.0f - fr, 1.0f - fl, 1.0f - fb, 1.0f - ft}; break;
    case 270: a = MappingArea{1.0f - fb, 1.0f - ft, fl, fr}; break;
    default: a = MappingArea{fl, fr, ft, fb}; break;
    }
    // Snaps values next to the border, such as 0.0004 or 0.9996, to exactly 0 or 1, so a full area
    // is stored as full despite rounding.
    if (a.left < 0.001f)
        a.left = 0.0f;
    if (a.top < 0.001f)
        a.top = 0.0f;
    if (a.right > 0.999f)
        a.right = 1.0f;
    if (a.bottom > 0.999f)
        a.bottom = 1.0f;
    mapping.tabletArea = a;
}

MappingMouseResult ScreenMappingGeometry::Release()
{
    MappingMouseResult result;
    // Move has already stored the fractions; this event only marks the end of the drag.
    if (pressed_ && selected_ != MappingRect::None && moved_) {
        result.event = MappingEvent::TabletMapAreaChanged;
        result.buttonUp = true;
        result.rect = selected_;
    }
    selected_ = MappingRect::None;
    pressed_ = false;
    moved_ = false;
    result.releaseCapture = true;
    return result;
}
