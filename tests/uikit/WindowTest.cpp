// Real windows driven by real input (SendInput): hover and leave, clicks and capture, the
// modal loop (nested, Close codes, WM_QUIT), the final message, the borderless frame,
// sizes, painting read back from the window.
#include "TestWindow.h"

#include <gtest/gtest.h>

#include <memory>

using namespace uikit;
using namespace kittest;

namespace {

using Notes = std::vector<std::wstring>;

CButtonUI* MakeButton(const wchar_t* name, int cx, int cy)
{
    auto* b = new CButtonUI;
    b->SetName(name);
    b->SetFixedWidth(cx);
    b->SetFixedHeight(cy);
    return b;
}

// Two 60 x 40 buttons side by side under a 40-pixel caption label.
CControlUI* TwoButtons()
{
    // Layout used by the tests: the caption covers y 0 to 39 and the row y 40 to 79, with "one" at
    // x 0 to 59 and "two" at x 60 to 119. The row goes on to the right of the buttons, and the hit
    // test relies on that bare part.
    auto* root = new CVerticalLayoutUI;
    root->SetName(L"root");
    root->SetBkColor(0xFF405060);
    auto* caption = new CLabelUI;
    caption->SetName(L"caption");
    caption->SetFixedHeight(40);
    root->Add(caption);
    auto* row = new CHorizontalLayoutUI;
    row->SetName(L"row");
    row->SetFixedHeight(40);
    row->Add(MakeButton(L"one", 60, 40));
    row->Add(MakeButton(L"two", 60, 40));
    root->Add(row);
    return root;
}

}  // namespace

TEST(KitWindow, HoverLeaveAndClickWithRealInput)
{
    TestWindow window(TwoButtons);
    ASSERT_TRUE(window.Open(200, 120)) << "no free place on the screen";
    CControlUI* one = window.Find(L"one");
    CControlUI* two = window.Find(L"two");
    Notes events;
    // Both buttons write into one list, so the order across the two controls can be checked as
    // well as the events of each.
    for (CControlUI* c : {one, two})
        c->OnEvent += [&events](TEventUI& e) {
            if (e.Type == UiEvent::MouseEnter)
                events.push_back(L"enter:" + e.pSender->GetName());
            if (e.Type == UiEvent::MouseLeave)
                events.push_back(L"leave:" + e.pSender->GetName());
            return true;
        };

    window.HoverOver(one);
    // Each move is waited for before the next one is sent. Windows merges pending mouse moves, so
    // without the wait the window might see only the last position and "one" would get no enter or
    // leave.
    EXPECT_TRUE(PumpUntil([&] { return window.Manager().GetHotControl() == one; }, kWait));
    window.HoverOver(two);
    EXPECT_TRUE(PumpUntil([&] { return window.Manager().GetHotControl() == two; }, kWait));
    // Out of the window: the hot control hears of it through WM_MOUSELEAVE.
    RECT rc;
    GetWindowRect(window.GetHWND(), &rc);
    // Takes a point 30 pixels to the right of the window, or to its left when that would reach x
    // 1000 or more: a right edge of 200 gives 230, one of 980 gives left - 30.
    MouseMoveScreen(POINT{rc.right + 30 < 1000 ? rc.right + 30 : rc.left - 30, rc.top + 5});
    EXPECT_TRUE(PumpUntil([&] { return window.Manager().GetHotControl() == nullptr; }, kWait));
    // The exact list also rules out repeated events and an enter of "two" before "one" was left.
    EXPECT_EQ(events, (Notes{L"enter:one", L"leave:one", L"enter:two", L"leave:two"}));

    MouseClickScreen(window.ScreenCenterOf(one));
    EXPECT_TRUE(PumpUntil([&] { return window.HasNote(L"click:one"); }, kWait));
    EXPECT_FALSE(window.HasNote(L"click:two"));
    window.Close();
    // The window object lives on the stack, so its messages are pumped until the handle is gone
    // and only then does the object go out of scope.
    PumpUntil([&] { return window.GetHWND() == nullptr; }, kWait);
}

