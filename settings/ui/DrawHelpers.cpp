#include "settings/ui/DrawHelpers.h"

#include "common/Util.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// An angle in degrees as radians, rounded to float the way every angle of these helpers is.
float Radians(int degrees)
{
    return static_cast<float>(static_cast<double>(degrees) * static_cast<double>(kPiFloat) / 180.0);
}

float SinF(float radians)
{
    return static_cast<float>(std::sin(static_cast<double>(radians)));
}

float CosF(float radians)
{
    return static_cast<float>(std::cos(static_cast<double>(radians)));
}

// A float truncated toward zero; out-of-range values saturate instead of being undefined.
LONG TruncF(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0f)
        return LONG_MAX;
    if (v <= -2147483648.0f)
        return LONG_MIN;
    return static_cast<LONG>(v);
}

int TruncD(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

void Line(HDC hdc, int x0, int y0, int x1, int y1)
{
    MoveToEx(hdc, x0, y0, nullptr);
    LineTo(hdc, x1, y1);
}

}  // namespace

SelectedPen::SelectedPen(HDC hdc, COLORREF colour) : hdc_(hdc), pen_(CreatePen(PS_SOLID, 1, colour))
{
    old_ = pen_ ? SelectObject(hdc_, pen_) : nullptr;
}

SelectedPen::~SelectedPen()
{
    if (old_)
        SelectObject(hdc_, old_);
    if (pen_)
        DeleteObject(pen_);
}

void RotatePoint(POINT& pt, int rotation, int xTilt, int cx, int cy, int yTilt)
{
    const float dx = static_cast<float>(pt.x - cx);
    const float dy = static_cast<float>(pt.y - cy);
    if (rotation != 0) {
        const float a = Radians(rotation);
        const float s = SinF(a), c = CosF(a);
        const float nx = dy * s + dx * c;
        const float ny = dy * c - dx * s;
        pt.x = cx + TruncF(nx);
        pt.y = cy + TruncF(ny);
    }
    if (xTilt != 0) {
        const float c = CosF(Radians(xTilt));
        const float v = c * static_cast<float>(pt.x - cx) + static_cast<float>(cx);
        pt.x = TruncF(v);
    }
    if (yTilt != 0) {
        const float c = CosF(Radians(yTilt));
        const float v = c * static_cast<float>(pt.y - cy) + static_cast<float>(cy);
        pt.y = TruncF(v);
    }
}

void RotatePolyline(const std::vector<POINT>& src, std::vector<POINT>& dst, int yTilt, int cx, int cy, int xTilt,
                    int rotation)
{
    dst.clear();
    dst.reserve(src.size());
    for (POINT p : src) {
        RotatePoint(p, rotation, xTilt, cx, cy, yTilt);
        dst.push_back(p);
    }
}

int RectEdgeHit(const RECT& rc, int x, int y)
{
    const bool inX = rc.left < x && x < rc.right;
    const bool inY = rc.top < y && y < rc.bottom;
    if (inX && rc.top - 3 < y && y < rc.top + 3)
        return kEdgeTop;
    if (inX && rc.bottom - 3 < y && y < rc.bottom + 3)
        return kEdgeBottom;
    if (inY && rc.left - 3 < x && x < rc.left + 3)
        return kEdgeLeft;
    if (inY && rc.right - 3 < x && x < rc.right + 3)
        return kEdgeRight;
    if (rc.left <= x && x < rc.right && rc.top <= y && y < rc.bottom)
        return kEdgeInside;
    return kEdgeNone;
}

