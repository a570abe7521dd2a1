#include "setup/common/ui/ShadowWindow.h"

#include "uikit/UIRender.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>

namespace KovraLib {
namespace {

using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);

constexpr wchar_t kClassName[] = L"Stillbay.ShadowWindow.Class";

// Process-wide: found once by Prepare, used by every shadow.
struct ShadowProcessState {
    UpdateLayeredWindowFn update = nullptr;
    HINSTANCE instance = nullptr;
    bool prepared = false;
    std::map<HWND, CShadowWindow*> owners;
};

ShadowProcessState& Process()
{
    static ShadowProcessState state;
    return state;
}

// A memory DC holding a 32-bit top-down DIB section; everything released when it goes.
class DibCanvas {
public:
    DibCanvas(int width, int height)
    {
        void* bits = nullptr;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = uikit::CRenderEngine::CreateDib32(width, height, &bits);
        bits_ = static_cast<uint32_t*>(bits);
        if (bitmap_)
            old_ = SelectObject(dc_, bitmap_);
    }
    ~DibCanvas()
    {
        if (old_)
            SelectObject(dc_, old_);
        if (bitmap_)
            DeleteObject(bitmap_);
        if (dc_)
            DeleteDC(dc_);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;
    bool Valid() const { return bits_ != nullptr; }
    HDC Dc() const { return dc_; }
    uint32_t* Bits() const { return bits_; }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};

uint32_t Premultiplied(COLORREF color, unsigned alpha)
{
    uint32_t r = GetRValue(color) * alpha / 255;
    uint32_t g = GetGValue(color) * alpha / 255;
    uint32_t b = GetBValue(color) * alpha / 255;
    return (static_cast<uint32_t>(alpha) << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

CShadowWindow::CShadowWindow() = default;

CShadowWindow::~CShadowWindow() = default;

bool CShadowWindow::Prepare(HINSTANCE instance)
{
    ShadowProcessState& p = Process();
    if (p.prepared)
        return false;
    HMODULE user = GetModuleHandleW(L"USER32.DLL");
    if (!user)
        user = LoadLibraryW(L"USER32.DLL");
    p.update = user ? reinterpret_cast<UpdateLayeredWindowFn>(
                          reinterpret_cast<void*>(GetProcAddress(user, "UpdateLayeredWindow")))
                    : nullptr;
    if (!p.update)
        return false;
    p.instance = instance;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
    p.prepared = true;
    return true;
}

void CShadowWindow::AttachToOwner(HWND owner)
{
    ShadowProcessState& p = Process();
    if (!p.update || !IsWindow(owner))
        return;
    p.owners[owner] = this;
    owner_ = owner;
    shadow_ = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kClassName, nullptr, WS_POPUPWINDOW, CW_USEDEFAULT, 0,
                              0, 0, owner, nullptr, p.instance, nullptr);
    state_ = kEnabled;
    SyncVisibility(owner);
    ownerProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CShadowWindow::OwnerWindowProc)));
}

void CShadowWindow::SetPicture(std::unique_ptr<Gdiplus::Bitmap> picture)
{
    picture_ = std::move(picture);
    if (IsShown())
        Redraw(owner_);
}

void CShadowWindow::SetSize(int size)
{
    size_ = static_cast<int8_t>(std::max(-20, std::min(127, size)));
    if (IsShown())
        Redraw(owner_);
}

void CShadowWindow::SetSharpness(unsigned sharpness)
{
    sharpness_ = static_cast<uint8_t>(std::min(20u, sharpness));
    if (IsShown())
        Redraw(owner_);
}

void CShadowWindow::SetDarkness(unsigned darkness)
{
    darkness_ = static_cast<uint8_t>(std::min(255u, darkness));
    if (IsShown())
        Redraw(owner_);
}

void CShadowWindow::SetPosition(int x, int y)
{
    xOffset_ = static_cast<int8_t>(std::max(-20, std::min(20, x)));
    yOffset_ = static_cast<int8_t>(std::max(-20, std::min(20, y)));
    if (IsShown())
        Redraw(owner_);
}

void CShadowWindow::SetColor(COLORREF color)
{
    color_ = color;
    if (IsShown())
        Redraw(owner_);
}

void CShadowWindow::SyncVisibility(HWND owner, bool showing)
{
    state_ &= kEnabled | kDisabled;
    if ((state_ & kEnabled) && !(state_ & kDisabled)) {
        LONG style = GetWindowLongW(owner, GWL_STYLE);
        if ((style & WS_VISIBLE) || showing) {
            state_ |= kOwnerVisible;
            if (!(style & (WS_MINIMIZE | WS_MAXIMIZE)))
                state_ |= kShown;
        }
    }
    if (state_ & kShown) {
        ShowWindow(shadow_, SW_SHOWNA);
        Redraw(owner);
    } else {
        ShowWindow(shadow_, SW_HIDE);
    }
}

