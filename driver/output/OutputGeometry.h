#pragma once
// Where a mapped pen point lands on each output, as plain functions on values: the
// virtual pen device's position, the mouse event's position and flags, and the WinTab
// sample's position and extents by the context's mapping mode.
#include "driver/road/PenRoad.h"
#include "driver/wintab/WinTabSample.h"

#include <windows.h>

#include <cstdint>

// Virtual pen position: X = trunc((DM.right - DM.left) u + DM.left) / 2, Y likewise
// (single precision, integer halving toward zero, 16 bits).
void ComputeVirtualPenPosition(const RECT& desktopMapArea, float u, float v, uint16_t& x, uint16_t& y);

// Mouse position: MM.left + trunc(double((MM.right - MM.left) u) + 0.5), likewise y.
POINT ComputeMouseEventPoint(const RECT& monitorMapArea, float u, float v);
// MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK plus LEFTDOWN (touching after
// pressure 0), LEFTUP (lifted after pressure), else MOVE.
DWORD MouseEventFlags(bool touching, int previousPressure);

// Position and extents of a WinTab sample by mapping mode (mouse: the mouse position).
void ComputeWinTabPosition(WinTabMapMode mapMode, const TabletGeometry& geometry, float u, float v, POINT mouse,
                           WinTabSample& sample);
