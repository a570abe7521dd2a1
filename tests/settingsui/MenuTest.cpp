// The popup menu as real windows: placement, capture, the four ways it closes, the choice
// message, the row query message and cascading submenus, driven by real input from a
// background thread while the menu runs modally on the test thread.
#include "settings/ui/GdiplusGuard.h"
#include "settings/ui/ZMenuUI.h"

#include "support/Input.h"
#include "support/PeerProcess.h"
#include "support/Wait.h"
#include "uikit/UIlib.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

const POINT kAway = {1000, 740};  // a screen point away from every menu of these tests

class Menu : public ::testing::Test {
protected:
    void SetUp() override
    {
        uikit::CPaintManagerUI::SetResourcePath(L"Images1\\");
        MouseMoveScreen(kAway);
        PumpInput();
    }

    GdiplusGuard gdiplus_;
    MessageRecorder owner_{{kMenuChoiceMessage}};
    DWORD uiThread_ = GetCurrentThreadId();
};

// A menu window of this process other than `except`, in place: shown and made topmost at its
// position (it is created visible at a default place first).
HWND WaitForMenuWindow(HWND except = nullptr, DWORD timeoutMs = 5000)
{
    HWND found = nullptr;
    PumpUntil(
        [&] {
            found = nullptr;
            for (HWND w = FindWindowExW(nullptr, nullptr, L"ZMenuUI", nullptr); w;
                 w = FindWindowExW(nullptr, w, L"ZMenuUI", nullptr)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (w != except && pid == GetCurrentProcessId() && IsWindowVisible(w) &&
                    (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST))
                    found = w;
            }
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

// Waits for a menu window to go away; when it stays, closes it so that the modal run on the
// test thread ends, and answers false.
bool WentAway(HWND menu)
{
    if (WaitForWindowGone(menu, 5000))
        return true;
    PostMessageW(menu, WM_CLOSE, 0, 0);
    return false;
}

RECT WindowRect(HWND hwnd)
{
    RECT rc = {};
    GetWindowRect(hwnd, &rc);
    return rc;
}

HWND CaptureOf(DWORD thread)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(thread, &info) ? info.hwndCapture : nullptr;
}

// Screen point of the middle of row `index` (0-based) of a menu whose rows are `rowHeight`
// high, below the 10-pixel top inset.
POINT RowPoint(HWND menu, int index, int rowHeight = 30)
{
    RECT rc = WindowRect(menu);
    return {rc.left + 20, rc.top + 10 + index * rowHeight + rowHeight / 2};
}

void AddTwoRows(ZMenuUI& menu)
{
    menu.SetMenuWidth(160);
    menu.SetMenuId(1024);
    menu.AddItem(L"设置", L"", 7);
    sMenuItem separator;
    separator.separator = true;
    menu.AddItem(separator);
    menu.AddItem(L"退出", L"", 2);
}

}  // namespace

TEST_F(Menu, TopLevelMenuOpensUpwardFromThePoint)
{
    struct Case {
        int y;
        int expectedTop;
        const char* what;
    } cases[] = {
        {500, 500 - 81, "bottom edge at the pointer"},
        {81, 81, "y equal to the height stays"},
        {82, 1, "one below"},
    };
    for (const Case& c : cases) {
        ZMenuUI menu(false);
        AddTwoRows(menu);  // 30 + 1 + 30 + 20 = 81
        RECT seen = {};
        LONG_PTR exStyle = 0;
        bool closed = false;
        BackgroundTask script([&] {
            HWND w = WaitForMenuWindow();
            if (!w)
                return;
            seen = WindowRect(w);
            exStyle = GetWindowLongPtrW(w, GWL_EXSTYLE);
            MouseClickScreen(kAway);
            closed = WentAway(w);
        });
        EXPECT_EQ(menu.Show(owner_.Window(), 300, c.y, false, nullptr), 1u) << c.what;
        ASSERT_TRUE(script.Join());
        EXPECT_TRUE(closed) << c.what;
        EXPECT_EQ(seen.top, c.expectedTop) << c.what;
        EXPECT_EQ(seen.left, 300);
        EXPECT_EQ(seen.bottom - seen.top, 81);
        EXPECT_EQ(seen.right - seen.left, 160);
        EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
        EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
        EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
    }
    EXPECT_EQ(owner_.Count(kMenuChoiceMessage), 0u);
}

TEST_F(Menu, EmptyMenuIsTwentyPixelsHigh)
{
    ZMenuUI menu(false);
    menu.SetMenuWidth(100);
    RECT seen = {};
    BackgroundTask script([&] {
        HWND w = WaitForMenuWindow();
        if (!w)
            return;
        seen = WindowRect(w);
        MouseClickScreen(kAway);
        WentAway(w);
    });
    menu.Show(owner_.Window(), 300, 300, false, nullptr);
    ASSERT_TRUE(script.Join());
    EXPECT_EQ(seen.bottom - seen.top, 20);
    EXPECT_EQ(seen.top, 280);
}

TEST_F(Menu, ClickOnARowPostsTheChoiceToTheOwner)
{
    ZMenuUI menu(false);
    AddTwoRows(menu);
    HWND capture = nullptr;
    HWND window = nullptr;
    BackgroundTask script([&] {
        window = WaitForMenuWindow();
        if (!window)
            return;
        MouseMoveScreen(RowPoint(window, 0));
        capture = CaptureOf(uiThread_);
        // The second row sits below the 1-pixel separator.
        POINT second = RowPoint(window, 1);
        second.y += 1;
        MouseClickScreen(second);
        WentAway(window);
    });
    EXPECT_EQ(menu.Show(owner_.Window(), 300, 400, false, nullptr), 1u);
    ASSERT_TRUE(script.Join());
    EXPECT_EQ(capture, window) << "the menu holds the mouse capture";
    ASSERT_TRUE(owner_.WaitFor(kMenuChoiceMessage, 5000));
    ASSERT_EQ(owner_.Messages().size(), 1u);
    EXPECT_EQ(owner_.Messages()[0].wParam, 1024u);
    EXPECT_EQ(owner_.Messages()[0].lParam, 2);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(Menu, ClosesWithoutAChoiceFromOutside)
{
    PeerProcess peer;
    NamedEvent quit(UniqueName(L"menu_peer_quit"));
    ASSERT_TRUE(peer.Start(PeerExePath(L"peer_marker_window"),
                           L"--top --show --title NorvexMenuPeer --quit " + Quote(quit.Name()) + L" --timeout 60000",
                           UniqueName(L"menu_peer_ready")));
    HWND other = WaitForWindow(nullptr, L"NorvexMenuPeer", 5000, true);
    ASSERT_TRUE(other);

    struct Way {
        const char* what;
        std::function<void(HWND menu)> close;
    } ways[] = {
        {"left press outside", [](HWND) { MouseClickScreen(kAway); }},
        {"right press outside", [](HWND) { MouseClickScreen(kAway, MouseButton::Right); }},
        {"another program becomes active", [&](HWND) { SetForegroundWindow(other); }},
    };
    for (const Way& way : ways) {
        ZMenuUI menu(false);
        AddTwoRows(menu);
        bool stillOpenAfterFocusLoss = false;
        bool closed = false;
        BackgroundTask script([&] {
            HWND w = WaitForMenuWindow();
            if (!w)
                return;
            // Losing the keyboard focus alone keeps the menu open.
            SendMessageW(w, WM_KILLFOCUS, 0, 0);
            stillOpenAfterFocusLoss = IsWindowVisible(w) != FALSE;
            way.close(w);
            closed = WentAway(w);
        });
        EXPECT_EQ(menu.Show(owner_.Window(), 300, 400, false, nullptr), 1u) << way.what;
        EXPECT_TRUE(script.Join()) << way.what;
        EXPECT_TRUE(stillOpenAfterFocusLoss) << way.what;
        EXPECT_TRUE(closed) << way.what;
    }
    PumpPending();
    EXPECT_EQ(owner_.Count(kMenuChoiceMessage), 0u);
    quit.Set();
    peer.WaitExit(5000);
}

TEST_F(Menu, RowUnderThePointerAnswersMessage1225)
{
    ZMenuUI menu(false);
    menu.SetMenuWidth(160);
    menu.AddItem(L"一", L"", 31);
    menu.AddItem(L"二", L"", 32, 40);
    menu.AddItem(L"三", L"", -5);
    LRESULT answers[4] = {};
    BackgroundTask script([&] {
        HWND w = WaitForMenuWindow();
        if (!w)
            return;
        RECT rc = WindowRect(w);
        const POINT points[4] = {{rc.left + 20, rc.top + 25},  // first row
                                 {rc.left + 20, rc.top + 60},  // second row (40 high)
                                 {rc.left + 20, rc.top + 85},  // third row
                                 {rc.left + 20, rc.top + 4}};  // the top inset: no row
        for (int i = 0; i < 4; ++i) {
            MouseMoveScreen(points[i]);
            answers[i] = SendMessageW(w, kMenuRowUnderPointerMessage, 0, 0);
        }
        MouseClickScreen(kAway);
        WentAway(w);
    });
    menu.Show(owner_.Window(), 300, 400, false, nullptr);
    ASSERT_TRUE(script.Join());
    EXPECT_EQ(answers[0], 31);
    EXPECT_EQ(answers[1], 32);
    EXPECT_EQ(answers[2], -5);
    EXPECT_EQ(answers[3], -1);
}

namespace {

// A top-level menu whose first row opens a two-row submenu (identifier 77, owner `owner`).
void AddCascade(ZMenuUI& menu, HWND owner)
{
    menu.SetMenuWidth(150);
    menu.SetMenuId(1024);
    ZMenuItem* more = menu.AddItem(L"更多", L"", 5);
    menu.AddItem(L"退出", L"", 2);
    ZMenuItem::SubMenu& sub = more->GetSubMenu();
    sub.width = 120;
    sub.id = 77;
    sub.owner = owner;
    sMenuItem a;
    a.text = L"甲";
    a.tag = 11;
    sMenuItem b;
    b.text = L"乙";
    b.tag = 12;
    sub.items = {a, b};
}

}  // namespace

TEST_F(Menu, SubmenuOpensBesideItsRowAndDeliversTheChoice)
{
    ZMenuUI menu(false);
    AddCascade(menu, owner_.Window());
    HWND parent = nullptr, sub = nullptr;
    RECT parentRect = {}, subRect = {};
    BackgroundTask script([&] {
        parent = WaitForMenuWindow();
        if (!parent)
            return;
        parentRect = WindowRect(parent);
        MouseMoveScreen(RowPoint(parent, 0));
        sub = WaitForMenuWindow(parent);
        if (!sub) {
            PostMessageW(parent, WM_CLOSE, 0, 0);
            return;
        }
        subRect = WindowRect(sub);
        MouseMoveScreen(RowPoint(sub, 1));
        MouseClickScreen(RowPoint(sub, 1));
        WentAway(sub);
        WentAway(parent);
    });
    menu.Show(owner_.Window(), 200, 400, false, nullptr);
    ASSERT_TRUE(script.Join());
    ASSERT_TRUE(sub);
    // The row's top-right corner: the root's 1-pixel inset on the right, 10 pixels on top.
    EXPECT_EQ(subRect.left, parentRect.right - 1);
    EXPECT_EQ(subRect.top, parentRect.top + 10);
    EXPECT_EQ(subRect.right - subRect.left, 120);
    EXPECT_EQ(subRect.bottom - subRect.top, 80);
    ASSERT_TRUE(owner_.WaitFor(kMenuChoiceMessage, 5000));
    EXPECT_EQ(owner_.Messages()[0].wParam, 77u);
    EXPECT_EQ(owner_.Messages()[0].lParam, 12);
    EXPECT_TRUE(WaitForWindowGone(sub, 5000));
    EXPECT_TRUE(WaitForWindowGone(parent, 5000));
}

TEST_F(Menu, SubmenuNearTheBottomOfTheScreenOpensUpward)
{
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    ZMenuUI menu(false);
    AddCascade(menu, owner_.Window());
    RECT parentRect = {}, subRect = {};
    BackgroundTask script([&] {
        HWND parent = WaitForMenuWindow();
        if (!parent)
            return;
        parentRect = WindowRect(parent);
        MouseMoveScreen(RowPoint(parent, 0));
        HWND sub = WaitForMenuWindow(parent);
        if (sub)
            subRect = WindowRect(sub);
        MouseClickScreen(kAway);
        if (sub)
            WentAway(sub);
        WentAway(parent);
    });
    // The menu's bottom edge at the bottom of the screen: its first row starts 70 pixels
    // above it, and an 80-pixel submenu from there would pass it.
    menu.Show(owner_.Window(), 200, screenHeight, false, nullptr);
    ASSERT_TRUE(script.Join());
    const int rowTop = parentRect.top + 10;
    ASSERT_GT(rowTop + 80, screenHeight);
    EXPECT_EQ(subRect.top, rowTop - 80);
    EXPECT_EQ(subRect.bottom, rowTop);
}

TEST_F(Menu, SubmenuStaysOverItsParentRowAndClosesOverAnother)
{
    ZMenuUI menu(false);
    AddCascade(menu, owner_.Window());
    MessageCounter ticks(uiThread_, WM_TIMER);
    bool openAfterTicks = false;
    bool closedOverOtherRow = false;
    HWND captureAfter = nullptr, parent = nullptr;
    BackgroundTask script([&] {
        parent = WaitForMenuWindow();
        if (!parent)
            return;
        MouseMoveScreen(RowPoint(parent, 0));
        HWND sub = WaitForMenuWindow(parent);
        if (!sub) {
            PostMessageW(parent, WM_CLOSE, 0, 0);
            return;
        }
        ticks.SetWindow(sub);
        // Into the submenu and back onto the parent row: it stays for several ticks.
        MouseMoveScreen(RowPoint(sub, 0));
        MouseMoveScreen(RowPoint(parent, 0));
        size_t start = ticks.Count();
        openAfterTicks = ticks.WaitForCount(start + 3, 5000) && IsWindow(sub) && IsWindowVisible(sub);
        // Onto the other row of the parent: the next tick closes it.
        MouseMoveScreen(RowPoint(parent, 1));
        closedOverOtherRow = WaitForWindowGone(sub, 5000);
        PumpUntil([&] { return CaptureOf(uiThread_) == parent; }, 2000);
        captureAfter = CaptureOf(uiThread_);
        MouseClickScreen(kAway);
        WentAway(sub);
        WentAway(parent);
    });
    menu.Show(owner_.Window(), 200, 400, false, nullptr);
    ASSERT_TRUE(script.Join());
    EXPECT_TRUE(openAfterTicks);
    EXPECT_TRUE(closedOverOtherRow);
    EXPECT_EQ(captureAfter, parent) << "the parent menu takes the capture back";
    EXPECT_EQ(owner_.Count(kMenuChoiceMessage), 0u);
}
