/*
 * Builds the express-key page and keeps its switch bar, key buttons and stored settings in step.
 * Refresh pulls the current tablet's layout and settings and passes them to ApplyKeySettings,
 * which sets the states of switches and buttons. A user's toggle takes the other road:
 * OnPageNotify finds the switch, OnSwitchChanged changes one flag in the stored settings, commits
 * them and applies them again. Both roads end by sending commands for the current device.
 * m_switches links each switch id to its option, so BuildPage has to run before the other methods.
 */
#include "settings/pages/ZPlateShortcutPage.h"

#include "settings/pages/PageControls.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/DriverProtocol.h"
#include "settings/core/PageController.h"

using namespace uikit;

namespace {

const KeyPicturePage::Style kStyle = {
    L"", 300, kExpressKeyPopupRule, L"ZPlateShortcutPage", L"ZPlateShortcutPage_MKey", false};

// Starting height only; Refresh replaces it, and the picture's width, with the layout's own size
// when the model changes.
constexpr int kKeysRowHeight = 440;
constexpr int kPictureWidth = 750;

}  // namespace

ZPlateShortcutPage::ZPlateShortcutPage() : KeyPicturePage(kStyle)
{
    SetName(L"ZPlateShortcutPage");
}

void ZPlateShortcutPage::BuildPage()
{
    auto* column = new CVerticalLayoutUI;
    Add(column);

    auto* body = new CVerticalLayoutUI;
    body->SetName(L"ZVerticalBox_ZPlateShortcutPage_Body");
    body->Add(new CControlUI);
    m_keysRow = new CHorizontalLayoutUI;
    m_keysRow->SetFixedHeight(kKeysRowHeight);
    m_keysRow->Add(new CControlUI);
    m_keysRow->Add(MakePictureContainer(kPictureWidth));
    m_keysRow->Add(MakeKeyPopup());
    m_keysRow->Add(new CControlUI);
    SetKeysRow(m_keysRow);
    body->Add(m_keysRow);
    body->Add(new CControlUI);
    column->Add(body);
    column->Add(BuildSwitchBar());
}

// Text, tooltip and width are set together because the width is measured from the text. The extra
// 20 is the left text padding that holds the check mark: a text 90 pixels wide gives an option of
// 110.
void ZPlateShortcutPage::SetSwitchText(COptionUI* option, const std::wstring& text)
{
    option->SetText(text);
    option->SetToolTip(option->GetText());
    option->SetFixedWidth(TextWidth(m_pManager, option->GetFont(), option->GetText()) + 20);
}

CControlUI* ZPlateShortcutPage::BuildSwitchBar()
{
    auto* bar = new CHorizontalLayoutUI;
    bar->SetFixedHeight(60);
    bar->SetBkImage(L"file='UI\\bar_Enable.png' corner='30,56,30,0'");
    bar->SetPadding(MakeRect(100, 0, 100, 0));
    bar->SetInset(MakeRect(0, 15, 0, 0));
    bar->SetChildPadding(20);
    auto* lead = new CControlUI;
    // The bar's child padding of 20 follows this spacer, so the first switch starts 50 pixels in.
    lead->SetFixedWidth(50 - 20);
    bar->Add(lead);
    for (const ExpressKeySwitchInfo& info : ExpressKeySwitches()) {
        auto* option = new COptionUI;
        option->SetName(info.optionName);
        option->SetFixedHeight(30);
        option->SetTextColor(0xFFDEDEDE);
        option->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        option->SetTextPadding(MakeRect(20, 0, 0, 0));
        // The 16-pixel check mark is centred in the 30-pixel option: (30 - 16) / 2 = 7 from the
        // top.
        option->SetNormalImage(L"file='UI\\check_normal.png' dest='0,7,16,23'");
        option->SetSelectedImage(L"file='UI\\check_selected.png' dest='0,7,16,23'");
        SetSwitchText(option, info.text);
        bar->Add(option);
        m_switches[info.id] = option;
    }
    // Hidden until the first Refresh decides the visibility of every switch. The switch table must
    // contain this id, since indexing the map with an unknown one yields a null option.
    m_switches[ExpressKeySwitch::HKeyTouch]->SetVisible(false);
    return bar;
}

COptionUI* ZPlateShortcutPage::Switch(ExpressKeySwitch id) const
{
    const auto it = m_switches.find(id);
    return it == m_switches.end() ? nullptr : it->second;
}

