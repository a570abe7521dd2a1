#include "settings/ui/ZMenuItem.h"

#include "settings/ui/Boxes.h"
#include "settings/ui/ControlFactory.h"
#include "settings/ui/ZMenuUI.h"

#include "uikit/UIManager.h"

ZMenuItem::ZMenuItem(ZMenuUI& menu, const sMenuItem& item)
    : normalTextColor(menu.textColor), hoverBkColor(menu.rowHoverColor),
      highlightedTextColor(menu.highlightedTextColor), menu_(menu), tag_(item.tag), highlighted_(item.highlighted)
{
    SetName(item.text + L"_ZMenuItem");
    SetFixedHeight(item.height);
    SetTag(static_cast<UINT_PTR>(item.tag));

    auto* box = new ZHorizontalBox;
    box->SetInset(uikit::MakeRect(10, 0, 10, 0));
    // The icon column centres the icon vertically between two spacers.
    auto* iconColumn = new ZVerticalBox;
    iconColumn->SetFixedWidth(item.iconWidth);
    iconColumn->Add(new uikit::CControlUI);
    auto* icon = new uikit::CControlUI;
    icon->SetFixedWidth(item.iconWidth);
    icon->SetFixedHeight(item.iconHeight);
    icon->SetBkImage(item.iconImage);
    iconColumn->Add(icon);
    iconColumn->Add(new uikit::CControlUI);
    if (item.iconWidth == 0)
        iconColumn->SetVisible(false);
    box->Add(iconColumn);
    label_ = new uikit::CLabelUI;
    label_->SetTextStyle(kTextLeft);
    label_->SetTextColor(RestingTextColor());
    label_->SetText(item.text);
    box->Add(label_);
    Add(box);

    option_ = new uikit::COptionUI;
    option_->SetName(item.text);
    option_->SetTag(static_cast<UINT_PTR>(item.tag));
    option_->SetToolTip(item.text);
    option_->OnEvent += [this](uikit::TEventUI& event) { return OnOptionEvent(event); };
    Add(option_);
}

void ZMenuItem::DoInit()
{
    CContainerUI::DoInit();
    if (m_pManager)
        menuWindow_ = m_pManager->GetPaintWindow();
}

bool ZMenuItem::OnOptionEvent(uikit::TEventUI& event)
{
    if (event.Type == uikit::UiEvent::MouseEnter) {
        SetBkColor(hoverBkColor);
        label_->SetTextColor(hoverTextColor);
        if (!subMenu_.items.empty())
            OpenSubMenu();
        else if (m_pManager)
            m_pManager->SetCapture();
    } else if (event.Type == uikit::UiEvent::MouseLeave) {
        SetBkColor(0);
        label_->SetTextColor(RestingTextColor());
    }
    return true;
}

void ZMenuItem::OpenSubMenu()
{
    if (!menuWindow_)
        return;
    ZMenuUI sub(true);
    sub.SetMenuWidth(subMenu_.width);
    sub.SetMenuId(subMenu_.id);
    sub.SetParentRowTag(tag_);
    for (const sMenuItem& item : subMenu_.items)
        sub.AddItem(item);
    POINT topRight = {GetPos().right, GetPos().top};
    ClientToScreen(menuWindow_, &topRight);
    sub.Show(subMenu_.owner ? subMenu_.owner : menu_.GetOwnerWindow(), topRight.x, topRight.y, true, menuWindow_);
}
