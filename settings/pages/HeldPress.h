#pragma once
// A left-button press held on a control (a drag on the curve editor, a stroke on the test
// canvas): it starts only on the control and only while the key-function editor is
// closed; until it is let go the window keeps the mouse and the cursor stays inside the
// control.
//
// A press can also be lost without a button-up ever reaching the control: another window
// takes the mouse capture, the window is deactivated (Alt+Tab, another program or a
// pop-up of our own comes to the foreground), or the system cancels modes. The control
// then ends the press as if the button had been let go (IsPressLost), so the cursor is
// freed and moves without a held button drag nothing, as the window kit does for its own
// controls.
#include "settings/pages/CursorClip.h"

#include "uikit/UIlib.h"

class HeldPress {
public:
    // True when the press at `pt` (client coordinates) starts one on `control`.
    bool Press(uikit::CPaintManagerUI& manager, const RECT& control, POINT pt);
    // Lets the press go; false when none was held.
    bool Let(uikit::CPaintManagerUI& manager);
    // Ends a press that was lost: the cursor is freed and a mouse capture the window still
    // holds is given up, so that the kit ends its own pressed control as well. False when
    // none was held.
    bool Lose(uikit::CPaintManagerUI& manager);
    bool Held() const { return held_; }

    // Whether a message of the control's window `window` means that a press held there is
    // lost: WM_CAPTURECHANGED to another window (or to none), WM_ACTIVATE with WA_INACTIVE,
    // WM_ACTIVATEAPP for another program, WM_CANCELMODE.
    static bool IsPressLost(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    CursorClip clip_;
    bool held_ = false;
};
