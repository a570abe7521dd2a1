#include "settings/app/ProfileSelector.h"

#include "settings/core/BusEvents.h"
#include "settings/ui/Boxes.h"
#include "settings/ui/SkinImage.h"
#include "settings/ui/ZComboUI.h"

#include "common/CmdMsg.h"
#include "common/Util.h"

namespace {

constexpr DWORD kRowText = 0xFF5C5C5C;
constexpr DWORD kRowTextHot = 0xFFF75D1F;
constexpr DWORD kRowBack = 0xFF2B2B2B;
constexpr int kRowHeight = 36;

uikit::CControlUI* MakeAddRow()
{
    auto* item = new uikit::CListContainerElementUI;
    item->SetFixedHeight(kRowHeight);
    item->SetBkImage(SkinImage(L"file='%s' source='0,0,16,16' dest='18,10,34,26'", L"UI\\add.png"));
    auto* add = new uikit::CButtonUI;
    add->SetName(L"CButtonUI_AddApp");
    add->SetText(L"添加程序");
    add->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    add->SetTextPadding(uikit::MakeRect(55, 0, 0, 0));
    add->SetTextColor(kRowText);
    add->SetFont(2);
    add->SetHotTextColor(kRowTextHot);
    add->OnEvent += [](uikit::TEventUI& event) {
        if (event.Type == uikit::UiEvent::ButtonUp)
            PostCmdMsg(BusEvent::kCmdAddApp, Json::Value(0));
        return true;
    };
    item->Add(add);
    return item;
}

}  // namespace

uikit::CControlUI* ProfileSelector::BuildBox()
{
    auto* box = new ZHorizontalBox;
    box->SetFixedWidth(300);
    box->SetFixedHeight(45);
    box->SetChildVAlign(DT_VCENTER);

    icon_ = new AppIconUI;
    icon_->SetFixedWidth(32);
    icon_->SetFixedHeight(32);
    icon_->SetMouseEnabled(false);
    box->Add(icon_);
    box->AddFixedSpace(10);

    combo_ = new ZComboUI;
    combo_->SetName(L"ZComboUI_AppList");
    combo_->SetFixedHeight(36);
    combo_->SetTextPadding(uikit::MakeRect(16, 0, 30, 0));
    combo_->SetTextColor(0xFFDEDEDE);
    combo_->SetFont(2);
    combo_->SetItemFont(2);
    combo_->SetItemTextPadding(uikit::MakeRect(10, 0, 0, 0));
    combo_->SetDropBoxSize(uikit::MakeSize(0, 400));
    combo_->SetDropBoxAttributeList(L"bordersize=\"1\" bordercolor=\"#FF444444\" bkcolor=\"#FF2B2B2B\"");
    combo_->SetItemTextColor(kRowText);
    combo_->SetItemSelectedTextColor(0xFFB3B3B3);
    combo_->SetItemBkColor(kRowBack);
    combo_->SetItemSelectedBkColor(kRowBack);
    combo_->SetItemHotBkColor(kRowBack);
    combo_->SetItemHotTextColor(0xFF00BFD8);
    combo_->SetNormalImage(SkinImage(L"file='%s' corner='20,0,20,0'", L"UI\\appComb.png"));
    box->Add(combo_);

    auto* arrow = new uikit::CControlUI;
    arrow->SetFloat(true);
    arrow->SetFixedWidth(16);
    arrow->SetFixedHeight(9);
    arrow->SetFixedXY(uikit::MakeSize(-10, (45 - 9) / 2));
    arrow->SetBkImage(SkinPicture(L"UI\\appDownArrow.png"));
    arrow->SetMouseEnabled(false);
    box->Add(arrow);
    return box;
}

