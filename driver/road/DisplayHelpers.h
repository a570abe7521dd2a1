#pragma once
// Small display helpers of the pen mapping: the bounding rectangles of all displays
// and of all monitors (the desktop origin always included), a display by index, and
// the DPI scale factor of a monitor. Every helper has a variant on a given list, so
// the mapping can be computed from plain vectors; the variants without a list
// enumerate the attached displays afresh.
#include <windows.h>

#include "common/Display.h"

#include <vector>

// Union of (x, y, x + width, y + height) of every display, starting from (0, 0, 0, 0).
RECT GetDisplayBounds(const std::vector<DisplayInfo>& displays);
RECT GetDisplayBounds();
// A copy of display `index`; false when index is negative or not below the count.
bool GetDisplayByIndex(const std::vector<DisplayInfo>& displays, int index, DisplayInfo& out);
bool GetDisplayByIndex(int index, DisplayInfo& out);
// Union of the monitor rectangles, starting from (0, 0, 0, 0).
RECT GetMonitorBounds(const std::vector<MonitorInfo>& monitors);
RECT GetMonitorBounds();

// Scale factor of a horizontal DPI: every Windows scaling step (a multiple of 24 from
// 120 up: 125 %, 150 %, 175 %, 200 %, 225 %, 250 %, 300 %, ...) scales by DPI / 96;
// any other value by 1.0.
float DpiToScale(UINT dpi);
// The monitor's effective DPI (GetDpiForMonitor of SHCore.dll, else LOGPIXELSX of a
// device context of the monitor's device) turned into a scale by DpiToScale.
float GetMonitorScale(HMONITOR monitor);

// The screen actually used for a stored screen number: the number itself when it is
// in 0 .. count - 1, else 0 (also when there is no screen at all).
int SelectScreenIndex(int screenNum, int count);
// The screen after `screenNum` among `count` screens, wrapping to 0; 0 when count is
// 0 or less (no division by a zero count).
int NextScreenIndex(int screenNum, int count);
