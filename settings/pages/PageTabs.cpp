#include "settings/pages/PageTabs.h"

#include "settings/ui/Boxes.h"
#include "settings/ui/ControlFactory.h"

namespace {
const DWORD kTabRowColour = 0xFFF8F8F8;
const DWORD kTabLineColour = 0xFFC7C7C7;
}  // namespace

int TabRowHeight(int screenWidth, int screenHeight)
{
    return screenWidth < 1200 || screenHeight < 836 ? 30 : 52;
}

int TabRowHeight()
{
    return TabRowHeight(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

uikit::CHorizontalLayoutUI* MakeTabRow(const TabOptionFactory& factory,
                                       std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> options,
                                       const std::wstring& group)
{
    auto* row = new ZHorizontalBox;
    row->SetBkColor(kTabRowColour);
    row->SetFixedHeight(TabRowHeight());
    for (const auto& option : options) {
        uikit::COptionUI* tab = factory ? factory(option.first, option.second, group) : nullptr;
        if (!tab)
            tab = CreateOptionUI(option.first, option.second, 120, 0, group, 0xFF333333, 2);
        row->Add(tab);
    }
    row->Add(new uikit::CControlUI);
    return row;
}

void BuildTabHost(uikit::CContainerUI& host, uikit::CControlUI* tabRow, uikit::CTabLayoutUI* tabs)
{
    host.Add(tabRow);
    host.Add(new ZHLine(kTabLineColour, 0, 0));
    host.Add(tabs);
}
