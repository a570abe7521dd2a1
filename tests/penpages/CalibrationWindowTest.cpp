// The calibration window as a real window (headless prefix): points arrive as WM_COPYDATA
// from another thread while the window runs modally, as the driver's reader thread sends
// them; the buttons are clicked with real input.
#include "PenPagesFixture.h"

#include "settings/pages/CalibrationPass.h"
#include "settings/pages/ZScreenCalibrateDlg.h"

#include "settings/core/BusEvents.h"
#include "settings/core/Calibration.h"

#include "common/JsonRead.h"
#include "common/PenCoreWnd.h"
#include "support/Input.h"
#include "support/Wait.h"

#include <atomic>
#include <cstdint>

namespace {

const int kMaxX = 34416;
const int kMaxY = 19359;
const RECT kDisplay = {0, 0, 800, 600};

// A message-only window with the driver's marker: "the driver runs".
class DriverStandIn {
public:
    DriverStandIn()
    {
        window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        SetPropW(window_, kPenCoreWndProp, reinterpret_cast<HANDLE>(kPenCoreMarkerValue));
    }
    ~DriverStandIn()
    {
        RemovePropW(window_, kPenCoreWndProp);
        DestroyWindow(window_);
    }
    HWND Handle() const { return window_; }

private:
    HWND window_ = nullptr;
};

// One point as the driver sends it (wParam 0, 8 bytes), or a variation of it.
LRESULT SendPoint(HWND window, int x, int y, WPARAM sender = 0, ULONG_PTR code = kCalibrationPointCode, DWORD size = 8)
{
    int32_t xy[2] = {x, y};
    COPYDATASTRUCT data = {code, size, xy};
    DWORD_PTR result = 99;
    SendMessageTimeoutW(window, WM_COPYDATA, sender, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 5000, &result);
    return static_cast<LRESULT>(result);
}

// Waits (without pumping: this runs beside the window's thread) until a pass runs.
HWND WaitForRunningPass()
{
    HWND window = WaitForWindow(L"ZScreenCalibrateDlg", nullptr, 5000);
    const DWORD start = GetTickCount();
    while (window && GetTickCount() - start < 5000) {
        ZScreenCalibrateDlg* dialog = ZScreenCalibrateDlg::Current();
        if (dialog && dialog->Pass().Running())
            return window;
        Sleep(10);
    }
    return nullptr;
}

// The centre of a button once the window has laid it out (a button shown a moment ago
// gets its place at the window's next paint).
POINT ButtonCentre(const wchar_t* name)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 5000) {
        ZScreenCalibrateDlg* dialog = ZScreenCalibrateDlg::Current();
        uikit::CControlUI* button = dialog ? dialog->GetPaintManager().FindControl(name) : nullptr;
        const RECT r = button ? button->GetPos() : RECT{0, 0, 0, 0};
        if (r.right > r.left)
            return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        Sleep(10);
    }
    return POINT{-1, -1};
}

}  // namespace

class CalibrationWindowTest : public PenPagesTest {
protected:
    void SetUp() override
    {
        PenPagesTest::SetUp();
        MakeCurrent(kPenDisplay, Section(), 8191, kMaxX, kMaxY);
    }
    DriverStandIn driver_;
};