std::vector<uint32_t> CShadowWindow::RenderPixels(HWND owner, const RECT& r) const
{
    int width = (r.right - r.left) + 2 * size_;
    int height = (r.bottom - r.top) + 2 * size_;
    std::vector<uint32_t> pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    pixels.assign(static_cast<size_t>(width) * height, 0u);
    Paint(pixels.data(), width, height, owner, r);
    return pixels;
}

void CShadowWindow::Paint(uint32_t* pixels, int width, int height, HWND owner, const RECT& r) const
{
    if (picture_) {
        // Drawn through a premultiplied view of the pixels, so the picture's alpha stays.
        Gdiplus::Bitmap target(width, height, width * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(pixels));
        Gdiplus::Graphics graphics(&target);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        Gdiplus::ImageAttributes clamp;
        clamp.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        graphics.DrawImage(picture_.get(), Gdiplus::Rect(0, 0, width, height), 0, 0,
                           static_cast<INT>(picture_->GetWidth()), static_cast<INT>(picture_->GetHeight()),
                           Gdiplus::UnitPixel, &clamp);
    } else {
        BuildShadowBitmap(pixels, owner, r);
    }
}

void CShadowWindow::Redraw(HWND owner)
{
    ShadowProcessState& p = Process();
    if (!p.update || !shadow_ || !IsWindow(owner))
        return;
    RECT r;
    GetWindowRect(owner, &r);
    int width = (r.right - r.left) + 2 * size_;
    int height = (r.bottom - r.top) + 2 * size_;
    if (width <= 0 || height <= 0)
        return;
    DibCanvas canvas(width, height);
    if (!canvas.Valid())
        return;
    std::fill(canvas.Bits(), canvas.Bits() + static_cast<size_t>(width) * height, 0u);
    Paint(canvas.Bits(), width, height, owner, r);
    POINT destination = {r.left + xOffset_ - size_, r.top + yOffset_ - size_};
    SIZE extent = {width, height};
    POINT source = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    MoveWindow(shadow_, destination.x, destination.y, width, height, FALSE);
    p.update(shadow_, nullptr, &destination, &extent, canvas.Dc(), &source, 0, &blend, ULW_ALPHA);
}

void CShadowWindow::BuildShadowBitmap(uint32_t* pixels, HWND owner, const RECT& r) const
{
    const int ownerWidth = r.right - r.left;
    const int ownerHeight = r.bottom - r.top;
    const int width = ownerWidth + 2 * size_;
    const int height = ownerHeight + 2 * size_;

    // The owner's shape as one span per row (left, right inclusive; left > right: empty).
    struct Region {
        HRGN h = CreateRectRgn(0, 0, 0, 0);
        ~Region() { DeleteObject(h); }
    } owned;
    HRGN region = owned.h;
    bool hasRegion = region && GetWindowRgn(owner, region) != ERROR;
    std::vector<int> left(height, 0), right(height, -1);
    std::vector<int> ownerFirst(ownerHeight, 0), ownerLast(ownerHeight, -1);
    for (int y = 0; y < ownerHeight; ++y) {
        int first = 0, last = ownerWidth - 1;
        if (hasRegion) {
            while (first < ownerWidth && !PtInRegion(region, first, y))
                ++first;
            while (last >= first && !PtInRegion(region, last, y))
                --last;
        }
        ownerFirst[y] = first;
        ownerLast[y] = last;
        left[y + size_] = first + size_;
        right[y + size_] = last + size_;
    }

    // Erosion: shrink by one pixel per step while the soft border is wider than the shadow.
    for (int step = 0; step < sharpness_ - size_; ++step) {
        std::vector<int> l = left, rt = right;
        for (int y = 0; y < height; ++y) {
            int maxLeft = left[y], minRight = right[y];
            for (int n = y - 1; n <= y + 1; n += 2) {
                if (n < 0 || n >= height || left[n] > right[n]) {
                    maxLeft = width;
                    minRight = -1;
                } else {
                    maxLeft = std::max(maxLeft, left[n]);
                    minRight = std::min(minRight, right[n]);
                }
            }
            l[y] = maxLeft + 1;
            rt[y] = minRight - 1;
        }
        left = l;
        right = rt;
    }

    // The soft kernel.
    const int k = std::max<int>(size_, sharpness_);
    const int kernelSide = 2 * k + 1;
    const double f = size_ > sharpness_ ? size_ - sharpness_ : 0;
    std::vector<uint32_t> kernel(static_cast<size_t>(kernelSide) * kernelSide, 0);
    for (int dy = -k; dy <= k; ++dy) {
        for (int dx = -k; dx <= k; ++dx) {
            double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            double alpha = 0;
            if (d < f)
                alpha = darkness_;
            else if (d <= k)
                alpha = (1.0 - (d - f) / (sharpness_ + 1)) * darkness_;
            alpha = std::max(0.0, std::min(255.0, alpha));
            kernel[static_cast<size_t>(dy + k) * kernelSide + (dx + k)] =
                Premultiplied(color_, static_cast<unsigned>(alpha));
        }
    }

    auto merge = [&](int cx, int cy) {
        for (int dy = -k; dy <= k; ++dy) {
            int y = cy + dy;
            if (y < 0 || y >= height)
                continue;
            for (int dx = -k; dx <= k; ++dx) {
                int x = cx + dx;
                if (x < 0 || x >= width)
                    continue;
                uint32_t value = kernel[static_cast<size_t>(dy + k) * kernelSide + (dx + k)];
                uint32_t& target = pixels[static_cast<size_t>(y) * width + x];
                target = std::max(target, value);
            }
        }
    };
    // Dilation at the border of the eroded shape (every pixel whose row span ends there or
    // whose neighbouring rows do not cover it).
    for (int y = 0; y < height; ++y) {
        if (left[y] > right[y])
            continue;
        for (int x = left[y]; x <= right[y]; ++x) {
            bool border = x == left[y] || x == right[y];
            for (int n = y - 1; n <= y + 1 && !border; n += 2)
                border = n < 0 || n >= height || x < left[n] || x > right[n];
            if (border)
                merge(x, y);
        }
    }

    // Fill the inside with the solid shadow, leaving out what the owner covers.
    const uint32_t solid = Premultiplied(color_, darkness_);
    for (int y = 0; y < height; ++y) {
        if (left[y] > right[y])
            continue;
        // The owner's own row at this height of the shadow, and its columns there.
        int ownerRow = y - size_ + yOffset_;
        int coverLeft = 1, coverRight = 0;
        if (ownerRow >= 0 && ownerRow < ownerHeight) {
            coverLeft = ownerFirst[ownerRow] + size_ - xOffset_;
            coverRight = ownerLast[ownerRow] + size_ - xOffset_;
        }
        for (int x = std::max(0, left[y]); x <= std::min(width - 1, right[y]); ++x)
            pixels[static_cast<size_t>(y) * width + x] = (x >= coverLeft && x <= coverRight) ? 0u : solid;
    }
}

