/*
 * Ties a held press to two resources, the kit's mouse capture and the cursor clip, which Press
 * takes together. Let and Lose both clear held_ before giving anything up, so a capture message
 * sent during the release finds no press, and a second call does nothing but return false.
 */
#include "settings/pages/HeldPress.h"

#include "settings/pages/KeyEditorState.h"

bool HeldPress::Press(uikit::CPaintManagerUI& manager, const RECT& control, POINT pt)
{
    if (IsKeyEditorOpen() || !PtInRect(&control, pt))
        return false;
    manager.SetCapture();
    clip_.Confine(manager.GetPaintWindow(), control);
    held_ = true;
    return true;
}

bool HeldPress::Let(uikit::CPaintManagerUI& manager)
{
    if (!held_)
        return false;
    held_ = false;
    manager.ReleaseCapture();
    clip_.Release();
    return true;
}

bool HeldPress::Lose(uikit::CPaintManagerUI& manager)
{
    if (!held_)
        return false;
    held_ = false;
    clip_.Release();
    // Released directly: the window's own capture message then tells the kit, as when
    // another window takes the mouse.
    HWND window = manager.GetPaintWindow();
    if (window && ::GetCapture() == window)
        ::ReleaseCapture();
    return true;
}

bool HeldPress::IsPressLost(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // lParam names the window that gains the capture, so a message naming this same window leaves
    // the press held.
    case WM_CAPTURECHANGED: return reinterpret_cast<HWND>(lParam) != window;
    case WM_ACTIVATE: return LOWORD(wParam) == WA_INACTIVE;
    case WM_ACTIVATEAPP: return wParam == FALSE;
    case WM_CANCELMODE: return true;
    default: return false;
    }
}