uikit::CControlUI* ProfileSelector::MakeAppListItem(const ProfileRow& row)
{
    if (row.kind == ProfileRowKind::AddApplication)
        return MakeAddRow();

    auto* item = new uikit::CListContainerElementUI;
    item->SetFixedHeight(kRowHeight);
    item->SetUserData(row.userData);
    const bool allPrograms = row.kind == ProfileRowKind::AllPrograms;
    if (allPrograms) {
        item->SetText(row.displayName);  // translated by the text hook
        item->SetBkImage(SkinImage(L"file='%s' dest='10,2,42,34'", L"UI\\allApp_min.png"));
    } else {
        item->SetText_NoHook(row.displayName);  // a program's name is never translated
    }

    auto* line = new ZHorizontalBox;
    auto* icon = new AppIconUI(allPrograms ? AppIcon() : ExtractAppIcon(row.userData));
    icon->SetFixedWidth(32);
    icon->SetFixedHeight(32);
    icon->SetPadding(uikit::MakeRect(10, 2, 0, 0));
    icon->SetMouseEnabled(false);
    line->Add(icon);
    line->AddFixedSpace(15);

    auto* name = new uikit::CLabelUI;
    name->SetName(L"CLabelUI_AppName");
    if (allPrograms)
        name->SetText(row.displayName);
    else
        name->SetText_NoHook(row.displayName);
    name->SetTextColor(kRowText);
    name->SetFont(2);
    name->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    name->SetMouseEnabled(false);
    line->Add(name);

    uikit::CButtonUI* remove = nullptr;
    if (!allPrograms) {
        remove = new uikit::CButtonUI;
        remove->SetName(L"CButtonUI_DeleApp");
        remove->SetUserData(row.userData);
        remove->SetFixedWidth(19);
        remove->SetFixedHeight(19);
        remove->SetPadding(uikit::MakeRect(0, 8, 0, 0));
        remove->SetNormalImage(SkinPicture(L"UI\\dele_normal.png"));
        remove->SetHotImage(SkinPicture(L"UI\\dele_hot.png"));
        remove->SetVisible(false);
        remove->OnEvent += [remove](uikit::TEventUI& event) {
            if (event.Type == uikit::UiEvent::ButtonUp)
                PostCmdMsg(BusEvent::kCmdDeleApp, Json::Value(WideToUtf8(remove->GetUserData())));
            return true;
        };
        line->Add(remove);
        line->AddFixedSpace(10);
    }

    // The row lights up under the pointer and shows its delete button.
    line->OnEvent += [line, name, remove](uikit::TEventUI& event) {
        if (event.Type == uikit::UiEvent::MouseEnter) {
            name->SetTextColor(kRowTextHot);
            if (remove)
                remove->SetVisible(true);
        } else if (event.Type == uikit::UiEvent::MouseLeave) {
            name->SetTextColor(kRowText);
            if (remove)
                remove->SetVisible(PtInRect(&line->GetPos(), event.ptMouse) != FALSE);
        }
        return true;
    };
    item->Add(line);
    return item;
}

void ProfileSelector::Refresh()
{
    if (!combo_)
        return;
    if (combo_->IsDropOpen())
        combo_->CloseDropBox();
    model_ = BuildProfileList();
    combo_->RemoveAll();
    for (const ProfileRow& row : model_.rows)
        combo_->Add(MakeAppListItem(row));
    combo_->SelectItem(model_.selected, false, false);
    const int selected = combo_->GetCurSel();
    UpdateAppIcon(selected >= 0 && selected < static_cast<int>(model_.rows.size())
                      ? model_.rows[static_cast<size_t>(selected)].userData
                      : std::wstring(kAllProgramsText));
}

void ProfileSelector::OnComboSelect()
{
    if (combo_)
        SelectProfileRow(model_, combo_->GetCurSel());
}

void ProfileSelector::SelectAdded(const std::wstring& path)
{
    Refresh();
    const int row = FindProfileRow(model_, path);
    if (combo_ && row >= 0)
        combo_->SelectItem(row, false, true);
}

void ProfileSelector::UpdateAppIcon(const std::wstring& userData)
{
    if (!icon_)
        return;
    if (ProfileIconIsAllPrograms(userData)) {
        icon_->SetAppIcon(AppIcon());
        icon_->SetBkImage(SkinPicture(L"UI\\allApp_min.png"));
    } else {
        icon_->SetBkImage(L" ");
        icon_->SetAppIcon(ExtractAppIcon(userData));
    }
    icon_->Invalidate();
}
