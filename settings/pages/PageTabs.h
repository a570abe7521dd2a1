#pragma once
// The tab rows of the main window's tab hosts (the pen and the tablet tab): the options
// come from the main window's tab-option factory, which the composition root hands to the
// hosts; without one a plain option is made.
#include "uikit/UIlib.h"

#include <functional>
#include <string>

// (name, text, group) -> a new option, not added anywhere yet.
using TabOptionFactory =
    std::function<uikit::COptionUI*(const std::wstring& name, const std::wstring& text, const std::wstring& group)>;

// Fixed height of a tab row: 30 on a screen narrower than 1200 or lower than 836 pixels,
// else 52.
int TabRowHeight(int screenWidth, int screenHeight);
int TabRowHeight();

// The row of a tab host: background 0xFFF8F8F8, the options in order.
uikit::CHorizontalLayoutUI* MakeTabRow(const TabOptionFactory& factory,
                                       std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> options,
                                       const std::wstring& group);

// A tab host's column: the tab row, a 1-pixel line of colour 0xFFC7C7C7 and the tabs.
void BuildTabHost(uikit::CContainerUI& host, uikit::CControlUI* tabRow, uikit::CTabLayoutUI* tabs);
