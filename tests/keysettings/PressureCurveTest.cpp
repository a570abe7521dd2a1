#include "common/PressureCurve.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

std::vector<POINT> Curve(LONG x1, LONG y1, LONG x2, LONG y2, LONG xMax = 8192, LONG yMax = 8192)
{
    return {{0, 0}, {x1, y1}, {x2, y2}, {xMax, yMax}};
}

}  // namespace

TEST(PressureCurve, UnsetCurveIsTheIdentity)
{
    const std::vector<POINT> identity = Curve(0, 0, 0, 0);
    for (int i = 1; i <= 8192; ++i) {
        ASSERT_NEAR(static_cast<float>(i), EvalPressureCurve(identity, i), 0.005f) << i;
    }
}

TEST(PressureCurve, SoftCurveLiftsTheMiddle)
{
    const std::vector<POINT> soft = Curve(0, 8192, 0, 8192);
    EXPECT_GT(EvalPressureCurve(soft, 4096), 7000.0f);
    const std::vector<POINT> hard = Curve(8192, 0, 8192, 0);
    EXPECT_LT(EvalPressureCurve(hard, 4096), 1200.0f);
    // A well-shaped curve stays monotone and within its box, also off the square
    // (the editor's drawing box).
    const std::vector<POINT> editor = Curve(60, 130, 240, 20, 300, 150);
    float previous = 0.0f;
    for (int x = 1; x <= 300; ++x) {
        float y = EvalPressureCurve(editor, x);
        ASSERT_GE(y, previous - 0.01f) << x;
        ASSERT_LE(y, 150.0f) << x;
        previous = y;
    }
}

TEST(PressureCurve, ZeroInputAndShortLists)
{
    EXPECT_EQ(0.0f, EvalPressureCurve(Curve(0, 8192, 0, 8192), 0));
    EXPECT_EQ(0.0f, EvalPressureCurve(std::vector<POINT>{{5, 5}, {5, 5}, {5, 5}, {5, 5}}, 0));
    EXPECT_EQ(1234.0f, EvalPressureCurve(std::vector<POINT>{{0, 0}, {8192, 8192}}, 1234));
    EXPECT_EQ(-3.0f, EvalPressureCurve(std::vector<POINT>{}, -3));
    EXPECT_EQ(77.0f, EvalPressureCurve(nullptr, 4, 77));
}

// Control points come from an importable file: whatever they are, the answer is
// finite, inside the curve's y range, and comes at once.
TEST(PressureCurve, OddControlPointsGiveFiniteClampedValues)
{
    struct Case {
        const char* what;
        std::vector<POINT> points;
    };
    const Case cases[] = {
        // x'(0.6) = 0: the first Newton step would divide by zero.
        {"flat at the start", {{0, 0}, {300, 100}, {50, 4000}, {250, 8192}}},
        // All x equal: x' is zero everywhere.
        {"vertical", {{0, 0}, {0, 100}, {0, 200}, {0, 8192}}},
        {"all points equal", {{5, 5}, {5, 5}, {5, 5}, {5, 5}}},
        // x(t) not increasing: Newton can cycle.
        {"looping", {{0, 0}, {8192, 0}, {-8192, 8192}, {8192, 8192}}},
        {"backwards", {{0, 0}, {8192, 8192}, {0, 0}, {-8192, 8192}}},
        {"huge coordinates", {{0, 0}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MAX}}},
        {"negative box", {{0, 0}, {-100, -50}, {-200, -900}, {-8192, -8192}}},
    };
    const int inputs[] = {1, 2, 100, 4096, 8191, 8192, 9000, 100000, -1, -5000, INT_MAX, INT_MIN};
    for (const Case& c : cases) {
        float low = c.points[0].y, high = c.points[0].y;
        for (const POINT& p : c.points) {
            low = std::min(low, static_cast<float>(p.y));
            high = std::max(high, static_cast<float>(p.y));
        }
        for (int x : inputs) {
            // The iteration is bounded: a curve on which it would not converge still ends.
            float y = EvalPressureCurve(c.points, x);
            EXPECT_TRUE(std::isfinite(y)) << c.what << " x=" << x;
            EXPECT_GE(y, low) << c.what << " x=" << x;
            EXPECT_LE(y, high) << c.what << " x=" << x;
        }
    }
}

TEST(PressureCurve, InputsBeyondTheCurveClampToItsRange)
{
    const std::vector<POINT> identity = Curve(0, 0, 0, 0);
    EXPECT_EQ(8192.0f, EvalPressureCurve(identity, 100000));
    EXPECT_EQ(0.0f, EvalPressureCurve(identity, -100000));
}
