#pragma once
// Drawing: colours (ARGB, alpha blended), lines and borders, text (DrawText flags),
// images by description, and clipping.
//
// Image descriptions: either a bare picture name ("UI\logo.png") or attributes
//   file='UI\edit.png' source='0,0,15,46' dest='0,7,16,23' corner='10,10,10,10'
//   file  picture name (see CPaintManagerUI::LoadResourceBytes for where it is read)
//   source  the part of the picture to use (left, top, right, bottom)
//   dest    where in the control it goes (relative to the control's top-left corner)
//   corner  nine-slice: these borders keep their size, the middle stretches
//   fade    0..255 opacity; hole='true' leaves the middle of a nine-slice out
// Blanks around names, '=' and values are allowed; values are quoted with ' or ".
// An empty or blank description means "no image". A malformed description, a missing
// picture or one that does not decode draws nothing.
#include "uikit/UIDefine.h"

#include <memory>
#include <string>
#include <vector>

namespace Gdiplus {
class Bitmap;
}

namespace uikit {

class CPaintManagerUI;

// One parsed image description.
struct TDrawInfo {
    bool valid = false;  // false: blank or malformed, draws nothing
    std::wstring sFile;
    RECT rcSource{0, 0, 0, 0};
    RECT rcDest{0, 0, 0, 0};
    RECT rcCorner{0, 0, 0, 0};
    bool hasSource = false;
    bool hasDest = false;
    BYTE uFade = 255;
    bool bHole = false;
};

// Parses a description (see above).
TDrawInfo ParseImageDescription(const std::wstring& description);

// A decoded picture: premultiplied 32-bit pixels in a DIB section.
struct TImageInfo {
    HBITMAP hBitmap = nullptr;
    int nWidth = 0;
    int nHeight = 0;
    bool bAlpha = false;  // some pixel is not opaque
};

class CRenderEngine {
public:
    // A top-down 32-bit DIB section of cx x cy pixels (bits: its pixels); nullptr on failure.
    static HBITMAP CreateDib32(int cx, int cy, void** bits);

    // Fills a rectangle with an ARGB colour (alpha 0: nothing; below 255: blended).
    static void DrawColor(HDC hDC, const RECT& rc, DWORD argb);
    static void DrawLine(HDC hDC, const RECT& rc, int size, DWORD argb, int penStyle = PS_SOLID);
    // Outline of a rectangle, `size` pixels inside its edges.
    static void DrawRect(HDC hDC, const RECT& rc, int size, DWORD argb);
    // Anti-aliased rounded outline and fill (radii cx, cy).
    static void DrawRoundRect(HDC hDC, const RECT& rc, int size, SIZE round, DWORD argb);
    static void FillRoundRect(HDC hDC, const RECT& rc, SIZE round, DWORD argb);

    // Text with DrawText flags in the manager's font `font` (-1: default). With DT_CALCRECT
    // the rectangle is set to the size the text needs and nothing is drawn.
    static void DrawText(HDC hDC, CPaintManagerUI* manager, RECT& rc, const std::wstring& text, DWORD argb, int font,
                         UINT style);
    // Text with markup: the tags in braces ({b}, {/b}, {c #FF0000}, ...) are dropped and
    // {n} breaks the line.
    static void DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc, const std::wstring& text, DWORD argb,
                             int font, UINT style);
    // Anti-aliased (GDI+) text.
    static void DrawTextAntialiased(HDC hDC, CPaintManagerUI* manager, const RECT& rc, const std::wstring& text,
                                    DWORD argb, int font, UINT style);
    // Size of a text in a font (one line unless `style` has DT_WORDBREAK; then `width`
    // limits the lines).
    static SIZE GetTextSize(HDC hDC, CPaintManagerUI* manager, const std::wstring& text, int font, UINT style,
                            int width = 0);

    // Draws an image description into rcItem, clipped to rcPaint. `modify` is a second
    // description whose attributes override the first (e.g. "dest='0,0,10,10'").
    // False when nothing was drawn.
    static bool DrawImage(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                          const std::wstring& description, const std::wstring& modify = std::wstring());
    // Draws part of a decoded picture (nine-slice with `corner`).
    static void DrawImage(HDC hDC, const TImageInfo& image, const RECT& rcDest, const RECT& rcPaint,
                          const RECT& rcSource, const RECT& rcCorner, BYTE fade = 255, bool hole = false);
    // Draws a GDI+ bitmap stretched over a rectangle.
    static void DrawBitmap(HDC hDC, Gdiplus::Bitmap* bitmap, const RECT& rcDest, const RECT& rcPaint);

    // The decoded picture of a name (cached); nullptr when it cannot be read or decoded.
    static const TImageInfo* GetImage(const std::wstring& file);
    // A new GDI+ bitmap of a picture of the skin archive (or of a file); nullptr when it
    // cannot be read or decoded. The caller owns it.
    static std::unique_ptr<Gdiplus::Bitmap> LoadGdiplusBitmap(const std::wstring& file);
};

// Restricts drawing to a rectangle (or a rounded rectangle) while it lives.
class CRenderClip {
public:
    CRenderClip(HDC hDC, const RECT& rc);
    CRenderClip(HDC hDC, const RECT& rc, SIZE round);
    ~CRenderClip();
    CRenderClip(const CRenderClip&) = delete;
    CRenderClip& operator=(const CRenderClip&) = delete;

private:
    HDC m_hDC;
    HRGN m_hOldRgn = nullptr;
    bool m_hadRgn = false;
};

}  // namespace uikit
