/*
 * Owns a memory DC with a 32-bit bitmap selected into it, so GDI can draw on pixels that Fill and
 * ToImage access directly through bits_.
 */
#include "support/DibSurface.h"

#include <algorithm>

DibSurface::DibSurface(int width, int height, uint32_t fill) : width_(std::max(width, 1)), height_(std::max(height, 1))
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width_;
    // A negative height puts the top row first in memory.
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc_ || !bitmap_ || !bits)
        return;
    bits_ = static_cast<uint32_t*>(bits);
    oldBitmap_ = SelectObject(dc_, bitmap_);
    Fill(fill);
}

DibSurface::~DibSurface()
{
    // A bitmap cannot be deleted while selected, so the old one goes back first.
    if (dc_ && oldBitmap_)
        SelectObject(dc_, oldBitmap_);
    if (bitmap_)
        DeleteObject(bitmap_);
    if (dc_)
        DeleteDC(dc_);
}

void DibSurface::Fill(uint32_t argb)
{
    if (!bits_)
        return;
    // GDI may still hold batched drawing, which would otherwise land after the fill.
    GdiFlush();
    std::fill_n(bits_, static_cast<size_t>(width_) * height_, argb);
}

Image32 DibSurface::ToImage(bool opaque) const
{
    if (!bits_)
        return {};
    GdiFlush();
    return ImageFromBits(bits_, width_, height_, opaque);
}
