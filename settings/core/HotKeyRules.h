#pragma once
// The rules of the settings window's hot key: how a combination is written, which
// modifier flags it registers with, and what one keyboard event does while the user
// types a new combination into the hot-key field (a pure function of the event, the
// field's focus and the modifiers held, so it can be checked as a table).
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

// The modifier keys held while a combination is being typed (left and right alike).
struct HotKeyCaptureState {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool win = false;
};

struct HotKeyCaptureStep {
    bool swallow = false;  // no program sees the event, the field included
    bool apply = false;    // `combination` is the new hot key
    ShowHotKey combination;
};

// One low-level keyboard event (message WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP or
// WM_SYSKEYUP; vk its virtual key) while the capture runs:
// - fieldFocused false (the settings window is not the active window, or the field's
//   edit window does not have the keyboard focus): passed on, nothing changes;
// - otherwise swallowed; a release clears the flag of a left/right modifier, a press
//   sets it; a press of any other key that a shortcut editor accepts, with at least one
//   modifier held, is the new combination. A modifier alone, a key alone and a key a
//   shortcut editor refuses change nothing.
HotKeyCaptureStep StepHotKeyCapture(bool fieldFocused, UINT message, DWORD vk, HotKeyCaptureState& state);
