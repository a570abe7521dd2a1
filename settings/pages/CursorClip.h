#pragma once
// Confines the mouse cursor to a control while a drag runs: the control's rectangle in the
// window's client coordinates becomes a screen rectangle for ClipCursor; Release (or the
// destructor) frees the cursor again. Nothing happens without a window (off-screen views).
#include <windows.h>

class CursorClip {
public:
    CursorClip() = default;
    ~CursorClip() { Release(); }
    CursorClip(const CursorClip&) = delete;
    CursorClip& operator=(const CursorClip&) = delete;

    void Confine(HWND window, const RECT& clientRect)
    {
        if (!window)
            return;
        POINT corners[2] = {{clientRect.left, clientRect.top}, {clientRect.right, clientRect.bottom}};
        MapWindowPoints(window, nullptr, corners, 2);
        const RECT screen = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        clipped_ = ClipCursor(&screen) != FALSE;
    }
    void Release()
    {
        if (clipped_)
            ClipCursor(nullptr);
        clipped_ = false;
    }

private:
    bool clipped_ = false;
};
