#pragma once
// ZPenShortcutPage: the content of the pen tab. A picture of the current pen with its side
// buttons laid over it, the pressure page beside it, and a bar of pen options below
// (Windows Ink, disable the pen tip, game mode, mouse mode with its speed). Every change
// is written at once into the pen settings of the current tablet and profile
// (SavePenSettings), which the driver then reloads. The page also turns the curve
// editor's pixels into the stored curve ("PressureControlPointChanged").
#include "settings/core/KeySettings.h"

#include "common/CmdMsg.h"
#include "uikit/UIlib.h"

class ZHorizontalBox;
class ZPressurePage;

class ZPenShortcutPage : public uikit::CVerticalLayoutUI,
                         public uikit::INotifyUI,
                         public uikit::IMessageFilterUI,
                         public ICmdMsgHandler {
public:
    ZPenShortcutPage();
    ~ZPenShortcutPage() override;

    const wchar_t* GetClass() const override { return L"ZPenShortcutPage"; }

    // Rebuilds the pen picture for the current tablet and shows its stored pen settings.
    void Refresh();
    // Stores the curve editor's handles (the event's "Width", "Height", "PtX0" ...) as the
    // curve of the current tablet and profile; nothing without a tablet or a size.
    void StorePressureCurve(const Json::Value& event);

    ZPressurePage* PressurePage() const { return pressure_; }
    uikit::CContainerUI* PenPicture() const { return picture_; }

    void DoInit() override;
    void Notify(uikit::TNotifyUI& msg) override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    void OnCmdMsg(std::wstring name, Json::Value* param) override;

private:
    uikit::CControlUI* BuildBody();
    uikit::CControlUI* BuildOptionsBar();
    // Sizes the options and labels of the bar to their texts (needs the window's fonts).
    void FitOptionsBar();
    void ShowPenSettings(const PenSettings& settings);
    void StoreOption(const std::wstring& name, bool selected);

    ZPressurePage* pressure_ = nullptr;
    ZHorizontalBox* pictureRow_ = nullptr;
    uikit::CContainerUI* picture_ = nullptr;
    uikit::CLabelUI* hint_ = nullptr;
    ZHorizontalBox* speedRow_ = nullptr;
    uikit::CSliderUI* speed_ = nullptr;
    uikit::CLabelUI* speedLabel_ = nullptr;
    uikit::CPaintManagerUI* registeredWith_ = nullptr;
};
