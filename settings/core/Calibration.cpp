#include "settings/core/Calibration.h"

#include "common/CmdMsg.h"
#include "settings/core/KeySettings.h"

#include <cmath>

namespace {

// The doubles one unit in the last place below 7.2 and 6.2, as the calibration window
// places its marks.
const double kRowDivisor = 7.199999999999999;
const double kRowFactor = 6.199999999999999;

// Measured point index for target T0..T8, by screen rotation.
const int kPairing0[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
const int kPairing90[9] = {2, 5, 8, 1, 4, 7, 0, 3, 6};
const int kPairing180[9] = {8, 7, 6, 5, 4, 3, 2, 1, 0};
const int kPairing270[9] = {6, 3, 0, 7, 4, 1, 8, 5, 2};

// Below this, 1 - r^2 of the touched x and y (the normalised determinant of the normal
// equations) means the points lie on one line for all practical purposes.
const double kMinNormalisedDeterminant = 1e-6;

bool ScaleToInt(double coefficient, int& out)
{
    const double scaled = coefficient * kCalibrationScale;
    if (!std::isfinite(scaled) || scaled >= 2147483648.0 || scaled <= -2147483649.0)
        return false;
    out = static_cast<int>(std::trunc(scaled));
    return true;
}

}  // namespace

POINT CalibrationTargetGrid::Target(int i) const
{
    POINT p = {0, 0};
    if (i < 0 || i > 8)
        return p;
    p.x = x[i % 3];
    p.y = y[i / 3];
    return p;
}

CalibrationTargetGrid MakeCalibrationTargetGrid(int width, int height)
{
    CalibrationTargetGrid grid;
    const long long w = width;
    grid.x[0] = static_cast<int>(w / 12);
    grid.x[1] = static_cast<int>(w / 2);
    grid.x[2] = static_cast<int>((11 * w) / 12);
    const double h = static_cast<double>(height);
    grid.y[0] = static_cast<int>(std::trunc(h / kRowDivisor));
    grid.y[1] = height / 2;
    grid.y[2] = static_cast<int>(std::trunc(h * kRowFactor / kRowDivisor));
    return grid;
}

std::vector<int> ComputeCalibration(int width, int height, int rotateAngle, const std::vector<POINT>& points)
{
    const int* pairing = nullptr;
    switch (rotateAngle) {
    case 0: pairing = kPairing0; break;
    case 90: pairing = kPairing90; break;
    case 180: pairing = kPairing180; break;
    case 270: pairing = kPairing270; break;
    default: return {};
    }
    if (points.size() < 9)
        return {};

    // A tablet without size gives targets on top of each other: nothing to fit to.
    const CalibrationTargetGrid grid = MakeCalibrationTargetGrid(width, height);
    if (!(grid.x[0] < grid.x[1] && grid.x[1] < grid.x[2] && grid.y[0] < grid.y[1] && grid.y[1] < grid.y[2]))
        return {};

    // Least squares X = A u + B v + C, Y = D u + E v + F over the nine pairs, solved from
    // the normal equations around the means. This is the same fit as the Cramer's-rule
    // form with sums divided by sum(u) and sum(v), without its division by those sums
    // (which are 0 for points around the origin).
    double u[9], v[9], X[9], Y[9];
    double mu = 0, mv = 0, mX = 0, mY = 0;
    for (int i = 0; i < 9; ++i) {
        const POINT& p = points[static_cast<size_t>(pairing[i])];
        const POINT t = grid.Target(i);
        u[i] = p.x;
        v[i] = p.y;
        X[i] = t.x;
        Y[i] = t.y;
        mu += u[i];
        mv += v[i];
        mX += X[i];
        mY += Y[i];
    }
    mu /= 9;
    mv /= 9;
    mX /= 9;
    mY /= 9;
    double cuu = 0, cuv = 0, cvv = 0, cXu = 0, cXv = 0, cYu = 0, cYv = 0;
    for (int i = 0; i < 9; ++i) {
        const double du = u[i] - mu, dv = v[i] - mv;
        const double dX = X[i] - mX, dY = Y[i] - mY;
        cuu += du * du;
        cuv += du * dv;
        cvv += dv * dv;
        cXu += dX * du;
        cXv += dX * dv;
        cYu += dY * du;
        cYv += dY * dv;
    }
    // All touches at one place (zero span in x or y) or on one line: no affine map.
    if (!(cuu > 0) || !(cvv > 0))
        return {};
    const double det = cuu * cvv - cuv * cuv;
    if (!(det > kMinNormalisedDeterminant * cuu * cvv))
        return {};

    const double A = (cXu * cvv - cXv * cuv) / det;
    const double B = (cXv * cuu - cXu * cuv) / det;
    const double C = mX - A * mu - B * mv;
    const double D = (cYu * cvv - cYv * cuv) / det;
    const double E = (cYv * cuu - cYu * cuv) / det;
    const double F = mY - D * mu - E * mv;

    std::vector<int> result(7, 0);
    const double coefficients[6] = {A, B, C, D, E, F};
    for (int i = 0; i < 6; ++i) {
        if (!ScaleToInt(coefficients[i], result[static_cast<size_t>(i)]))
            return {};
    }
    result[6] = kCalibrationScale;
    return result;
}

bool ApplyCalibration(const CalibrationDevice& device, const std::vector<POINT>& points)
{
    ScreenMapping mapping;  // rotation 0 when the model has no mapping
    GetScreenMapping(device.modelKey, mapping);
    const std::vector<int> result = ComputeCalibration(device.maxX, device.maxY, mapping.rotateAngle, points);
    if (result.empty())
        return false;
    if (!SetCalibrateParam(result, device.modelKey))
        return false;
    PostCmdMsg(L"UIConfigChanged", Json::Value());
    return true;
}
