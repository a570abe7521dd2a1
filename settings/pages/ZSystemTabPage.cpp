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

ZSystemTabPage::~ZSystemTabPage()
{
    if (registeredWith_)
        registeredWith_->RemoveNotifier(this);
}

void ZSystemTabPage::DoInit()
{
    CContainerUI::DoInit();
    if (m_pManager && !registeredWith_) {
        registeredWith_ = m_pManager;
        m_pManager->AddNotifier(this);
    }
}

void ZSystemTabPage::Notify(uikit::TNotifyUI& msg)
{
    if (msg.sType == uikit::notify::kSelectChanged && msg.pSender && msg.pSender->GetName() == L"COptionUI_SystemSetting")
        tabs_->SelectItem(0);
}
