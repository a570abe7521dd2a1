/*
 * Lets the user choose which part of the tablet maps to which screen, and keeps three things in
 * step: the stored mapping, the picture and the bar below it. The bar's actions load the stored
 * mapping, change one aspect, save it and pass it to the picture. Drags in the picture and changes
 * of device, monitor or selected screen arrive as bus events in OnCmdMsg, which stores or reloads
 * as each one needs. The controls are built in the constructor, so the other methods use them
 * without null checks; measuring the button texts waits for DoInit.
 */
#include "settings/pages/ZWorkAreaPage.h"

#include "settings/pages/WorkAreaRules.h"
#include "settings/pages/ZScreenCalibrateDlg.h"
#include "settings/pages/ZScreenMappingUI.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/PageController.h"
#include "settings/ui/Boxes.h"
#include "settings/ui/ControlFactory.h"
#include "settings/ui/SkinImage.h"
#include "settings/ui/ZComboUI.h"

#include "common/JsonRead.h"
#include "common/Language.h"
#include "common/VirtualKeys.h"

namespace {

// These names are set on the buttons and compared again in Notify and FitButtons, so both sides
// must use the same constants.
const wchar_t kWholeTablet[] = L"CButtonUI_AllTablet";
const wchar_t kScreenRatio[] = L"CButtonUI_ScreenRatio";
const wchar_t kCalibrate[] = L"CButtonUI_ZWorkAreaPage_DigitalScreenCalibrate";
const wchar_t kRotation[] = L"ZComboUI_Rotation";

const int kBarHeight = 60;
const int kBarFont = 2;

uikit::CButtonUI* BarButton(const wchar_t* name, const wchar_t* text)
{
    uikit::CButtonUI* button = CreateButtonUI(name, text, 120, 20, 0xFFDEDEDE, kBarFont);
    button->SetHotTextColor(0xFFFFFFFF);
    // The radio picture takes the left 16 pixels, from x 0 to 16; the padding of 20 starts the
    // text 4 pixels after it.
    button->SetTextPadding(uikit::MakeRect(20, 0, 0, 0));
    button->SetBkImage(SkinImage(L"file='%s' dest='0,2,16,18' ", L"UI\\radio_selected.png"));
    return button;
}

ZComboUI* MakeRotationCombo()
{
    auto* combo = new ZComboUI;
    combo->SetName(kRotation);
    combo->SetFixedWidth(100);
    combo->SetFixedHeight(34);
    combo->SetToolTip(Translate(L"旋转设置"));
    combo->SetNormalImage(SkinPicture(L"UI\\comb_normal.png"));
    combo->SetHotImage(SkinPicture(L"UI\\comb_hot.png"));
    combo->SetDropBoxSize(uikit::MakeSize(0, 130));
    combo->SetBorderColor(0xFF444444);
    combo->SetItemTextColor(0xFFFFFFFF);
    combo->SetItemBkColor(0xFF2B2B2B);
    combo->SetItemSelectedBkColor(0xFFF75D1F);
    combo->SetItemSelectedTextColor(0xFFFFFFFF);
    combo->SetItemHotBkColor(0xFF000000);
    combo->SetItemHotTextColor(0xFFFFFFFF);
    combo->SetItemFont(kBarFont);
    combo->SetItemTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The items follow the order of kRotationAngles, since the page converts between item index
    // and angle with ItemOfRotation and RotationOfItem. SetText_NoHook keeps the degree texts out
    // of the translation hook.
    for (int angle : kRotationAngles) {
        auto* item = new uikit::CListLabelElementUI;
        wchar_t text[16];
        swprintf(text, 16, L"%ld°", static_cast<long>(angle));
        item->SetText_NoHook(text);
        item->SetTag(static_cast<UINT_PTR>(angle));
        item->SetFixedHeight(30);
        combo->Add(item);
    }
    combo->SelectItem(0, false, false);
    return combo;
}

}  // namespace

ZWorkAreaPage::ZWorkAreaPage(IDisplaySource& screens) : screens_(screens)
{
    mapping_ = new ZScreenMappingUI(screens);
    mapping_->SetName(L"ZScreenMappingUI");
    Add(MakeSpace(0, 20));
    Add(mapping_);
    Add(BuildBar());
}

ZWorkAreaPage::~ZWorkAreaPage() {}

