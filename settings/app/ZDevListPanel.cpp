#include "settings/app/ZDevListPanel.h"

#include "settings/core/PageController.h"
#include "settings/ui/ControlFactory.h"
#include "settings/ui/SkinImage.h"

#include <windowsx.h>

ZDevListPanel::ZDevListPanel() : list_(new ZVerticalBox)
{
    SetBkColor(0xFF2B2B2B);
    SetInset(uikit::MakeRect(1, 1, 1, 1));
    SetBorderSize(1);
    SetBorderColor(0xFFAAAAAA);
    Add(list_);
}

void ZDevListPanel::DoInit()
{
    CContainerUI::DoInit();
    registration_.Follow(m_pManager);
}

void ZDevListPanel::Fill(const std::vector<std::wstring>& uuids, const std::wstring& currentUuid)
{
    list_->RemoveAll();
    uikit::CLabelUI* heading = CreateLabelUI(L"CLabelUI_DevListTitle", L"选择您的设备", 0, 30, 0xFFFFFFFF, 2);
    heading->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    heading->SetTextPadding(uikit::MakeRect(20, 0, 0, 0));
    list_->Add(heading);
    for (const std::wstring& uuid : uuids) {
        DeviceRecord record;
        if (!FindDevice(uuid, record))
            continue;
        uikit::COptionUI* item =
            CreateOptionUI(L"COptionUI_DevItem", record.GetProductName(), 0, 34, L"Group_DevList", 0xFFFFFFFF, 1);
        item->SetUserData(uuid);
        item->SetSelectedImage(SkinImage(L"file='%s' corner='10,10,10,10'", L"UI\\combItemBk.png"));
        item->SetSelectedTextColor(0xFFFFFFFF);
        item->SetHotBkColor(0x55000000);
        item->SetEnabled(SwitchDeviceConfig(record.deviceType));
        if (uuid == currentUuid)
            item->Selected(true, false);
        list_->Add(item);
    }
}

LRESULT ZDevListPanel::MessageHandler(UINT uMsg, WPARAM, LPARAM lParam, bool& bHandled)
{
    if (uMsg == WM_LBUTTONDOWN && IsVisible()) {
        const POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (!PtInRect(&GetPos(), pt))
            SetVisible(false);
    }
    bHandled = false;
    return 0;
}

int ContentHeight(uikit::CContainerUI* box)
{
    if (!box)
        return 0;
    const RECT inset = box->GetInset();
    int height = inset.top + inset.bottom;
    for (int i = 0; i < box->GetCount(); ++i) {
        uikit::CControlUI* child = box->GetItemAt(i);
        if (child && child->IsVisible())
            height += child->GetFixedHeight();
    }
    return height;
}
