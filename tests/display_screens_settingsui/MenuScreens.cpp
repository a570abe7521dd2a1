// Pictures of the popup menu on the virtual screen: a menu with its submenu open over a
// dialog, as a person sees it.
#include "settings/ui/GdiplusGuard.h"
#include "settings/ui/ZBaseDialog.h"
#include "settings/ui/ZMenuUI.h"

#include "support/Input.h"
#include "support/KitSkin.h"
#include "support/Screens.h"
#include "support/Wait.h"
#include "support/WindowCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class Backdrop : public ZBaseDialog {
protected:
    void InitWindowMetrics() override { m_pm.SetInitSize(420, 260); }
    void InitWindow() override
    {
        // A light page behind the menu.
        if (uikit::CControlUI* page = m_pm.FindControl(L"MainWndClientTab"))
            page->SetBkColor(0xFFF5F5F7);
    }
};

// A menu window other than `except` that is in place: shown and made topmost at its
// position (it is created visible at a default place first).
HWND VisibleMenuWindow(HWND except)
{
    for (HWND w = FindWindowExW(nullptr, nullptr, L"ZMenuUI", nullptr); w;
         w = FindWindowExW(nullptr, w, L"ZMenuUI", nullptr))
        if (w != except && IsWindowVisible(w) && (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST))
            return w;
    return nullptr;
}

// Points the mouse at a screen point until `done` holds: the X server may deliver the first
// move before the window under it is mapped, so the move is repeated (1 pixel apart).
bool PointUntil(POINT at, const std::function<bool()>& done)
{
    int step = 0;
    return PumpUntil(
        [&] {
            if (done())
                return true;
            MouseMoveScreen({at.x + (step++ % 2), at.y});
            return false;
        },
        5000);
}

}  // namespace

TEST(MenuScreens, MenuWithSubmenu)
{
    GdiplusGuard gdiplus;
    ASSERT_TRUE(UseSkinResource(L"ZIP", 137, L"Images1\\"));
    Backdrop backdrop;
    HWND back = backdrop.Create(nullptr, L"Norvex", WS_POPUP, 0, 100, 100, 420, 260);
    ASSERT_TRUE(back);
    backdrop.ShowWindow(true, true);
    MessageRecorder owner({kMenuChoiceMessage});

    ZMenuUI menu(false);
    menu.SetMenuWidth(150);
    menu.SetMenuId(1024);
    ZMenuItem* more = menu.AddItem(L"显示设置", L"", 5);
    sMenuItem separator;
    separator.separator = true;
    separator.separatorPaddingLeft = 10;
    separator.separatorPaddingRight = 10;
    menu.AddItem(separator);
    menu.AddItem(L"退出", L"", 2);
    ZMenuItem::SubMenu& sub = more->GetSubMenu();
    sub.width = 130;
    sub.id = 77;
    for (const wchar_t* text : {L"屏幕 1", L"屏幕 2", L"全部屏幕"}) {
        sMenuItem item;
        item.text = text;
        sub.items.push_back(item);
    }

    Image32 picture;
    const RECT area = {100, 100, 520, 360};
    BackgroundTask script([&] {
        HWND parent = nullptr, child = nullptr;
        PumpUntil([&] { return (parent = VisibleMenuWindow(nullptr)) != nullptr; }, 5000);
        if (!parent)
            return;
        RECT rc = {};
        GetWindowRect(parent, &rc);
        // Onto the first row: its submenu opens; then onto the submenu's second row.
        PointUntil({rc.left + 30, rc.top + 25}, [&] { return (child = VisibleMenuWindow(parent)) != nullptr; });
        if (child) {
            RECT childRect = {};
            GetWindowRect(child, &childRect);
            PointUntil({childRect.left + 30, childRect.top + 55},
                       [&] { return CaptureScreen(area).CountColour(0xFFEAF5FF) > 3000; });
            picture = CaptureScreen(area);
        }
        MouseClickScreen({1200, 700});
        if (child && !WaitForWindowGone(child, 5000))
            PostMessageW(child, WM_CLOSE, 0, 0);
        if (!WaitForWindowGone(parent, 5000))
            PostMessageW(parent, WM_CLOSE, 0, 0);
    });
    menu.Show(owner.Window(), 140, 230, false, nullptr);
    ASSERT_TRUE(script.Join());
    EXPECT_TRUE(SaveScreen(L"menu", L"submenu", picture));
    DestroyWindow(back);
}
