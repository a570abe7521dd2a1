#pragma once
// The calibration window's arithmetic and its collection of touched points: where the
// nine targets sit on the window, where the hint and the buttons go, and which incoming
// points a pass takes. Window-free; ZScreenCalibrateDlg drives it.
#include <windows.h>

#include <array>

constexpr int kCalibrationPoints = 9;
// dwData of the driver's calibration points (8 bytes: x, y as 32-bit integers).
constexpr ULONG_PTR kCalibrationPointCode = 202009012;

using CalibrationTargets = std::array<POINT, kCalibrationPoints>;

// The nine targets on a window of width x height, row by row from the top left. At 0 and
// 180 degrees (and any other angle) the columns lie at W/12, W/2, 11W/12 and the rows at
// H/7.2-, H/2, 6.2- H/7.2-; at 90 and 270 degrees the same grid is turned a quarter (the
// sizes swapped, rows at H/12, H/2, 11H/12, columns at W - 6.2- W/7.2-, W/2, W - W/7.2-).
CalibrationTargets BuildCalibrationTargets(int width, int height, int rotateAngle);

// Where the window's controls go for its targets.
struct CalibrationControlsLayout {
    POINT hint = {0, 0};  // the hint label's top left
    int buttonsX = 0;     // left edge of the three buttons
    int cancelY = 0;      // "取消校准"
    int restartY = 0;     // "重新校准", 10 pixels below
    int defaultY = 0;     // "恢复出厂设置", 10 pixels below that
};
// The hint centred under the first row (80 pixels below the first target), the buttons
// centred and stacked between the middle target and the one below it.
CalibrationControlsLayout LayoutCalibrationControls(int width, const CalibrationTargets& targets, int hintWidth,
                                                    int buttonWidth, int buttonHeight);

enum class CalibrationPoint {
    Ignored,    // not a point for this pass
    Taken,      // stored; more are needed
    Completed,  // the ninth point: the pass is done
};

// One calibration pass after another: points are taken only while a pass runs, only
// with the calibration code and at least 8 bytes of data, and only from the driver; a
// pass ends with its ninth point.
class CalibrationPass {
public:
    // A new pass: no point yet; the points of an earlier pass are overwritten as new
    // points arrive.
    void Start();
    // No pass runs any more (the window closes).
    void Stop() { running_ = false; }
    bool Running() const { return running_; }
    int Count() const { return count_; }
    const std::array<POINT, kCalibrationPoints>& Measured() const { return measured_; }

    // One WM_COPYDATA of the window; `fromDriver` tells whether its sender is the driver.
    CalibrationPoint Take(const COPYDATASTRUCT* data, bool fromDriver);

private:
    bool running_ = false;
    int count_ = 0;
    std::array<POINT, kCalibrationPoints> measured_{};
};

// Whether a WM_COPYDATA with this wParam comes from the driver whose main window is
// `driver`: the driver must be running, and the sender must name it or, as the driver's
// points do, no window (0).
bool IsFromDriver(WPARAM sender, HWND driver);
