// Pictures of the notice pop-up: a notice picture shown in its corner window, and the
// close button under the pointer.
#include "promo/MainFrame.h"

#include "settings/ui/GdiplusGuard.h"

#include "support/BusRecorder.h"
#include "support/Input.h"
#include "support/Placement.h"
#include "support/KitSkin.h"
#include "support/Screens.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "support/WindowCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class NoBrowser : public ILinkOpener {
public:
    void OpenLink(const std::wstring&) override {}
};

TEST(PromoPopupScreens, NoticeInItsCorner)
{
    GdiplusGuard gdiplus;
    ASSERT_TRUE(UseSkinResource(L"ZIP", 137, L"Images1\\"));
    EnsureTestBusPump();
    TempDir dir(L"promoscreen");
    ASSERT_TRUE(CopyFileW(L"" NORVEX_NOTICE_SAMPLE, dir.File(L"ad.jpg").c_str(), FALSE));

    NoBrowser browser;
    promo::ZUser worker{promo::ZUser::Config()};
    ZMainFrame frame(L"NvxPromoScreens", 1);
    PromoController controller(frame, browser, worker, [] { return true; },
                               {dir.File(L"record.js"), dir.File(L"ad.jpg")});
    ASSERT_TRUE(frame.Create(controller));
    const HWND hwnd = frame.GetHWND();
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(hwnd); }, 5000));

    Json::Value ready(Json::objectValue);
    ready["url"] = "https://shop.example.com/pro16";
    ready["img"] = "https://cdn.example.com/pro16.png";
    ready["ok"] = true;
    controller.OnCommand(L"AdPictureReady", ready);
    ASSERT_TRUE(IsWindowVisible(hwnd));
    UpdateWindow(hwnd);
    PumpPending();
    EXPECT_TRUE(SaveScreen(L"promo", L"popup", CaptureClient(hwnd)));

    ASSERT_TRUE(MoveWhereUncovered(hwnd));
    const RECT close = frame.CloseButton()->GetPos();
    MouseMove(hwnd, {(close.left + close.right) / 2, (close.top + close.bottom) / 2});
    uikit::CButtonUI* button = frame.CloseButton();
    ASSERT_TRUE(PumpUntil(
        [&] {
            return (static_cast<unsigned>(button->GetButtonState()) & static_cast<unsigned>(uikit::UiState::Hot)) != 0;
        },
        5000));
    UpdateWindow(hwnd);
    PumpPending();
    EXPECT_TRUE(SaveScreen(L"promo", L"popup-close-hot", CaptureClient(hwnd)));
}

}  // namespace
