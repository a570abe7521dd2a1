#pragma once
// One row of the program's popup menu (ZMenuUI): an icon column and a label, with an option
// laid over them that takes the mouse. Hovering highlights the row and, for a row with a
// submenu, opens the submenu beside it.
#include "uikit/UIButton.h"
#include "uikit/UIContainer.h"
#include "uikit/UILabel.h"

#include <string>
#include <vector>

// One row as the creator describes it; copied into the menu.
struct sMenuItem {
    std::wstring text;
    std::wstring iconImage;  // kit image description; may be empty
    int iconWidth = 16;      // 0 hides the icon column
    int iconHeight = 16;
    int tag = 0;  // identifies the row to the owner
    int height = 30;
    bool separator = false;  // a separator row is a 1-pixel line
    DWORD separatorColor = 0xFFAAAAAA;
    int separatorPaddingLeft = 0;
    int separatorPaddingRight = 0;
    bool highlighted = false;
};

class ZMenuUI;

class ZMenuItem : public uikit::CContainerUI {
public:
    // The submenu a row opens when the pointer enters it (none while `items` is empty).
    struct SubMenu {
        int width = 100;
        UINT id = 0;
        HWND owner = nullptr;  // receives the submenu's choice; the menu's owner when none
        std::vector<sMenuItem> items;
    };

    ZMenuItem(ZMenuUI& menu, const sMenuItem& item);

    int GetRowTag() const { return tag_; }
    uikit::COptionUI* GetOption() const { return option_; }
    uikit::CLabelUI* GetLabel() const { return label_; }
    SubMenu& GetSubMenu() { return subMenu_; }
    // The window of the menu that holds the row (known once the row is initialised).
    HWND GetMenuWindow() const { return menuWindow_; }

    DWORD normalTextColor;
    DWORD hoverTextColor = 0xFF000000;
    DWORD hoverBkColor;
    DWORD highlightedTextColor;

    void DoInit() override;

private:
    bool OnOptionEvent(uikit::TEventUI& event);
    void OpenSubMenu();
    DWORD RestingTextColor() const { return highlighted_ ? highlightedTextColor : normalTextColor; }

    ZMenuUI& menu_;
    int tag_;
    bool highlighted_;
    uikit::CLabelUI* label_ = nullptr;
    uikit::COptionUI* option_ = nullptr;
    HWND menuWindow_ = nullptr;
    SubMenu subMenu_;
};
