/*
 * Builds the system tab's control tree in the constructor, joins the window's manager in DoInit,
 * and from then on turns a select-changed notification into showing the settings page.
 */
#include "settings/pages/ZSystemTabPage.h"

#include "settings/pages/ZSysSettingPage.h"
#include "settings/ui/Boxes.h"

ZSystemTabPage::ZSystemTabPage(SystemPageServices services, SystemPageOptions options)
{
    SetName(L"ZSystemTabPage");
    auto* box = new ZVerticalBox;
    tabs_ = new uikit::CTabLayoutUI;
    page_ = new ZSysSettingPage(std::move(services), std::move(options));
    tabs_->Add(page_);
    box->Add(tabs_);
    Add(box);
}

void ZSystemTabPage::DoInit()
{
    CContainerUI::DoInit();
    // The manager is known only once the control sits in a window, so following it waits for
    // DoInit.
    registration_.Follow(m_pManager);
}

void ZSystemTabPage::Notify(uikit::TNotifyUI& msg)
{
    if (msg.sType == uikit::notify::kSelectChanged && msg.pSender &&
        msg.pSender->GetName() == L"COptionUI_SystemSetting")
        tabs_->SelectItem(0);
}
