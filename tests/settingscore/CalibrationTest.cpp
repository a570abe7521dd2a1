#include "settings/core/Calibration.h"

#include "common/BrandConfig.h"
#include "common/CmdMsg.h"
#include "settings/core/KeySettings.h"
#include "driver/road/PenMapping.h"
#include "support/BusRecorder.h"
#include "support/Wait.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kMaxX = 44704;
const int kMaxY = 25146;

// Which touched point belongs to target T0..T8, by rotation (the calibration window's order).
const int kPairing[4][9] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8},
    {2, 5, 8, 1, 4, 7, 0, 3, 6},
    {8, 7, 6, 5, 4, 3, 2, 1, 0},
    {6, 3, 0, 7, 4, 1, 8, 5, 2},
};

// The nine touched points of a pen display whose pen is off its screen: the touch aimed
// at target Ti reads as a distorted point and arrives at the place the rotation gives it.
std::vector<POINT> SimulateTouches(int rotationIndex)
{
    const CalibrationTargetGrid grid = MakeCalibrationTargetGrid(kMaxX, kMaxY);
    const int jitter[9][2] = {{2, -1}, {0, 1}, {-2, 2}, {1, 0}, {-1, -2}, {2, 2}, {0, -1}, {-2, 1}, {1, -2}};
    std::vector<POINT> points(9);
    for (int i = 0; i < 9; ++i) {
        const POINT t = grid.Target(i);
        POINT p;
        p.x = static_cast<LONG>(std::lround(1.021 * t.x + 0.012 * t.y - 150 + jitter[i][0]));
        p.y = static_cast<LONG>(std::lround(-0.014 * t.x + 0.978 * t.y + 83 + jitter[i][1]));
        points[static_cast<size_t>(kPairing[rotationIndex][i])] = p;
    }
    return points;
}

void ExpectNear7(const std::vector<int>& expected, const std::vector<int>& got, int tolerance, const char* what)
{
    ASSERT_EQ(7u, got.size()) << what;
    for (size_t i = 0; i < 7; ++i)
        EXPECT_LE(std::abs(expected[i] - got[i]), tolerance) << what << " p" << i;
}

}  // namespace

TEST(CalibrationGrid, TargetsOfAKnownTablet)
{
    const CalibrationTargetGrid grid = MakeCalibrationTargetGrid(kMaxX, kMaxY);
    EXPECT_EQ(3725, grid.x[0]);
    EXPECT_EQ(22352, grid.x[1]);
    EXPECT_EQ(40978, grid.x[2]);
    EXPECT_EQ(3492, grid.y[0]);
    EXPECT_EQ(12573, grid.y[1]);
    EXPECT_EQ(21653, grid.y[2]);
    EXPECT_EQ(40978, grid.Target(5).x);
    EXPECT_EQ(12573, grid.Target(5).y);
    EXPECT_EQ(21653, grid.Target(7).y);
}

// The parameters computed here, applied by the driver's own calibration arithmetic, bring
// every touched point back onto its target, for every screen rotation.
TEST(Calibration, DriverMapsTouchedPointsOntoTheTargets)
{
    const CalibrationTargetGrid grid = MakeCalibrationTargetGrid(kMaxX, kMaxY);
    const int angles[4] = {0, 90, 180, 270};
    for (int r = 0; r < 4; ++r) {
        const std::vector<POINT> touches = SimulateTouches(r);
        const std::vector<int> params = ComputeCalibration(kMaxX, kMaxY, angles[r], touches);
        ASSERT_EQ(7u, params.size()) << angles[r];
        EXPECT_EQ(65536, params[6]);
        for (int i = 0; i < 9; ++i) {
            const POINT touched = touches[static_cast<size_t>(kPairing[r][i])];
            int x = touched.x, y = touched.y;
            ApplyCalibration(params, true, x, y);
            const POINT t = grid.Target(i);
            EXPECT_LE(std::abs(x - t.x), 4) << "rotation " << angles[r] << " target " << i;
            EXPECT_LE(std::abs(y - t.y), 4) << "rotation " << angles[r] << " target " << i;
        }
    }
}

