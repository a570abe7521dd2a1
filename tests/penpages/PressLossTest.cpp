// A drag on the pressure curve and a stroke on the pressure test, in a real window driven
// by real input, while another window takes the foreground: a pop-up of the program's own
// (as the key-value overlay a tablet key opens) or another program's window (Alt+Tab). The
// press ends there: the cursor is free again, the curve as dragged is reported once, and
// moves without a held button drag and draw nothing.
#include "PenHostWindow.h"
#include "PenPagesFixture.h"

#include "settings/pages/ZPressureControlUI.h"
#include "settings/pages/ZPressurePage.h"
#include "settings/pages/ZPressureTestUI.h"

#include "settings/core/BusEvents.h"

#include "support/Input.h"
#include "support/KitSkin.h"
#include "support/PeerProcess.h"
#include "support/Wait.h"

#include <functional>

namespace {

RECT ScreenRectOf(HWND window, const RECT& client)
{
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    MapWindowPoints(window, nullptr, corners, 2);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

RECT CursorClipNow()
{
    RECT clip = {};
    GetClipCursor(&clip);
    return clip;
}

RECT VirtualScreen()
{
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// Pixels of the canvas that something was drawn on.
int DrawnPixels(Gdiplus::Bitmap* canvas)
{
    int drawn = 0;
    for (UINT y = 0; canvas && y < canvas->GetHeight(); ++y) {
        for (UINT x = 0; x < canvas->GetWidth(); ++x) {
            Gdiplus::Color c;
            canvas->GetPixel(x, y, &c);
            drawn += c.GetA() != 0;
        }
    }
    return drawn;
}

// A plain pop-up window of this program, hidden until it takes the foreground.
class OwnPopup {
public:
    OwnPopup()
        : hwnd_(CreateWindowExW(0, L"STATIC", L"NorvexOwnPopup", WS_POPUP | WS_BORDER, 700, 80, 220, 140, nullptr,
                                nullptr, nullptr, nullptr))
    {
    }
    ~OwnPopup()
    {
        if (hwnd_)
            DestroyWindow(hwnd_);
    }
    HWND Window() const { return hwnd_; }

private:
    HWND hwnd_;
};

}  // namespace

class PressLossTest : public PenPagesTest {};

TEST_F(PressLossTest, APressLostToAnotherWindowEndsAndFreesTheCursor)
{
    UseSkinResource(L"ZIP", 137, L"Images1\\");
    PeerProcess peer;
    NamedEvent quit(UniqueName(L"press_peer_quit"));
    ASSERT_TRUE(peer.Start(PeerExePath(L"peer_marker_window"),
                           L"--top --show --title NorvexPressPeer --quit " + Quote(quit.Name()) + L" --timeout 120000",
                           UniqueName(L"press_peer_ready")));
    HWND other = WaitForWindow(nullptr, L"NorvexPressPeer", 5000, true);
    ASSERT_NE(nullptr, other);
    SetWindowPos(other, nullptr, 700, 420, 220, 140, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    OwnPopup popup;
    ASSERT_NE(nullptr, popup.Window());

    enum class Target { CurveHandle, TestCanvas };
    enum class Taker { OwnPopup, OtherProgram };
    const struct Case {
        Target target;
        Taker taker;
    } cases[] = {{Target::CurveHandle, Taker::OwnPopup},
                 {Target::CurveHandle, Taker::OtherProgram},
                 {Target::TestCanvas, Taker::OwnPopup},
                 {Target::TestCanvas, Taker::OtherProgram}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.target)) + " lost to " +
                     std::to_string(static_cast<int>(c.taker)));
        MakeCurrent(kPenTablet, Section());
        auto* page = new ZPressurePage;
        PenHostWindow host(page, nullptr, 300, 560);
        ASSERT_TRUE(host.Open(40, 40));
        HWND window = host.GetHWND();
        PostCmdMsg(BusEvent::kDevConnected, Json::Value());
        PumpPending();
        SetForegroundWindow(window);
        ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == window; }, 5000));

        ZPressureControlUI* curve = page->CurveEditor();
        ZPressureTestUI* canvas = page->TestCanvas();
        const bool onCurve = c.target == Target::CurveHandle;
        uikit::CControlUI* control = onCurve ? static_cast<uikit::CControlUI*>(curve) : canvas;
        auto pressed = [&] { return onCurve ? curve->IsPressed() : canvas->IsDrawing(); };
        const RECT rc = control->GetPos();
        ASSERT_TRUE(curve->HasHandles());
        const POINT start = onCurve ? POINT{rc.left + curve->Handles().x1, rc.bottom - curve->Handles().y1}
                                    : POINT{rc.left + 60, rc.top + 60};

        // The press, and a stroke of several moves with the button held.
        MouseDown(window, start);
        for (int i = 1; i <= 6; ++i) {
            MouseMove(window, POINT{start.x - 6 * i, start.y + 5 * i});
            ASSERT_TRUE(PumpInput());  // one move at a time: queued moves would merge
        }
        ASSERT_TRUE(pressed());
        const RECT confined = ScreenRectOf(window, rc);
        RECT clip = CursorClipNow();
        ASSERT_TRUE(EqualRect(&clip, &confined)) << "the cursor is kept inside the control while the press is held";
        if (onCurve)
            ASSERT_EQ(curve->Handles().x1, start.x - 36 - rc.left) << "the handle follows the drag";
        else
            ASSERT_GT(DrawnPixels(canvas->Canvas()), 0) << "the stroke is drawn";
        bus_.Clear();

        // Another window takes the foreground while the button is still held.
        HWND taker = c.taker == Taker::OwnPopup ? popup.Window() : other;
        if (c.taker == Taker::OwnPopup)
            ShowWindow(taker, SW_SHOW);
        SetForegroundWindow(taker);
        EXPECT_TRUE(PumpUntil([&] { return !pressed(); }, 5000)) << "the press ends";
        clip = CursorClipNow();
        const RECT screen = VirtualScreen();
        EXPECT_TRUE(EqualRect(&clip, &screen))
            << "the cursor is free: " << clip.left << "," << clip.top << "," << clip.right << "," << clip.bottom;
        EXPECT_NE(window, GetCapture());
        PumpPending();
        EXPECT_EQ(onCurve ? 1u : 0u, bus_.Count(BusEvent::kPressureControlPointChanged))
            << "the dragged curve is reported once";

        // The button is let go over the other window; later moves over the control, without a
        // button held, drag and draw nothing.
        const RECT takerRect = [&] {
            RECT r = {};
            GetWindowRect(taker, &r);
            return r;
        }();
        POINT away = {(takerRect.left + takerRect.right) / 2, (takerRect.top + takerRect.bottom) / 2};
        MouseMoveScreen(away);
        ScreenToClient(taker, &away);
        MouseUp(taker, away);
        const CurveHandles handles = curve->Handles();
        const int drawn = DrawnPixels(canvas->Canvas());
        for (int i = 1; i <= 6; ++i) {
            MouseMove(window, POINT{rc.left + 30 + 20 * i, rc.top + 40 + 15 * i});
            ASSERT_TRUE(PumpInput());
        }
        PumpPending();
        EXPECT_FALSE(pressed());
        EXPECT_EQ(handles.x0, curve->Handles().x0);
        EXPECT_EQ(handles.y0, curve->Handles().y0);
        EXPECT_EQ(handles.x1, curve->Handles().x1);
        EXPECT_EQ(handles.y1, curve->Handles().y1);
        EXPECT_EQ(drawn, DrawnPixels(canvas->Canvas()));
        EXPECT_EQ(onCurve ? 1u : 0u, bus_.Count(BusEvent::kPressureControlPointChanged));

        if (c.taker == Taker::OwnPopup)
            ShowWindow(taker, SW_HIDE);
        DestroyWindow(window);
        PumpPending();
    }
    quit.Set();
    peer.WaitExit(5000);
}
