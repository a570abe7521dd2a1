#pragma once
// KovraLib::CShadowWindow: a soft drop shadow around a borderless window, drawn by a
// separate layered, click-through window behind its owner that follows the owner's
// moves, sizes and visibility. The shadow is a picture stretched over the shadow's
// rectangle, or, without a picture, computed from the owner's shape.
//
//   KovraLib::CShadowWindow::Prepare(instance);   // once per process
//   shadow.SetPicture(std::move(bitmap)); shadow.SetSize(27); shadow.SetPosition(0, 0);
//   shadow.AttachToOwner(hwnd);
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Gdiplus {
class Bitmap;
}

namespace KovraLib {

class CShadowWindow {
public:
    CShadowWindow();
    virtual ~CShadowWindow();
    CShadowWindow(const CShadowWindow&) = delete;
    CShadowWindow& operator=(const CShadowWindow&) = delete;

    // Finds UpdateLayeredWindow and registers the window class; false when done already
    // or when the system has no layered windows (then no shadow is ever made).
    static bool Prepare(HINSTANCE instance);

    void AttachToOwner(HWND owner);

    // The look; each change redraws a shown shadow.
    void SetPicture(std::unique_ptr<Gdiplus::Bitmap> picture);
    void SetSize(int size);
    void SetSharpness(unsigned sharpness);
    void SetDarkness(unsigned darkness);
    void SetPosition(int x, int y);
    void SetColor(COLORREF color);

    HWND ShadowHwnd() const { return shadow_; }
    bool IsShown() const { return (state_ & kShown) != 0; }

    // The shadow's pixels for an owner rectangle (premultiplied BGRA, top-down, width x
    // height = owner size + 2 x size); exposed for tests.
    std::vector<uint32_t> RenderPixels(HWND owner, const RECT& ownerRect) const;

private:
    enum : uint8_t { kEnabled = 1, kShown = 2, kOwnerVisible = 4, kDisabled = 8 };

    static LRESULT CALLBACK OwnerWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // showing: the owner is being shown (its visible style is set only after WM_SHOWWINDOW).
    void SyncVisibility(HWND owner, bool showing = false);
    void Redraw(HWND owner);
    // The shadow's pixels into zeroed memory of width x height for the owner rectangle.
    void Paint(uint32_t* pixels, int width, int height, HWND owner, const RECT& ownerRect) const;
    void BuildShadowBitmap(uint32_t* pixels, HWND owner, const RECT& ownerRect) const;
    void Reposition(HWND owner);

    HWND shadow_ = nullptr;
    WNDPROC ownerProc_ = nullptr;
    uint8_t darkness_ = 150;
    uint8_t sharpness_ = 5;
    int8_t size_ = 0;
    int8_t xOffset_ = 5;
    int8_t yOffset_ = 5;
    uint8_t state_ = 0;
    bool redrawPending_ = false;
    WORD lastWidth_ = 0;
    WORD lastHeight_ = 0;
    COLORREF color_ = 0;
    std::unique_ptr<Gdiplus::Bitmap> picture_;
    HWND owner_ = nullptr;
};

}  // namespace KovraLib
