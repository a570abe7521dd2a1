#pragma once
// The rules of the settings window's hot key: its default, how a combination is written
// and which modifier flags it registers with.
#include "settings/core/AppSettings.h"

#include <windows.h>

#include <string>

// Ctrl + Alt + H.
ShowHotKey DefaultShowHotKey();

// "Shift + ", "Ctrl + ", "Alt + ", "Win + " for the modifiers held, in this order, then
// the key's name ("ErrKeyCode" for a key without one).
std::wstring HotKeyText(const ShowHotKey& hotKey);

// RegisterHotKey's modifier flags: 1 Alt, 2 Ctrl, 4 Shift, 8 Win.
UINT HotKeyModifiers(const ShowHotKey& hotKey);