TEST(KitWindow, ThePressedControlKeepsThePointerUntilRelease)
{
    TestWindow window(TwoButtons);
    ASSERT_TRUE(window.Open(200, 120)) << "no free place on the screen";
    CControlUI* one = window.Find(L"one");
    POINT lastMove{0, 0};
    one->OnEvent += [&lastMove](TEventUI& e) {
        if (e.Type == UiEvent::MouseMove)
            lastMove = e.ptMouse;
        return true;
    };
    const POINT center = window.ScreenCenterOf(one);
    window.HoverOver(one);
    EXPECT_TRUE(PumpUntil([&] { return window.Manager().GetHotControl() == one; }, kWait));
    MouseDown(window.GetHWND(), window.ScreenToClientPoint(center));
    // The capture shows that the press has been handled; a move outside the window sent earlier
    // would not reach it.
    EXPECT_TRUE(PumpUntil([&] { return GetCapture() == window.GetHWND(); }, kWait));
    // Far outside the window the pressed button still gets the moves.
    RECT rc;
    GetWindowRect(window.GetHWND(), &rc);
    // Goes 60 pixels to the left if there is room for it, otherwise 60 to the right.
    const POINT outside{rc.left > 100 ? rc.left - 60 : rc.right + 60, rc.top + 60};
    MouseMoveScreen(outside);
    // The position is in client coordinates of a window 200 wide: about -60 on the left side,
    // about 260 on the right. Both lie outside 0..200, so either way of choosing the point
    // satisfies the test.
    EXPECT_TRUE(PumpUntil([&] { return lastMove.x < 0 || lastMove.x > 200; }, kWait));
    MouseUp(window.GetHWND(), window.ScreenToClientPoint(outside));
    EXPECT_TRUE(PumpUntil([&] { return GetCapture() == nullptr; }, kWait));
    // A click note can only be shown to be missing once everything still queued has been handled.
    PumpPending();
    EXPECT_FALSE(window.HasNote(L"click:one"));

    // A window that holds the mouse (a popup menu) keeps it through a click on its controls.
    window.Manager().SetCapture();
    MouseClickScreen(center);
    EXPECT_TRUE(PumpUntil([&] { return window.HasNote(L"click:one"); }, kWait));
    EXPECT_EQ(GetCapture(), window.GetHWND());
    window.Manager().ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    window.Close();
    PumpUntil([&] { return window.GetHWND() == nullptr; }, kWait);
}

// Expected course: the outer loop runs, its timer handler enters the inner loop, the inner timer
// closes the inner window with 7, control returns into the outer handler, and that closes the
// outer window with 3.
TEST(KitWindow, ModalRunsNestAndReturnTheirCloseCodes)
{
    std::vector<std::string> order;
    TestWindow outer(TwoButtons);
    TestWindow inner(TwoButtons);
    ASSERT_TRUE(outer.Create(nullptr, L"outer", WS_POPUP, WS_EX_TOOLWINDOW, 10, 10, 200, 120));
    // Passing the outer handle makes it the owner, which is what the inner modal run disables and
    // enables again.
    ASSERT_TRUE(inner.Create(outer.GetHWND(), L"inner", WS_POPUP, WS_EX_TOOLWINDOW, 40, 40, 200, 120));

    // The outer run starts the inner one from a timer; the inner one closes itself.
    auto* outerRoot = outer.Manager().GetRoot();
    auto* innerRoot = inner.Manager().GetRoot();
    outer.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType != notify::kTimer)
            return;
        // The timer has to stop before the nested run. That run dispatches messages too, so the
        // timer would fire again and enter this handler a second time.
        outer.Manager().KillTimer(outerRoot, 1);
        order.push_back("inner starts");
        EXPECT_TRUE(inner.Manager().SetTimer(innerRoot, 2, 10));
        // Blocks inside the outer window's notification until the inner window has closed, and
        // returns the code given to its Close.
        const UINT innerCode = inner.ShowModal();
        order.push_back("inner returned " + std::to_string(innerCode));
        EXPECT_TRUE(IsWindowEnabled(outer.GetHWND()));
        outer.Close(3);
    };
    inner.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType != notify::kTimer)
            return;
        inner.Manager().KillTimer(innerRoot, 2);
        // The owner is disabled while its owned window runs modally.
        order.push_back(IsWindowEnabled(outer.GetHWND()) ? "owner enabled" : "owner disabled");
        inner.Close(7);
    };
    ASSERT_TRUE(outer.Manager().SetTimer(outerRoot, 1, 10));
    const UINT outerCode = outer.ShowModal();
    EXPECT_EQ(outerCode, 3u);
    // The order proves the nesting: the inner window saw its owner disabled before its ShowModal
    // returned to the outer handler.
    EXPECT_EQ(order, (std::vector<std::string>{"inner starts", "owner disabled", "inner returned 7"}));
    EXPECT_EQ(outer.GetHWND(), nullptr);
    EXPECT_EQ(inner.GetHWND(), nullptr);
}

