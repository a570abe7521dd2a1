#pragma once
// ZPressurePage: the column beside the pen picture. Its upper half is the pressure-curve
// editor with a button that restores the default curve; its lower half the pressure test,
// a canvas to draw on with the pen and a bar that shows the live WinTab pressure while the
// pointer is over the canvas ("PenPreesureChanged").
//
// Bus events: "DevConnected", "ConfigIndexChanged", "DevConfigChanged" show the stored pen
// settings of the current tablet and profile; "PenPreesureChanged" {"Preesure"} moves the
// bar and the canvas's pen while the page is visible.
#include "settings/core/KeySettings.h"

#include "common/CmdMsg.h"
#include "settings/pages/PageControls.h"
#include "uikit/UIlib.h"

#include <functional>

class ZPressureControlUI;
class ZPressureTestUI;
class ZVProgressBarUI;

class ZPressurePage : public uikit::CVerticalLayoutUI, public uikit::INotifyUI, public ICmdMsgHandler {
public:
    ZPressurePage();
    ~ZPressurePage() override;

    const wchar_t* GetClass() const override { return L"ZPressurePage"; }

    // The maximum label shows the tablet's full pressure; a stored curve goes to the
    // editor, a missing one (Ctr1X and Ctr1Y 0) is replaced by the default curve once.
    // Without a current tablet the editor shows the default curve and nothing is stored.
    void ShowPenSettings(const PenSettings& settings);
    // The bar follows the pressure while the pointer is over the canvas (0 elsewhere); the
    // canvas's pen follows it there too.
    void ShowPressure(unsigned pressure);
    // Where the pointer is, in the page window's client coordinates. The default asks the
    // system for the cursor; views without a window set their own.
    void SetPointerSource(std::function<POINT()> pointer) { pointer_ = std::move(pointer); }

    ZPressureControlUI* CurveEditor() const { return curve_; }
    ZPressureTestUI* TestCanvas() const { return canvas_; }
    ZVProgressBarUI* PressureBar() const { return bar_; }
    uikit::CLabelUI* MaximumLabel() const { return maximum_; }

    void DoInit() override;
    void Notify(uikit::TNotifyUI& msg) override;
    void OnCmdMsg(std::wstring name, Json::Value* param) override;

private:
    void Refresh();
    void RestoreDefaultCurve();
    POINT PointerPosition() const;

    ZPressureControlUI* curve_ = nullptr;
    ZPressureTestUI* canvas_ = nullptr;
    ZVProgressBarUI* bar_ = nullptr;
    uikit::CLabelUI* maximum_ = nullptr;
    std::function<POINT()> pointer_;
    ManagerRegistration registration_{this, nullptr};
};