TEST(Calibration, KnownResults)
{
    const CalibrationTargetGrid grid = MakeCalibrationTargetGrid(kMaxX, kMaxY);
    std::vector<POINT> exact(9), shifted(9), reversed(9);
    for (int i = 0; i < 9; ++i) {
        exact[static_cast<size_t>(i)] = grid.Target(i);
        shifted[static_cast<size_t>(i)] = {grid.Target(i).x + 100, grid.Target(i).y - 50};
        reversed[static_cast<size_t>(8 - i)] = grid.Target(i);
    }
    ExpectNear7({65536, 0, 0, 0, 65536, 0, 65536}, ComputeCalibration(kMaxX, kMaxY, 0, exact), 1, "identity");
    ExpectNear7({65536, 0, -100 * 65536, 0, 65536, 50 * 65536, 65536}, ComputeCalibration(kMaxX, kMaxY, 0, shifted), 1,
                "shift");
    // At 180 degrees the first target goes with the ninth point touched.
    ExpectNear7({65536, 0, 0, 0, 65536, 0, 65536}, ComputeCalibration(kMaxX, kMaxY, 180, reversed), 1, "180");

    // Only the first nine points count.
    std::vector<POINT> ten = exact;
    ten.push_back({1, 1});
    EXPECT_EQ(ComputeCalibration(kMaxX, kMaxY, 0, exact), ComputeCalibration(kMaxX, kMaxY, 0, ten));

    // Touches spread around the tablet origin (sums of x and y are 0) are a sound set.
    std::vector<POINT> centred(9);
    for (int i = 0; i < 9; ++i)
        centred[static_cast<size_t>(i)] = {(i % 3 - 1) * 1000, (i / 3 - 1) * 600};
    const std::vector<int> params = ComputeCalibration(kMaxX, kMaxY, 0, centred);
    ASSERT_EQ(7u, params.size());
    for (int i = 0; i < 9; ++i) {
        int x = centred[static_cast<size_t>(i)].x, y = centred[static_cast<size_t>(i)].y;
        // The driver keeps points that calibration would turn negative; these do not.
        ApplyCalibration(params, true, x, y);
        EXPECT_LE(std::abs(x - grid.Target(i).x), 1) << i;
        EXPECT_LE(std::abs(y - grid.Target(i).y), 1) << i;
    }
}

// Sets that determine no map give an empty result (nothing to store), never a division
// by zero or numbers that would throw the pen off the screen.
TEST(Calibration, UnusableInputGivesNothing)
{
    const CalibrationTargetGrid grid = MakeCalibrationTargetGrid(kMaxX, kMaxY);
    std::vector<POINT> good(9);
    for (int i = 0; i < 9; ++i)
        good[static_cast<size_t>(i)] = grid.Target(i);

    std::vector<POINT> same(9, POINT{5000, 7000});
    std::vector<POINT> zeros(9, POINT{0, 0});
    std::vector<POINT> diagonal(9), row(9), column(9), tiny(9), nearLine(9);
    for (int i = 0; i < 9; ++i) {
        diagonal[static_cast<size_t>(i)] = {1000 + 300 * i, 2000 + 200 * i};
        row[static_cast<size_t>(i)] = {grid.Target(i).x, 9000};     // no span in y
        column[static_cast<size_t>(i)] = {9000, grid.Target(i).y};  // no span in x
        tiny[static_cast<size_t>(i)] = {i % 3, i / 3};              // a 3 x 3 unit cluster
        nearLine[static_cast<size_t>(i)] = {1000 * i, 1000 * i + (i == 4 ? 1 : 0)};
    }
    struct Case {
        const char* what;
        int width;
        int height;
        int angle;
        std::vector<POINT> points;
    };
    const Case cases[] = {
        {"rotation 45", kMaxX, kMaxY, 45, good},
        {"rotation -90", kMaxX, kMaxY, -90, good},
        {"eight points", kMaxX, kMaxY, 0, std::vector<POINT>(good.begin(), good.begin() + 8)},
        {"no points", kMaxX, kMaxY, 0, {}},
        {"one place", kMaxX, kMaxY, 0, same},
        {"all zero", kMaxX, kMaxY, 90, zeros},
        {"one line", kMaxX, kMaxY, 0, diagonal},
        {"nearly one line", kMaxX, kMaxY, 0, nearLine},
        {"one row", kMaxX, kMaxY, 0, row},
        {"one column", kMaxX, kMaxY, 270, column},
        {"tablet without width", 0, kMaxY, 0, good},
        {"tablet without height", kMaxX, 0, 0, good},
        {"negative size", -kMaxX, -kMaxY, 0, good},
        {"coefficients beyond 32 bits", 2000000000, 2000000000, 0, tiny},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ComputeCalibration(c.width, c.height, c.angle, c.points).empty()) << c.what;
    }
}

// ---- storing the result --------------------------------------------------------------------

