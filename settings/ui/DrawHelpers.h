#pragma once
// Free drawing and hit-test functions of the settings program's own controls: a pen selected
// for a scope, point rotation and tilt for the screen mapping picture, edge hits for dragging
// rectangle borders, a turned copy of a bitmap, filled circles and the 8 x 8 grid of the
// pressure-curve editor, text measuring, and a GDI+ bitmap made from bytes in memory. The
// functions keep no state.
//
// Angles are in degrees and go through single precision exactly as written below (pi as a
// float, sines and cosines rounded to float, sums in float); every float-to-integer step
// truncates toward zero. Hit tests and the picture rotation rely on these exact results.
#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

class ByteBuffer;

// A solid 1-pixel pen of that colour, selected into a device context while it lives, then
// deselected and deleted.
class SelectedPen {
public:
    SelectedPen(HDC hdc, COLORREF colour);
    ~SelectedPen();
    SelectedPen(const SelectedPen&) = delete;
    SelectedPen& operator=(const SelectedPen&) = delete;

private:
    HDC hdc_;
    HPEN pen_;
    HGDIOBJ old_;
};

// pi as the single-precision value 3.1415927410125732.
constexpr float kPiFloat = 3.14159265358979323846f;

// Turns a point about (cx, cy) by `rotation`, then compresses it toward the centre by the
// cosine of `xTilt` horizontally and of `yTilt` vertically (a plane turned about a vertical
// or horizontal axis). A zero angle skips its step.
void RotatePoint(POINT& pt, int rotation, int xTilt, int cx, int cy, int yTilt);
// dst = every src point through RotatePoint with the same parameters, in order.
void RotatePolyline(const std::vector<POINT>& src, std::vector<POINT>& dst, int yTilt, int cx, int cy, int xTilt,
                    int rotation);

// Which part of a rectangle a point grips, with a band of 3 pixels on each side of an edge.
// The numbers leave room for corners (not reported): odd numbers are the edges clockwise.
enum EdgeHit : int {
    kEdgeNone = -1,
    kEdgeTop = 1,
    kEdgeRight = 3,
    kEdgeBottom = 5,
    kEdgeLeft = 7,
    kEdgeInside = 8,
};
int RectEdgeHit(const RECT& rc, int x, int y);

// A new 32-bit ARGB bitmap holding `source` turned by -degrees (anti-aliased), sized to the
// turned picture's bounding box. The source stays the caller's. Null for a null source.
std::unique_ptr<Gdiplus::Bitmap> RotateBitmap(Gdiplus::Bitmap* source, int degrees);

// Fills the ellipse inscribed in the rectangle, anti-aliased, in an RGB colour given as
// 0x00RRGGBB (any alpha byte is replaced by 0xFF).
void FillEllipse(HDC hdc, int left, int top, int right, int bottom, DWORD rgb);
// The 8 x 8 background grid of the pressure-curve editor and its border, 1-pixel lines of
// colour 0xDCDCDC; the remainder of width / 8 (height / 8) widens the first cells by one.
void DrawGrid(HDC hdc, int left, int top, int right, int bottom);

// Width and height of one line of text in a font (0, 0 for a null text). Leaves the device
// context's background mode transparent.
SIZE MeasureText(HDC hdc, const wchar_t* text, HFONT font);

// A GDI+ bitmap decoded from the bytes of a picture file; null when the buffer is empty or
// the bytes do not decode.
std::unique_ptr<Gdiplus::Bitmap> CreateBitmapFromBuffer(const ByteBuffer& buffer);
std::unique_ptr<Gdiplus::Bitmap> CreateBitmapFromBuffer(const void* data, size_t size);
