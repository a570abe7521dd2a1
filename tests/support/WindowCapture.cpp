#include "support/WindowCapture.h"

#include "support/DibSurface.h"

namespace {

Image32 CopyFrom(HDC source, int x, int y, int width, int height)
{
    if (!source || width <= 0 || height <= 0)
        return {};
    DibSurface surface(width, height);
    if (!surface.Ok() || !BitBlt(surface.Dc(), 0, 0, width, height, source, x, y, SRCCOPY))
        return {};
    return surface.ToImage(true);
}

}  // namespace

Image32 CaptureClient(HWND hwnd)
{
    RECT client = {};
    if (!IsWindow(hwnd) || !GetClientRect(hwnd, &client))
        return {};
    HDC dc = GetDC(hwnd);
    Image32 image = CopyFrom(dc, 0, 0, client.right, client.bottom);
    if (dc)
        ReleaseDC(hwnd, dc);
    return image;
}

Image32 PrintClient(HWND hwnd)
{
    RECT client = {};
    if (!IsWindow(hwnd) || !GetClientRect(hwnd, &client) || client.right <= 0 || client.bottom <= 0)
        return {};
    DibSurface surface(client.right, client.bottom, 0xFF000000u);
    if (!surface.Ok() || !PrintWindow(hwnd, surface.Dc(), PW_CLIENTONLY))
        return {};
    return surface.ToImage(true);
}

Image32 CaptureScreen(const RECT& screenRect)
{
    HDC screen = GetDC(nullptr);
    Image32 image = CopyFrom(screen, screenRect.left, screenRect.top, screenRect.right - screenRect.left,
                             screenRect.bottom - screenRect.top);
    if (screen)
        ReleaseDC(nullptr, screen);
    return image;
}
