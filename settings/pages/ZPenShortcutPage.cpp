#include "settings/pages/ZPenShortcutPage.h"

#include "settings/pages/EKButton.h"
#include "settings/pages/KeyEditorState.h"
#include "settings/pages/PressureCurveHandles.h"
#include "settings/pages/ZKeySettingPanel2.h"
#include "settings/pages/ZPressurePage.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceImage.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/PageController.h"
#include "settings/ui/Boxes.h"
#include "settings/ui/ControlFactory.h"
#include "settings/ui/SkinImage.h"

#include "common/KeyLayout.h"
#include "common/Util.h"

#include <algorithm>
#include <windowsx.h>

namespace {

const DWORD kBarTextColour = 0xFFDEDEDE;
const int kBarFont = 2;
const int kBarHeight = 60;
const int kPictureRowHeight = 500;
const int kSpeedMin = 5;
const int kSpeedMax = 15;

const wchar_t kWindowsInk[] = L"COptionUI_WindowsInk";
const wchar_t kDisableTip[] = L"COptionUI_DisablePenKey0DownEvent";
const wchar_t kGameMode[] = L"COptionUI_GameModel";
const wchar_t kMouseMode[] = L"COptionUI_MouseModel";
const wchar_t kSpeedRow[] = L"ZHorizontalBox_MouseSpeed";
const wchar_t kSpeedSlider[] = L"CSliderUI_MouseSpeed";
const wchar_t kSpeedLabel[] = L"ClableUI_MouseSpeed";
const wchar_t kPenKey[] = L"COptionUI_PenKey";
const int kHintMinWidth = 152;

uikit::COptionUI* CheckOption(const std::wstring& name, const std::wstring& text)
{
    uikit::COptionUI* option = CreateOptionUI(name, text, 120, 30, L"", kBarTextColour, kBarFont);
    option->SetTextStyle(kTextLeftPlain);
    option->SetSelectedBkColor(0);
    option->SetTextPadding(uikit::MakeRect(20, 0, 0, 0));
    option->SetPadding(uikit::MakeRect(0, (kBarHeight - 30) / 2, 0, 0));
    option->SetNormalImage(SkinImage(L"file='%s' dest='0,7,16,23' ", L"UI\\check_normal.png"));
    option->SetSelectedImage(SkinImage(L"file='%s' dest='0,7,16,23' ", L"UI\\check_selected.png"));
    return option;
}

uikit::CLabelUI* BarLabel(const std::wstring& name, const std::wstring& text)
{
    uikit::CLabelUI* label = CreateLabelUI(name, text, 120, 30, kBarTextColour, kBarFont);
    label->SetTextStyle(kTextLeftPlain);
    label->SetPadding(uikit::MakeRect(0, (kBarHeight - 30) / 2, 0, 0));
    return label;
}

std::wstring SliderImage(const wchar_t* picture, int width)
{
    wchar_t dest[64];
    swprintf(dest, 64, L"file= '%%s' dest='0,4,%d,8' ", width);
    return SkinImage(dest, picture);
}

template <class T>
T* Find(uikit::CContainerUI* root, const wchar_t* name)
{
    uikit::CControlUI* control = root->FindSubControl(name);
    return control ? static_cast<T*>(control) : nullptr;
}

}  // namespace

ZPenShortcutPage::ZPenShortcutPage()
{
    Add(BuildBody());
    Add(BuildOptionsBar());
}

ZPenShortcutPage::~ZPenShortcutPage() {}

uikit::CControlUI* ZPenShortcutPage::BuildBody()
{
    picture_ = new uikit::CContainerUI;
    picture_->SetName(L"CContainerUI_PenPicture");
    picture_->SetFixedWidth(37);
    auto* after = MakeSpace(0, 0);
    after->SetMouseEnabled(false);
    pictureRow_ = new ZHorizontalBox;
    pictureRow_->SetFixedHeight(kPictureRowHeight);
    pictureRow_->Add(MakeSpace(0, 0));
    pictureRow_->Add(picture_);
    pictureRow_->Add(after);

    auto* body = new ZVerticalBox;
    body->SetName(L"ZVerticalBox_ZPenShortcutPage_Body");
    body->Add(MakeSpace(0, 0));
    body->Add(pictureRow_);
    body->Add(MakeSpace(0, 0));

    pressure_ = new ZPressurePage;
    pressure_->SetFixedWidth(300);

    hint_ = CreateLabelUI(L"", L"", 300, 36, kBarTextColour, kBarFont);
    hint_->SetBkImage(SkinImage(L"file='%s' corner='20,0,20,0'", L"UI\\EKeyV.png"));
    hint_->SetFloat(true);
    hint_->SetFixedXY(uikit::MakeSize(30, 10));
    hint_->SetVisible(false);

    auto* row = new ZHorizontalBox;
    row->Add(body);
    row->AddFixedSpace(50);
    row->Add(pressure_);
    row->AddFixedSpace(120);
    row->Add(hint_);
    return row;
}

