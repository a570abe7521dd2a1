/*
 * Converts a pen point, given as fractions u and v of a mapped area, into the coordinates each
 * output expects. The functions keep no state; the WinTab conversion takes the mouse point
 * computed beforehand and uses it in all modes but Monitor.
 */
#include "driver/output/OutputGeometry.h"

#include "driver/road/PenMapping.h"

namespace {

int TruncFloat(float value)
{
    return TruncToInt(static_cast<double>(value));
}

}  // namespace

void ComputeVirtualPenPosition(const RECT& dm, float u, float v, uint16_t& x, uint16_t& y)
{
    const float fx = static_cast<float>(dm.right - dm.left) * u + static_cast<float>(dm.left);
    const float fy = static_cast<float>(dm.bottom - dm.top) * v + static_cast<float>(dm.top);
    // For an area from 0 to 1920, u = 0.5 gives 960 and is stored as 480.
    x = static_cast<uint16_t>(TruncFloat(fx) / 2);
    y = static_cast<uint16_t>(TruncFloat(fy) / 2);
}

POINT ComputeMouseEventPoint(const RECT& mm, float u, float v)
{
    const float px = static_cast<float>(mm.right - mm.left) * u;
    const float py = static_cast<float>(mm.bottom - mm.top) * v;
    POINT p;
    // Only the offset inside the area is rounded, and the edge is added afterwards, so areas with
    // a negative left edge round the same way: an offset of 960.5 becomes 961.
    p.x = mm.left + TruncToInt(static_cast<double>(px) + 0.5);
    p.y = mm.top + TruncToInt(static_cast<double>(py) + 0.5);
    return p;
}

DWORD MouseEventFlags(bool touching, int previousPressure)
{
    DWORD flags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    // The previous pressure turns a level into an edge: pressures 0, 500, 480, 0 give left down,
    // move, left up.
    if (touching)
        flags |= previousPressure == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_MOVE;
    else
        flags |= previousPressure != 0 ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_MOVE;
    return flags;
}

void ComputeWinTabPosition(WinTabMapMode mapMode, const TabletGeometry& g, float u, float v, POINT mouse,
                           WinTabSample& sample)
{
    switch (mapMode) {
    case WinTabMapMode::Monitor: {
        const RECT& sa = g.screenArea;
        const int width = g.monitorBounds.right - g.monitorBounds.left;
        const int height = g.monitorBounds.bottom - g.monitorBounds.top;
        sample.x = sa.left + TruncFloat(static_cast<float>(sa.right - sa.left) * u);
        // Y is flipped to grow upwards: with a height of 1080 and a full-height area from 0, v =
        // 0.25 gives 1080 - 270 = 810.
        sample.y = height - (sa.top + TruncFloat(static_cast<float>(sa.bottom - sa.top) * v));
        sample.extentX = width;
        sample.extentY = height;
        break;
    }
    case WinTabMapMode::Dpi: {
        // A zero scale would divide by zero; such a monitor counts as unscaled.
        const float scale = g.scale > 0.0f ? g.scale : 1.0f;
        sample.x = TruncFloat(static_cast<float>(mouse.x) / scale);
        // A mouse y of 300 at scale 1.5 becomes 200, then 65335.
        sample.y = TruncToInt(65535.0 - static_cast<double>(static_cast<float>(mouse.y) / scale));
        sample.extentX = 65535;
        sample.extentY = 65535;
        break;
    }
    default:
        sample.x = mouse.x;
        sample.y = 65535 - mouse.y;
        sample.extentX = 65535;
        sample.extentY = 65535;
        break;
    }
}
