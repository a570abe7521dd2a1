/*
 * Puts the curve editor above the pressure test and feeds both. Device and profile events lead
 * through Refresh to ShowPenSettings, which gives the stored curve to the editor or falls back to
 * RestoreDefaultCurve. Pressure events lead to ShowPressure, which drives the bar and the test
 * canvas's pen according to where the pointer is. The two title buttons arrive in Notify, which
 * clears the canvas or restores the default curve.
 */
#include "settings/pages/ZPressurePage.h"

#include "settings/pages/PressureReadout.h"
#include "settings/pages/ZPressureControlUI.h"
#include "settings/pages/ZPressureTestUI.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/PageController.h"
#include "settings/ui/Boxes.h"
#include "settings/ui/ControlFactory.h"
#include "settings/ui/Progress.h"
#include "settings/ui/SkinImage.h"

#include "common/JsonRead.h"
#include "common/Language.h"

namespace {

const DWORD kCanvasColour = 0xFFEDEDED;
const int kFrameSize = 220;
// The frame's 220 is this size plus its inset of 10 on both sides; change them together.
const int kCanvasSize = 200;
const int kTitleRowHeight = 35;
const int kTitleButtonSize = 24;
// Every stage of the pen road brings the pressure to 0 .. 8191.
const int kRoadFullPressure = 8191;

uikit::CLabelUI* TitleLabel(const std::wstring& text)
{
    uikit::CLabelUI* label = CreateLabelUI(L"", text, 0, 0, 0xFF606060, 2);
    label->SetTextStyle(kTextLeft);
    label->SetToolTip(text);
    return label;
}

// A title and a small picture button beside it.
ZHorizontalBox* TitleRow(const std::wstring& title, const std::wstring& buttonName, const std::wstring& tooltip,
                         const std::wstring& normalImage, const std::wstring& hotImage)
{
    auto* row = new ZHorizontalBox;
    row->SetFixedHeight(kTitleRowHeight);
    row->SetFixedWidth(kFrameSize);
    row->Add(TitleLabel(title));
    // Notify recognises the button by this name.
    uikit::CButtonUI* button = CreateButtonUI(buttonName, L"", kTitleButtonSize, kTitleButtonSize, 0xFFFFFFFF, 3);
    button->SetToolTip(Translate(tooltip));
    button->SetBkImage(SkinPicture(normalImage));
    button->SetHotImage(SkinPicture(hotImage));
    button->SetPushedImage(SkinPicture(hotImage));
    // Integer division: (35 - 24) / 2 gives 5 pixels above the button and leaves 6 below.
    button->SetPadding(uikit::MakeRect(0, (kTitleRowHeight - kTitleButtonSize) / 2, 0, 0));
    row->Add(button);
    return row;
}

// The rounded frame around the curve editor and the test canvas.
uikit::CContainerUI* Frame(uikit::CControlUI* inner)
{
    auto* frame = new uikit::CContainerUI;
    frame->SetFixedWidth(kFrameSize);
    frame->SetFixedHeight(kFrameSize);
    frame->SetInset(uikit::MakeRect(10, 10, 10, 10));
    frame->SetBkImage(SkinImage(L"file='%s' corner='10,10,10,10'", L"UI\\rect.png"));
    // The curve editor scales its handles by the fixed size, so it needs this before it is given
    // control points.
    inner->SetFixedWidth(kCanvasSize);
    inner->SetFixedHeight(kCanvasSize);
    // The test canvas also uses this colour to wipe itself in Clear.
    inner->SetBkColor(kCanvasColour);
    frame->Add(inner);
    return frame;
}

}  // namespace

ZPressurePage::ZPressurePage()
{
    curve_ = new ZPressureControlUI;
    curve_->SetName(L"ZPressureControlUI");
    canvas_ = new ZPressureTestUI;
    canvas_->SetName(L"ZPressureTestUI");

    bar_ = new ZVProgressBarUI;
    bar_->SetName(L"ZVProgressBarUI_PenPressure");
    bar_->SetFixedWidth(23);
    bar_->SetBkImage(SkinImage(L"file='%s' corner='10,10,10,10'", L"UI\\slider_bk.png"));
    // Of the bar's width of 23, the inset of 9 on both sides leaves 5 pixels for the moving part.
    bar_->SetInset(uikit::MakeRect(9, 9, 9, 9));
    bar_->GetFore()->SetBkImage(SkinImage(L"file='%s' corner='1,10,1,0'", L"UI\\slider_fore.png"));
    // ShowPressure reads this maximum back to scale the pressure, so the bar's range is set in
    // this one place.
    bar_->SetMaxValue(kPressureBarMaximum);
    bar_->SetValue(0);

    // Placeholder text; ShowPenSettings replaces it with the tablet's own maximum.
    maximum_ = CreateLabelUI(L"", L"8191", 0, 20, 0xFF606060, 2);
    maximum_->SetTextStyle(kTextLeftPlain);
    uikit::CLabelUI* zero = CreateLabelUI(L"", L"0", 0, 20, 0xFF606060, 2);
    zero->SetTextStyle(kTextLeftPlain);
    auto* scale = new ZVerticalBox;
    scale->Add(maximum_);
    scale->Add(MakeSpace(0, 0));
    scale->Add(zero);

    auto* testRow = new ZHorizontalBox;
    testRow->SetFixedHeight(kFrameSize);
    testRow->Add(Frame(canvas_));
    testRow->AddFixedSpace(20);
    testRow->Add(bar_);
    testRow->AddFixedSpace(5);
    testRow->Add(scale);

    Add(MakeSpace(0, 0));
    // The names given to the two title rows must stay letter for letter the ones compared in
    // Notify, spelling included.
    Add(TitleRow(L"压感系数设置", L"CButtonUI_DefualtCoefficient", L"恢复默认值", L"UI\\reset_normal.png",
                 L"UI\\reset_hot.png"));
    Add(Frame(curve_));
    Add(MakeSpace(0, 20));
    Add(TitleRow(L"压感测试", L"CButtonUI_Clear", L"清除", L"UI\\clean_normal.png", L"UI\\clean_hot.png"));
    Add(testRow);
    Add(MakeSpace(0, 0));
}