uikit::CControlUI* ZWorkAreaPage::BuildBar()
{
    auto* areaButtons = new ZVerticalBox;
    areaButtons->SetFixedWidth(200);
    areaButtons->Add(MakeSpace(0, 0));
    areaButtons->Add(BarButton(kWholeTablet, L"全板区域"));
    areaButtons->Add(BarButton(kScreenRatio, L"与屏幕等比例"));
    areaButtons->Add(MakeSpace(0, 0));

    rotation_ = MakeRotationCombo();
    auto* rotationRow = new ZHorizontalBox;
    rotationRow->SetFixedWidth(100);
    rotationRow->SetFixedHeight(34);
    // Centres the combo box in the bar: (60 - 34) / 2 = 13 pixels above it. The calibration
    // button, 20 high, gets (60 - 20) / 2 = 20 the same way.
    rotationRow->SetPadding(uikit::MakeRect(0, (kBarHeight - 34) / 2, 0, 0));
    rotationRow->Add(rotation_);

    calibrate_ = BarButton(kCalibrate, L"屏幕校准");
    calibrate_->SetPadding(uikit::MakeRect(0, (kBarHeight - calibrate_->GetFixedHeight()) / 2, 0, 0));

    auto* bar = new ZHorizontalBox;
    bar->SetName(L"ZHorizontalBox_WorkAreaBar");
    bar->SetFixedHeight(kBarHeight);
    bar->SetBkImage(SkinImage(L"file='%s' corner='30,56,30,0'", L"UI\\bar_Enable.png"));
    bar->SetPadding(uikit::MakeRect(140, 0, 140, 0));
    bar->AddFixedSpace(50);
    bar->Add(areaButtons);
    bar->Add(MakeSpace(0, 0));
    bar->Add(rotationRow);
    bar->AddFixedSpace(30);
    bar->Add(calibrate_);
    bar->AddFixedSpace(20);
    return bar;
}

void ZWorkAreaPage::FitButtons()
{
    // Text can be measured only with the manager's fonts, so without a manager the buttons keep
    // the width of 120 they were made with.
    uikit::CPaintManagerUI* manager = GetManager();
    if (!manager)
        return;
    for (const wchar_t* name : {kWholeTablet, kScreenRatio, kCalibrate}) {
        // The 20 added are the text padding from BarButton: a text 56 pixels wide gives a button
        // of 76.
        if (auto* button = static_cast<uikit::CButtonUI*>(FindSubControl(name)))
            button->SetFixedWidth(TextWidth(manager, kBarFont, button->GetText()) + 20);
    }
}

void ZWorkAreaPage::DoInit()
{
    registration_.Follow(GetManager());
    FitButtons();
}

void ZWorkAreaPage::Refresh()
{
    mapping_->Reload();
    ScreenMapping stored;
    LoadCurrentScreenMapping(stored);
    ShowMapping(stored);
}

void ZWorkAreaPage::ShowMapping(const ScreenMapping& mapping)
{
    // An angle that is not in the list gives a negative index, and the combo box then keeps its
    // current item.
    const int item = ItemOfRotation(mapping.rotateAngle);
    if (item >= 0)
        rotation_->SelectItem(item, false, false);
    // Decided anew on each call, because the current device may have changed since the last one.
    calibrate_->SetVisible(GetCurrentDevice().HasCapability(DevCapMonitor));
}

void ZWorkAreaPage::StoreAndShow(const ScreenMapping& mapping)
{
    SaveMappingSettings(mapping);
    // The picture holds its own copy of the mapping; assigning it changes only the data, and
    // ApplyMapping then makes the picture take it up.
    mapping_->Mapping() = mapping;
    mapping_->ApplyMapping();
    ShowMapping(mapping);
}

void ZWorkAreaPage::UseWholeTablet()
{
    ScreenMapping mapping;
    if (!LoadCurrentScreenMapping(mapping))
        return;
    UseWholeTabletArea(mapping);
    StoreAndShow(mapping);
}

void ZWorkAreaPage::UseScreenRatio()
{
    ScreenMapping mapping;
    if (!LoadCurrentScreenMapping(mapping))
        return;
    std::vector<MonitorInfo> monitors;
    EnumMonitors(screens_, monitors);
    const DeviceRecord device = GetCurrentDevice();
    // The mapping is stored and shown only when an area could be worked out from the monitors and
    // the tablet's maximum coordinates; otherwise storage, picture and bar stay as they are.
    if (!UseScreenRatioArea(mapping, monitors, device.maxX, device.maxY))
        return;
    StoreAndShow(mapping);
}

