#pragma once
// A control whose whole painting is done by its owner's callback, when one is set (the
// kit paints it otherwise).
#include "uikit/UIControl.h"

class ZCanvasUI;
// (control, device context, paint rectangle, user data)
using ZCanvasPaintProc = void (*)(ZCanvasUI* control, HDC hdc, const RECT& rcPaint, void* userData);

class ZCanvasUI : public uikit::CControlUI {
public:
    void SetPaintCallback(ZCanvasPaintProc callback, void* userData)
    {
        callback_ = callback;
        userData_ = userData;
    }
    void DoPaint(HDC hDC, const RECT& rcPaint) override;

private:
    ZCanvasPaintProc callback_ = nullptr;
    void* userData_ = nullptr;
};
