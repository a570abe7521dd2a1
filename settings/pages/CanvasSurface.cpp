#include "settings/pages/CanvasSurface.h"

#include <algorithm>

CanvasSurface::CanvasSurface(int width, int height) : width_(width), height_(height)
{
    if (width <= 0 || height <= 0)
        return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    section_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    if (!section_ || !dc_ || !bits)
        return;
    old_ = SelectObject(dc_, section_);
    bits_ = static_cast<DWORD*>(bits);
    bitmap_.reset(new Gdiplus::Bitmap(width, height, width * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(bits)));
    if (bitmap_->GetLastStatus() != Gdiplus::Ok)
        bitmap_.reset();
}

CanvasSurface::~CanvasSurface()
{
    bitmap_.reset();
    if (dc_ && old_)
        SelectObject(dc_, old_);
    if (section_)
        DeleteObject(section_);
    if (dc_)
        DeleteDC(dc_);
}

void CanvasSurface::Fill(DWORD argb)
{
    if (!bits_)
        return;
    GdiFlush();
    std::fill(bits_, bits_ + static_cast<size_t>(width_) * height_, argb | 0xFF000000u);
}

void CanvasSurface::Draw(HDC hdc, int x, int y) const
{
    if (!bits_)
        return;
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(hdc, x, y, width_, height_, dc_, 0, 0, width_, height_, blend);
}

void CanvasSurface::Draw(HDC hdc, int x, int y, const RECT& part) const
{
    if (!bits_)
        return;
    const RECT whole = {0, 0, width_, height_};
    RECT cut;
    if (!IntersectRect(&cut, &part, &whole))
        return;
    const int w = cut.right - cut.left, h = cut.bottom - cut.top;
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(hdc, x + cut.left, y + cut.top, w, h, dc_, cut.left, cut.top, w, h, blend);
}
