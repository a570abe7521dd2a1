/*
 * Converts the two curve handles between stored pressure units and control pixels, and decides
 * what a press grabs and where a drag ends. Data runs in a loop: HandlesFromControlPoints fills
 * the handles, HitCurveHandle and DragCurveHandle work on them, CurveHandlesEvent packs them with
 * the control's size, and ControlPointsFromEvent turns that back into settings. No state is kept
 * between calls, so the caller holds the handles and the grabbed one.
 */
#include "settings/pages/PressureCurveHandles.h"

#include <algorithm>
#include <cstdint>

namespace {

int Scale(int value, int full, int size)
{
    // Divides in float, since an integer division would give 0 below full: 4096 of 8191 on 300
    // pixels is 150.02, so 150.
    return static_cast<int>(static_cast<float>(value) / static_cast<float>(full) * static_cast<float>(size));
}

bool InGrabSquare(const RECT& rc, int x, int y, POINT pt)
{
    // Handle y grows upwards and window y downwards, hence the subtraction from the bottom.
    const int cx = rc.left + x, cy = rc.bottom - y;
    return pt.x >= cx - kHandleMargin && pt.x < cx + kHandleMargin && pt.y >= cy - kHandleMargin &&
           pt.y < cy + kHandleMargin;
}

bool ReadInt(const Json::Value& event, const char* name, int& out)
{
    if (!event.isObject() || !event.isMember(name) || !event[name].isInt())
        return false;
    out = event[name].asInt();
    return true;
}

}  // namespace

bool HandlesFromControlPoints(int ctr0x, int ctr0y, int ctr1x, int ctr1y, int maxP, int width, int height,
                              CurveHandles& out)
{
    if (maxP <= 0)
        return false;
    out.x0 = Scale(ctr0x, maxP, width);
    out.y0 = Scale(ctr0y, maxP, height);
    out.x1 = Scale(ctr1x, maxP, width);
    out.y1 = Scale(ctr1y, maxP, height);
    return true;
}

CurveHandle HitCurveHandle(const CurveHandles& handles, const RECT& rc, POINT pt)
{
    // P1 goes first so that it wins where both handles lie on the same spot.
    if (InGrabSquare(rc, handles.x1, handles.y1, pt))
        return CurveHandle::P1;
    if (InGrabSquare(rc, handles.x0, handles.y0, pt))
        return CurveHandle::P0;
    return CurveHandle::None;
}

void DragCurveHandle(CurveHandles& handles, CurveHandle which, const RECT& rc, POINT pt)
{
    if (which == CurveHandle::P1) {
        // The lower bound is applied last, so it wins in a control too narrow for both margins. In
        // a 300-pixel control at left 0, a point at 299 gives 295.
        const int x = std::max(std::min(static_cast<int>(pt.x), static_cast<int>(rc.right) - kHandleMargin),
                               static_cast<int>(rc.left) + kHandleMargin);
        const int y = std::max(std::min(static_cast<int>(pt.y), static_cast<int>(rc.bottom) - kHandleMargin),
                               static_cast<int>(rc.top) + kHandleMargin);
        // P1 stops at P0's x instead of pushing P0 along; equal x values are allowed.
        handles.x1 = std::max(x - static_cast<int>(rc.left), handles.x0);
        handles.y1 = rc.bottom - y;
    } else if (which == CurveHandle::P0) {
        const int x = std::max(std::min(static_cast<int>(pt.x), static_cast<int>(rc.right) - kHandleMargin),
                               static_cast<int>(rc.left));
        handles.x0 = std::min(x - static_cast<int>(rc.left), handles.x1);
        // The y is not clamped here, so the caller must pass a point inside the control.
        handles.y0 = rc.bottom - pt.y;
    }
}

Json::Value CurveHandlesEvent(const CurveHandles& handles, int width, int height)
{
    Json::Value event(Json::objectValue);
    event["Width"] = width;
    event["Height"] = height;
    event["PtX0"] = handles.x0;
    event["PtY0"] = handles.y0;
    event["PtX1"] = handles.x1;
    event["PtY1"] = handles.y1;
    return event;
}

bool ControlPointsFromEvent(const Json::Value& event, int maxP, PenSettings& settings)
{
    int width = 0, height = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // All six members are read into locals first, so a bad event leaves the settings untouched.
    if (!ReadInt(event, "Width", width) || !ReadInt(event, "Height", height) || !ReadInt(event, "PtX0", x0) ||
        !ReadInt(event, "PtY0", y0) || !ReadInt(event, "PtX1", x1) || !ReadInt(event, "PtY1", y1))
        return false;
    // The cast keeps the low 16 bits, so a maxP of 65536 becomes 0 and is refused below.
    const uint16_t full = static_cast<uint16_t>(maxP);
    if (width <= 0 || height <= 0 || full == 0)
        return false;
    const float perX = static_cast<float>(full) / static_cast<float>(width);
    const float perY = static_cast<float>(full) / static_cast<float>(height);
    // Truncation can lose a unit on the way round: 4096 of 8191 shows at pixel 150 of 300, which
    // comes back as 4095.
    settings.ctr0X = static_cast<int>(static_cast<float>(x0) * perX);
    settings.ctr0Y = static_cast<int>(static_cast<float>(y0) * perY);
    settings.ctr1X = static_cast<int>(static_cast<float>(x1) * perX);
    settings.ctr1Y = static_cast<int>(static_cast<float>(y1) * perY);
    return true;
}
