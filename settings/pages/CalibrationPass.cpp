#include "settings/pages/CalibrationPass.h"

#include "settings/core/Calibration.h"

#include <cstdint>
#include <cstring>

CalibrationTargets BuildCalibrationTargets(int width, int height, int rotateAngle)
{
    const bool quarter = rotateAngle == 90 || rotateAngle == 270;
    const CalibrationTargetGrid grid =
        quarter ? MakeCalibrationTargetGrid(height, width) : MakeCalibrationTargetGrid(width, height);
    CalibrationTargets targets{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            POINT& t = targets[row * 3 + column];
            if (quarter) {
                t.x = width - grid.y[2 - column];
                t.y = grid.x[row];
            } else {
                t.x = grid.x[column];
                t.y = grid.y[row];
            }
        }
    }
    return targets;
}

CalibrationControlsLayout LayoutCalibrationControls(int width, const CalibrationTargets& targets, int hintWidth,
                                                    int buttonWidth, int buttonHeight)
{
    CalibrationControlsLayout layout;
    layout.hint.x = (width - hintWidth) / 2;
    layout.hint.y = targets[0].y + 80;
    layout.buttonsX = (width - buttonWidth) / 2;
    layout.cancelY = targets[4].y + (targets[7].y - targets[4].y - 3 * buttonHeight - 30) / 2;
    layout.restartY = layout.cancelY + buttonHeight + 10;
    layout.defaultY = layout.restartY + buttonHeight + 10;
    return layout;
}

void CalibrationPass::Start()
{
    running_ = true;
    count_ = 0;
}

CalibrationPoint CalibrationPass::Take(const COPYDATASTRUCT* data, bool fromDriver)
{
    if (!running_ || !fromDriver || !data || data->dwData != kCalibrationPointCode || data->cbData < 8 ||
        !data->lpData || count_ >= kCalibrationPoints)
        return CalibrationPoint::Ignored;
    int32_t xy[2] = {0, 0};
    std::memcpy(xy, data->lpData, sizeof(xy));
    measured_[count_] = POINT{xy[0], xy[1]};
    if (++count_ < kCalibrationPoints)
        return CalibrationPoint::Taken;
    running_ = false;
    return CalibrationPoint::Completed;
}

bool IsFromDriver(WPARAM sender, HWND driver)
{
    return driver && (sender == 0 || reinterpret_cast<HWND>(sender) == driver);
}