void ZWorkAreaPage::OnRotationSelected(int item)
{
    int degrees = 0;
    ScreenMapping mapping;
    // The item is checked first, so an index without an angle ends here before any mapping is
    // loaded.
    if (!RotationOfItem(item, degrees) || !LoadCurrentScreenMapping(mapping))
        return;
    mapping.rotateAngle = degrees;
    // Same steps as StoreAndShow but without ShowMapping, as the combo box already shows the angle
    // just picked.
    SaveMappingSettings(mapping);
    mapping_->Mapping() = mapping;
    mapping_->ApplyMapping();
}

void ZWorkAreaPage::OnMapAreaChanged(const Json::Value& event)
{
    // The area comes from the picture, not from the event, which only tells whether the button was
    // released. A drag reported in 50 steps thus refreshes the bar 50 times and is saved once, at
    // its end.
    const ScreenMapping shown = mapping_->Mapping();
    ShowMapping(shown);
    if (JsonInt(event, "LButtonUp") != 0)
        SaveMappingSettings(shown);
}

void ZWorkAreaPage::OnScreenSelected(int screen)
{
    ScreenMapping mapping;
    if (!LoadCurrentScreenMapping(mapping))
        return;
    SelectScreen(mapping, screen);
    // Saved before Reload, which is handed no mapping and so depends on what is stored by then.
    SaveMappingSettings(mapping);
    ShowMapping(mapping);
    mapping_->Reload();
}

void ZWorkAreaPage::Calibrate()
{
    std::vector<MonitorInfo> monitors;
    EnumMonitors(screens_, monitors);
    ScreenMapping mapping;
    LoadCurrentScreenMapping(mapping);
    MonitorInfo display;
    if (!GetMonitorByIndex(monitors, CalibrationDisplayIndex(mapping.screenNum, static_cast<int>(monitors.size())),
                           display))
        return;
    HWND window = GetManager() ? GetManager()->GetPaintWindow() : nullptr;
    const RECT& r = display.monitorRect;
    // Edges in desktop coordinates are passed, not a width and height. A 1920x1080 display to the
    // right of an equal primary one gives 1920, 0, 3840, 1080.
    ZScreenCalibrateDlg::Open()->Show(window, r.left, r.top, r.right, r.bottom);
}

void ZWorkAreaPage::Notify(uikit::TNotifyUI& msg)
{
    if (!msg.pSender)
        return;
    const std::wstring& name = msg.pSender->GetName();
    if (msg.sType == uikit::notify::kClick) {
        if (name == kWholeTablet)
            UseWholeTablet();
        else if (name == kScreenRatio)
            UseScreenRatio();
        else if (name == kCalibrate)
            Calibrate();
    } else if (msg.sType == uikit::notify::kItemSelect && msg.pSender == rotation_) {
        OnRotationSelected(rotation_->GetCurSel());
    }
}

LRESULT ZWorkAreaPage::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    // Other messages leave bHandled untouched, so they go on to their usual handling.
    if (uMsg != kTabShownMessage)
        return 0;
    bHandled = true;
    HWND window = GetManager() ? GetManager()->GetPaintWindow() : nullptr;
    // Posted rather than sent, so the picture gets it after the current message has been dealt
    // with.
    if (window)
        PostMessageW(window, ZScreenMappingUI::kShowMappingMessage, 0, 0);
    return 0;
}

void ZWorkAreaPage::OnCmdMsg(std::wstring name, Json::Value* param)
{
    // A new or changed device can alter the mapping and the calibration button's visibility, so
    // picture and bar are both refreshed; the next two events reload only the picture.
    if (name == BusEvent::kDevConnected || name == BusEvent::kDevConfigChanged) {
        Refresh();
    } else if (name == BusEvent::kScreenTuneChanged) {
        mapping_->Reload();
    } else if (name == BusEvent::kCoreMonitorChanged) {
        // The settings are read again first, so that the picture reloads from the new ones.
        ReloadKeySettings();
        mapping_->Reload();
    } else if (name == BusEvent::kTabletMapAreaChanged && param) {
        // The null and type checks guard events sent without the expected value; asInt throws for
        // a JSON string or object.
        OnMapAreaChanged(*param);
    } else if (name == BusEvent::kSelectedScreenChanged && param && param->isInt()) {
        OnScreenSelected(param->asInt());
    }
}
