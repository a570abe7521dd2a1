#pragma once
// ZPressureTestUI: the canvas of the pressure test. The user draws on it with the pen
// (left button held); the stroke's width follows the pen pressure the pressure page
// gives it (SetPenPressure). Each move after the fourth of a stroke draws one cubic
// segment through the four oldest of the last five points. A stroke that another window
// cuts short (it takes the mouse or the foreground) ends there. A new layout empties it.
#include "settings/pages/CanvasSurface.h"
#include "settings/pages/HeldPress.h"

#include "settings/pages/PageControls.h"
#include "uikit/UIlib.h"

#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include <deque>
#include <memory>

class ZPressureTestUI : public uikit::CControlUI, public uikit::IMessageFilterUI {
public:
    ZPressureTestUI();
    ~ZPressureTestUI() override;

    const wchar_t* GetClass() const override { return L"ZPressureTestUI"; }

    // The pressure of the pen over the canvas: the pen becomes pressure / 800 pixels wide
    // when it differs from the last one. True when the width changed.
    bool SetPenPressure(unsigned pressure);
    unsigned LastPressure() const { return lastPressure_; }
    float PenWidth() const;
    // Fills the canvas with the control's background colour.
    void Clear();
    Gdiplus::Bitmap* Canvas() const { return canvas_ ? canvas_->Bitmap() : nullptr; }
    bool IsDrawing() const { return press_.Held(); }

    void DoInit() override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    // One point of a stroke, relative to the control's top-left corner (what a mouse move
    // over the canvas does while the button is held).
    void AddStrokePoint(POINT pt);

private:
    void InvalidateSegment(const Gdiplus::GraphicsPath& segment);

    std::unique_ptr<Gdiplus::Pen> pen_;
    unsigned lastPressure_ = 0;
    std::unique_ptr<CanvasSurface> canvas_;
    std::deque<Gdiplus::Point> recent_;
    HeldPress press_;
    ManagerRegistration registration_{nullptr, this};
};