TEST(KitWindow, QuitEndsTheModalRunAndReachesTheOuterLoop)
{
    TestWindow window(TwoButtons);
    ASSERT_TRUE(window.Create(nullptr, L"quit", WS_POPUP, WS_EX_TOOLWINDOW, 10, 10, 100, 100));
    auto* root = window.Manager().GetRoot();
    window.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == notify::kTimer) {
            window.Manager().KillTimer(root, 1);
            PostQuitMessage(42);
        }
    };
    window.Manager().SetTimer(root, 1, 10);
    // A run ended by WM_QUIT has no close code and returns 0.
    EXPECT_EQ(window.ShowModal(), 0u);
    MSG msg;
    // The modal loop took WM_QUIT from the queue, so finding it here with 42 means it was posted
    // again for the loop outside. PM_REMOVE also clears it away, or a later test's message loop
    // would meet it.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 42u);
    EXPECT_NE(window.GetHWND(), nullptr);  // the window itself stays
    DestroyWindow(window.GetHWND());
}

TEST(KitWindow, AHeapWindowMayDeleteItselfInItsFinalMessage)
{
    // The flag belongs to the test and not to the object, so it can still be read after the
    // destructor has run.
    struct SelfDeleting : TestWindow {
        bool* gone;
        SelfDeleting(bool* flag) : TestWindow(TwoButtons), gone(flag) {}
        ~SelfDeleting() override { *gone = true; }
        void OnFinalMessage(HWND hWnd) override
        {
            TestWindow::OnFinalMessage(hWnd);
            // Has to be the last statement: the base class and the test's callback use the object
            // before it, and nothing may touch a member after it.
            delete this;
        }
    };
    bool gone = false;
    auto* window = new SelfDeleting(&gone);
    ASSERT_TRUE(window->Create(nullptr, L"heap", WS_POPUP, WS_EX_TOOLWINDOW, 10, 10, 100, 100));
    CControlUI* root = window->Manager().GetRoot();
    window->onNotify = [window, root](TNotifyUI& msg) {
        if (msg.sType == notify::kTimer) {
            window->Manager().KillTimer(root, 1);
            window->Close(5);
        }
    };
    window->Manager().SetTimer(root, 1, 10);
    // The object is deleted while ShowModal is still running on it, so the code 5 must come back
    // without reading a member afterwards.
    EXPECT_EQ(window->ShowModal(), 5u);
    EXPECT_TRUE(gone);
}

