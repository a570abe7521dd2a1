#include "common/PressureCurve.h"

#include <algorithm>
#include <cmath>

namespace {

// How close x(t) must come to the input.
const float kTolerance = 0.005f;
// The search keeps t within this interval: far enough outside [0, 1] not to disturb
// curves that converge there, near enough that every power of t stays finite.
const float kMinT = -1.0f;
const float kMaxT = 2.0f;

struct Cubic {
    float a, b, c, d;  // a t^3 + b t^2 + c t + d
    float At(float t) const { return ((a * t + b) * t + c) * t + d; }
};

Cubic PowerForm(float p0, float p1, float p2, float p3)
{
    Cubic k;
    k.a = 3.0f * (p1 - p2) + p3 - p0;
    k.b = 3.0f * p0 - 6.0f * p1 + 3.0f * p2;
    k.c = 3.0f * (p1 - p0);
    k.d = p0;
    return k;
}

}  // namespace

float EvalPressureCurve(const POINT* points, size_t count, int x)
{
    if (points == nullptr || count < 4)
        return static_cast<float>(x);
    if (x == 0)
        return 0.0f;

    const float x0 = static_cast<float>(points[0].x), y0 = static_cast<float>(points[0].y);
    const float x1 = static_cast<float>(points[1].x), y1 = static_cast<float>(points[1].y);
    const float x2 = static_cast<float>(points[2].x), y2 = static_cast<float>(points[2].y);
    const float x3 = static_cast<float>(points[3].x), y3 = static_cast<float>(points[3].y);

    const Cubic cx = PowerForm(x0, x1, x2, x3);
    const Cubic cy = PowerForm(y0, y1, y2, y3);
    const float target = static_cast<float>(x);

    float t = 0.6f;
    float error = cx.At(t) - target;
    for (int step = 0; std::fabs(error) > kTolerance && step < kPressureCurveMaxSteps; ++step) {
        const float u = 1.0f - t;
        const float slope = 3.0f * u * u * (x1 - x0) + 6.0f * u * t * (x2 - x1) + 3.0f * t * t * (x3 - x2);
        if (!(std::fabs(slope) > 0.0f) || !std::isfinite(slope))
            break;  // flat here: no Newton step
        float next = t - error / slope;
        if (!std::isfinite(next))
            break;
        next = std::min(std::max(next, kMinT), kMaxT);
        if (next == t)
            break;  // pinned at the edge of the search interval
        t = next;
        error = cx.At(t) - target;
    }

    float y = cy.At(t);
    const float low = std::min(std::min(y0, y1), std::min(y2, y3));
    const float high = std::max(std::max(y0, y1), std::max(y2, y3));
    if (std::isnan(y))
        y = std::min(std::max(target, low), high);
    return std::min(std::max(y, low), high);
}

float EvalPressureCurve(const std::vector<POINT>& points, int x)
{
    return EvalPressureCurve(points.empty() ? nullptr : points.data(), points.size(), x);
}
