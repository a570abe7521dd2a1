#pragma once
// The pen's pressure response: the cubic Bezier curve through the end points P0 and
// P3 with the two inner control points P1 = ("Ctr0X", "Ctr0Y") and P2 = ("Ctr1X",
// "Ctr1Y"). The driver evaluates it for every input level 0 .. 8192 (P0 = (0, 0),
// P3 = (8192, 8192)); the curve editor once per pixel column (P3 = (width, height)).
#include <windows.h>

#include <cstddef>
#include <vector>

// Most Newton steps one evaluation takes; well-shaped curves need a handful.
const int kPressureCurveMaxSteps = 64;

// The curve's y at the point where its x equals `x`, found by Newton's method from
// t = 0.6 in single precision until |x(t) - x| <= 0.005.
// - fewer than 4 points: x unchanged;
// - x == 0: 0;
// - otherwise always a finite value within the smallest and largest y of the four
//   points (odd control points, a zero derivative or an x the curve never reaches
//   end the search early; the last estimate is used).
// Pure function; allocates nothing.
float EvalPressureCurve(const POINT* points, size_t count, int x);
float EvalPressureCurve(const std::vector<POINT>& points, int x);
