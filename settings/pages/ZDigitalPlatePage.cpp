#include "settings/pages/ZDigitalPlatePage.h"

#include "settings/pages/ZWorkAreaPage.h"

namespace {
const wchar_t kGroup[] = L"Group:ZDigitalPlatePage";
}  // namespace

ZDigitalPlatePage::ZDigitalPlatePage(uikit::CControlUI* expressKeyPage, IDisplaySource& screens,
                                     const TabOptionFactory& tabOptions)
{
    uikit::CHorizontalLayoutUI* row =
        MakeTabRow(tabOptions, {{L"COptionUI_PlateShortcut", L"快捷键"}, {L"COptionUI_WorkArea", L"工作区域"}}, kGroup);
    tabs_ = new uikit::CTabLayoutUI;
    tabs_->Add(expressKeyPage ? expressKeyPage : new uikit::CContainerUI);
    workArea_ = new ZWorkAreaPage(screens);
    tabs_->Add(workArea_);
    BuildTabHost(*this, row, tabs_);
    if (auto* first = static_cast<uikit::COptionUI*>(row->GetItemAt(0)->GetInterface(L"Option")))
        first->Selected(true, false);
}

ZDigitalPlatePage::~ZDigitalPlatePage() {}

void ZDigitalPlatePage::DoInit()
{
    registration_.Follow(GetManager());
}

void ZDigitalPlatePage::Notify(uikit::TNotifyUI& msg)
{
    if (msg.sType != uikit::notify::kSelectChanged || !msg.pSender)
        return;
    // The option that loses the selection reports too; only the one selected counts.
    auto* option = static_cast<uikit::COptionUI*>(msg.pSender->GetInterface(L"Option"));
    if (!option || !option->IsSelected())
        return;
    const std::wstring& name = msg.pSender->GetName();
    if (name == L"COptionUI_PlateShortcut") {
        tabs_->SelectItem(0);
    } else if (name == L"COptionUI_WorkArea") {
        tabs_->SelectItem(1);
        if (GetManager() && GetManager()->GetPaintWindow())
            PostMessageW(GetManager()->GetPaintWindow(), ZWorkAreaPage::kTabShownMessage, 0, 0);
    }
}