// Nine touches, each 300 units right of and 200 above its target: the stored calibration
// moves them back; points from elsewhere, with another code or too short are refused.
TEST_F(CalibrationWindowTest, NineDriverPointsStoreTheCalibration)
{
    const CalibrationTargetGrid grid = MakeCalibrationTargetGrid(kMaxX, kMaxY);
    std::atomic<int> refusedCount{0};
    HWND geometryChecked = nullptr;
    RECT windowRect = {0, 0, 0, 0};
    LONG_PTR style = 0, exStyle = 0;
    BackgroundTask driverSide([&] {
        HWND window = WaitForRunningPass();
        if (!window)
            return;
        geometryChecked = window;
        GetWindowRect(window, &windowRect);
        style = GetWindowLongPtrW(window, GWL_STYLE);
        exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
        SendPoint(window, 1, 2, 0, 20200707);
        SendPoint(window, 1, 2, 0, kCalibrationPointCode, 4);
        SendPoint(window, 1, 2, reinterpret_cast<WPARAM>(window));  // a sender that is not the driver
        refusedCount = ZScreenCalibrateDlg::Current()->Pass().Count();
        for (int i = 0; i < kCalibrationPoints; ++i) {
            const POINT t = grid.Target(i);
            SendPoint(window, t.x + 300, t.y - 200);
        }
        SendPoint(window, 5, 5);  // a tenth point while the window closes
    });
    const UINT code =
        ZScreenCalibrateDlg::Open()->Show(nullptr, kDisplay.left, kDisplay.top, kDisplay.right, kDisplay.bottom);
    ASSERT_TRUE(driverSide.Join());
    ASSERT_NE(nullptr, geometryChecked) << "no pass started";
    EXPECT_EQ(1u, code);
    EXPECT_EQ(nullptr, ZScreenCalibrateDlg::Current()) << "the window deleted itself";
    EXPECT_EQ(0, refusedCount.load());

    // Full screen over the display, topmost, no caption and no task-bar button.
    EXPECT_EQ(kDisplay.right, windowRect.right);
    EXPECT_EQ(kDisplay.bottom, windowRect.bottom);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);

    const Json::Value params = JsonMember(SavedSection(kPenDisplay), "CalibrateParam");
    ASSERT_EQ(7u, params.size());
    EXPECT_NEAR(65536, JsonAsInt(params[0]), 2);
    EXPECT_NEAR(0, JsonAsInt(params[1]), 2);
    EXPECT_NEAR(-300 * 65536, JsonAsInt(params[2]), 65536 / 100);
    EXPECT_NEAR(200 * 65536, JsonAsInt(params[5]), 65536 / 100);
    EXPECT_EQ(65536, JsonAsInt(params[6]));
    PumpPending();
    EXPECT_GE(bus_.Count(BusEvent::kUIConfigChanged), 1u);
}

// "重新校准" starts the pass again (the first target is the current one again); "取消校准"
// closes without storing anything.
TEST_F(CalibrationWindowTest, RestartThenCancel)
{
    int countAfterRestart = -1;
    bool restartShown = false;
    BackgroundTask user([&] {
        HWND window = WaitForRunningPass();
        if (!window)
            return;
        for (int i = 0; i < 3; ++i)
            SendPoint(window, 1000 + i, 1000);
        ZScreenCalibrateDlg* dialog = ZScreenCalibrateDlg::Current();
        restartShown = dialog->GetPaintManager().FindControl(L"ZScreenCalibrateDlg_ButtonUI_Restart")->IsVisible();
        MouseClick(window, ButtonCentre(L"ZScreenCalibrateDlg_ButtonUI_Restart"));
        const DWORD start = GetTickCount();
        while (dialog->Pass().Count() != 0 && GetTickCount() - start < 5000)
            Sleep(10);
        countAfterRestart = dialog->Pass().Count();
        MouseClick(window, ButtonCentre(L"ZScreenCalibrateDlg_ButtonUI_Close"));
    });
    const UINT code =
        ZScreenCalibrateDlg::Open()->Show(nullptr, kDisplay.left, kDisplay.top, kDisplay.right, kDisplay.bottom);
    ASSERT_TRUE(user.Join());
    EXPECT_TRUE(restartShown);
    EXPECT_EQ(0, countAfterRestart);
    EXPECT_EQ(2u, code);
    EXPECT_TRUE(JsonMember(SavedSection(kPenDisplay), "CalibrateParam").isNull());
}

// Unplugging the tablet (or another closing event) closes the window.
TEST_F(CalibrationWindowTest, DisconnectionClosesTheWindow)
{
    BackgroundTask unplug([&] {
        if (WaitForRunningPass())
            PostCmdMsg(BusEvent::kDevDisConnected, Json::Value());
    });
    const UINT code =
        ZScreenCalibrateDlg::Open()->Show(nullptr, kDisplay.left, kDisplay.top, kDisplay.right, kDisplay.bottom);
    ASSERT_TRUE(unplug.Join());
    EXPECT_EQ(1u, code);
    EXPECT_EQ(nullptr, ZScreenCalibrateDlg::Current());
}
