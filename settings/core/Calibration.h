#pragma once
// Pen-display calibration: nine touched points (tablet units) become the seven integers
// "CalibrateParam" [p0, p1, p2, p3, p4, p5, 65536] of the model's key settings, the
// least-squares affine map from the touched points to a fixed grid of nine targets.
// The driver applies them to every pen point as
//     x' = (p0 x + p1 y + p2 + p6 / 2) / p6,   y' = (p3 x + p4 y + p5 + p6 / 2) / p6.
#include <windows.h>

#include <string>
#include <vector>

// The nine targets in tablet units, row by row from the top left, for a tablet of
// maxX = width and maxY = height (the same places as the calibration window's marks).
struct CalibrationTargetGrid {
    int x[3] = {0, 0, 0};       // W / 12, W / 2, 11 W / 12
    int y[3] = {0, 0, 0};       // trunc(H / 7.2-), H / 2, trunc(H 6.2- / 7.2-)
    POINT Target(int i) const;  // T0 .. T8
};
CalibrationTargetGrid MakeCalibrationTargetGrid(int width, int height);

// Fixed denominator p6 of the parameters.
const int kCalibrationScale = 65536;

// The seven parameters for a tablet of width x height units whose screen is rotated by
// `rotateAngle` (which touched point belongs to which target). Empty when the angle is
// not 0, 90, 180 or 270, when fewer than nine points are given, and when the points
// do not determine a map: all on one line, all at one place, or a result that is not
// finite or does not fit 32-bit integers. Only the first nine points are used.
std::vector<int> ComputeCalibration(int width, int height, int rotateAngle, const std::vector<POINT>& points);

// What the calibration window calibrates: the current tablet's model key and size.
struct CalibrationDevice {
    std::string modelKey;  // section of the key settings
    int maxX = 0;
    int maxY = 0;
};

// Computes the parameters for the device with the rotation of its stored screen mapping
// (0 when the model has none), stores them as "CalibrateParam" (which saves the key
// settings) and, when that succeeded, posts "UIConfigChanged" (null argument) so that
// the driver reloads. True when the parameters were stored; with an empty result nothing
// is stored or posted.
bool ApplyCalibration(const CalibrationDevice& device, const std::vector<POINT>& points);
