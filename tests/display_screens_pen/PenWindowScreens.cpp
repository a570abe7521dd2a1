// Pictures of real windows on the virtual display: the calibration window after three
// touches (three targets done, the fourth red), and the work-area page whose picture holds
// a still of the real desktop beside a second, simulated screen.
#include "PenHostWindow.h"
#include "PenPagesFixture.h"

#include "settings/pages/CalibrationPass.h"
#include "settings/pages/ZDigitalPlatePage.h"
#include "settings/pages/ZScreenCalibrateDlg.h"
#include "settings/pages/ZScreenMappingUI.h"
#include "settings/pages/ZWorkAreaPage.h"

#include "settings/core/BusEvents.h"

#include "common/PenCoreWnd.h"
#include "support/Input.h"
#include "support/Screens.h"
#include "support/Wait.h"
#include "support/WindowCapture.h"

#include <cstdint>

namespace {

LRESULT SendPoint(HWND window, int x, int y)
{
    int32_t xy[2] = {x, y};
    COPYDATASTRUCT data = {kCalibrationPointCode, 8, xy};
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 5000, &result);
    return static_cast<LRESULT>(result);
}

}  // namespace

class PenWindowScreens : public PenPagesTest {};

TEST_F(PenWindowScreens, CalibrationAfterThreeTouches)
{
    MakeCurrent(kPenDisplay, Section(), 8191, 34416, 19359);
    HWND driver = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetPropW(driver, kPenCoreWndProp, reinterpret_cast<HANDLE>(kPenCoreMarkerValue));
    Image32 picture;
    BackgroundTask touches([&] {
        HWND window = WaitForWindow(L"ZScreenCalibrateDlg", nullptr, 5000);
        const DWORD start = GetTickCount();
        while (window && GetTickCount() - start < 5000 &&
               !(ZScreenCalibrateDlg::Current() && ZScreenCalibrateDlg::Current()->Pass().Running()))
            Sleep(10);
        for (int i = 0; i < 3 && window; ++i)
            SendPoint(window, 3000 + i * 14000, 1600);
        // The window paints the new state before it is read back.
        const DWORD painted = GetTickCount();
        while (window && GetTickCount() - painted < 5000 && GetUpdateRect(window, nullptr, FALSE))
            Sleep(10);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        picture = CaptureClient(window);
        PostMessageW(window, WM_CLOSE, 2, 0);
    });
    ZScreenCalibrateDlg::Open()->Show(nullptr, 0, 0, 1280, 800);
    ASSERT_TRUE(touches.Join());
    EXPECT_TRUE(SaveScreen(L"calibration", L"threetouches", picture));
    RemovePropW(driver, kPenCoreWndProp);
    DestroyWindow(driver);
}

TEST_F(PenWindowScreens, WorkAreaOverTheDesktop)
{
    Json::Value section = Section();
    section["ScreenMapAreaLeft"] = 0.15;
    section["ScreenMapAreaRight"] = 0.85;
    section["ScreenMapAreaTop"] = 0.1;
    section["ScreenMapAreaBottom"] = 0.9;
    section["Top"] = 0.05;
    section["Bottom"] = 0.95;
    MakeCurrent(kPenTablet, section);
    // The real screen and a second one to its right.
    FakeDisplays screens({{0, 0, 1280, 800}, {1280, 100, 2560, 900}});
    auto* plate = new ZDigitalPlatePage(nullptr, screens);
    PenHostWindow host(plate, nullptr, 1108, 722);
    ASSERT_TRUE(host.Open(86, 39));
    PostCmdMsg(BusEvent::kDevConnected, Json::Value());
    PumpPending();
    const RECT tab = plate->GetManager()->FindControl(L"COptionUI_WorkArea")->GetPos();
    MouseClick(host.GetHWND(), POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
    ZScreenMappingUI* mapping = plate->WorkAreaPage()->MappingControl();
    ASSERT_TRUE(PumpUntil([&] { return mapping->Geometry().TabletRect().right > 0; }, 5000));
    RedrawWindow(host.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpPending();
    EXPECT_TRUE(SaveScreen(L"workarea", L"desktop", CaptureClient(host.GetHWND())));
    DestroyWindow(host.GetHWND());
}
