#include "settings/pages/ZKeyboardPage.h"

#include "settings/pages/PageControls.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/PageController.h"

#include "uikit/UISlider.h"

using namespace uikit;

namespace {

const KeyPicturePage::Style kStyle = {L"ZKeyboardPage_",     250, kKeypadPopupRule, L"ZKeyboardPage",
                                      L"ZKeyboardPage_MKey", true};

constexpr DWORD kTextColour = 0xFF333333;
constexpr DWORD kBoxBorder = 0xFFAAAAAA;

CLabelUI* Text(const std::wstring& text, int width, int height, UINT style)
{
    return MakeTextLabel(text, width, height, kTextColour, style);
}

COptionUI* BoxOption(const std::wstring& name, int size, const std::wstring& group)
{
    auto* option = new COptionUI;
    option->SetName(name);
    option->SetFixedWidth(size);
    option->SetFixedHeight(size);
    option->SetBorderSize(1);
    option->SetBorderColor(kBoxBorder);
    option->SetSelectedBkColor(0x33F75D1F);
    if (!group.empty())
        option->SetGroup(group);
    return option;
}

}  // namespace

ZKeyboardPage::ZKeyboardPage() : KeyPicturePage(kStyle)
{
    SetName(L"ZKeyboardPage");
}

void ZKeyboardPage::BuildPage()
{
    auto* tabs = new CTabLayoutUI;
    Add(tabs);
    auto* column = new CVerticalLayoutUI;
    column->SetName(L"ZKeyboardPage_ZVerticalBox_DevImg");
    column->Add(new CControlUI);
    m_keysRow = new CHorizontalLayoutUI;
    m_keysRow->SetFixedHeight(500);
    m_keysRow->Add(new CControlUI);
    m_keysRow->Add(BuildBacklightColumn());
    m_keysRow->Add(new CControlUI);
    m_keysRow->Add(MakePictureContainer(316));
    m_keysRow->Add(MakeKeyPopup());
    m_keysRow->Add(MakeSpace(100, 0));
    SetKeysRow(m_keysRow);
    column->Add(m_keysRow);
    column->Add(new CControlUI);
    tabs->Add(column);
}

CControlUI* ZKeyboardPage::BuildBacklightColumn()
{
    auto* column = new CVerticalLayoutUI;
    column->SetFixedWidth(300);
    column->SetInset(MakeRect(0, 50, 0, 10));
    column->Add(Text(L"设置灯光亮度", 0, 30, DT_LEFT | DT_VCENTER | DT_SINGLELINE));
    column->Add(MakeSpace(0, 20));

    auto* slider = new CSliderUI;
    slider->SetName(L"CSliderUI_Lighteness");
    slider->SetHorizontal(true);
    slider->SetFixedHeight(12);
    slider->SetForeImage(L"file= 'UI\\slider_fore.png' dest='0,5,300,7' ");
    slider->SetBkImage(L"file= 'UI\\slider_bk.png' dest='0,5,300,7' ");
    slider->SetStretchForeImage(false);
    slider->SetThumbImage(L"UI\\slider_Thumb.png");
    slider->SetThumbSize(MakeSize(12, 12));
    column->Add(slider);

    column->Add(MakeSpace(0, 20));
    column->Add(Text(L"使用滑块调整灯光亮度", 0, 20, DT_LEFT | DT_VCENTER | DT_SINGLELINE));

    auto* modeRow = new CHorizontalLayoutUI;
    modeRow->SetFixedHeight(30);
    modeRow->Add(Text(L"Light Mode", 0, 30, DT_LEFT | DT_VCENTER | DT_SINGLELINE));
    modeRow->Add(new CControlUI);
    modeRow->Add(BoxOption(L"COptionUI_LightModeSwitch", 30, std::wstring()));
    column->Add(modeRow);
    column->Add(MakeSpace(0, 20));

    auto* modes = new CHorizontalLayoutUI;
    modes->SetFixedHeight(70);
    auto* names = new CHorizontalLayoutUI;
    names->SetFixedHeight(30);
    const struct {
        const wchar_t* option;
        const wchar_t* text;
    } lightModes[] = {{L"COptionUI_LightMode_Colorful", L"炫彩灯"},
                      {L"COptionUI_LightMode_Breath", L"呼吸灯"},
                      {L"COptionUI_LightMode_Constant", L"常亮"}};
    for (size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            modes->Add(new CControlUI);
            names->Add(new CControlUI);
        }
        modes->Add(BoxOption(lightModes[i].option, 70, L"ZKeyboardPage_LightMode"));
        names->Add(Text(lightModes[i].text, 70, 30, DT_CENTER | DT_VCENTER | DT_SINGLELINE));
    }
    column->Add(modes);
    column->Add(names);
    column->Add(new CControlUI);
    return column;
}

void ZKeyboardPage::Refresh()
{
    TabletLayout layout;
    ReadTabletLayout(GetCurrentDevice().deviceType, layout);
    m_keysRow->SetFixedHeight(layout.height);
    if (CContainerUI* picture = PictureContainer())
        picture->SetFixedWidth(layout.width);
    ShowDevicePicture(layout);
    DeviceKeySettings settings;
    LoadCurrentKeySettings(settings);
    BuildKeyButtons(layout, settings, false);
    HidePopup();
    NeedUpdate();
}

void ZKeyboardPage::OnPageCmdMsg(const std::wstring& name, Json::Value* param)
{
    if (name == BusEvent::kDevConnected || name == BusEvent::kConfigIndexChanged ||
        name == BusEvent::kDevConfigChanged) {
        if (IsKeypadModel(GetCurrentDevice().deviceType))
            Refresh();
    }
}
