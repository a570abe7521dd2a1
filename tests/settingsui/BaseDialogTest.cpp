// The base dialog as a real window: its frame, hit-test bands, swallowed maximise and the
// standard buttons, driven by real input; the own controls that need a real window (the
// edit's native window, the combo's drop list).
#include "DialogFixtures.h"

#include "settings/ui/GdiplusGuard.h"
#include "support/Input.h"
#include "support/Wait.h"
#include "support/WindowCapture.h"
#include "uikit/UIlib.h"

#include <gtest/gtest.h>

#include <imm.h>

using namespace uikit;

namespace {

// The guard is a member, so it is constructed before the test body and destroyed after it, and the
// dialogs created in the body live entirely within it.
class BaseDialog : public ::testing::Test {
protected:
    GdiplusGuard gdiplus_;
};

// Asks the window directly, without moving the mouse. WM_NCHITTEST carries screen coordinates,
// hence the conversion from the client point.
LRESULT HitTest(HWND hwnd, POINT client)
{
    POINT screen = ClientToScreenPoint(hwnd, client);
    return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
}

// The 100 x 100 asked for here is not what the dialogs end up with: the tests below find client
// areas of 600 x 300 and 800 x 600. Pumping after the show lets queued messages be handled before
// a caller measures or clicks. Returns null when creation fails, so callers assert on it first.
HWND CreateAt(CWindowWnd& window, int x, int y)
{
    HWND hwnd = window.Create(nullptr, L"Norvex test", WS_OVERLAPPEDWINDOW, 0, x, y, 100, 100);
    if (hwnd) {
        window.ShowWindow(true, true);
        PumpPending();
    }
    return hwnd;
}

RECT WindowRect(HWND hwnd)
{
    RECT rc = {};
    GetWindowRect(hwnd, &rc);
    return rc;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

}  // namespace

TEST_F(BaseDialog, HitTestBandsAndTheClickableClasses)
{
    ProbeDialog dialog;
    HWND hwnd = CreateAt(dialog, 60, 40);
    ASSERT_TRUE(hwnd);
    RECT client = {};
    GetClientRect(hwnd, &client);
    // The points in the table are fixed numbers for a 600 x 300 client area; with another size
    // they would fall into other bands.
    ASSERT_EQ(client.right, 600);
    ASSERT_EQ(client.bottom, 300);

    // The expected codes fit a size box of 4 on each side. On the right, 597 > 600 - 4 is in the
    // band and 596 is not; at the top, 3 < 4 is in. The borders win over the caption, as (300, 1)
    // lies in the caption row and still gives HTTOP. Control centres are read from the layout, so
    // the table can only be built once the window exists.
    struct Case {
        POINT pt;
        LRESULT code;
        const char* what;
    } cases[] = {
        {{1, 1}, HTTOPLEFT, "top left"},
        {{300, 1}, HTTOP, "top"},
        {{598, 2}, HTTOPRIGHT, "top right"},
        {{1, 150}, HTLEFT, "left"},
        {{598, 150}, HTRIGHT, "right"},
        {{1, 298}, HTBOTTOMLEFT, "bottom left"},
        {{300, 298}, HTBOTTOM, "bottom"},
        {{598, 298}, HTBOTTOMRIGHT, "bottom right"},
        // The comparisons with the size box are strict.
        {{597, 150}, HTRIGHT, "right band edge"},
        {{596, 150}, HTCLIENT, "inside the right band"},
        {{300, 3}, HTTOP, "top band edge"},
        {{300, 297}, HTBOTTOM, "bottom band edge"},
        {{300, 296}, HTCLIENT, "inside the bottom band"},
        // The caption row: the top 55 pixels, the 55th excluded.
        {ProbeDialog::Centre(dialog.caption.label), HTCAPTION, "label"},
        {ProbeDialog::Centre(dialog.caption.button), HTCLIENT, "button"},
        {ProbeDialog::Centre(dialog.caption.option), HTCLIENT, "option"},
        {ProbeDialog::Centre(dialog.caption.edit), HTCLIENT, "edit"},
        {ProbeDialog::Centre(dialog.caption.combo), HTCLIENT, "combo"},
        {ProbeDialog::Centre(dialog.caption.text), HTCLIENT, "text"},
        {ProbeDialog::Centre(dialog.caption.check), HTCAPTION, "check box (not in the class list)"},
        {{85, 20}, HTCAPTION, "space between controls"},
        {{560, 54}, HTCAPTION, "empty caption, last row"},
        {{560, 55}, HTCLIENT, "below the caption"},
        {{300, 200}, HTCLIENT, "body"},
    };
    // EXPECT rather than ASSERT, so one wrong point does not hide the results of the rest.
    for (const Case& c : cases)
        EXPECT_EQ(HitTest(hwnd, c.pt), c.code) << c.what << " (" << c.pt.x << ", " << c.pt.y << ")";

    // A maximised window has no resizing borders; its caption still drags.
    ShowWindow(hwnd, SW_MAXIMIZE);
    // ShowWindow maximises without going through WM_SYSCOMMAND, the message the maximise test
    // below sends to see it swallowed.
    PumpPending();
    ASSERT_TRUE(IsZoomed(hwnd));
    // The same point gave HTTOPLEFT before; with the borders gone, the caption row beneath shows
    // through.
    EXPECT_EQ(HitTest(hwnd, {1, 1}), HTCAPTION);
    // Row 150 is below the 55-pixel caption, so without the left border only the client area
    // remains.
    EXPECT_EQ(HitTest(hwnd, {1, 150}), HTCLIENT);
    EXPECT_EQ(HitTest(hwnd, ProbeDialog::Centre(dialog.caption.label)), HTCAPTION);
    // Destroyed while `dialog` is still in scope, because the window's messages are handled by
    // that object.
    DestroyWindow(hwnd);
}

TEST_F(BaseDialog, CaptionColumnRunsTheFullHeight)
{
    ProbeDialog dialog;
    // The third value is the width of a caption column and the fourth the height of a caption row;
    // 0 switches that part off. Both rectangles are set before the window is created.
    dialog.captionRect = {0, 0, 30, 0};  // a column 30 wide, no row
    // Without a size box no border can answer, so the caption alone decides the results.
    dialog.sizeBox = {0, 0, 0, 0};
    HWND hwnd = CreateAt(dialog, 60, 40);
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(HitTest(hwnd, {10, 150}), HTCAPTION);
    // The column's width is exclusive: x 29 is the last caption pixel and x 30 is already client
    // area.
    EXPECT_EQ(HitTest(hwnd, {29, 290}), HTCAPTION);
    EXPECT_EQ(HitTest(hwnd, {30, 150}), HTCLIENT);
    EXPECT_EQ(HitTest(hwnd, {560, 20}), HTCLIENT) << "no caption row";
    DestroyWindow(hwnd);
}

TEST_F(BaseDialog, PressOnTheCaptionDragsTheWindow)
{
    ProbeDialog dialog;
    HWND hwnd = CreateAt(dialog, 60, 40);
    ASSERT_TRUE(hwnd);
    // The mouse input is real, so the window is brought to the front before it is pressed.
    SetForegroundWindow(hwnd);
    // The label answers HTCAPTION in the hit test, and a press there is what makes the system move
    // the window.
    POINT grip = ProbeDialog::Centre(dialog.caption.label);
    RECT before = WindowRect(hwnd);
    MouseDown(hwnd, grip);
    MouseMoveScreen(ClientToScreenPoint(hwnd, {grip.x + 40, grip.y + 30}));
    MouseUp(hwnd, {grip.x + 40, grip.y + 30});
    // The move happens while messages are pumped, so the new position is waited for. Left and top
    // change together, so the top can be checked right after.
    ASSERT_TRUE(PumpUntil([&] { return WindowRect(hwnd).left == before.left + 40; }, 5000));
    EXPECT_EQ(WindowRect(hwnd).top, before.top + 30);

    // A press on a button in the caption acts on the button and moves nothing.
    before = WindowRect(hwnd);
    POINT button = ProbeDialog::Centre(dialog.caption.button);
    MouseDown(hwnd, button);
    MouseMoveScreen(ClientToScreenPoint(hwnd, {button.x + 40, button.y + 30}));
    MouseUp(hwnd, {button.x + 40, button.y + 30});
    // Nothing is expected to happen here, so there is no condition to wait for; the input has to
    // be worked off before an unchanged rectangle means anything.
    EXPECT_TRUE(PumpInput());
    EXPECT_TRUE(SameRect(WindowRect(hwnd), before));
    DestroyWindow(hwnd);
}

TEST_F(BaseDialog, MaximiseIsSwallowedUnlessAllowed)
{
    // The allowed pass shows that each way really does request a maximise; without it, the refused
    // pass would also succeed if a request never arrived.
    for (bool allowed : {false, true}) {
        // The system uses the low four bits of a WM_SYSCOMMAND wParam itself. SC_MAXIMIZE is
        // 0xF030, and with HTCAPTION (2) it arrives as 0xF032, so a dialog comparing the unmasked
        // value would miss the second way.
        struct Way {
            const char* what;
            std::function<void(ProbeDialog&, HWND)> request;
        } ways[] = {
            {"system menu", [](ProbeDialog&, HWND h) { SendMessageW(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0); }},
            {"caption command",
             [](ProbeDialog&, HWND h) { SendMessageW(h, WM_SYSCOMMAND, SC_MAXIMIZE | HTCAPTION, 0); }},
            {"double click on the caption",
             [](ProbeDialog& d, HWND h) {
                 MouseDoubleClick(h, ProbeDialog::Centre(d.caption.label));
                 PumpInput();
             }},
        };
        for (const Way& way : ways) {
            // A new dialog for each way, so a window maximised by one request cannot make the next
            // one pass.
            ProbeDialog dialog;
            // Set before the window is created, so the window has the setting from its first
            // message on.
            dialog.maximizable = allowed;
            HWND hwnd = CreateAt(dialog, 60, 40);
            ASSERT_TRUE(hwnd);
            SetForegroundWindow(hwnd);
            RECT before = WindowRect(hwnd);
            way.request(dialog, hwnd);
            PumpInput();
            EXPECT_EQ(IsZoomed(hwnd) != FALSE, allowed) << way.what << (allowed ? " (allowed)" : "");
            // A window that is not zoomed could still have been moved or resized, so the refused
            // case compares the whole rectangle too.
            if (!allowed)
                EXPECT_TRUE(SameRect(WindowRect(hwnd), before)) << way.what;
            DestroyWindow(hwnd);
        }
    }
}

TEST_F(BaseDialog, DefaultTreeIsACaptionBarOverAnEmptyTab)
{
    // The image names expected below start with this folder, so it is set before the dialog builds
    // its controls.
    CPaintManagerUI::SetResourcePath(L"Images1\\");
    DefaultDialog dialog;
    HWND hwnd = CreateAt(dialog, 0, 0);
    ASSERT_TRUE(hwnd);
    RECT client = {};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    // CreateAt asked for WS_OVERLAPPEDWINDOW, which includes WS_CAPTION, so the dialog must have
    // taken it off. The mask covers two bits, border and dialog frame, and both have to be clear.
    EXPECT_EQ(style & WS_CAPTION, 0);
    EXPECT_EQ(style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    EXPECT_STREQ(cls, L"ZBaseDialog");

    CControlUI* min = dialog.Manager().FindControl(L"btnMin");
    CControlUI* close = dialog.Manager().FindControl(L"btnClose");
    CControlUI* tab = dialog.Manager().FindControl(L"MainWndClientTab");
    // The pointers are cast and dereferenced below, so a missing control has to end the test here.
    ASSERT_TRUE(min && close && tab);
    EXPECT_STREQ(tab->GetClass(), L"TabLayoutUI");
    EXPECT_EQ(static_cast<CButtonUI*>(min)->GetNormalImage(), L"Images1\\Login\\btn_min.png");
    EXPECT_EQ(static_cast<CButtonUI*>(min)->GetHotImage(), L"Images1\\Login\\btn_min_hot.png");
    EXPECT_EQ(static_cast<CButtonUI*>(min)->GetPushedImage(), L"Images1\\Login\\btn_min_hot.png");
    EXPECT_EQ(static_cast<CButtonUI*>(close)->GetNormalImage(), L"Images1\\Login\\btn_close.png");
    // Pressed buttons reuse the hot picture; there is no separate pushed image to look for.
    EXPECT_EQ(static_cast<CButtonUI*>(close)->GetPushedImage(), L"Images1\\Login\\btn_close_hot.png");
    // Right-aligned 30 x 28 buttons in a 30-pixel bar inside the 1-pixel inset.
    EXPECT_EQ(close->GetPos().right, 799);
    EXPECT_EQ(close->GetWidth(), 30);
    EXPECT_EQ(close->GetHeight(), 28);
    // The close button covers x 769 to 799, so the minimise button must end at 769 with no gap.
    EXPECT_EQ(min->GetPos().right, close->GetPos().left);
    // An inset of 1 plus the 30-pixel bar gives 31; at the bottom the same inset leaves 600 - 1 =
    // 599.
    EXPECT_EQ(tab->GetPos().top, 31);
    EXPECT_EQ(tab->GetPos().bottom, 599);

    // The samples sit on both sides of the layout's edges: (1, 31) is the tab's first pixel, while
    // (0, 300) and (799, 599) lie in the 1-pixel inset around it, as right and bottom are
    // exclusive.
    Image32 shot = CaptureClient(hwnd);
    EXPECT_TRUE(PixelsMatch(shot,
                            {{0, 0, 0xFFD0E7F4},
                             {10, 10, 0xFFD0E7F4},
                             {0, 300, 0xFFD0E7F4},
                             {400, 300, 0xFFAAAAAA},
                             {1, 31, 0xFFAAAAAA},
                             {799, 599, 0xFFD0E7F4}},
                            0));
    DestroyWindow(hwnd);
}

TEST_F(BaseDialog, StandardButtonsCloseWithCancelAndMinimise)
{
    DefaultDialog dialog;
    HWND hwnd = CreateAt(dialog, 0, 0);
    ASSERT_TRUE(hwnd);
    // Looked up before the modal run, so the background thread needs only a point and a window
    // handle and does not touch the controls.
    POINT closePt = ProbeDialog::Centre(dialog.Manager().FindControl(L"btnClose"));
    // ShowModal blocks this thread until the dialog closes, so the click has to come from another
    // one.
    BackgroundTask input([&] {
        MouseClick(hwnd, closePt);
        // A click that went astray must not leave the modal run waiting for ever.
        if (!WaitForWindowGone(hwnd, 5000))
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(dialog.ShowModal(), static_cast<UINT>(IDCANCEL));
    EXPECT_TRUE(input.Join());
    // The close button must destroy the window, not just hide it; `hwnd` is free to be reused
    // after this.
    EXPECT_FALSE(IsWindow(hwnd));

    // The first dialog's window is gone by now, so minimising needs one of its own.
    DefaultDialog second;
    hwnd = CreateAt(second, 0, 0);
    ASSERT_TRUE(hwnd);
    MouseClick(hwnd, ProbeDialog::Centre(second.Manager().FindControl(L"btnMin")));
    EXPECT_TRUE(PumpUntil([&] { return IsIconic(hwnd) != FALSE; }, 5000));
    DestroyWindow(hwnd);
}

// The input context attached to a window (probed by detaching and re-attaching it; the null
// driver answers no context to ImmGetContext).
HIMC AttachedContext(HWND hwnd)
{
    // ImmAssociateContext returns the context that was attached before. The second call puts it
    // back, so the probe leaves the window as it was; if there was none, null goes back in.
    HIMC attached = ImmAssociateContext(hwnd, nullptr);
    ImmAssociateContext(hwnd, attached);
    return attached;
}

TEST_F(BaseDialog, EditRefusesImeAndHidesItsNativeWindow)
{
    ProbeDialog dialog;
    HWND hwnd = CreateAt(dialog, 60, 40);
    ASSERT_TRUE(hwnd);
    SetForegroundWindow(hwnd);
    // Clicks an edit and waits for its native window. A timeout is not reported here but comes
    // back as null, so callers check the handle before using it.
    auto focus = [&](ZEditUI* edit) {
        MouseClick(hwnd, ProbeDialog::Centre(edit));
        PumpUntil([&] { return edit->GetNativeEditHWND() != nullptr; }, 5000);
        return edit->GetNativeEditHWND();
    };

    HWND native = focus(dialog.imeEdit);
    ASSERT_TRUE(native);
    // Also shows that the system attaches a context at all; otherwise the null expected of the
    // refusing edit would prove nothing.
    EXPECT_NE(AttachedContext(native), nullptr) << "IME allowed";

    native = focus(dialog.noImeEdit);
    ASSERT_TRUE(native);
    EXPECT_EQ(AttachedContext(native), nullptr) << "IME refused";

    // Allowed again: the saved context comes back at the next focus.
    dialog.noImeEdit->SetAllowIme(true);
    // The focus has to leave the edit first: it still has it from the check above, and the new
    // setting is applied when focus comes in again.
    focus(dialog.imeEdit);
    native = focus(dialog.noImeEdit);
    ASSERT_TRUE(native);
    EXPECT_NE(AttachedContext(native), nullptr) << "IME allowed again";

    // Checked first, so that the window being out of sight below can be put down to
    // SetVisible(false).
    EXPECT_TRUE(IsWindowVisible(native));
    dialog.noImeEdit->SetVisible(false);
    // Passes whether the native window was destroyed or merely hidden; it only may not stay
    // visible.
    EXPECT_FALSE(IsWindow(native) && IsWindowVisible(native));
    DestroyWindow(hwnd);
}

TEST_F(BaseDialog, ComboDropListIsStyledAndIgnoresTheWheel)
{
    CPaintManagerUI::SetResourcePath(L"Images1\\");
    ProbeDialog dialog;
    HWND hwnd = CreateAt(dialog, 60, 40);
    ASSERT_TRUE(hwnd);
    SetForegroundWindow(hwnd);
    MouseClick(hwnd, ProbeDialog::Centre(dialog.combo));
    // The drop list exists only once the click has been handled, so it is waited for before its
    // parts are read.
    ASSERT_TRUE(PumpUntil([&] { return dialog.combo->GetDropBox() != nullptr; }, 5000));
    CContainerUI* list = dialog.combo->GetDropBox();
    CScrollBarUI* bar = list->GetVerticalScrollBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetFixedWidth(), 7);
    const std::wstring thumb = L"file='Images1\\App\\ScrollBar\\滚动条_for.png' corner='2,5,2,5'";
    EXPECT_EQ(bar->GetThumbNormalImage(), thumb);
    EXPECT_EQ(bar->GetThumbHotImage(), thumb);
    EXPECT_EQ(bar->GetThumbPushedImage(), thumb);
    EXPECT_FALSE(bar->GetShowButton1());
    EXPECT_FALSE(bar->GetShowButton2());

    // The open list is painted in a window of its own, which has to receive the wheel input; the
    // dialog's window would not stand for it.
    HWND dropWindow = list->GetManager() ? list->GetManager()->GetPaintWindow() : nullptr;
    ASSERT_TRUE(dropWindow);
    RECT dropClient = {};
    GetClientRect(dropWindow, &dropClient);
    // Two notches down and one up leave one down, and the turn over the combo itself adds another,
    // so handled steps would not cancel each other out.
    for (int delta : {-WHEEL_DELTA, -WHEEL_DELTA, WHEEL_DELTA})
        MouseWheel(dropWindow, {dropClient.right / 2, dropClient.bottom / 2}, delta);
    MouseWheel(hwnd, ProbeDialog::Centre(dialog.combo), -WHEEL_DELTA);
    // The wheel input must be worked off before an unchanged selection counts as ignored.
    EXPECT_TRUE(PumpInput());
    EXPECT_EQ(dialog.combo->GetCurSel(), 3);
    DestroyWindow(hwnd);
}
