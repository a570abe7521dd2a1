#include "driver/road/PenMapping.h"

#include "driver/road/DisplayHelpers.h"

#include <algorithm>
#include <climits>
#include <cmath>

int TruncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

namespace {

int ClampToInt(int64_t value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// trunc(f x) with the product in single precision.
int FractionOf(float f, int64_t span)
{
    return TruncToInt(static_cast<double>(f * static_cast<float>(span)));
}

RECT ApplyFractions(int64_t left, int64_t top, int64_t right, int64_t bottom, const AreaFractions& f)
{
    RECT r;
    r.left = ClampToInt(left + FractionOf(f.left, right - left));
    r.top = ClampToInt(top + FractionOf(f.top, bottom - top));
    r.right = ClampToInt(left + FractionOf(f.right, right - left));
    r.bottom = ClampToInt(top + FractionOf(f.bottom, bottom - top));
    return r;
}

}  // namespace

RECT ComputeMapArea(const RECT& target, const RECT& bounds, const AreaFractions& f)
{
    const int64_t w = static_cast<int64_t>(bounds.right) - bounds.left;
    const int64_t h = static_cast<int64_t>(bounds.bottom) - bounds.top;
    if (w <= 0 || h <= 0)
        return RECT{0, 0, 0, 0};
    const int64_t l0 = (static_cast<int64_t>(target.left) - bounds.left) * 65535 / w;
    const int64_t t0 = (static_cast<int64_t>(target.top) - bounds.top) * 65535 / h;
    const int64_t r0 = (static_cast<int64_t>(target.right) - bounds.left) * 65535 / w;
    const int64_t b0 = (static_cast<int64_t>(target.bottom) - bounds.top) * 65535 / h;
    return ApplyFractions(l0, t0, r0, b0, f);
}

RECT ComputeScreenArea(const RECT& display, const AreaFractions& f)
{
    return ApplyFractions(display.left, display.top, display.right, display.bottom, f);
}

RECT ComputeDesktopMapArea(const std::vector<DisplayInfo>& displays, int screenNum, const AreaFractions& f,
                           RECT& displayRect, RECT& displayBounds)
{
    const int n = SelectScreenIndex(screenNum, static_cast<int>(displays.size()));
    displayRect = RECT{0, 0, 0, 0};
    DisplayInfo d;
    if (GetDisplayByIndex(displays, n, d))
        displayRect = RECT{d.x, d.y, ClampToInt(static_cast<int64_t>(d.x) + d.width),
                           ClampToInt(static_cast<int64_t>(d.y) + d.height)};
    displayBounds = GetDisplayBounds(displays);
    return ComputeMapArea(displayRect, displayBounds, f);
}

RECT ComputeMonitorMapArea(const std::vector<MonitorInfo>& monitors, int screenNum, const AreaFractions& f,
                           RECT& monitorRect, RECT& monitorBounds)
{
    const int n = SelectScreenIndex(screenNum, static_cast<int>(monitors.size()));
    monitorRect = RECT{0, 0, 0, 0};
    MonitorInfo m;
    if (GetMonitorByIndex(monitors, n, m))
        monitorRect = m.monitorRect;
    monitorBounds = GetMonitorBounds(monitors);
    return ComputeMapArea(monitorRect, monitorBounds, f);
}

void ComputeTabletGeometry(IScreenSource& screens, int screenNum, const AreaFractions& screenMapArea,
                           TabletGeometry& out)
{
    std::vector<DisplayInfo> displays;
    screens.ListDisplays(displays);
    out.desktopMapArea = ComputeDesktopMapArea(displays, screenNum, screenMapArea, out.displayRect, out.displayBounds);

    std::vector<MonitorInfo> monitors;
    screens.ListMonitors(monitors);
    out.monitorMapArea = ComputeMonitorMapArea(monitors, screenNum, screenMapArea, out.monitorRect, out.monitorBounds);
    MonitorInfo primary;
    out.scale = GetPrimaryMonitor(monitors, primary) ? screens.MonitorScale(primary) : 1.0f;

    out.screenArea = ComputeScreenArea(out.displayRect, screenMapArea);
}

// ---- calibration -----------------------------------------------------------------------

bool IsPenDisplayRdCode(const std::wstring& rdCode)
{
    return !rdCode.empty() && (rdCode[0] == L'M' || rdCode[0] == L'm');
}

bool ApplyCalibration(const std::vector<int>& params, bool penDisplay, int& x, int& y)
{
    if (!penDisplay || params.size() != 7 || params[6] == 0)
        return false;
    const int64_t p6 = params[6];
    const int64_t h = p6 / 2;
    const int64_t nx = (static_cast<int64_t>(params[0]) * x + static_cast<int64_t>(params[1]) * y + params[2] + h) / p6;
    const int64_t ny = (static_cast<int64_t>(params[3]) * x + static_cast<int64_t>(params[4]) * y + params[5] + h) / p6;
    if ((nx < 0 && x >= 0) || (ny < 0 && y >= 0))
        return false;
    x = ClampToInt(nx);
    y = ClampToInt(ny);
    return true;
}

// ---- soft keys --------------------------------------------------------------------------

int HitTestLayoutKey(const LayoutGeometry& layout, int maxX, int maxY, int x, int y)
{
    if (!layout.valid || maxX == 0 || maxY == 0)
        return -1;
    const RECT& wa = layout.workArea;
    const int64_t lx = static_cast<int64_t>(x) * (static_cast<int64_t>(wa.right) - wa.left) / maxX + wa.left;
    const int64_t ly = static_cast<int64_t>(y) * (static_cast<int64_t>(wa.bottom) - wa.top) / maxY + wa.top;
    for (size_t i = 0; i < layout.softKeys.size(); ++i) {
        const RECT& k = layout.softKeys[i];
        if (lx >= k.left && lx < k.right && ly >= k.top && ly < k.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

SoftKeyHit HitSoftKeys(bool enableSKey, const LayoutGeometry& layout, int maxX, int maxY, const PenSample& sample,
                       std::atomic<int>& lastStripPressure)
{
    SoftKeyHit hit;
    if (!enableSKey)
        return hit;
    const int k = HitTestLayoutKey(layout, maxX, maxY, sample.x, sample.y);
    if (k < 0)
        return hit;
    const int last = lastStripPressure.exchange(sample.pressure);
    if (last > 0 && sample.pressure == 0)
        hit.fireIndex = k;
    hit.consumed = true;
    return hit;
}

// ---- position -----------------------------------------------------------------------------

TabletLimits ComputeTabletLimits(const AreaFractions& tabletArea, int maxX, int maxY, bool enableSKey,
                                 const LayoutGeometry& layout)
{
    TabletLimits lim;
    lim.left = FractionOf(tabletArea.left, maxX);
    lim.top = FractionOf(tabletArea.top, maxY);
    lim.right = FractionOf(tabletArea.right, maxX);
    lim.bottom = FractionOf(tabletArea.bottom, maxY);
    if (enableSKey && layout.valid) {
        int64_t h = static_cast<int64_t>(layout.workArea.bottom) - layout.workArea.top;
        if (h == 0)
            h = 1;
        const int64_t c =
            layout.softKeys.empty() ? 0 : static_cast<int64_t>(layout.softKeys[0].bottom) - layout.workArea.top;
        lim.top = std::max(lim.top, ClampToInt(static_cast<int64_t>(maxY) * c / h));
    }
    return lim;
}

int8_t NegateTilt(int8_t tilt)
{
    return tilt == INT8_MIN ? INT8_MAX : static_cast<int8_t>(-tilt);
}

void MapPenPoint(const PenMapSettings& settings, RelativeState& state, PenSample& sample, float& u, float& v)
{
    int64_t X = sample.x;
    int64_t Y = sample.y;
    if (settings.relativeMode) {
        int64_t dx = static_cast<int64_t>(sample.x) - state.anchor.x;
        int64_t dy = static_cast<int64_t>(sample.y) - state.anchor.y;
        state.anchor.x = sample.x;
        state.anchor.y = sample.y;
        const int s = settings.mouseSpeed;
        if (s >= 1 && s <= 20) {
            dx = s * dx / 10;
            dy = s * dy / 10;
        }
        X = state.position.x + dx;
        Y = state.position.y + dy;
    }
    const TabletLimits& lim = settings.limits;
    if (X < lim.left)
        X = lim.left;
    if (X > lim.right)
        X = lim.right;
    if (Y < lim.top)
        Y = lim.top;
    if (Y > lim.bottom)
        Y = lim.bottom;
    state.position.x = ClampToInt(X);
    state.position.y = ClampToInt(Y);

    const int64_t w = static_cast<int64_t>(lim.right) - lim.left;
    const int64_t h = static_cast<int64_t>(lim.bottom) - lim.top;
    const float fx = w != 0 ? static_cast<float>(X - lim.left) / static_cast<float>(w) : 0.0f;
    const float fy = h != 0 ? static_cast<float>(Y - lim.top) / static_cast<float>(h) : 0.0f;

    const int8_t tx = sample.tiltX;
    const int8_t ty = sample.tiltY;
    switch (settings.rotateAngle) {
    case kRotate90:
        u = 1.0f - fy;
        v = fx;
        sample.tiltX = ty;
        sample.tiltY = NegateTilt(tx);
        break;
    case kRotate180:
        u = 1.0f - fx;
        v = 1.0f - fy;
        sample.tiltX = NegateTilt(tx);
        sample.tiltY = NegateTilt(ty);
        break;
    case kRotate270:
        u = fy;
        v = 1.0f - fx;
        sample.tiltX = NegateTilt(ty);
        sample.tiltY = tx;
        break;
    default:
        u = fx;
        v = fy;
        break;
    }
}
