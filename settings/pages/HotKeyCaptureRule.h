#pragma once
// What one keyboard event does while the user types a new combination into the system
// page's hot-key field: the key-capture rule of the shortcut editors, narrowed to what a
// system-wide hot key can be (a key the editors accept, not a modifier itself, with at
// least one modifier held). A pure function of the event, the field's focus and the
// modifiers held, so it is checked as a table.
#include "settings/pages/KeyCapture.h"

#include "settings/core/AppSettings.h"

#include <windows.h>

struct HotKeyCaptureStep {
    bool swallow = false;  // no program sees the event, the field included
    bool apply = false;    // `combination` is the new hot key
    ShowHotKey combination;
};

// One low-level keyboard event (WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP or WM_SYSKEYUP; vk its
// virtual key) while the capture runs. fieldFocused false (the settings window is not the
// active window, or the field's edit window does not have the keyboard focus): passed on,
// nothing changes. Otherwise swallowed; a release clears the flag of a left/right
// modifier, a press sets it, and a press of another key a shortcut editor accepts, with at
// least one modifier held, is the new combination.
HotKeyCaptureStep StepHotKeyCapture(bool fieldFocused, UINT message, DWORD vk, CaptureModifierState& held);
