#pragma once
// ZMenuUI: the program's own popup menu, a borderless topmost tool window on the base dialog
// that lists rows (ZMenuItem), runs modally while it holds the mouse capture, and posts the
// chosen row's tag to its owner (message kMenuChoiceMessage, wParam the menu identifier,
// lParam the tag).
//
// It closes (modal result 1) on a click on a row, a left or right press outside it, the
// program losing activation, or, for a submenu (auto-close), when the pointer has left it
// and is not on the parent row that opened it.
//
//   ZMenuUI menu(false);
//   menu.SetMenuWidth(120);
//   menu.SetMenuId(1024);
//   menu.AddItem(L"退出", L"", 2);
//   menu.Show(owner, pt.x, pt.y, false, nullptr);   // opens upward from the point
#include "settings/ui/Boxes.h"
#include "settings/ui/ZBaseDialog.h"
#include "settings/ui/ZMenuItem.h"

#include <memory>
#include <string>

// Posted to the owner when a row is chosen.
constexpr UINT kMenuChoiceMessage = 2824;
// Sent to a menu window: answers the tag of the row under the pointer, or -1.
constexpr UINT kMenuRowUnderPointerMessage = 1225;
// The auto-close timer of submenus.
constexpr UINT kMenuAutoCloseTimer = 1086;

class ZMenuUI : public ZBaseDialog {
public:
    explicit ZMenuUI(bool autoClose);
    ~ZMenuUI() override;

    void SetMenuWidth(int width) { width_ = width; }
    int GetMenuWidth() const { return width_; }
    // Sum of the row heights (plus 20 once the window exists).
    int GetMenuHeight() const { return height_; }
    void SetMenuId(UINT id) { menuId_ = id; }
    UINT GetMenuId() const { return menuId_; }
    // Tag of the parent-menu row that opened this submenu.
    void SetParentRowTag(int tag) { parentRowTag_ = tag; }

    // Empty: the plain background colour.
    void SetBkImage(const std::wstring& image) { bkImage_ = image; }
    DWORD bkColor = 0xFFD1D1D1;
    DWORD borderColor = 0xFFD1D1D1;
    DWORD rowHoverColor = 0xFFEAF5FF;
    DWORD textColor = 0xFF333333;
    DWORD highlightedTextColor = 0xFFF75D1F;

    ZMenuItem* AddItem(const std::wstring& text, const std::wstring& iconImage, int tag, int height = 30,
                       int iconWidth = 16, int iconHeight = 16, bool highlighted = false);
    // Nothing for a separator.
    ZMenuItem* AddItem(const sMenuItem& item);

    // Creates the window when needed, places it (submenus open upward when they would pass
    // the bottom of the screen; a top-level menu opens upward from the point), shows it
    // topmost with the capture and runs it modally. The modal result.
    UINT Show(HWND owner, int x, int y, bool subMenu, HWND parentMenu);

    HWND GetOwnerWindow() const { return owner_; }
    HWND GetParentMenuWindow() const { return parentMenu_; }
    // The window that held the capture before the menu took it.
    HWND GetPreviousCapture() const { return previousCapture_; }
    ZVerticalBox* GetRoot() const { return root_; }
    void Notify(uikit::TNotifyUI& msg) override;

protected:
    const wchar_t* GetWindowClassName() const override { return L"ZMenuUI"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;
    LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override { return 0; }
    uikit::CControlUI* CreateRootControl() override;
    void InitWindowMetrics() override;
    void InitWindow() override;

private:
    // Closes for a press outside the window; false for a press inside.
    bool CloseOnOutsidePress(LPARAM lParam);
    void CloseWithParent();
    void OnAutoCloseTick();
    LRESULT RowTagUnderPointer() const;

    HWND owner_ = nullptr;
    HWND parentMenu_ = nullptr;
    HWND previousCapture_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    UINT menuId_ = 0;
    bool autoClose_;
    int parentRowTag_ = -1;
    std::wstring bkImage_;
    ZVerticalBox* root_;
    std::unique_ptr<ZVerticalBox> unattachedRoot_;  // owns the rows until the window takes them
};