std::unique_ptr<Gdiplus::Bitmap> RotateBitmap(Gdiplus::Bitmap* source, int degrees)
{
    if (!source)
        return nullptr;
    const int w = static_cast<int>(source->GetWidth());
    const int h = static_cast<int>(source->GetHeight());
    const int a = degrees % 360;
    const double theta = static_cast<double>(a) * static_cast<double>(kPiFloat) / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    const int W = TruncD(std::max(std::fabs(w * c - h * s), std::fabs(w * c + h * s)));
    const int H = TruncD(std::max(std::fabs(w * s - h * c), std::fabs(h * c + w * s)));
    if (W <= 0 || H <= 0)
        return nullptr;
    auto turned = std::make_unique<Gdiplus::Bitmap>(W, H, PixelFormat32bppARGB);
    if (turned->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    Gdiplus::Graphics g(turned.get());
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    const int dx = (W - w) / 2, dy = (H - h) / 2;
    const Gdiplus::REAL centreX = static_cast<Gdiplus::REAL>(w) / 2 + dx;
    const Gdiplus::REAL centreY = static_cast<Gdiplus::REAL>(h) / 2 + dy;
    g.TranslateTransform(centreX, centreY);
    g.RotateTransform(static_cast<Gdiplus::REAL>(360 - a));
    g.TranslateTransform(-centreX, -centreY);
    g.DrawImage(source, dx, dy, w, h);
    g.ResetTransform();
    return turned;
}

void FillEllipse(HDC hdc, int left, int top, int right, int bottom, DWORD rgb)
{
    Gdiplus::Graphics g(hdc);
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    Gdiplus::SolidBrush brush(Gdiplus::Color(0xFF000000u | (rgb & 0x00FFFFFFu)));
    g.FillEllipse(&brush, left, top, right - left, bottom - top);
}

void DrawGrid(HDC hdc, int left, int top, int right, int bottom)
{
    const COLORREF grey = RGB(0xDC, 0xDC, 0xDC);
    {
        SelectedPen pen(hdc, grey);
        const int height = bottom - top, width = right - left;
        const int sy = height / 8, ry = height % 8;
        for (int i = 0; i < 8; ++i) {
            const int y = top + i * sy + std::min(i, ry);
            Line(hdc, left, y, right, y);
        }
        const int sx = width / 8, rx = width % 8;
        for (int i = 0; i < 8; ++i) {
            const int x = left + i * sx + std::min(i, rx);
            Line(hdc, x, top, x, bottom);
        }
    }
    SelectedPen border(hdc, grey);
    MoveToEx(hdc, left, top, nullptr);
    LineTo(hdc, right, top);
    LineTo(hdc, right, bottom);
    LineTo(hdc, left, bottom);
    LineTo(hdc, left, top);
}

SIZE MeasureText(HDC hdc, const wchar_t* text, HFONT font)
{
    SIZE size = {0, 0};
    if (!text)
        return size;
    SetBkMode(hdc, TRANSPARENT);
    HGDIOBJ old = SelectObject(hdc, font);
    GetTextExtentPoint32W(hdc, text, static_cast<int>(wcslen(text)), &size);
    if (old)
        SelectObject(hdc, old);
    return size;
}

std::unique_ptr<Gdiplus::Bitmap> CreateBitmapFromBuffer(const void* data, size_t size)
{
    if (!data || size == 0 || size > 0x7FFFFFFFu)
        return nullptr;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory)
        return nullptr;
    void* target = GlobalLock(memory);
    if (!target) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(target, data, size);
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    // The stream frees the memory when it is released.
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream)) || !stream) {
        GlobalFree(memory);
        return nullptr;
    }
    LARGE_INTEGER start = {};
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    if (SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) {
        bitmap.reset(Gdiplus::Bitmap::FromStream(stream));
        if (bitmap && bitmap->GetLastStatus() != Gdiplus::Ok)
            bitmap.reset();
    }
    stream->Release();
    return bitmap;
}

std::unique_ptr<Gdiplus::Bitmap> CreateBitmapFromBuffer(const ByteBuffer& buffer)
{
    if (buffer.size <= 0)
        return nullptr;
    return CreateBitmapFromBuffer(buffer.data, static_cast<size_t>(buffer.size));
}
