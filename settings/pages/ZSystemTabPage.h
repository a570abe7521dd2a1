#pragma once
// ZSystemTabPage: the system tab of the main window (device page 3): one vertical box
// holding a tab layout with the system settings page. The composition root makes it with
// the page's services; the main window's tree owns it.
#include "settings/pages/PageControls.h"
#include "settings/pages/SystemPageServices.h"

#include "uikit/UIlib.h"

class ZSysSettingPage;

class ZSystemTabPage : public uikit::CContainerUI, public uikit::INotifyUI {
public:
    ZSystemTabPage(SystemPageServices services, SystemPageOptions options = SystemPageOptions());
    ~ZSystemTabPage() override = default;

    const wchar_t* GetClass() const override { return L"ZSystemTabPage"; }
    ZSysSettingPage* SettingPage() const { return page_; }

    void DoInit() override;
    // "selectchanged" of "COptionUI_SystemSetting" shows the settings page.
    void Notify(uikit::TNotifyUI& msg) override;

private:
    uikit::CTabLayoutUI* tabs_ = nullptr;
    ZSysSettingPage* page_ = nullptr;
    ManagerRegistration registration_{this, nullptr};
};
