#pragma once
// Layout boxes and separator lines of the program's windows.
#include "uikit/UIContainer.h"

// A 1-pixel horizontal line: fixed height 1, background = colour, padding (left, 0, right, 0).
class ZHLine : public uikit::CControlUI {
public:
    ZHLine(DWORD colour, int leftPadding, int rightPadding);
};

// A 1-pixel vertical line: fixed width 1, background 0xFF555555, no padding.
class ZVLine : public uikit::CControlUI {
public:
    ZVLine();
};

class ZHorizontalBox : public uikit::CHorizontalLayoutUI {
public:
    // Appends a plain control of that fixed width.
    void AddFixedSpace(int width);
    // Appends a new vertical line and returns it (owned by the box).
    ZVLine* AddVLine();
};

class ZVerticalBox : public uikit::CVerticalLayoutUI {};
