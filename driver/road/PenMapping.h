#pragma once
// Pen mapping and calibration as plain functions on values: the mapped screen area in
// 0..65535 units of the display or monitor bounds and in pixels, the pen-display
// calibration, the on-screen soft-key strip, and the position of a pen point as
// normalised 0..1 coordinates on the mapped area (tablet area, relative movement,
// rotation). Nothing here allocates per pen point; products that can pass 32 bits are
// done in 64 bits.
#include <windows.h>

#include "driver/road/PenRoad.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Conversion to int toward zero, saturating at the int range (NaN gives 0).
int TruncToInt(double value);

// The part of `bounds` that `target` covers, in 0..65535 units of the bounds, narrowed
// to the fractions `f` of it. Bounds of zero (or negative) width or height give an
// empty area (0, 0, 0, 0).
RECT ComputeMapArea(const RECT& target, const RECT& bounds, const AreaFractions& f);
// The fractions `f` of a display rectangle, in pixels.
RECT ComputeScreenArea(const RECT& display, const AreaFractions& f);

// Desktop map area for the virtual pen device: display `screenNum` (0 when out of
// range) of the display list within the displays' bounds. Also gives the display
// rectangle (zero when there is no display) and the bounds.
RECT ComputeDesktopMapArea(const std::vector<DisplayInfo>& displays, int screenNum, const AreaFractions& f,
                           RECT& displayRect, RECT& displayBounds);
// Monitor map area for mouse events and WinTab: monitor `screenNum` (0 when out of
// range) within the monitors' bounds. Also gives the monitor rectangle and the bounds.
RECT ComputeMonitorMapArea(const std::vector<MonitorInfo>& monitors, int screenNum, const AreaFractions& f,
                           RECT& monitorRect, RECT& monitorBounds);
// All of the tablet's geometry from the screens: both map areas, the rectangles, the
// screen area in pixels and the primary monitor's scale (1.0 without a primary).
void ComputeTabletGeometry(IScreenSource& screens, int screenNum, const AreaFractions& screenMapArea,
                           TabletGeometry& out);

// ---- calibration -----------------------------------------------------------------------

// Pen displays are the models whose RD code starts with "M" or "m".
bool IsPenDisplayRdCode(const std::wstring& rdCode);
// x' = (p0 x + p1 y + p2 + h) / p6, y' = (p3 x + p4 y + p5 + h) / p6 with h = p6 / 2,
// 64-bit, truncated toward zero. Applied only with exactly 7 parameters, p6 != 0 and a
// pen display; a result that turns a non-negative coordinate negative keeps the point
// as it was. True when the point was changed.
bool ApplyCalibration(const std::vector<int>& params, bool penDisplay, int& x, int& y);

// ---- soft keys --------------------------------------------------------------------------

// Index of the soft key under a tablet point, -1 when none (no layout, maxX or maxY
// of 0, or outside every key; left/top inclusive, right/bottom exclusive).
int HitTestLayoutKey(const LayoutGeometry& layout, int maxX, int maxY, int x, int y);

struct SoftKeyHit {
    bool consumed = false;  // the point lies on the strip and goes no further
    int fireIndex = -1;     // the soft key to fire (the pen was lifted over it), or -1
};
// The soft-key strip step: over a key, the key fires when the last pressure seen on
// the strip was above 0 and this one is 0; the pressure is then remembered in
// `lastStripPressure` (which changes only over a key). Off the strip, or with the
// strip disabled, nothing happens.
SoftKeyHit HitSoftKeys(bool enableSKey, const LayoutGeometry& layout, int maxX, int maxY, const PenSample& sample,
                       std::atomic<int>& lastStripPressure);

// ---- position -----------------------------------------------------------------------------

// The active tablet area in tablet units.
struct TabletLimits {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
// l = trunc(maxX Left), t = trunc(maxY Top), r = trunc(maxX Right), b = trunc(maxY Bottom);
// with the strip enabled and a layout, the top starts below the strip:
// t = max(t, maxY c / h), c = bottom of the first soft key - work-area top (0 without
// soft keys), h = work-area height (1 when 0).
TabletLimits ComputeTabletLimits(const AreaFractions& tabletArea, int maxX, int maxY, bool enableSKey,
                                 const LayoutGeometry& layout);

struct PenMapSettings {
    TabletLimits limits;
    int rotateAngle = 0;
    int mouseSpeed = 0;
    bool relativeMode = false;
};

// The relative-mode anchor (last raw point) and the pointer position in tablet units.
struct RelativeState {
    POINT anchor = {0, 0};
    POINT position = {0, 0};
};

// Maps a pen point: relative movement (speed s in 1..20 scales by s / 10), clamp to the
// tablet area (stored as the relative position), normalise to 0..1 (0 for an empty
// range) and rotate by 90, 180 or 270 degrees, turning the sample's tilt with it.
void MapPenPoint(const PenMapSettings& settings, RelativeState& state, PenSample& sample, float& u, float& v);

// -tilt, saturating (-(-128) gives 127).
int8_t NegateTilt(int8_t tilt);
