#pragma once
// A drawing surface of its own for a control: a 32-bit top-down DIB section with
// premultiplied alpha (transparent when made), drawn on with GDI+ through a bitmap over the
// same pixels, and painted onto a window with one alpha blend. Owns the section and its
// device context.
#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include <memory>

class CanvasSurface {
public:
    CanvasSurface(int width, int height);
    ~CanvasSurface();
    CanvasSurface(const CanvasSurface&) = delete;
    CanvasSurface& operator=(const CanvasSurface&) = delete;

    bool Valid() const { return bitmap_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The pixels as a GDI+ bitmap (32-bit premultiplied ARGB) to draw on or read.
    Gdiplus::Bitmap* Bitmap() const { return bitmap_.get(); }
    // Fills every pixel with an opaque colour (0xAARRGGBB, the alpha is ignored).
    void Fill(DWORD argb);
    // Blends the surface over `hdc` at (x, y).
    void Draw(HDC hdc, int x, int y) const;
    // Blends only `part` of the surface (surface coordinates, cut to the surface) over
    // `hdc`, with the surface's origin at (x, y).
    void Draw(HDC hdc, int x, int y, const RECT& part) const;

private:
    int width_ = 0;
    int height_ = 0;
    HDC dc_ = nullptr;
    HBITMAP section_ = nullptr;
    HGDIOBJ old_ = nullptr;
    DWORD* bits_ = nullptr;
    std::unique_ptr<Gdiplus::Bitmap> bitmap_;
};
