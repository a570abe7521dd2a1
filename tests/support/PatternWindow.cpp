#include "support/PatternWindow.h"

#include <windowsx.h>

namespace {
const wchar_t kClass[] = L"NorvexHarnessPattern";
}

PatternWindow::PatternWindow(int x, int y, int width, int height, DWORD exStyle) : width_(width), height_(height)
{
    WNDCLASSW wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(exStyle, kClass, L"pattern", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                            wc.hInstance, this);
    if (hwnd_) {
        SetForegroundWindow(hwnd_);
        UpdateWindow(hwnd_);
    }
}

PatternWindow::~PatternWindow()
{
    if (hwnd_)
        DestroyWindow(hwnd_);
}

COLORREF PatternWindow::PatternAt(int x, int y, int width, int height)
{
    bool right = x >= width / 2, bottom = y >= height / 2;
    if (!right && !bottom)
        return RGB(255, 0, 0);
    if (right && !bottom)
        return RGB(0, 255, 0);
    if (!right)
        return RGB(0, 0, 255);
    return RGB(255, 255, 255);
}

void PatternWindow::Paint(HDC dc)
{
    for (int q = 0; q < 4; ++q) {
        RECT r = {(q % 2) * (width_ / 2), (q / 2) * (height_ / 2), (q % 2) ? width_ : width_ / 2,
                  (q / 2) ? height_ : height_ / 2};
        HBRUSH brush = CreateSolidBrush(PatternAt(r.left, r.top, width_, height_));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
}

LRESULT CALLBACK PatternWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<PatternWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        self->Paint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: self->Paint(reinterpret_cast<HDC>(wParam)); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: self->input_.push_back({msg, wParam, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}}); return 0;
    case WM_MOUSEWHEEL: {
        POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &p);
        self->input_.push_back({msg, wParam, p});
        return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: self->input_.push_back({msg, wParam, {0, 0}}); return 0;
    case WM_NCDESTROY: self->hwnd_ = nullptr; break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
