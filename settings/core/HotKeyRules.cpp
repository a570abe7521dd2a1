#include "settings/core/HotKeyRules.h"

#include "common/VirtualKeys.h"

ShowHotKey DefaultShowHotKey()
{
    ShowHotKey hotKey;
    hotKey.ctrl = true;
    hotKey.alt = true;
    hotKey.key = 'H';
    return hotKey;
}

bool IsValidShowHotKey(const ShowHotKey& hotKey)
{
    if (hotKey.key <= 0 || hotKey.key > 0xFF)
        return false;
    const unsigned code = static_cast<unsigned>(hotKey.key);
    if (!IsCapturableKey(code) || IsModifierKey(code))
        return false;
    return hotKey.shift || hotKey.ctrl || hotKey.alt || hotKey.win;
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
