/*
 * Runs a low-level keyboard hook and hands its events to one handler through two file-level
 * pointers. Start sets them only after the hook is installed, and Stop clears them only once the
 * hook is gone.
 */
#include "settings/pages/HotKeyCapture.h"

namespace {

// The capture whose hook runs; the hook procedure has no other way to find it.
HotKeyCapture* g_running = nullptr;
IHotKeyCaptureHandler* g_runningHandler = nullptr;

}  // namespace

HotKeyCapture::~HotKeyCapture()
{
    Stop();
}

bool HotKeyCapture::Start(IHotKeyCaptureHandler& handler)
{
    if (IsRunning())
        return true;
    if (g_running)
        return false;
    if (!Hook_Start(holder_, &HotKeyCapture::HookProc))
        return false;
    handler_ = &handler;
    g_running = this;
    g_runningHandler = handler_;
    return true;
}

void HotKeyCapture::Stop()
{
    holder_.Stop();
    // If the hook is still in the holder after Stop, the pointers stay, so its events keep
    // reaching their handler and no other capture can start.
    if (!holder_.hook && g_running == this) {
        g_running = nullptr;
        g_runningHandler = nullptr;
        handler_ = nullptr;
    }
}

bool HotKeyCapture::AnyRunning()
{
    return g_running != nullptr;
}

LRESULT CALLBACK HotKeyCapture::HookProc(int code, WPARAM message, LPARAM event)
{
    if (code >= 0 && g_runningHandler && event) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(event);
        // Returning 1 without calling the next hook is what swallows the key.
        if (g_runningHandler->OnCaptureKey(static_cast<UINT>(message), key->vkCode))
            return 1;
    }
    return CallNextHookEx(nullptr, code, message, event);
}
