#pragma once
// The low-level keyboard hook of the system page's hot-key field: while it runs, every
// key of the desktop passes through the handler first, which decides whether the key is
// swallowed. The field starts it when it gets the focus; every way of losing the focus,
// and the end of the page, stops it (the destructor at the latest), so the keyboard is
// never left captured. One capture runs at a time in the process; the hook procedure
// runs on the thread that started it (inside its message loop).
#include "common/Util.h"

#include <windows.h>

class IHotKeyCaptureHandler {
public:
    // One keyboard event (WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP; its virtual
    // key). True: no program sees it.
    virtual bool OnCaptureKey(UINT message, DWORD vk) = 0;

protected:
    ~IHotKeyCaptureHandler() = default;
};

class HotKeyCapture {
public:
    HotKeyCapture() = default;
    ~HotKeyCapture();
    HotKeyCapture(const HotKeyCapture&) = delete;
    HotKeyCapture& operator=(const HotKeyCapture&) = delete;

    // Installs the hook for the handler; true when it runs (also when it ran already).
    // False when the system refused the hook (logged) or another capture runs.
    bool Start(IHotKeyCaptureHandler& handler);
    // Removes the hook; nothing when it does not run.
    void Stop();
    bool IsRunning() const { return holder_.hook != nullptr; }

    // Whether any capture of the process holds the keyboard.
    static bool AnyRunning();

private:
    static LRESULT CALLBACK HookProc(int code, WPARAM message, LPARAM event);

    ZLowLevelHook holder_;
    IHotKeyCaptureHandler* handler_ = nullptr;
};
