#pragma once
// ZPlateShortcutPage: the express-key page of a tablet (a page of the tablet tab). The
// model's picture with a button on every hard key, soft key and multi-function key, the
// function of the key under the mouse, the key-function editor on a click, and the bar of
// six switches that enable groups of keys and device features (commands 24-29).
//
// Refreshes on "DevConnected", "ConfigIndexChanged" and "DevConfigChanged" (battery
// tablets are then asked for their charge, 17); follows "MuxKeyDown" on the open
// multi-function list; stores the editor's function on "ZKeySettingPanel_OK".
#include "settings/pages/KeyPicturePage.h"

#include <map>

class ZPlateShortcutPage : public KeyPicturePage {
public:
    ZPlateShortcutPage();

    const wchar_t* GetClass() const override { return L"ZPlateShortcutPage"; }

    // Reads the current tablet's layout (the key buttons are rebuilt only for another
    // model), applies its key settings, shows the switches it has and sends the
    // device-feature commands.
    void Refresh();
    // Switch states, enabled switches and key buttons from the settings; hides the pop-up.
    void ApplyKeySettings(const DeviceKeySettings& settings);

    uikit::COptionUI* Switch(ExpressKeySwitch id) const;

protected:
    void BuildPage() override;
    void OnPageCmdMsg(const std::wstring& name, Json::Value* param) override;
    void OnPageNotify(uikit::TNotifyUI& msg) override;

private:
    uikit::CControlUI* BuildSwitchBar();
    void OnSwitchChanged(ExpressKeySwitch id);
    void SetSwitchText(uikit::COptionUI* option, const std::wstring& text);

    std::wstring m_modelShown;
    uikit::CHorizontalLayoutUI* m_keysRow = nullptr;
    std::map<ExpressKeySwitch, uikit::COptionUI*> m_switches;
};
