#include "settings/pages/ZDigitalPenPage.h"

#include "settings/pages/ZPenShortcutPage.h"

namespace {
const wchar_t kGroup[] = L"Group:ZDigitalPenPage";
}  // namespace

ZDigitalPenPage::ZDigitalPenPage(const TabOptionFactory& tabOptions)
{
    uikit::CHorizontalLayoutUI* row = MakeTabRow(tabOptions, {{L"COptionUI_PenShortcut", L"快捷键"}}, kGroup);
    tabs_ = new uikit::CTabLayoutUI;
    shortcut_ = new ZPenShortcutPage;
    tabs_->Add(shortcut_);
    BuildTabHost(*this, row, tabs_);
    if (auto* first = static_cast<uikit::COptionUI*>(row->GetItemAt(0)->GetInterface(L"Option")))
        first->Selected(true, false);
}

ZDigitalPenPage::~ZDigitalPenPage() {}

void ZDigitalPenPage::DoInit()
{
    registration_.Follow(GetManager());
}

void ZDigitalPenPage::Notify(uikit::TNotifyUI& msg)
{
    if (msg.sType != uikit::notify::kSelectChanged || !msg.pSender ||
        msg.pSender->GetName() != L"COptionUI_PenShortcut")
        return;
    auto* option = static_cast<uikit::COptionUI*>(msg.pSender->GetInterface(L"Option"));
    if (option && option->IsSelected())
        tabs_->SelectItem(0);
}
