#include "settings/pages/ZScreenCalibrateDlg.h"

#include "settings/pages/PageControls.h"

#include "settings/core/BusEvents.h"
#include "settings/core/Calibration.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/KeySettings.h"
#include "settings/core/PageController.h"
#include "settings/ui/ControlFactory.h"
#include "settings/ui/ZCanvasUI.h"

#include "common/PenCoreWnd.h"
#include "common/Util.h"

#include <objidl.h>

#include <gdiplus.h>

#include <vector>

namespace {

// Posted by Show once the window covers its display.
const wchar_t kRelayoutEvent[] = L"RELAYOUT_UI";

const wchar_t kResetButton[] = L"ZScreenCalibrateDlg_CButtonUI_DefaultCalibrate";
const wchar_t kCancelButton[] = L"ZScreenCalibrateDlg_ButtonUI_Close";
const wchar_t kRestartButton[] = L"ZScreenCalibrateDlg_ButtonUI_Restart";

const DWORD kBackground = 0xFFF8F8F8;
const int kHintWidth = 630;
const int kHintHeight = 45;
const int kButtonWidth = 250;
const int kButtonHeight = 30;
const int kTextFont = 4;
const int kDotSize = 10;

ZScreenCalibrateDlg* g_current = nullptr;

uikit::CButtonUI* CalibrateButton(const wchar_t* name, const wchar_t* text)
{
    uikit::CButtonUI* button = CreateButtonUI(name, text, kButtonWidth, kButtonHeight, 0xFF000000, kTextFont);
    button->SetBorderColor(0xFFAAAAAA);
    button->SetBorderSize(1);
    button->SetFloat(true);
    return button;
}

void Place(uikit::CControlUI* control, int x, int y)
{
    control->SetFixedXY(uikit::MakeSize(x, y));
}

}  // namespace

ZScreenCalibrateDlg* ZScreenCalibrateDlg::Current()
{
    return g_current;
}

ZScreenCalibrateDlg* ZScreenCalibrateDlg::Open()
{
    if (!g_current)
        g_current = new ZScreenCalibrateDlg;
    return g_current;
}

ZScreenCalibrateDlg::ZScreenCalibrateDlg() = default;

ZScreenCalibrateDlg::~ZScreenCalibrateDlg()
{
    if (g_current == this)
        g_current = nullptr;
}

UINT ZScreenCalibrateDlg::Show(HWND parent, int left, int top, int right, int bottom)
{
    rect_ = RECT{left, top, right, bottom};
    if (!m_hWnd && !Create(parent, L"", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 0, right - left, bottom - top))
        return 0;
    ShowWindow(true, true);
    SetWindowPos(m_hWnd, HWND_TOPMOST, left, top, right - left, bottom - top, SWP_SHOWWINDOW);
    SetForegroundWindow(m_hWnd);
    PostCmdMsg(kRelayoutEvent, Json::Value());
    return ShowModal();
}

void ZScreenCalibrateDlg::InitWindowMetrics()
{
    m_pm.SetInitSize(rect_.right - rect_.left, rect_.bottom - rect_.top);
    m_pm.SetMinInfo(0, 0);
    AddPopupWindowFonts(m_pm);
}

void ZScreenCalibrateDlg::InitWindow()
{
    KeepOffTaskbar();
    LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    style = (style & ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME)) | WS_POPUP;
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
    m_pm.SetCaptionRect(uikit::MakeRect(0, 0, 0, 0));
    SetForegroundWindow(m_hWnd);
    restart_->SetVisible(false);
}

uikit::CControlUI* ZScreenCalibrateDlg::CreateRootControl()
{
    auto* root = new uikit::CContainerUI;
    root->SetBkColor(kBackground);
    canvas_ = new ZCanvasUI;
    canvas_->SetPaintCallback(&ZScreenCalibrateDlg::PaintTargets, this);
    root->Add(canvas_);

    hint_ = CreateLabelUI(L"", L"校准：请点击十字中心的红点", kHintWidth, kHintHeight, 0xFF000000, kTextFont);
    hint_->SetFloat(true);
    root->Add(hint_);

    reset_ = CalibrateButton(kResetButton, L"恢复出厂设置");
    cancel_ = CalibrateButton(kCancelButton, L"取消校准");
    restart_ = CalibrateButton(kRestartButton, L"重新校准");
    root->Add(reset_);
    root->Add(cancel_);
    root->Add(restart_);
    return root;
}

void ZScreenCalibrateDlg::BuildCalibrationTargets()
{
    RECT window = {0, 0, 0, 0};
    GetWindowRect(m_hWnd, &window);
    ScreenMapping mapping;
    LoadCurrentScreenMapping(mapping);
    targets_ = ::BuildCalibrationTargets(window.right - window.left, window.bottom - window.top, mapping.rotateAngle);
}

