#pragma once
// ZScreenCalibrateDlg: the full-screen, topmost window in which the user calibrates a pen
// display by touching nine targets, one after the other, on the display the tablet is
// mapped to. It asks the driver for the raw touch-down points of the pen (the calibration
// point stream), takes one point per target, and with nine stores the calibration
// ("CalibrateParam") of the current tablet's model, which the driver then applies.
//
// There is at most one: Open creates it on the heap when none exists; it deletes itself
// when its window is gone. Closing it in any way stops the point stream.
//
// Points (WM_COPYDATA, dwData 202009012, x and y as 32-bit integers) are taken only while
// a pass runs, only with at least 8 bytes of data and only from the driver.
#include "settings/pages/CalibrationPass.h"

#include "settings/ui/ZBaseDialog.h"

#include "common/CmdMsg.h"

class ZCanvasUI;

class ZScreenCalibrateDlg : public ZBaseDialog, public ICmdMsgHandler {
public:
    // The open window, or null.
    static ZScreenCalibrateDlg* Current();
    // The open window, or a new one.
    static ZScreenCalibrateDlg* Open();

    // Covers the rectangle (screen coordinates) with the window, topmost and in front,
    // starts the targets and the point stream, and runs the window modally; returns its
    // code: 1 after nine points or a closing event, 2 when the user cancelled or reset.
    UINT Show(HWND parent, int left, int top, int right, int bottom);

    const CalibrationTargets& Targets() const { return targets_; }
    const CalibrationPass& Pass() const { return pass_; }

    void OnCmdMsg(std::wstring name, Json::Value* param) override;
    void Notify(uikit::TNotifyUI& msg) override;

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZScreenCalibrateDlg"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override { DeleteOnFinalMessage(hWnd); }
    uikit::CControlUI* CreateRootControl() override;
    void InitWindowMetrics() override;
    void InitWindow() override;

private:
    ZScreenCalibrateDlg();
    ~ZScreenCalibrateDlg() override;

    LRESULT OnCalibrationPoint(WPARAM sender, const COPYDATASTRUCT* data);
    void BuildCalibrationTargets();
    void Relayout();
    static void PaintTargets(ZCanvasUI* canvas, HDC hdc, const RECT& rcPaint, void* self);

    RECT rect_ = {0, 0, 400, 150};
    CalibrationTargets targets_{};
    CalibrationPass pass_;
    ZCanvasUI* canvas_ = nullptr;
    uikit::CLabelUI* hint_ = nullptr;
    uikit::CButtonUI* reset_ = nullptr;
    uikit::CButtonUI* cancel_ = nullptr;
    uikit::CButtonUI* restart_ = nullptr;
};
