#include "settings/ui/ZCanvasUI.h"

void ZCanvasUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    if (callback_) {
        callback_(this, hDC, rcPaint, userData_);
        return;
    }
    CControlUI::DoPaint(hDC, rcPaint);
}
