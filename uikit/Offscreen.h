#pragma once
// Off-screen mode: a paint manager without a window, painting into a 32-bit memory
// bitmap. The same control tree, layout, input handling (messages fed by hand),
// notifications, option groups, combo model and painting run as in a real window, with
// no display at all. Used for tests, benchmarks and pictures of windows.
//
//   uikit::COffscreenWindow view(400, 300);
//   view.Manager().AddFont(L"Tahoma", 12);
//   view.Attach(root);                 // the manager owns the tree
//   view.Render();                     // lays out and paints everything
//   view.Click(20, 30);                // button down and up at a client point
//   DWORD rgb = view.Pixel(20, 30);    // 0x00RRGGBB
#include "uikit/UIManager.h"

#include <string>

namespace uikit {

class CControlUI;

// A top-down 32-bit DIB section selected into a memory DC.
class COffscreenCanvas {
public:
    COffscreenCanvas(int cx, int cy);
    ~COffscreenCanvas();
    COffscreenCanvas(const COffscreenCanvas&) = delete;
    COffscreenCanvas& operator=(const COffscreenCanvas&) = delete;

    HDC GetDC() const { return m_hdc; }
    int GetWidth() const { return m_cx; }
    int GetHeight() const { return m_cy; }
    // The pixel as 0x00RRGGBB (0 outside the canvas).
    DWORD GetPixel(int x, int y) const;
    // The raw pixels (BGRA, top-down rows of GetWidth() entries).
    const DWORD* GetBits() const { return m_bits; }
    void Fill(DWORD rgb);
    // Writes a PNG file (GDI+ must be running). False on failure.
    bool SavePng(const std::wstring& path) const;

private:
    int m_cx = 0;
    int m_cy = 0;
    HDC m_hdc = nullptr;
    HBITMAP m_hbmp = nullptr;
    HGDIOBJ m_old = nullptr;
    DWORD* m_bits = nullptr;
};

class COffscreenWindow {
public:
    COffscreenWindow(int cx, int cy);
    ~COffscreenWindow();
    COffscreenWindow(const COffscreenWindow&) = delete;
    COffscreenWindow& operator=(const COffscreenWindow&) = delete;

    CPaintManagerUI& Manager() { return m_manager; }
    COffscreenCanvas& Canvas() { return *m_canvas; }
    // Makes `root` the tree (owned by the manager from now on).
    bool Attach(CControlUI* root);
    // New client size (the canvas is replaced, the tree laid out again).
    void Resize(int cx, int cy);

    // Lays out and paints the whole client area.
    void Render();
    // Paints only what was invalidated since the last paint; returns that rectangle.
    RECT RenderInvalid();
    DWORD Pixel(int x, int y) const { return m_canvas->GetPixel(x, y); }

    // Input as window messages at client points.
    void MouseMove(int x, int y, WPARAM keys = 0);
    void MouseLeave();
    void LButtonDown(int x, int y);
    void LButtonUp(int x, int y);
    void Click(int x, int y);
    void DoubleClick(int x, int y);
    void RButtonDown(int x, int y);
    // delta in WHEEL_DELTA units (positive: away from the user).
    void Wheel(int x, int y, int delta);
    void KeyDown(UINT vk);
    void KeyUp(UINT vk);
    void Char(wchar_t ch);
    LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    CPaintManagerUI m_manager;
    COffscreenCanvas* m_canvas = nullptr;
};

}  // namespace uikit