uikit::CControlUI* ZPenShortcutPage::BuildOptionsBar()
{
    speed_ = new uikit::CSliderUI;
    speed_->SetName(kSpeedSlider);
    speed_->SetFixedHeight(12);
    speed_->SetFixedWidth(100);
    speed_->SetHorizontal(true);
    speed_->SetStretchForeImage(true);
    speed_->SetForeImage(SliderImage(L"UI\\sliderH_fore.png", 100));
    speed_->SetBkImage(SliderImage(L"UI\\sliderH_bk.png", 100));
    speed_->SetThumbImage(SkinPicture(L"UI\\slider_Thumb.png"));
    speed_->SetThumbSize(uikit::MakeSize(12, 12));
    speed_->SetMinValue(kSpeedMin);
    speed_->SetMaxValue(kSpeedMax);
    speed_->SetPadding(uikit::MakeRect(0, (kBarHeight - 12) / 2, 0, 0));
    // While the thumb moves the label follows the slider's new value.
    speed_->OnEvent += [this](uikit::TEventUI& event) {
        if (event.Type != uikit::UiEvent::MouseMove)
            return true;
        speed_->DoEvent(event);
        speedLabel_->SetText_NoHook(std::to_wstring(speed_->GetValue()));
        return false;
    };

    speedLabel_ = BarLabel(kSpeedLabel, L"15");
    speedRow_ = new ZHorizontalBox;
    speedRow_->SetName(kSpeedRow);
    speedRow_->Add(BarLabel(L"", L"灵敏度"));
    speedRow_->AddFixedSpace(5);
    speedRow_->Add(speed_);
    speedRow_->AddFixedSpace(5);
    speedRow_->Add(speedLabel_);

    uikit::COptionUI* gameMode = CheckOption(kGameMode, L"游戏模式");
    gameMode->SetVisible(false);

    auto* bar = new ZHorizontalBox;
    bar->SetName(L"ZHorizontalBox_PenOptions");
    bar->SetFixedHeight(kBarHeight);
    bar->SetBkImage(SkinImage(L"file='%s' corner='30,56,30,0'", L"UI\\bar_Enable.png"));
    bar->SetPadding(uikit::MakeRect(100, 0, 100, 6));
    bar->AddFixedSpace(50);
    bar->Add(CheckOption(kWindowsInk, L"启用WindowsInk"));
    bar->AddFixedSpace(20);
    bar->Add(CheckOption(kDisableTip, L"禁用笔尖"));
    bar->AddFixedSpace(20);
    bar->Add(gameMode);
    bar->AddFixedSpace(20);
    bar->Add(CheckOption(kMouseMode, L"鼠标模式"));
    bar->AddFixedSpace(20);
    bar->Add(speedRow_);
    return bar;
}

void ZPenShortcutPage::FitOptionsBar()
{
    uikit::CPaintManagerUI* manager = GetManager();
    if (!manager)
        return;
    for (const wchar_t* name : {kWindowsInk, kDisableTip, kGameMode, kMouseMode}) {
        if (auto* option = Find<uikit::COptionUI>(this, name))
            option->SetFixedWidth(TextWidth(manager, kBarFont, option->GetText()) + 20);
    }
    int speedWidth = 10 + speed_->GetFixedWidth();
    for (int i = 0; i < speedRow_->GetCount(); ++i) {
        auto* label = static_cast<uikit::CLabelUI*>(speedRow_->GetItemAt(i)->GetInterface(L"Label"));
        if (!label || label == speed_)
            continue;
        const std::wstring text = label == speedLabel_ ? std::wstring(L"15") : label->GetText();
        label->SetFixedWidth(TextWidth(manager, kBarFont, text) + 5);
        speedWidth += label->GetFixedWidth();
    }
    speedRow_->SetFixedWidth(speedWidth);
}

