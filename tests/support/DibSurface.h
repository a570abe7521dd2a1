#pragma once
// A memory device context over a 32-bit top-down DIB section: the off-screen target GUI
// tests paint into (a control tree, a drawing helper, a window's WM_PRINTCLIENT) and read back.
//
//   DibSurface surface(200, 100, 0xFFFFFFFF);   // filled opaque white
//   FillEllipse(surface.Dc(), 10, 10, 50, 50, 0xFF0000);
//   Image32 shot = surface.ToImage();
//
// GDI leaves the alpha byte of what it draws at 0; GDI+ writes it. ToImage(true) forces every
// alpha to 0xFF for comparisons of GDI drawing.
#include "support/Image32.h"

#include <windows.h>

#include <cstdint>

class DibSurface {
public:
    DibSurface(int width, int height, uint32_t fill = 0);
    ~DibSurface();
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    bool Ok() const { return bits_ != nullptr; }
    HDC Dc() const { return dc_; }
    HBITMAP Bitmap() const { return bitmap_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    uint32_t* Bits() const { return bits_; }  // width * height values, rows top-down

    void Fill(uint32_t argb);
    Image32 ToImage(bool opaque = false) const;

private:
    int width_ = 0;
    int height_ = 0;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    uint32_t* bits_ = nullptr;
};
