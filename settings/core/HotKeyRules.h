#pragma once
// The rules of the settings window's hot key: its default, how a combination is written
// and which modifier flags it registers with.
#include "settings/core/AppSettings.h"

#include <windows.h>

#include <string>

// Ctrl + Alt + H.
ShowHotKey DefaultShowHotKey();

// Whether a combination can be the hot key: a key a shortcut editor accepts, not a
// modifier key itself, with at least one modifier held. The hot-key field applies it to
// what the user types, and a stored hot key that fails it counts as none (a bare key would
// be taken from every program).
bool IsValidShowHotKey(const ShowHotKey& hotKey);

// "Shift + ", "Ctrl + ", "Alt + ", "Win + " for the modifiers held, in this order, then
// the key's name ("ErrKeyCode" for a key without one).
std::wstring HotKeyText(const ShowHotKey& hotKey);

// RegisterHotKey's modifier flags: 1 Alt, 2 Ctrl, 4 Shift, 8 Win.
UINT HotKeyModifiers(const ShowHotKey& hotKey);