ZPressurePage::~ZPressurePage() {}

void ZPressurePage::DoInit()
{
    registration_.Follow(GetManager());
}

void ZPressurePage::Refresh()
{
    PenSettings settings;
    LoadCurrentPenSettings(settings);
    ShowPenSettings(settings);
}

void ZPressurePage::ShowPenSettings(const PenSettings& settings)
{
    const int maxP = GetCurrentDevice().maxP;
    maximum_->SetText_NoHook(std::to_wstring(maxP));
    // Only the second control point tells whether a curve is stored. A first point of (0, 0) is
    // valid, and a second point of (0, 4000) still counts as stored; just (0, 0) there means none.
    // In that case showing the settings can also write to the store, through RestoreDefaultCurve.
    if (settings.ctr1X != 0 || settings.ctr1Y != 0) {
        curve_->SetControlPoints(settings.ctr0X, settings.ctr0Y, settings.ctr1X, settings.ctr1Y);
        return;
    }
    RestoreDefaultCurve();
}

// Reached from the reset button as well as from settings without a curve. With a tablet, the
// default replaces the stored curve at once.
void ZPressurePage::RestoreDefaultCurve()
{
    if (GetCurrentModelKey().empty()) {
        // No tablet: the default curve is shown for the pen road's full pressure, and
        // nothing is stored (there is no model to store it for).
        PenSettings settings;
        SetDefaultPressureCurve(kRoadFullPressure, settings);
        // Full pressure is passed explicitly because there is no current tablet to take it from.
        curve_->SetControlPoints(settings.ctr0X, settings.ctr0Y, settings.ctr1X, settings.ctr1Y, kRoadFullPressure);
        return;
    }
    ResetPressureCurve();
    // The stored default is shown as it is; a store that did not take (no tablet, no
    // section) is not retried.
    PenSettings settings;
    // Read back so that the editor shows what is really stored. Calling Refresh instead could
    // recurse without end: while the second point still reads (0, 0), ShowPenSettings would come
    // straight back here.
    LoadCurrentPenSettings(settings);
    curve_->SetControlPoints(settings.ctr0X, settings.ctr0Y, settings.ctr1X, settings.ctr1Y);
}

POINT ZPressurePage::PointerPosition() const
{
    if (pointer_)
        return pointer_();
    // Without a window or a readable cursor the result stays (-1, -1), which lies outside the
    // client area and so counts as off the canvas.
    POINT pt = {-1, -1};
    HWND window = GetManager() ? GetManager()->GetPaintWindow() : nullptr;
    if (window && GetCursorPos(&pt))
        ScreenToClient(window, &pt);
    return pt;
}

void ZPressurePage::ShowPressure(unsigned pressure)
{
    const int maximum = static_cast<int>(bar_->GetMaxValue());
    const POINT pt = PointerPosition();
    const RECT canvas = canvas_->GetPos();
    int value = 0;
    // The right and bottom edges don't count: a canvas from x = 30 to 230 includes 229 but not
    // 230. Off the canvas the bar drops to 0, while the canvas's pen keeps its last width.
    if (PtInRect(&canvas, pt)) {
        // The bar gets the pressure scaled to its own range, the canvas the raw value.
        value = PressureBarValue(pressure, GetCurrentDevice().maxP, maximum);
        canvas_->SetPenPressure(pressure);
    }
    bar_->SetValue(static_cast<unsigned>(value));
}

void ZPressurePage::Notify(uikit::TNotifyUI& msg)
{
    if (msg.sType != uikit::notify::kClick || !msg.pSender)
        return;
    const std::wstring& name = msg.pSender->GetName();
    if (name == L"CButtonUI_Clear")
        canvas_->Clear();
    else if (name == L"CButtonUI_DefualtCoefficient")
        RestoreDefaultCurve();
}

void ZPressurePage::OnCmdMsg(std::wstring name, Json::Value* param)
{
    if (name == BusEvent::kDevConnected || name == BusEvent::kConfigIndexChanged ||
        name == BusEvent::kDevConfigChanged) {
        Refresh();
    } else if (name == BusEvent::kPenPreesureChanged) {
        // A hidden page ignores the pressure, so the bar and pen keep their state until an event
        // arrives while it is visible.
        if (!IsVisible() || !param)
            return;
        const Json::Value& value = JsonMember(*param, "Preesure");
        // Negative numbers and text fail this test and leave the bar unchanged.
        if (value.isUInt())
            ShowPressure(value.asUInt());
    }
}
