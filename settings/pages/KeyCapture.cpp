/*
 * Turns single keyboard events into shortcut combinations and feeds them from a low-level hook.
 * The hook procedure passes each event to the running hook's handler, while the rule itself
 * touches only its arguments. The caller must pass the same modifier state for every event, since
 * the rule remembers earlier presses there.
 */
#include "settings/pages/KeyCapture.h"

#include "common/VirtualKeys.h"

namespace {

// The hook whose handler gets the events (one at a time in the process).
KeyCaptureHook* g_runningHook = nullptr;
IKeyCaptureHandler* g_runningHandler = nullptr;

// Returns the flag inside the caller's state, or null for any other key. Left and right share one
// flag, so releasing either Ctrl key clears ctrl even while the other is still down.
bool* ModifierFlag(DWORD vk, CaptureModifierState& state)
{
    switch (vk) {
    case VK_LCONTROL:
    case VK_RCONTROL: return &state.ctrl;
    case VK_LSHIFT:
    case VK_RSHIFT: return &state.shift;
    case VK_LMENU:
    case VK_RMENU: return &state.alt;
    case VK_LWIN:
    case VK_RWIN: return &state.win;
    default: return nullptr;
    }
}

}  // namespace

uint16_t CaptureModifierState::Mask() const
{
    // Ctrl and Alt held give 1 | 4 = 5.
    return static_cast<uint16_t>((ctrl ? 1 : 0) | (shift ? 2 : 0) | (alt ? 4 : 0) | (win ? 8 : 0));
}

KeyCaptureResult ApplyKeyCaptureRule(const KeyCaptureInput& input, CaptureModifierState& modifiers)
{
    KeyCaptureResult result;
    if (!input.panelActive || !input.keyBoxFocused)
        return result;
    result.swallow = true;

    const bool down = input.message == WM_KEYDOWN || input.message == WM_SYSKEYDOWN;
    bool* flag = ModifierFlag(input.vk, modifiers);
    if (!down) {
        if (flag)
            *flag = false;
        return result;
    }
    // The flag is set before Mask is read, so a modifier counts in its own record: Shift pressed
    // while Ctrl is held gives key code 0 and modifiers 3, if IsCapturableKey accepts it.
    if (flag)
        *flag = true;
    if (!IsCapturableKey(input.vk))
        return result;
    result.record = true;
    result.keyCode = IsModifierKey(input.vk) ? 0 : static_cast<uint8_t>(input.vk & 0xFF);
    result.modifiers = modifiers.Mask();
    return result;
}

KeyCaptureHook::~KeyCaptureHook()
{
    Stop();
}

bool KeyCaptureHook::Start(IKeyCaptureHandler& handler)
{
    if (IsRunning())
        return true;
    if (g_runningHook && g_runningHook != this)
        return false;
    if (!Hook_Start(holder_, KeyCaptureHookProc))
        return false;
    handler_ = &handler;
    g_runningHook = this;
    g_runningHandler = handler_;
    return true;
}

void KeyCaptureHook::Stop()
{
    holder_.Stop();
    // A hook that never started fails this test and leaves the running one's pointers alone.
    if (!holder_.hook && g_runningHook == this) {
        g_runningHook = nullptr;
        g_runningHandler = nullptr;
        handler_ = nullptr;
    }
}

bool KeyCaptureHook::AnyRunning()
{
    return g_runningHook != nullptr;
}

LRESULT CALLBACK KeyCaptureHookProc(int code, WPARAM message, LPARAM event)
{
    if (code >= 0 && g_runningHandler && event) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(event);
        if (g_runningHandler->OnCaptureKeyEvent(static_cast<UINT>(message), key->vkCode))
            return 1;
    }
    return CallNextHookEx(nullptr, code, message, event);
}
