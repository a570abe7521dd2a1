#pragma once
// The program's combo box: the mouse wheel never changes its selection (neither over the
// closed field nor over the open list), and the open list's scrollbar has the program's
// thin look (7 pixels, no arrow buttons).
#include "uikit/UICombo.h"

#include <string>

class ZComboUI : public uikit::CComboUI {
public:
    ZComboUI();

    void DoEvent(uikit::TEventUI& event) override;

private:
    // Styles the open list's vertical scrollbar.
    void StyleDropList();

    std::wstring scrollBk_;
    std::wstring scrollThumb_;
    std::wstring scrollUp_;
    std::wstring scrollDown_;
};
