#pragma once
// A left-button press held on a control (a drag on the curve editor, a stroke on the test
// canvas): it starts only on the control and only while the key-function editor is
// closed; until it is let go the window keeps the mouse and the cursor stays inside the
// control.
#include "settings/pages/CursorClip.h"

#include "uikit/UIlib.h"

class HeldPress {
public:
    // True when the press at `pt` (client coordinates) starts one on `control`.
    bool Press(uikit::CPaintManagerUI& manager, const RECT& control, POINT pt);
    // Lets the press go; false when none was held.
    bool Let(uikit::CPaintManagerUI& manager);
    bool Held() const { return held_; }

private:
    CursorClip clip_;
    bool held_ = false;
};
