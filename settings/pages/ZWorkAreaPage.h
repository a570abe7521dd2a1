#pragma once
// ZWorkAreaPage: the work-area tab of the tablet page. Above, the screen mapping picture;
// below, a bar with "全板区域" (the whole tablet), "与屏幕等比例" (a tablet area with the
// screen area's proportions), the rotation and, for pen displays, "屏幕校准" (screen
// calibration). Every change is stored at once in the mapping of the current tablet's
// model (SaveMappingSettings), which the driver then reloads; a drag in the picture is
// stored when the mouse button is released.
#include "settings/core/KeySettings.h"

#include "common/CmdMsg.h"
#include "common/Display.h"
#include "settings/pages/PageControls.h"
#include "uikit/UIlib.h"

class ZComboUI;
class ZScreenMappingUI;

class ZWorkAreaPage : public uikit::CVerticalLayoutUI,
                      public uikit::INotifyUI,
                      public uikit::IMessageFilterUI,
                      public ICmdMsgHandler {
public:
    // Posted by the tablet page when the tab is shown; answered by posting 1074.
    static constexpr UINT kTabShownMessage = 1077;

    explicit ZWorkAreaPage(IDisplaySource& screens);
    ~ZWorkAreaPage() override;

    const wchar_t* GetClass() const override { return L"ZWorkAreaPage"; }

    void Refresh();
    void ShowMapping(const ScreenMapping& mapping);
    void UseWholeTablet();
    void UseScreenRatio();
    void OnRotationSelected(int item);
    void OnMapAreaChanged(const Json::Value& event);
    void OnScreenSelected(int screen);
    // Opens the calibration window over the display the tablet is mapped to.
    void Calibrate();

    ZScreenMappingUI* MappingControl() const { return mapping_; }
    ZComboUI* RotationCombo() const { return rotation_; }
    uikit::CButtonUI* CalibrateButton() const { return calibrate_; }

    void DoInit() override;
    void Notify(uikit::TNotifyUI& msg) override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    void OnCmdMsg(std::wstring name, Json::Value* param) override;

private:
    uikit::CControlUI* BuildBar();
    void FitButtons();
    // Stores the mapping, shows it in the picture and in the bar.
    void StoreAndShow(const ScreenMapping& mapping);

    IDisplaySource& screens_;
    ZScreenMappingUI* mapping_ = nullptr;
    ZComboUI* rotation_ = nullptr;
    uikit::CButtonUI* calibrate_ = nullptr;
    ManagerRegistration registration_{this, this};
};