namespace {

// Posts a marker command and pumps until the recorders have it, then takes it out
// again: commands arrive in posting order, so every command posted before the marker
// has been delivered by then.
bool DrainBus(std::initializer_list<BusRecorder*> recorders)
{
    const wchar_t marker[] = L"EndMarker";
    PostCmdMsg(marker);
    const bool seen = (*recorders.begin())->WaitFor(marker);
    for (BusRecorder* r : recorders) {
        r->events.erase(std::remove_if(r->events.begin(), r->events.end(),
                                       [&](const RecordedEvent& e) { return e.name == marker; }),
                        r->events.end());
    }
    return seen;
}

class ApplyCalibrationTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestBusPump();
        BusRecorder leftovers;  // nothing left over from earlier tests
        ASSERT_TRUE(DrainBus({&leftovers}));
        SetUserDataDir(dir_.Path());
        Json::Value doc(Json::objectValue);
        doc["NVX_M22"]["RotateAngle"] = 90;
        doc["NVX_M22"]["CalibrateParam"].append(1);
        doc["NVX_M22"]["CalibrateParam"].append(2);
        doc["NVX_P10"]["AbsoluteMode"] = true;  // no screen mapping stored: rotation 0
        UserKeySettings() = doc;
    }
    void TearDown() override { UserKeySettings() = Json::Value(); }

    std::string FileBytes() { return ReadWholeFile(GetKeySettingsPath()); }

    TempDir dir_{L"calib"};
};

}  // namespace

TEST_F(ApplyCalibrationTest, StoresTheParametersAndAnnouncesTheChange)
{
    BusRecorder recorder;
    const std::vector<POINT> touches = SimulateTouches(1);  // the model's screen is turned by 90
    ASSERT_TRUE(ApplyCalibration(CalibrationDevice{"NVX_M22", kMaxX, kMaxY}, touches));

    const std::vector<int> expected = ComputeCalibration(kMaxX, kMaxY, 90, touches);
    ASSERT_EQ(7u, expected.size());
    const Json::Value& stored = UserKeySettings()["NVX_M22"]["CalibrateParam"];
    ASSERT_EQ(7u, stored.size());
    for (Json::ArrayIndex i = 0; i < 7; ++i)
        EXPECT_EQ(expected[i], stored[i].asInt()) << i;

    // Saved to the user's file.
    Json::Value onDisk;
    const std::string bytes = FileBytes();
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(Json::Reader().parse(bytes.c_str(), onDisk));  // up to the closing NUL
    EXPECT_EQ(stored, onDisk["NVX_M22"]["CalibrateParam"]);

    ASSERT_TRUE(DrainBus({&recorder}));
    ASSERT_EQ(1u, recorder.events.size());
    EXPECT_EQ(L"UIConfigChanged", recorder.events[0].name);
    EXPECT_TRUE(recorder.events[0].param.isNull());

    // A model without a stored mapping calibrates at rotation 0.
    BusRecorder second;
    const std::vector<POINT> upright = SimulateTouches(0);
    ASSERT_TRUE(ApplyCalibration(CalibrationDevice{"NVX_P10", kMaxX, kMaxY}, upright));
    const std::vector<int> at0 = ComputeCalibration(kMaxX, kMaxY, 0, upright);
    ASSERT_EQ(7u, UserKeySettings()["NVX_P10"]["CalibrateParam"].size());
    EXPECT_EQ(at0[2], UserKeySettings()["NVX_P10"]["CalibrateParam"][2].asInt());
    ASSERT_TRUE(DrainBus({&recorder, &second}));
    EXPECT_EQ(1u, second.events.size());
}

TEST_F(ApplyCalibrationTest, NothingStoredOrAnnouncedWithoutAResult)
{
    BusRecorder recorder;
    const Json::Value before = UserKeySettings();
    std::vector<POINT> line(9);
    for (int i = 0; i < 9; ++i)
        line[static_cast<size_t>(i)] = {100 * i, 50 * i};

    EXPECT_FALSE(ApplyCalibration(CalibrationDevice{"NVX_M22", kMaxX, kMaxY}, line));
    EXPECT_FALSE(ApplyCalibration(CalibrationDevice{"NVX_M22", kMaxX, kMaxY}, std::vector<POINT>(3)));
    EXPECT_FALSE(ApplyCalibration(CalibrationDevice{"NVX_M22", 0, 0}, SimulateTouches(1)));
    // A model without a section in the key settings.
    EXPECT_FALSE(ApplyCalibration(CalibrationDevice{"NVX_ABSENT", kMaxX, kMaxY}, SimulateTouches(0)));

    EXPECT_EQ(before, UserKeySettings());
    EXPECT_TRUE(FileBytes().empty());  // never written
    ASSERT_TRUE(DrainBus({&recorder}));
    EXPECT_TRUE(recorder.events.empty());
}
