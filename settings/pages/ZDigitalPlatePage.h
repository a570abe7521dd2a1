#pragma once
// ZDigitalPlatePage: the tablet tab of the main window, a tab host with "快捷键" (the
// express-key page, which the composition root hands in) and "工作区域" (the work-area
// page). Showing the work-area tab posts message 1077 to the window, on which the work-area
// page has the screen pictures taken once the tab has its size.
#include "settings/pages/PageTabs.h"

#include "common/Display.h"
#include "settings/pages/PageControls.h"
#include "uikit/UIlib.h"

class ZWorkAreaPage;

class ZDigitalPlatePage : public uikit::CVerticalLayoutUI, public uikit::INotifyUI {
public:
    // `expressKeyPage`: the first tab's content (owned by the page from now on; an empty
    // container when null).
    ZDigitalPlatePage(uikit::CControlUI* expressKeyPage, IDisplaySource& screens,
                      const TabOptionFactory& tabOptions = TabOptionFactory());
    ~ZDigitalPlatePage() override;

    const wchar_t* GetClass() const override { return L"ZDigitalPlatePage"; }
    ZWorkAreaPage* WorkAreaPage() const { return workArea_; }
    uikit::CTabLayoutUI* Tabs() const { return tabs_; }

    void DoInit() override;
    void Notify(uikit::TNotifyUI& msg) override;

private:
    uikit::CTabLayoutUI* tabs_ = nullptr;
    ZWorkAreaPage* workArea_ = nullptr;
    ManagerRegistration registration_{this, nullptr};
};
