#pragma once
// Capturing a keyboard shortcut in the key-function editor's key box.
//
// While the key box has the focus, a low-level keyboard hook sees every key before any
// window does. The capture rule below decides, for one keyboard event, whether the event
// is swallowed and which combination (if any) it records; it is a pure function of the
// panel's state, the event and the held modifiers, so it is tested as a table.
//
// KeyCaptureHook owns the editor's hook holder: the hook is installed by Start and
// removed by Stop or, at the latest, by the destructor, so the keyboard is never left
// captured once the editor is gone.
#include "common/Util.h"

#include <windows.h>

#include <cstdint>

// The modifier keys held while capturing (left and right keys alike).
struct CaptureModifierState {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool win = false;

    // 1 Ctrl, 2 Shift, 4 Alt, 8 Win ("CombKeyMask").
    uint16_t Mask() const;
};

struct KeyCaptureInput {
    bool panelActive = false;    // the editor's window is the active window
    bool keyBoxFocused = false;  // the key box's edit window has the keyboard focus
    UINT message = 0;            // WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP
    DWORD vk = 0;                // virtual-key code of the event
};

struct KeyCaptureResult {
    bool swallow = false;    // no window sees the event
    bool record = false;     // a combination was captured
    uint8_t keyCode = 0;     // its main key (0: modifiers only)
    uint16_t modifiers = 0;  // its "CombKeyMask"
};

// The capture rule for one keyboard event:
// - the editor not active or the key box without focus: passed on, nothing changes;
// - otherwise swallowed, whatever key it is;
// - a key-down sets the flag of a left/right modifier (0xA0..0xA5, 0x5B, 0x5C), then,
//   for a capturable key, records the key's code (0 for any modifier) with the held
//   modifiers; a key outside the capturable set records nothing;
// - a key-up clears the flag of that modifier and records nothing.
KeyCaptureResult ApplyKeyCaptureRule(const KeyCaptureInput& input, CaptureModifierState& modifiers);

// Receives the keyboard events while the hook runs.
class IKeyCaptureHandler {
public:
    // True: the event is swallowed.
    virtual bool OnCaptureKeyEvent(UINT message, DWORD vk) = 0;

protected:
    ~IKeyCaptureHandler() = default;
};

// The editor's low-level keyboard hook. One hook runs at a time in the process: its
// procedure (KeyCaptureHookProc) hands each event to the handler of the running hook.
// Everything runs on the thread that started the hook (the system calls the procedure
// inside that thread's message loop).
class KeyCaptureHook {
public:
    KeyCaptureHook() = default;
    ~KeyCaptureHook();
    KeyCaptureHook(const KeyCaptureHook&) = delete;
    KeyCaptureHook& operator=(const KeyCaptureHook&) = delete;

    // Installs the hook for this handler; a running hook stays as it is. False when the
    // hook could not be installed (the failure is logged) or another hook holds the
    // process's capture.
    bool Start(IKeyCaptureHandler& handler);
    // Removes the hook (nothing when none runs).
    void Stop();
    bool IsRunning() const { return holder_.hook != nullptr; }
    // Whether any hook of the process holds the keyboard.
    static bool AnyRunning();

private:
    ZLowLevelHook holder_;
    IKeyCaptureHandler* handler_ = nullptr;
};

// The hook procedure: events go to the running hook's handler; swallowed ones return 1.
LRESULT CALLBACK KeyCaptureHookProc(int code, WPARAM message, LPARAM event);
