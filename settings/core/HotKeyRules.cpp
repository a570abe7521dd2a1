#include "settings/core/HotKeyRules.h"

#include "common/VirtualKeys.h"

namespace {

bool* HeldFlag(DWORD vk, HotKeyCaptureState& state)
{
    switch (vk) {
    case VK_LCONTROL:
    case VK_RCONTROL:
        return &state.ctrl;
    case VK_LSHIFT:
    case VK_RSHIFT:
        return &state.shift;
    case VK_LMENU:
    case VK_RMENU:
        return &state.alt;
    case VK_LWIN:
    case VK_RWIN:
        return &state.win;
    default:
        return nullptr;
    }
}

}  // namespace

ShowHotKey DefaultShowHotKey()
{
    ShowHotKey hotKey;
    hotKey.ctrl = true;
    hotKey.alt = true;
    hotKey.key = 'H';
    return hotKey;
}

std::wstring HotKeyText(const ShowHotKey& hotKey)
{
    std::wstring text;
    if (hotKey.shift)
        text += L"Shift + ";
    if (hotKey.ctrl)
        text += L"Ctrl + ";
    if (hotKey.alt)
        text += L"Alt + ";
    if (hotKey.win)
        text += L"Win + ";
    const unsigned code = hotKey.key < 0 ? 0x100u : static_cast<unsigned>(hotKey.key);
    return text + GetVirtualKeyName(code).GetName();
}

UINT HotKeyModifiers(const ShowHotKey& hotKey)
{
    return (hotKey.alt ? MOD_ALT : 0) | (hotKey.ctrl ? MOD_CONTROL : 0) | (hotKey.shift ? MOD_SHIFT : 0) |
           (hotKey.win ? MOD_WIN : 0);
}

HotKeyCaptureStep StepHotKeyCapture(bool fieldFocused, UINT message, DWORD vk, HotKeyCaptureState& state)
{
    HotKeyCaptureStep step;
    if (!fieldFocused)
        return step;
    step.swallow = true;
    const bool press = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    if (bool* flag = HeldFlag(vk, state))
        *flag = press;
    if (!press || !IsCapturableKey(vk) || IsModifierKey(vk))
        return step;
    if (!state.ctrl && !state.shift && !state.alt && !state.win)
        return step;
    step.apply = true;
    step.combination.ctrl = state.ctrl;
    step.combination.shift = state.shift;
    step.combination.alt = state.alt;
    step.combination.win = state.win;
    step.combination.key = static_cast<int>(vk);
    return step;
}
