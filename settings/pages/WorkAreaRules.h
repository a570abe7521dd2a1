#pragma once
// The work-area page's rules for the tablet's screen mapping: the whole tablet, a tablet
// area with the screen area's proportions, choosing a screen, the rotation items, and
// which display the calibration window covers. Window-free; the page stores the results.
#include "settings/core/KeySettings.h"

#include "common/Display.h"

#include <vector>

// The rotation combo's items 0 .. 3 are 0, 90, 180 and 270 degrees.
constexpr int kRotationAngles[] = {0, 90, 180, 270};

// Tablet area left 0, right 1, top 0, bottom 1; screen, screen area and rotation stay.
void UseWholeTabletArea(ScreenMapping& mapping);

// The tablet area with the proportions of the screen area, centred and as large as
// possible, for a tablet of maxX x maxY. The display is the one numbered by the mapping's
// screen when it exists, else the primary one; a display width or height of 0 counts as
// 1000 and a screen area less than 0.00001 wide or high counts as 1 on that side. The
// rotation does not enter. False, changing nothing, without a display or without a tablet
// size (maxX or maxY <= 0).
bool UseScreenRatioArea(ScreenMapping& mapping, const std::vector<MonitorInfo>& monitors, int maxX, int maxY);

// Another screen: its number, and the whole of it as the screen area.
void SelectScreen(ScreenMapping& mapping, int screen);

// Item index -> angle (false for an index outside 0 .. 3) and angle -> item (-1 for an
// angle that has none).
bool RotationOfItem(int item, int& degrees);
int ItemOfRotation(int degrees);

// The display the calibration window covers: the mapping's screen, or 0 when that number
// is negative or not below the number of displays.
int CalibrationDisplayIndex(int screenNum, int displayCount);
