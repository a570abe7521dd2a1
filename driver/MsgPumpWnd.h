#pragma once
// Base of a message-only window bound to a program object: the window's user data
// points to the object, the object keeps the window handle, and every message goes
// to the object's WindowProc. All windows built on it share the class
// "wndClsMsgPumpWnd"; programs tell them apart by their window properties.
#include <windows.h>

class ZMsgPumpWnd {
public:
    ZMsgPumpWnd() = default;
    virtual ~ZMsgPumpWnd();
    ZMsgPumpWnd(const ZMsgPumpWnd&) = delete;
    ZMsgPumpWnd& operator=(const ZMsgPumpWnd&) = delete;

    // Passes the message to DefWindowProcW unless a subclass handles it.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Called after the window was destroyed (its handle is already forgotten).
    virtual void OnFinalMessage(HWND window);

    // Creates the message-only window when the object has none. Returns whether the
    // object has a window afterwards.
    bool Create();
    // Runs the thread's messages until this window is gone or WM_QUIT arrives (which
    // is then posted again with its exit code). Returns the wParam of the WM_CLOSE
    // that reached this window, 0 when none did.
    int RunModalLoop();

    HWND GetHwnd() const { return m_hWnd; }

    static LRESULT CALLBACK StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    HWND m_hWnd = nullptr;
};
