// The notice pop-up as a real window on the kit: the picture at its size and place, clicks
// through real input, the close command by WM_COPYDATA from another thread.
#include "promo/MainFrame.h"
#include "promo/NoticeLayout.h"

#include "PromoTestSupport.h"

#include "settings/ui/DrawHelpers.h"
#include "settings/ui/GdiplusGuard.h"

#include "support/BusRecorder.h"
#include "support/Image32.h"
#include "support/Input.h"
#include "support/Placement.h"
#include "support/KitSkin.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "support/WindowCapture.h"

#include "common/Util.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class RecordingOpener : public ILinkOpener {
public:
    void OpenLink(const std::wstring& url) override { opened.push_back(url); }
    std::vector<std::wstring> opened;
};

class PromoWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(UseSkinResource(L"ZIP", 137, L"Images1\\"));
        // The bus keeps its first pump for good: one that outlives every window of the test
        // program, so each frame still hears its commands.
        EnsureTestBusPump();
        worker_ = std::make_unique<promo::ZUser>(promo::ZUser::Config());
        controller_ = std::make_unique<PromoController>(
            frame_, opener_, *worker_, [] { return true; },
            PromoController::Paths{dir_.File(L"record.js"), dir_.File(L"ad.jpg")});
        ASSERT_TRUE(frame_.Create(*controller_));
        // The window hides itself as soon as its messages run.
        ASSERT_TRUE(PumpUntil([this] { return !IsWindowVisible(frame_.GetHWND()); }, 5000));
    }
    // A downloaded notice picture arrives, as the worker reports it.
    void PictureArrives(const std::wstring& picture, const std::string& link, const std::string& image)
    {
        ASSERT_TRUE(CopyFileW(picture.c_str(), dir_.File(L"ad.jpg").c_str(), FALSE));
        Json::Value ready(Json::objectValue);
        ready["url"] = link;
        ready["img"] = image;
        ready["ok"] = true;
        controller_->OnCommand(L"AdPictureReady", ready);
        PumpPending();
    }
    // Clicks the pop-up at a client point until it hides: a click that another test
    // program's window caught on its way is tried again at a new place.
    bool ClickUntilHidden(POINT client)
    {
        const HWND hwnd = frame_.GetHWND();
        for (int attempt = 0; attempt < 3 && IsWindowVisible(hwnd); ++attempt) {
            if (!MoveWhereUncovered(hwnd))
                continue;
            MouseClick(hwnd, client);
            PumpUntil([&] { return !IsWindowVisible(hwnd); }, 3000);
        }
        return !IsWindowVisible(hwnd);
    }
    RECT WindowRect() const
    {
        RECT r = {};
        GetWindowRect(frame_.GetHWND(), &r);
        return r;
    }

    GdiplusGuard gdiplus_;
    TempDir dir_{L"promowin"};
    RecordingOpener opener_;
    const std::wstring marker_ = UniqueName(L"NvxPromoWin");
    ZMainFrame frame_{marker_, 4321};
    std::unique_ptr<promo::ZUser> worker_;
    std::unique_ptr<PromoController> controller_;
};

TEST_F(PromoWindowTest, PictureShowsInTheCornerAtItsProportions)
{
    const HWND hwnd = frame_.GetHWND();
    EXPECT_EQ(4321, reinterpret_cast<INT_PTR>(GetPropW(hwnd, marker_.c_str())));
    EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);

    struct Case {
        int w, h;
    } cases[] = {{800, 400}, {100, 400}};
    MONITORINFO info = {sizeof(info)};
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &info);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const std::wstring picture =
            WritePicture(dir_, (L"p" + std::to_wstring(++n) + L".png").c_str(), c.w, c.h, 0xFF1E88E5, 0xFFFFC107);
        PictureArrives(picture, "https://shop.example.com/", "https://cdn.example.com/" + std::to_string(n) + ".png");
        ASSERT_TRUE(IsWindowVisible(hwnd));
        EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
        const RECT expected = NoticePopupRect(c.w, c.h, info.rcMonitor, info.rcWork);
        const RECT actual = WindowRect();
        EXPECT_EQ(expected.left, actual.left);
        EXPECT_EQ(expected.top, actual.top);
        EXPECT_EQ(expected.right - expected.left, actual.right - actual.left);
        EXPECT_EQ(200, actual.bottom - actual.top);
        ASSERT_NE(nullptr, frame_.Picture()->GetBkBmp());
        EXPECT_EQ(static_cast<UINT>(c.w), frame_.Picture()->GetBkBmp()->GetWidth());
    }
    // What the window shows: the picture inside a one-pixel border.
    UpdateWindow(hwnd);
    const Image32 shot = CaptureClient(hwnd);
    ASSERT_FALSE(shot.Empty());
    EXPECT_TRUE(PixelsMatch(shot,
                            {{0, shot.height / 2, 0xFF333333},
                             {5, shot.height - 5, 0xFF1E88E5},
                             {shot.width - 5, shot.height - 5, 0xFFFFC107}},
                            8));
}

TEST_F(PromoWindowTest, ClickOpensTheLinkAndTheCloseButtonOnlyHides)
{
    const HWND hwnd = frame_.GetHWND();
    const std::wstring picture = WritePicture(dir_, L"p.png", 800, 400, 0xFF2E7D32, 0xFF66BB6A);
    PictureArrives(picture, "https://shop.example.com/pen", "https://cdn.example.com/a.png");
    ASSERT_TRUE(IsWindowVisible(hwnd));
    ASSERT_TRUE(ClickUntilHidden({150, 120}));
    EXPECT_EQ(std::vector<std::wstring>{L"https://shop.example.com/pen"}, opener_.opened);

    PictureArrives(picture, "https://shop.example.com/pen", "https://cdn.example.com/b.png");
    ASSERT_TRUE(IsWindowVisible(hwnd));
    const RECT close = frame_.CloseButton()->GetPos();
    ASSERT_TRUE(ClickUntilHidden({(close.left + close.right) / 2, (close.top + close.bottom) / 2}));
    EXPECT_EQ(1u, opener_.opened.size());
    // The close button sits against the right edge, 3 pixels from the top.
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(3, close.top);
    EXPECT_EQ(client.right - 1 - 2, close.right);
}

TEST_F(PromoWindowTest, CloseCommandFromAnotherThreadClosesTheHiddenWindow)
{
    const HWND hwnd = frame_.GetHWND();
    Json::Value wrong(Json::objectValue);
    wrong["cmd"] = "CLOSE";
    Json::Value close(Json::objectValue);
    close["cmd"] = "close";
    BackgroundTask sender([&] {
        SendJsonToWindow(hwnd, 0, wrong);
        SendJsonToWindow(hwnd, 0, close);
    });
    ASSERT_TRUE(sender.Join(10000));
    EXPECT_TRUE(WaitForWindowGone(hwnd, 5000));
}

}  // namespace
