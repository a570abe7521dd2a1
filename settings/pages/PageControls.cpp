#include "settings/pages/PageControls.h"

#include "settings/ui/ControlFactory.h"
#include "settings/ui/DrawHelpers.h"

using namespace uikit;

int TextWidth(CPaintManagerUI* manager, int font, const std::wstring& text)
{
    if (!manager || text.empty() || !manager->GetPaintDC())
        return 0;
    return MeasureText(manager->GetPaintDC(), text.c_str(), manager->GetFont(font)).cx;
}

CControlUI* MakeSpace(int width, int height)
{
    auto* space = new CControlUI;
    if (width > 0)
        space->SetFixedWidth(width);
    if (height > 0)
        space->SetFixedHeight(height);
    return space;
}

CLabelUI* MakeTextLabel(const std::wstring& text, int width, int height, DWORD colour, UINT style)
{
    CLabelUI* label = CreateLabelUI(std::wstring(), text, width, height, colour, -1);
    label->SetTextStyle(style);
    return label;
}

bool IsInsideControl(const CControlUI* control, const CControlUI* container)
{
    for (; control; control = control->GetParent())
        if (control == container)
            return true;
    return false;
}

void AddMainFrameFonts(CPaintManagerUI& manager)
{
    manager.SetDefaultFont(L"微软雅黑", 12);
    const int sizes[] = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 30};
    for (bool bold : {false, true})
        for (int size : sizes)
            manager.AddFont(L"微软雅黑", size, bold);
}

void AddPopupWindowFonts(CPaintManagerUI& manager)
{
    manager.SetDefaultFont(L"Microsoft YaHei", 13);
    manager.AddFont(L"微软雅黑", 12);
    manager.AddFont(L"微软雅黑", 14);
    manager.AddFont(L"微软雅黑", 18, true);
}
