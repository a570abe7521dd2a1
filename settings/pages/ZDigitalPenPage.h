#pragma once
// ZDigitalPenPage: the pen tab of the main window, a tab host with one tab, "快捷键",
// whose content is the ZPenShortcutPage.
#include "settings/pages/PageTabs.h"

#include "settings/pages/PageControls.h"
#include "uikit/UIlib.h"

class ZPenShortcutPage;

class ZDigitalPenPage : public uikit::CVerticalLayoutUI, public uikit::INotifyUI {
public:
    explicit ZDigitalPenPage(const TabOptionFactory& tabOptions = TabOptionFactory());
    ~ZDigitalPenPage() override;

    const wchar_t* GetClass() const override { return L"ZDigitalPenPage"; }
    ZPenShortcutPage* ShortcutPage() const { return shortcut_; }

    void DoInit() override;
    void Notify(uikit::TNotifyUI& msg) override;

private:
    uikit::CTabLayoutUI* tabs_ = nullptr;
    ZPenShortcutPage* shortcut_ = nullptr;
    ManagerRegistration registration_{this, nullptr};
};