void CShadowWindow::Reposition(HWND owner)
{
    RECT r;
    GetWindowRect(owner, &r);
    SetWindowPos(shadow_, nullptr, r.left + xOffset_ - size_, r.top + yOffset_ - size_, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}

LRESULT CALLBACK CShadowWindow::OwnerWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ShadowProcessState& p = Process();
    auto found = p.owners.find(hwnd);
    if (found == p.owners.end())
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    CShadowWindow* self = found->second;
    WNDPROC old = self->ownerProc_;
    const bool active = (self->state_ & kEnabled) && !(self->state_ & kDisabled);

    switch (msg) {
    case WM_MOVE:
        if (self->IsShown())
            self->Reposition(hwnd);
        break;
    case WM_SIZE:
        if (active) {
            if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXIMIZED) {
                ShowWindow(self->shadow_, SW_HIDE);
                self->state_ &= ~kShown;
            } else if (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) {
                self->state_ |= kOwnerVisible;
                WORD w = LOWORD(lParam), h = HIWORD(lParam);
                if (!(self->state_ & kShown)) {
                    self->state_ |= kShown;
                    self->Redraw(hwnd);
                    ShowWindow(self->shadow_, SW_SHOWNA);
                    self->redrawPending_ = true;
                } else if (w <= self->lastWidth_ && h <= self->lastHeight_) {
                    self->Redraw(hwnd);
                } else {
                    self->redrawPending_ = true;
                }
            }
            self->lastWidth_ = LOWORD(lParam);
            self->lastHeight_ = HIWORD(lParam);
        }
        break;
    case WM_PAINT:
        if (self->redrawPending_) {
            self->Redraw(hwnd);
            self->redrawPending_ = false;
        }
        break;
    case WM_SHOWWINDOW:
        if (active) {
            LRESULT result = CallWindowProcW(old, hwnd, msg, wParam, lParam);
            if (wParam) {
                self->redrawPending_ = true;
                self->SyncVisibility(hwnd, true);
            } else {
                ShowWindow(self->shadow_, SW_HIDE);
                self->state_ &= ~(kShown | kOwnerVisible);
            }
            return result;
        }
        break;
    case WM_EXITSIZEMOVE:
        if (self->IsShown())
            self->Redraw(hwnd);
        break;
    case WM_DWMCOMPOSITIONCHANGED:
        self->state_ &= ~kDisabled;
        self->SyncVisibility(hwnd);
        break;
    case WM_DESTROY:
        if (self->shadow_) {
            DestroyWindow(self->shadow_);
            self->shadow_ = nullptr;
        }
        break;
    case WM_NCDESTROY: p.owners.erase(hwnd); break;
    default: break;
    }
    return CallWindowProcW(old, hwnd, msg, wParam, lParam);
}

}  // namespace KovraLib
