#include "settings/ui/ZComboUI.h"

#include "settings/ui/SkinImage.h"

#include "uikit/UIScrollBar.h"

ZComboUI::ZComboUI()
    : scrollBk_(SkinPicture(L"App\\ScrollBar\\滚动条_bk.png")),
      scrollThumb_(SkinPicture(L"App\\ScrollBar\\滚动条_for.png")),
      scrollUp_(SkinPicture(L"App\\ScrollBar\\滚动条-上.png")),
      scrollDown_(SkinPicture(L"App\\ScrollBar\\滚动条-下.png"))
{
}

void ZComboUI::DoEvent(uikit::TEventUI& event)
{
    // The list's items hand the wheel to their owner as well, so this covers the open list.
    if (event.Type == uikit::UiEvent::ScrollWheel)
        return;
    CComboUI::DoEvent(event);
    if (event.Type == uikit::UiEvent::ButtonDown)
        StyleDropList();
}

void ZComboUI::StyleDropList()
{
    uikit::CContainerUI* list = GetDropBox();
    uikit::CScrollBarUI* bar = list ? list->GetVerticalScrollBar() : nullptr;
    if (!bar)
        return;
    const std::wstring thumb = L"file='" + scrollThumb_ + L"' corner='2,5,2,5'";
    bar->SetFixedWidth(7);
    bar->SetThumbNormalImage(thumb);
    bar->SetThumbHotImage(thumb);
    bar->SetThumbPushedImage(thumb);
    bar->SetShowButton1(false);
    bar->SetShowButton2(false);
}
