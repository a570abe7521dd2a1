#include "settings/pages/ExpressKeyRules.h"

#include <cwctype>

const std::vector<ExpressKeySwitchInfo>& ExpressKeySwitches()
{
    static const std::vector<ExpressKeySwitchInfo> switches = {
        {ExpressKeySwitch::HardShortcutKey, L"COptionUI_HardShortcutKey", L"启用硬快捷键", KeyEnableHKey},
        {ExpressKeySwitch::HKeyTouch, L"COptionUI_HKeyTouch", L"启用触摸提示", KeyEnableHKeyTouch},
        {ExpressKeySwitch::UsingComplexKey, L"COptionUI_UsingComplexKey", L"启用触摸", KeyEnableMKey},
        {ExpressKeySwitch::SoftShortcutKey, L"COptionUI_SoftShortcutKey", L"启用软快捷键", KeyEnableSKey},
        {ExpressKeySwitch::Multimedia, L"COptionUI_Multimedia", L"启用多媒体功能", KeyEnableMultimedia},
        {ExpressKeySwitch::UsingTouchMonitor, L"COptionUI_UsingTouchMonitor", L"启用触摸", KeyEnableTouchMonitor},
    };
    return switches;
}

const ExpressKeySwitchInfo& GetExpressKeySwitch(ExpressKeySwitch id)
{
    for (const auto& info : ExpressKeySwitches())
        if (info.id == id)
            return info;
    return ExpressKeySwitches().front();
}

std::wstring ComplexKeySwitchText(const DeviceRecord& device)
{
    return static_cast<uint32_t>(device.multiKeyTypes[0]) == kDialKeyType ? L"启用轮盘" : L"启用触摸";
}

bool IsExpressKeySwitchVisible(ExpressKeySwitch id, const DeviceRecord& device, const TabletLayout& layout)
{
    switch (id) {
    case ExpressKeySwitch::HardShortcutKey: return device.hardKeyCount != 0;
    case ExpressKeySwitch::HKeyTouch: return false;
    case ExpressKeySwitch::UsingComplexKey: return !layout.multiKeys.empty();
    case ExpressKeySwitch::SoftShortcutKey: return device.softKeyCount != 0;
    case ExpressKeySwitch::Multimedia: return device.HasCapability(DevCapMultimedia);
    case ExpressKeySwitch::UsingTouchMonitor: return device.HasCapability(DevCapTouchMonitor);
    }
    return false;
}

bool IsExpressKeySwitchEnabled(ExpressKeySwitch id, uint32_t enableFlags)
{
    if (id == ExpressKeySwitch::UsingComplexKey || id == ExpressKeySwitch::HKeyTouch)
        return (enableFlags & KeyEnableHKey) != 0;
    return true;
}

uint32_t FirstMultiKeyType(const DeviceKeySettings& settings)
{
    MKeyConfig first;
    return settings.GetMKeyByIndex(0, first) ? first.keyType : 0;
}

namespace {

int DialCommand(const DeviceKeySettings& settings)
{
    const uint32_t both = KeyEnableHKey | KeyEnableMKey;
    return static_cast<int>((settings.enableFlags & both) == both ? DriverCmd::CmdSetDialKeysOn
                                                                  : DriverCmd::CmdSetDialKeysOff);
}

int MultimediaCommand(const DeviceKeySettings& settings)
{
    return static_cast<int>((settings.enableFlags & KeyEnableMultimedia) ? DriverCmd::CmdSetMultimediaOn
                                                                         : DriverCmd::CmdSetMultimediaOff);
}

int TouchMonitorCommand(const DeviceKeySettings& settings)
{
    return static_cast<int>((settings.enableFlags & KeyEnableTouchMonitor) ? DriverCmd::CmdSetTouchMonitorOn
                                                                           : DriverCmd::CmdSetTouchMonitorOff);
}

}  // namespace

std::vector<int> DeviceFeatureCommands(const DeviceKeySettings& settings)
{
    std::vector<int> commands;
    if (FirstMultiKeyType(settings) == kDialKeyType)
        commands.push_back(DialCommand(settings));
    commands.push_back(MultimediaCommand(settings));
    commands.push_back(TouchMonitorCommand(settings));
    return commands;
}

std::vector<int> SwitchChangeCommands(ExpressKeySwitch id, const DeviceKeySettings& settings)
{
    switch (id) {
    case ExpressKeySwitch::HardShortcutKey:
    case ExpressKeySwitch::UsingComplexKey:
        if (FirstMultiKeyType(settings) == kDialKeyType)
            return {DialCommand(settings)};
        return {};
    case ExpressKeySwitch::Multimedia: return {MultimediaCommand(settings)};
    case ExpressKeySwitch::UsingTouchMonitor: return {TouchMonitorCommand(settings)};
    case ExpressKeySwitch::HKeyTouch:
    case ExpressKeySwitch::SoftShortcutKey: return {};
    }
    return {};
}

int LayoutKeyNumber(const std::wstring& name)
{
    size_t i = 0;
    while (i < name.size() && !iswdigit(name[i]))
        ++i;
    if (i == name.size() || name.size() - i > 4)
        return -1;
    int n = 0;
    for (; i < name.size(); ++i) {
        if (!iswdigit(name[i]))
            return -1;
        n = n * 10 + (name[i] - L'0');
    }
    return n;
}

bool HardKeyGetsButton(const KeyAction& action)
{
    return action.flags != KeyFuncNextGroup && action.flags != KeyFuncNone;
}

namespace {

bool IsMultimediaKey(const DeviceRecord& device, int keyNumber)
{
    int funcType = 0;
    return keyNumber >= 0 && device.GetMultimediaFuncType(keyNumber, funcType);
}

}  // namespace

bool IsKeyButtonEnabled(KeyButtonKind kind, const std::wstring& layoutName, const DeviceKeySettings& settings,
                        const DeviceRecord& device)
{
    const uint32_t flags = settings.enableFlags;
    const bool hard = (flags & KeyEnableHKey) != 0;
    const bool multi = (flags & KeyEnableMKey) != 0;
    switch (kind) {
    case KeyButtonKind::Soft: return (flags & KeyEnableSKey) != 0;
    case KeyButtonKind::Hard:
        if ((flags & KeyEnableMultimedia) && IsMultimediaKey(device, LayoutKeyNumber(layoutName)))
            return false;
        return hard;
    case KeyButtonKind::Multi: {
        MKeyConfig config;
        const uint32_t type = settings.GetMKey(layoutName, config) ? config.keyType : 0;
        if (type == kDialKeyType)
            return hard && !multi;
        return hard && multi;
    }
    }
    return false;
}

POINT PlaceKeyPopup(const RECT& keyInRow, int rowWidth, SIZE popup, const KeyPopupRule& rule)
{
    POINT at{keyInRow.right + rule.gapRight, keyInRow.top + ((keyInRow.bottom - keyInRow.top) - popup.cy) / 2};
    if (at.x + popup.cx > rowWidth - rule.rightMargin)
        at.x = keyInRow.left - rule.gapLeft - popup.cx;
    return at;
}