void ZPenShortcutPage::DoInit()
{
    registration_.Follow(GetManager());
    FitOptionsBar();
}

void ZPenShortcutPage::Refresh()
{
    const DeviceRecord device = GetCurrentDevice();
    TabletLayout layout;
    if (ReadTabletLayout(device.penType, layout)) {
        pictureRow_->SetFixedHeight(layout.height);
        picture_->SetFixedWidth(layout.width);
        picture_->SetBkBmp(LoadDeviceImage(layout.deviceImagePath));
    } else {
        picture_->SetBkBmp(nullptr);
    }
    BuildPenButtons(device.penType, layout.hardKeys);
    PenSettings settings;
    LoadCurrentPenSettings(settings);
    ShowPenSettings(settings);
}

void ZPenShortcutPage::BuildPenButtons(const std::wstring& penModel, const std::vector<LayoutKey>& keys)
{
    picture_->RemoveAll();
    penButtons_.clear();
    wchar_t group[64];
    swprintf(group, 64, L"GroupName:ZPenShortcutPage_%lld", static_cast<long long>(reinterpret_cast<intptr_t>(this)));
    // The first record is the pen tip: it gets no button.
    for (size_t i = 1; i < keys.size(); ++i) {
        const RECT& r = keys[i].rect;
        EKButton* button = CreateEKButton(kPenKey, L"", r.right - r.left, r.bottom - r.top, 0xFFFFFFFF, kBarFont);
        button->SetFloat(true);
        button->SetFixedXY(uikit::MakeSize(r.left, r.top));
        button->SetBorderColor(0xFFFFFFFF);
        button->SetUserData(keys[i].name);
        button->SetImagePath(GetLayoutStatusImage(kLayoutImageHardKey, penModel, static_cast<int>(i)));
        button->SetGroup(group);
        button->OnEvent += [this, button](uikit::TEventUI& event) { return OnPenButtonEvent(button, event); };
        picture_->Add(button);
        penButtons_.push_back(button);
    }
    if (!none_) {
        none_ = new uikit::COptionUI;
        none_->SetName(L"COptionUI_PenKeyNone");
        none_->SetGroup(group);
        none_->SetVisible(false);
        none_->SetEnabled(false);
        Add(none_);
    }
}

bool ZPenShortcutPage::OnPenButtonEvent(EKButton* button, uikit::TEventUI& event)
{
    const bool editing = IsKeyEditorOpen();
    if (editing)
        hint_->SetVisible(false);
    switch (event.Type) {
    case uikit::UiEvent::MouseEnter:
        if (!editing) {
            if (TrimWhiteSpace(button->GetImagePath()).empty())
                button->SetBorderSize(1);
            ShowHint(button);
        }
        break;
    case uikit::UiEvent::MouseLeave:
        button->SetBorderSize(0);
        hint_->SetVisible(false);
        break;
    case uikit::UiEvent::ButtonDown: NeedUpdate(); break;
    case uikit::UiEvent::ButtonUp:
    case uikit::UiEvent::KillFocus: button->SetBorderSize(0); break;
    default: break;
    }
    return true;
}

void ZPenShortcutPage::ShowHint(EKButton* button)
{
    PenSettings settings;
    LoadCurrentPenSettings(settings);
    KeyAction action;
    settings.GetPenKey(button->GetUserData(), action);
    const std::wstring text = action.GetDisplayText();
    const RECT& b = button->GetPos();
    const SIZE fixed = button->GetFixedXY();
    hint_->SetFixedXY(uikit::MakeSize(b.right - pictureRow_->GetPos().left + 20,
                                      fixed.cy + (button->GetFixedHeight() - hint_->GetFixedHeight()) / 2 + 50));
    hint_->SetText_NoHook(text);
    if (GetManager())
        hint_->SetFixedWidth(std::max(kHintMinWidth, TextWidth(GetManager(), kBarFont, text) + 40));
    hint_->SetVisible(true);
}

