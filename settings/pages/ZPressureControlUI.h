#pragma once
// ZPressureControlUI: the square on the pen page in which the user shapes the pressure
// response, a cubic Bezier from the lower-left corner to the upper-right corner with two
// draggable handles P0 and P1 over an 8 x 8 grid. When a drag of a handle ends it posts
// "PressureControlPointChanged" {"Width", "Height", "PtX0", "PtY0", "PtX1", "PtY1"}; the
// pen page stores the curve. A drag that another window cuts short (it takes the mouse
// or the foreground) ends there as a release would. Control points without a full
// pressure to scale them (no tablet) leave it showing only its grid.
#include "settings/pages/HeldPress.h"
#include "settings/pages/PressureCurveHandles.h"

#include "settings/pages/PageControls.h"
#include "uikit/UIlib.h"

class ZPressureControlUI : public uikit::CControlUI, public uikit::INotifyUI, public uikit::IMessageFilterUI {
public:
    ZPressureControlUI();
    ~ZPressureControlUI() override;

    const wchar_t* GetClass() const override { return L"ZPressureControlUI"; }

    // Stored control points (pressure units of the current tablet) as handles of the
    // control's fixed size; enables the mouse and repaints.
    void SetControlPoints(int ctr0x, int ctr0y, int ctr1x, int ctr1y);
    // The same for control points of a full pressure of `maxP` units.
    void SetControlPoints(int ctr0x, int ctr0y, int ctr1x, int ctr1y, int maxP);
    bool HasHandles() const { return hasHandles_; }
    // Whether a press on the control is held (a drag runs, or a press between the handles).
    bool IsPressed() const { return press_.Held(); }
    const CurveHandles& Handles() const { return handles_; }

    void DoInit() override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void Notify(uikit::TNotifyUI& msg) override {}
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

private:
    // The press ended: a handle that was dragged is reported.
    void EndDrag();

    CurveHandles handles_;
    bool hasHandles_ = false;
    CurveHandle dragged_ = CurveHandle::None;
    HeldPress press_;
    ManagerRegistration registration_{this, this};
};
