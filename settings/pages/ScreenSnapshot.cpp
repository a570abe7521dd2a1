/*
 * Takes the picture once, at construction, so Draw repeats that moment and not the live screen. An
 * empty rectangle or a failed creation leaves a handle null, and Draw then does nothing.
 */
#include "settings/pages/ScreenSnapshot.h"

ScreenSnapshot::ScreenSnapshot(const RECT& rect) : width_(rect.right - rect.left), height_(rect.bottom - rect.top)
{
    if (width_ <= 0 || height_ <= 0)
        return;
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    if (!screen)
        return;
    dc_ = CreateCompatibleDC(screen);
    // Made from the screen's DC, because a new memory DC holds a monochrome bitmap and would yield
    // another.
    bitmap_ = CreateCompatibleBitmap(screen, width_, height_);
    if (dc_ && bitmap_) {
        old_ = SelectObject(dc_, bitmap_);
        BitBlt(dc_, 0, 0, width_, height_, screen, rect.left, rect.top, SRCCOPY);
    }
    ReleaseDC(desktop, screen);
}

ScreenSnapshot::~ScreenSnapshot()
{
    // A bitmap can't be deleted while selected, so the old one goes back first.
    if (dc_ && old_)
        SelectObject(dc_, old_);
    if (bitmap_)
        DeleteObject(bitmap_);
    if (dc_)
        DeleteDC(dc_);
}

void ScreenSnapshot::Draw(HDC hdc, const RECT& dest) const
{
    if (!dc_ || !bitmap_)
        return;
    const int oldMode = SetStretchBltMode(hdc, HALFTONE);
    POINT origin;
    // Windows requires the brush origin to be set after choosing HALFTONE.
    SetBrushOrgEx(hdc, 0, 0, &origin);
    StretchBlt(hdc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, dc_, 0, 0, width_, height_,
               SRCCOPY);
    SetBrushOrgEx(hdc, origin.x, origin.y, nullptr);
    SetStretchBltMode(hdc, oldMode);
}
