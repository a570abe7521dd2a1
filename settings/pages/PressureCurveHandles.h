#pragma once
// The arithmetic of the pressure-curve editor: its two handles P0 and P1 in pixels, how
// stored control points become handles and handles stored control points, which handle a
// press grabs and where a drag may move it. The editor control and the pen page use it;
// nothing here touches a window.
//
// Handles are pixel offsets inside the control: x from its left edge, y from its bottom
// edge upwards. The editor keeps x0 <= x1, keeps P1 at least kHandleMargin pixels inside
// every edge, and lets P0 reach the left edge and the full height.
#include "settings/core/KeySettings.h"

#include <windows.h>

#include <json/json.h>

struct CurveHandles {
    int x0 = 0, y0 = 0;  // P0
    int x1 = 0, y1 = 0;  // P1
};

enum class CurveHandle { None = -1, P0 = 0, P1 = 1 };

constexpr int kHandleMargin = 5;  // half the grab square, and P1's distance from the edges

// Stored control points (pressure units 0 .. maxP) as handles of a width x height control:
// trunc(ctr / maxP * size) in single precision. False, leaving `out` alone, without a
// full pressure (maxP <= 0: no device).
bool HandlesFromControlPoints(int ctr0x, int ctr0y, int ctr1x, int ctr1y, int maxP, int width, int height,
                              CurveHandles& out);

// The handle a press at `pt` grabs on a control at `rc`: P1 when the point lies in the
// 10 x 10 square around P1's centre, else P0 for P0's square, else none (P1 wins where
// the squares overlap).
CurveHandle HitCurveHandle(const CurveHandles& handles, const RECT& rc, POINT pt);

// Moves the dragged handle to the point (inside the control), keeping the rules above.
void DragCurveHandle(CurveHandles& handles, CurveHandle which, const RECT& rc, POINT pt);

// The editor's "PressureControlPointChanged" argument: {"Width", "Height", "PtX0",
// "PtY0", "PtX1", "PtY1"}.
Json::Value CurveHandlesEvent(const CurveHandles& handles, int width, int height);

// The pen page's conversion of that event into the stored "Ctr0X" .. "Ctr1Y" with the
// device's full pressure m (as an unsigned 16-bit value): ctr = trunc(pt * (m / size)) in
// single precision; the other pen settings stay. False, changing nothing, when the event
// lacks a member, a size is not positive or there is no full pressure.
bool ControlPointsFromEvent(const Json::Value& event, int maxP, PenSettings& settings);