void ZPenShortcutPage::EditPenButton(EKButton* button)
{
    PenSettings settings;
    LoadCurrentPenSettings(settings);
    KeyAction action;
    settings.GetPenKey(button->GetUserData(), action);
    ZKeySettingPanel2* panel = GetKeySettingPanel();
    panel->EditKey(button->GetUserData(), 0, 0, action, kEditorTag);
    panel->SetVisible(true);
}

void ZPenShortcutPage::StoreEditedButton()
{
    const ZKeySettingPanel2* panel = GetKeySettingPanel();
    if (panel->GetOwnerTag() != kEditorTag || !IsVisible())
        return;
    PenSettings settings;
    if (!LoadCurrentPenSettings(settings))
        return;
    settings.SetPenKey(panel->GetKeyName(), panel->GetKeyAction());
    SavePenSettings(settings);
}

void ZPenShortcutPage::ShowPenSettings(const PenSettings& settings)
{
    struct {
        const wchar_t* name;
        bool on;
    } const options[] = {{kWindowsInk, settings.winInk},
                         {kMouseMode, settings.relativeMode},
                         {kGameMode, settings.gameMode},
                         {kDisableTip, settings.disablePenKey0}};
    for (const auto& o : options) {
        if (auto* option = Find<uikit::COptionUI>(this, o.name))
            option->Selected(o.on, false);
    }
    speedRow_->SetVisible(settings.relativeMode);
    speed_->SetValue(settings.mouseSpeed);
    speedLabel_->SetText_NoHook(std::to_wstring(speed_->GetValue()));
}

void ZPenShortcutPage::StoreOption(const std::wstring& name, bool selected)
{
    PenSettings settings;
    LoadCurrentPenSettings(settings);
    if (name == kDisableTip)
        settings.disablePenKey0 = selected;
    else if (name == kMouseMode)
        settings.relativeMode = selected;
    else if (name == kWindowsInk)
        settings.winInk = selected;
    else if (name == kGameMode)
        settings.gameMode = selected;
    else
        return;
    SavePenSettings(settings);
    if (name == kMouseMode)
        ShowPenSettings(settings);
}

void ZPenShortcutPage::StorePressureCurve(const Json::Value& event)
{
    PenSettings settings;
    if (!LoadCurrentPenSettings(settings))
        return;
    if (ControlPointsFromEvent(event, GetCurrentDevice().maxP, settings))
        SavePenSettings(settings);
}

void ZPenShortcutPage::Notify(uikit::TNotifyUI& msg)
{
    if (!msg.pSender)
        return;
    const std::wstring& name = msg.pSender->GetName();
    if (msg.sType == uikit::notify::kClick && name == kPenKey) {
        if (auto* button = static_cast<EKButton*>(msg.pSender->GetInterface(L"EKButton")))
            EditPenButton(button);
    } else if (msg.sType == uikit::notify::kSelectChanged) {
        if (auto* option = static_cast<uikit::COptionUI*>(msg.pSender->GetInterface(L"Option")))
            StoreOption(name, option->IsSelected());
    } else if (msg.sType == uikit::notify::kValueChanged && msg.pSender == speed_) {
        PenSettings settings;
        LoadCurrentPenSettings(settings);
        settings.mouseSpeed = speed_->GetValue();
        speedLabel_->SetText_NoHook(std::to_wstring(settings.mouseSpeed));
        SavePenSettings(settings);
    }
}

LRESULT ZPenShortcutPage::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    // A press anywhere on the page away from the pen buttons (no hint shown) leaves no pen
    // button selected.
    if (uMsg != WM_LBUTTONDOWN || !IsVisible() || hint_->IsVisible() || !none_)
        return 0;
    const POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const RECT& page = GetPos();
    if (PtInRect(&page, pt))
        none_->Selected(true, false);
    return 0;
}

void ZPenShortcutPage::OnCmdMsg(std::wstring name, Json::Value* param)
{
    if (name == BusEvent::kDevConnected || name == BusEvent::kConfigIndexChanged ||
        name == BusEvent::kDevConfigChanged) {
        Refresh();
    } else if (name == BusEvent::kPressureControlPointChanged && param) {
        StorePressureCurve(*param);
    } else if (name == BusEvent::kZKeySettingPanelOK) {
        StoreEditedButton();
    }
}