void ZPlateShortcutPage::Refresh()
{
    const DeviceRecord device = GetCurrentDevice();
    TabletLayout layout;
    ReadTabletLayout(device.deviceType, layout);
    DeviceKeySettings settings;
    LoadCurrentKeySettings(settings);

    // m_modelShown starts empty, so the first tablet with a model key gets its picture and buttons
    // built. A layout that changes under the same key is not picked up here.
    if (layout.modelKey != m_modelShown) {
        m_modelShown = layout.modelKey;
        m_keysRow->SetFixedHeight(layout.height);
        if (CContainerUI* picture = PictureContainer())
            picture->SetFixedWidth(layout.width);
        ShowDevicePicture(layout);
        BuildKeyButtons(layout, settings, true);
    }
    // Runs after the rebuild because it walks KeyButtons(), and new buttons need their enabled
    // state too.
    ApplyKeySettings(settings);

    for (const ExpressKeySwitchInfo& info : ExpressKeySwitches())
        if (COptionUI* option = Switch(info.id))
            option->SetVisible(IsExpressKeySwitchVisible(info.id, device, layout));
    SetSwitchText(Switch(ExpressKeySwitch::UsingComplexKey), ComplexKeySwitchText(device));

    for (int cmd : DeviceFeatureCommands(settings))
        SendCommandForCurrentDevice(cmd);
    NeedUpdate();
}

void ZPlateShortcutPage::ApplyKeySettings(const DeviceKeySettings& settings)
{
    for (const ExpressKeySwitchInfo& info : ExpressKeySwitches()) {
        COptionUI* option = Switch(info.id);
        if (!option)
            continue;
        // The false asks for no select-changed notice; with one, showing the settings would run
        // OnSwitchChanged and store them again.
        option->Selected((settings.enableFlags & info.flag) != 0, false);
        option->SetEnabled(IsExpressKeySwitchEnabled(info.id, settings.enableFlags));
    }
    const DeviceRecord device = GetCurrentDevice();
    for (EKButton* button : KeyButtons()) {
        const std::wstring& name = button->GetName();
        // The button's name decides its kind; any name other than these two counts as a hard key.
        const KeyButtonKind kind = name == L"COptionUI_TabletKey_S"   ? KeyButtonKind::Soft
                                   : name == L"COptionUI_TabletKey_M" ? KeyButtonKind::Multi
                                                                      : KeyButtonKind::Hard;
        button->SetEnabled(IsKeyButtonEnabled(kind, button->GetUserData(), settings, device));
    }
    HidePopup();
}

// Works on freshly loaded settings, so one flag changes and the rest stay as stored. If they can't
// be loaded, nothing is committed or sent.
void ZPlateShortcutPage::OnSwitchChanged(ExpressKeySwitch id)
{
    COptionUI* option = Switch(id);
    DeviceKeySettings settings;
    if (!option || !LoadCurrentKeySettings(settings))
        return;
    const uint32_t flag = GetExpressKeySwitch(id).flag;
    // The option has already toggled when the notice arrives. With flags 0x05 and a switch flag of
    // 0x04, switching off leaves 0x01, and switching on again restores 0x05.
    if (option->IsSelected())
        settings.enableFlags |= flag;
    else
        settings.enableFlags &= ~flag;
    CommitKeySettings(settings);
    // One flag can decide whether other switches and key buttons are enabled, so all of them are
    // set again.
    ApplyKeySettings(settings);
    for (int cmd : SwitchChangeCommands(id, settings))
        SendCommandForCurrentDevice(cmd);
    NeedUpdate();
}

void ZPlateShortcutPage::OnPageNotify(TNotifyUI& msg)
{
    if (msg.sType != notify::kSelectChanged)
        return;
    // Matched by pointer, so a select-changed notice from a control outside the bar has no effect.
    for (const auto& entry : m_switches) {
        if (entry.second == msg.pSender) {
            OnSwitchChanged(entry.first);
            return;
        }
    }
}

void ZPlateShortcutPage::OnPageCmdMsg(const std::wstring& name, Json::Value* param)
{
    if (name == BusEvent::kDevConnected || name == BusEvent::kConfigIndexChanged ||
        name == BusEvent::kDevConfigChanged) {
        Refresh();
        if (GetCurrentDevice().HasCapability(DevCapBattery))
            SendCommandForCurrentDevice(static_cast<int>(DriverCmd::CmdQueryPower));
    } else if (name == BusEvent::kMuxKeyDown) {
        if (param)
            FollowMuxKeyDown(*param);
    }
}
