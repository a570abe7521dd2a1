#pragma once
// A control that shows an icon stretched over its rectangle. The icon handle stays the
// creator's; without one the control paints its background image as usual.
#include "uikit/UIControl.h"

class ZIConUI : public uikit::CControlUI {
public:
    explicit ZIConUI(HICON icon = nullptr) : hicon_(icon) {}

    HICON GetIcon() const { return hicon_; }
    // Shows another icon (still the creator's); null paints the background image.
    void SetIcon(HICON icon)
    {
        hicon_ = icon;
        Invalidate();
    }
    void PaintBkImage(HDC hDC) override;

private:
    HICON hicon_;
};
