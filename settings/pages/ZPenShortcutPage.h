#pragma once
// ZPenShortcutPage: the content of the pen tab. A picture of the current pen with its side
// buttons laid over it, the pressure page beside it, and a bar of pen options below
// (Windows Ink, disable the pen tip, game mode, mouse mode with its speed). Every change
// is written at once into the pen settings of the current tablet and profile
// (SavePenSettings), which the driver then reloads. The page also turns the curve
// editor's pixels into the stored curve ("PressureControlPointChanged").
//
// A pen button shows the function stored for it while the pointer is over it, and a click
// opens the program's key-function editor on it; when the editor closes
// ("ZKeySettingPanel_OK") with this page's tag, the edited function is stored.
#include "settings/core/KeySettings.h"

#include "common/CmdMsg.h"
#include "common/KeyLayout.h"
#include "settings/pages/PageControls.h"
#include "uikit/UIlib.h"

#include <vector>

class EKButton;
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
    const std::vector<EKButton*>& PenButtons() const { return penButtons_; }
    uikit::CLabelUI* HintLabel() const { return hint_; }

    // The owner tag of the key-function editor for the pen buttons.
    static constexpr const wchar_t* kEditorTag = L"ZPenShortcutPage";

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
    void BuildPenButtons(const std::wstring& penModel, const std::vector<LayoutKey>& keys);
    bool OnPenButtonEvent(EKButton* button, uikit::TEventUI& event);
    void ShowHint(EKButton* button);
    void EditPenButton(EKButton* button);
    void StoreEditedButton();

    ZPressurePage* pressure_ = nullptr;
    ZHorizontalBox* pictureRow_ = nullptr;
    uikit::CContainerUI* picture_ = nullptr;
    uikit::CLabelUI* hint_ = nullptr;
    ZHorizontalBox* speedRow_ = nullptr;
    std::vector<EKButton*> penButtons_;
    uikit::COptionUI* none_ = nullptr;
    uikit::CSliderUI* speed_ = nullptr;
    uikit::CLabelUI* speedLabel_ = nullptr;
    ManagerRegistration registration_{this, this};
};