TEST(KitWindow, BorderlessFrameHitTestAndSizes)
{
    TestWindow window(TwoButtons);
    // Asks for an ordinary overlapped window on purpose, so that the missing caption checked next
    // is the work of the window class and not of the styles passed in.
    ASSERT_TRUE(window.Create(nullptr, L"frame", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 10, 10, 300, 200));
    HWND hwnd = window.GetHWND();
    // The caption style is gone and the client area is the whole window.
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_STYLE) & WS_CAPTION, 0);
    RECT client, frame;
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &frame);
    EXPECT_EQ(client.right, frame.right - frame.left);
    EXPECT_EQ(client.bottom, frame.bottom - frame.top);

    CPaintManagerUI& pm = window.Manager();
    pm.SetInitSize(240, 160);
    GetWindowRect(hwnd, &frame);
    EXPECT_EQ(frame.right - frame.left, 240);
    EXPECT_EQ(frame.bottom - frame.top, 160);
    pm.SetSizeBox(MakeRect(4, 4, 4, 4));
    // Here the last value is the height of the caption strip: y 20 and 60 fall within its 100
    // pixels, y 120 does not.
    pm.SetCaptionRect(MakeRect(0, 0, 0, 100));
    pm.SetMinInfo(200, 100);
    pm.SetMaxInfo(400, 300);
    UpdateWindow(hwnd);
    // The hit test looks for the control under the point, so the controls need their places for
    // the new size first.
    pm.UpdateLayout();

    auto hit = [&](int x, int y) {
        const POINT pt = window.ScreenPoint(x, y);
        // WM_NCHITTEST carries screen coordinates, hence the conversion of the client point.
        return static_cast<int>(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)));
    };
    EXPECT_EQ(hit(1, 1), HTTOPLEFT);
    EXPECT_EQ(hit(120, 1), HTTOP);
    // With a 4-pixel size box the right edge starts at 240 - 4 = 236 and the bottom edge at 160 -
    // 4 = 156, so (238,158) lies in both.
    EXPECT_EQ(hit(238, 158), HTBOTTOMRIGHT);
    EXPECT_EQ(hit(1, 100), HTLEFT);
    EXPECT_EQ(hit(120, 20), HTCAPTION);  // the caption label drags
    EXPECT_EQ(hit(90, 60), HTCLIENT);    // a button inside the caption stays clickable
    EXPECT_EQ(hit(200, 60), HTCAPTION);  // the row around it drags
    EXPECT_EQ(hit(90, 120), HTCLIENT);   // below the caption
    // Centred on the work area of its monitor (it has no owner).
    window.CenterWindow();
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi);
    GetWindowRect(hwnd, &frame);
    // 120 and 80 are half of the 240 x 160 set above.
    EXPECT_EQ(frame.left, (mi.rcWork.left + mi.rcWork.right) / 2 - 120);
    EXPECT_EQ(frame.top, (mi.rcWork.top + mi.rcWork.bottom) / 2 - 80);
    MINMAXINFO mmi{};
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    EXPECT_EQ(mmi.ptMinTrackSize.x, 200);
    EXPECT_EQ(mmi.ptMinTrackSize.y, 100);
    EXPECT_EQ(mmi.ptMaxTrackSize.x, 400);
    EXPECT_EQ(mmi.ptMaxTrackSize.y, 300);

    // A window of no size lays out and paints nothing, and takes input without failing.
    pm.SetMinInfo(0, 0);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    PumpPending();
    EXPECT_TRUE(IsWindow(hwnd));
    DestroyWindow(hwnd);
}

TEST(KitWindow, PaintsDoubleBufferedIntoTheWindowAndShowsWithoutActivation)
{
    TestWindow window(TwoButtons);
    ASSERT_TRUE(window.Open(160, 100)) << "no free place on the screen";
    HWND hwnd = window.GetHWND();
    HDC dc = GetDC(hwnd);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 160, 100);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, 160, 100, dc, 0, 0, SRCCOPY);
    // The point lies in the caption label, which has no background of its own, so the colour of
    // the root must show through.
    const COLORREF caption = GetPixel(mem, 100, 20);
    // A bitmap cannot be deleted properly while it is selected into a device context, so the old
    // one goes back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(hwnd, dc);
    // COLORREF keeps red in the lowest byte, so the expected value is built with RGB and not
    // written as 0x405060.
    EXPECT_EQ(caption, RGB(0x40, 0x50, 0x60));

    // Shown again without activation: the active window stays what it was.
    TestWindow quiet(TwoButtons);
    ASSERT_TRUE(quiet.Create(nullptr, L"quiet", WS_POPUP, WS_EX_TOOLWINDOW, 5, 5, 50, 50));
    SetForegroundWindow(hwnd);
    PumpPending();
    // Windows may refuse a request for the foreground, so the test notes whichever window really
    // has it and compares with that.
    const HWND before = GetForegroundWindow();
    quiet.ShowWindow(true, false);
    PumpPending();
    EXPECT_TRUE(IsWindowVisible(quiet.GetHWND()));
    EXPECT_EQ(GetForegroundWindow(), before);
    DestroyWindow(quiet.GetHWND());
    DestroyWindow(hwnd);
}
