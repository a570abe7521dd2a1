/*
 * Paints a control tree into a memory bitmap and drives it with input fed by hand. Input calls
 * pack their values as the matching window message and pass it through Send to the paint manager's
 * handler, so its effects are done when the call returns. Painting runs from the manager into the
 * canvas's DC, and the pixels are then read straight from the bitmap's memory.
 */
#include "uikit/Offscreen.h"

#include "uikit/UIControl.h"
#include "uikit/UIRender.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <vector>

namespace uikit {
namespace {

bool FindPngEncoder(CLSID& clsid)
{
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
        return false;
    // The size is in bytes and includes the strings stored behind the structs, so count entries
    // alone would be too small a buffer.
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

LPARAM PointParam(int x, int y)
{
    // Going through short and WORD keeps the sign of points left of or above the client area: (-5,
    // 10) packs as 0x000AFFFB, whose low word reads back as -5.
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

}  // namespace

COffscreenCanvas::COffscreenCanvas(int cx, int cy) : m_cx(std::max(1, cx)), m_cy(std::max(1, cy))
{
    void* bits = nullptr;
    m_hbmp = CRenderEngine::CreateDib32(m_cx, m_cy, &bits);
    m_bits = static_cast<DWORD*>(bits);
    m_hdc = CreateCompatibleDC(nullptr);
    if (m_hbmp)
        m_old = SelectObject(m_hdc, m_hbmp);
    Fill(0xFFFFFF);
}

COffscreenCanvas::~COffscreenCanvas()
{
    if (m_hdc) {
        // A bitmap can't be deleted while it is selected into a DC, so the old one goes back
        // first.
        if (m_old)
            SelectObject(m_hdc, m_old);
        DeleteDC(m_hdc);
    }
    if (m_hbmp)
        DeleteObject(m_hbmp);
}

DWORD COffscreenCanvas::GetPixel(int x, int y) const
{
    if (!m_bits || x < 0 || y < 0 || x >= m_cx || y >= m_cy)
        return 0;
    // GDI batches drawing calls, so without the flush the memory may lack the latest ones. On a
    // canvas 400 wide, (20, 30) is entry 30 * 400 + 20 = 12020.
    GdiFlush();
    return m_bits[static_cast<size_t>(y) * m_cx + x] & 0x00FFFFFF;
}

void COffscreenCanvas::Fill(DWORD rgb)
{
    if (!m_bits)
        return;
    GdiFlush();
    std::fill(m_bits, m_bits + static_cast<size_t>(m_cx) * m_cy, rgb | 0xFF000000);
}

bool COffscreenCanvas::SavePng(const std::wstring& path) const
{
    if (!m_bits)
        return false;
    GdiFlush();
    CLSID png;
    if (!FindPngEncoder(png))
        return false;
    // Opaque copy: GDI leaves the alpha bytes of what it drew at 0.
    std::vector<DWORD> pixels(m_bits, m_bits + static_cast<size_t>(m_cx) * m_cy);
    for (DWORD& p : pixels)
        p |= 0xFF000000;
    // The bitmap uses the pixel buffer in place, so the vector must outlive it; declared earlier,
    // it is destroyed later.
    Gdiplus::Bitmap bitmap(m_cx, m_cy, m_cx * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels.data()));
    return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

COffscreenWindow::COffscreenWindow(int cx, int cy) : m_canvas(new COffscreenCanvas(cx, cy))
{
    m_manager.InitOffscreen(cx, cy);
}

COffscreenWindow::~COffscreenWindow()
{
    delete m_canvas;
}

bool COffscreenWindow::Attach(CControlUI* root)
{
    return m_manager.AttachDialog(root);
}

void COffscreenWindow::Resize(int cx, int cy)
{
    // References and DCs taken from the old canvas end here.
    delete m_canvas;
    m_canvas = new COffscreenCanvas(cx, cy);
    m_manager.SetOffscreenSize(cx, cy);
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
}

void COffscreenWindow::Render()
{
    const SIZE client = m_manager.GetClientSize();
    m_manager.Render(m_canvas->GetDC(), MakeRect(0, 0, client.cx, client.cy));
}

RECT COffscreenWindow::RenderInvalid()
{
    return m_manager.RenderInvalid(m_canvas->GetDC());
}

LRESULT COffscreenWindow::Send(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    m_manager.MessageHandler(msg, wParam, lParam, result);
    return result;
}

void COffscreenWindow::MouseMove(int x, int y, WPARAM keys)
{
    Send(WM_MOUSEMOVE, keys, PointParam(x, y));
}
void COffscreenWindow::MouseLeave()
{
    Send(WM_MOUSELEAVE, 0, 0);
}
void COffscreenWindow::LButtonDown(int x, int y)
{
    Send(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(x, y));
}
void COffscreenWindow::LButtonUp(int x, int y)
{
    Send(WM_LBUTTONUP, 0, PointParam(x, y));
}

void COffscreenWindow::Click(int x, int y)
{
    // The move comes first so that the control under the point is hot before the press.
    MouseMove(x, y);
    LButtonDown(x, y);
    LButtonUp(x, y);
}

void COffscreenWindow::DoubleClick(int x, int y)
{
    Click(x, y);
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(x, y));
    LButtonUp(x, y);
}

void COffscreenWindow::RButtonDown(int x, int y)
{
    Send(WM_RBUTTONDOWN, MK_RBUTTON, PointParam(x, y));
}

// The delta travels as a signed 16-bit value in the high word of wParam: -120 becomes 0xFF88.
void COffscreenWindow::Wheel(int x, int y, int delta)
{
    // Off screen the wheel's point is already a client point.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))), PointParam(x, y));
}

void COffscreenWindow::KeyDown(UINT vk)
{
    Send(WM_KEYDOWN, vk, 1);
}
void COffscreenWindow::KeyUp(UINT vk)
{
    // Bits 30 and 31 say that the key was down and is being released; the low word is a repeat
    // count of 1.
    Send(WM_KEYUP, vk, 0xC0000001);
}
void COffscreenWindow::Char(wchar_t ch)
{
    Send(WM_CHAR, ch, 1);
}

}  // namespace uikit