void ZScreenCalibrateDlg::Relayout()
{
    RECT window = {0, 0, 0, 0};
    GetWindowRect(m_hWnd, &window);
    const CalibrationControlsLayout layout = LayoutCalibrationControls(
        window.right - window.left, targets_, hint_->GetFixedWidth(), kButtonWidth, kButtonHeight);
    Place(hint_, layout.hint.x, layout.hint.y);
    hint_->SetFont(kTextFont);
    Place(cancel_, layout.buttonsX, layout.cancelY);
    Place(restart_, layout.buttonsX, layout.restartY);
    Place(reset_, layout.buttonsX, layout.defaultY);
    m_pm.NeedUpdate();
    m_pm.Invalidate();
}

void ZScreenCalibrateDlg::PaintTargets(ZCanvasUI* canvas, HDC hdc, const RECT& rcPaint, void* self)
{
    auto* dialog = static_cast<ZScreenCalibrateDlg*>(self);
    const RECT& rc = canvas->GetPos();
    Gdiplus::Graphics graphics(hdc);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    Gdiplus::SolidBrush background{Gdiplus::Color(kBackground)};
    graphics.FillRectangle(&background, static_cast<INT>(rc.left), static_cast<INT>(rc.top),
                           static_cast<INT>(rc.right - rc.left), static_cast<INT>(rc.bottom - rc.top));

    const int reach = (rc.right - rc.left) / 36;
    const int count = dialog->pass_.Count();
    Gdiplus::SolidBrush red{Gdiplus::Color(0xFFFF0000)};
    Gdiplus::SolidBrush black{Gdiplus::Color(0xFF000000)};
    Gdiplus::Pen cross(Gdiplus::Color(0xFF000000), 5.0f);
    for (int i = 0; i <= count && i < kCalibrationPoints; ++i) {
        const int x = rc.left + dialog->targets_[i].x, y = rc.top + dialog->targets_[i].y;
        graphics.FillEllipse(i == count ? &red : &black, x - kDotSize / 2, y - kDotSize / 2, kDotSize, kDotSize);
        graphics.DrawLine(&cross, x - reach, y, x - 10, y);
        graphics.DrawLine(&cross, x + 10, y, x + reach, y);
        graphics.DrawLine(&cross, x, y - reach, x, y - 10);
        graphics.DrawLine(&cross, x, y + 10, x, y + reach);
    }
}

LRESULT ZScreenCalibrateDlg::OnCalibrationPoint(WPARAM sender, const COPYDATASTRUCT* data)
{
    const HWND driver = FindWindowByProp(kPenCoreWndProp, kPenCoreMarkerValue);
    const CalibrationPoint taken = pass_.Take(data, IsFromDriver(sender, driver));
    if (taken == CalibrationPoint::Ignored)
        return 0;
    ReplyMessage(0);
    restart_->SetVisible(true);
    if (taken == CalibrationPoint::Taken) {
        canvas_->Invalidate();
        return 0;
    }
    const DeviceRecord device = GetCurrentDevice();
    CalibrationDevice calibrated;
    calibrated.modelKey = GetCurrentModelKey();
    calibrated.maxX = device.maxX;
    calibrated.maxY = device.maxY;
    const std::vector<POINT> points(pass_.Measured().begin(), pass_.Measured().end());
    ApplyCalibration(calibrated, points);
    Close(1);
    return 0;
}

LRESULT ZScreenCalibrateDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_COPYDATA)
        return OnCalibrationPoint(wParam, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    if (uMsg == WM_CLOSE) {
        pass_.Stop();
        StopCalibrationFeed();
    }
    return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

void ZScreenCalibrateDlg::Notify(uikit::TNotifyUI& msg)
{
    if (msg.sType == uikit::notify::kClick && msg.pSender) {
        const std::wstring& name = msg.pSender->GetName();
        if (name == kResetButton) {
            ResetCalibration();
            Close(2);
            return;
        }
        if (name == kCancelButton) {
            Close(2);
            return;
        }
        if (name == kRestartButton) {
            pass_.Start();
            canvas_->Invalidate();
            return;
        }
    }
    ZBaseDialog::Notify(msg);
}

void ZScreenCalibrateDlg::OnCmdMsg(std::wstring name, Json::Value* param)
{
    if (!m_hWnd)
        return;
    if (name == BusEvent::kDevDisConnected || name == BusEvent::kScreenTuneChanged ||
        name == BusEvent::kCoreMonitorChanged || name == BusEvent::kMsgTypeExit) {
        Close(1);
    } else if (name == kRelayoutEvent) {
        BuildCalibrationTargets();
        Relayout();
        pass_.Start();
        StartCalibrationFeed(m_hWnd);
    }
}
