/*
 * Paints colours, outlines, text and pictures onto a device context, with GDI for plain work and
 * GDI+ for smooth edges and scaling. A picture goes from a description string through the resource
 * store to a parsed record and a decoded bitmap, is cut into as many as nine parts, and ends in
 * BlitPart. Blended fills and pictures share one memory DC per thread, so whoever selects a bitmap
 * into it must put the old one back before returning. The GDI+ paths need GDI+ to be started
 * beforehand.
 */
#include "uikit/UIRender.h"

#include "uikit/ResourceStore.h"
#include "uikit/UIManager.h"

#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <algorithm>

namespace uikit {
namespace {

// COLORREF keeps red in the low byte while ARGB keeps blue there: 0xFF112233 becomes 0x00332211,
// and the alpha is dropped.
COLORREF ToColorRef(DWORD argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

bool Intersects(const RECT& a, const RECT& b)
{
    RECT tmp;
    return IntersectRect(&tmp, &a, &b) != FALSE;
}

// A memory DC kept per thread for blitting pictures and the one-pixel colour source.
struct ScratchDC {
    HDC dc = nullptr;
    HBITMAP pixel = nullptr;
    DWORD* pixelBits = nullptr;
    ScratchDC()
    {
        dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        pixel = CRenderEngine::CreateDib32(1, 1, &bits);
        pixelBits = static_cast<DWORD*>(bits);
    }
    ~ScratchDC()
    {
        if (dc)
            DeleteDC(dc);
        if (pixel)
            DeleteObject(pixel);
    }
};

// Made on a thread's first call and destroyed when that thread ends. Threads do not share the DC,
// so no lock is needed.
ScratchDC& Scratch()
{
    thread_local ScratchDC scratch;
    return scratch;
}

// Blits one part of a picture (selected into `src`) into a destination rectangle.
void BlitPart(HDC hDC, HDC src, const TImageInfo& image, const RECT& dst, const RECT& srcRc, BYTE fade,
              const RECT& rcPaint)
{
    const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    const int sw = srcRc.right - srcRc.left, sh = srcRc.bottom - srcRc.top;
    // Nine-slice parts can come out empty. They end here, before StretchBlt could take a negative
    // size as a request to mirror.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    // rcPaint decides only whether the part is drawn at all; a part that overlaps it is drawn
    // whole, and the clip region of the DC does any cutting.
    if (!Intersects(dst, rcPaint))
        return;
    // The fade scales the whole picture, while AC_SRC_ALPHA adds the alpha of each pixel and
    // relies on premultiplied colours. An opaque picture with fade 128 is blended by the fade
    // alone.
    if (image.bAlpha || fade < 255) {
        BLENDFUNCTION bf{AC_SRC_OVER, 0, fade, static_cast<BYTE>(image.bAlpha ? AC_SRC_ALPHA : 0)};
        AlphaBlend(hDC, dst.left, dst.top, dw, dh, src, srcRc.left, srcRc.top, sw, sh, bf);
    } else if (dw == sw && dh == sh) {
        BitBlt(hDC, dst.left, dst.top, dw, dh, src, srcRc.left, srcRc.top, SRCCOPY);
    } else {
        // The default stretch mode merges dropped pixels into the kept ones and spoils colours
        // when shrinking; COLORONCOLOR simply drops them.
        const int oldMode = SetStretchBltMode(hDC, COLORONCOLOR);
        StretchBlt(hDC, dst.left, dst.top, dw, dh, src, srcRc.left, srcRc.top, sw, sh, SRCCOPY);
        SetStretchBltMode(hDC, oldMode);
    }
}

Gdiplus::Color ToGdiplusColor(DWORD argb)
{
    return Gdiplus::Color(static_cast<BYTE>(argb >> 24), static_cast<BYTE>(argb >> 16), static_cast<BYTE>(argb >> 8),
                          static_cast<BYTE>(argb));
}

// Builds the outline clockwise from the top-left corner as four quarter arcs, which GDI+ joins
// with straight lines. `round` is the full width and height of the corner ellipse, so 10 x 10
// rounds off 5 pixels each way.
void AddRoundRect(Gdiplus::GraphicsPath& path, Gdiplus::RectF r, SIZE round)
{
    // Capping at the rectangle keeps opposite arcs from crossing: 40 x 40 in a 30 x 20 rectangle
    // becomes 30 x 20, a plain ellipse.
    const float dx = std::min<float>(static_cast<float>(round.cx), r.Width);
    const float dy = std::min<float>(static_cast<float>(round.cy), r.Height);
    if (dx <= 0 || dy <= 0) {
        path.AddRectangle(r);
        return;
    }
    path.AddArc(r.X, r.Y, dx, dy, 180, 90);
    path.AddArc(r.X + r.Width - dx, r.Y, dx, dy, 270, 90);
    path.AddArc(r.X + r.Width - dx, r.Y + r.Height - dy, dx, dy, 0, 90);
    path.AddArc(r.X, r.Y + r.Height - dy, dx, dy, 90, 90);
    path.CloseFigure();
}

// Copies the text without its brace tags in one pass: "a{b}c{/b}{n}d" gives "ac", a line break and
// "d".
std::wstring StripMarkup(const std::wstring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'{') {
            const size_t close = text.find(L'}', i);
            // A brace that is never closed is ordinary text and is kept.
            if (close != std::wstring::npos) {
                if (close == i + 2 && text[i + 1] == L'n')
                    out.push_back(L'\n');
                i = close;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

// On success the caller owns the bitmap and frees it with DeleteObject, which also ends the life
// of the memory behind `bits`.
HBITMAP CRenderEngine::CreateDib32(int cx, int cy, void** bits)
{
    *bits = nullptr;
    if (cx <= 0 || cy <= 0)
        return nullptr;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    // A negative height makes the rows run from top to bottom in memory.
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, bits, nullptr, 0);
    if (!bitmap)
        *bits = nullptr;
    return bitmap;
}

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD argb)
{
    const BYTE alpha = static_cast<BYTE>(argb >> 24);
    if (alpha == 0 || rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    if (alpha == 0xFF) {
        // ExtTextOut with ETO_OPAQUE and no text fills the rectangle with the background colour,
        // so no brush has to be created and deleted.
        const COLORREF old = SetBkColor(hDC, ToColorRef(argb));
        ExtTextOutW(hDC, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
        SetBkColor(hDC, old);
        return;
    }
    // AlphaBlend expects colours already multiplied by alpha. For 0x80FF0000 alpha is 128, red
    // becomes 255 * 128 / 255 = 128, and the stored pixel is 0x80800000.
    ScratchDC& scratch = Scratch();
    if (!scratch.pixel)
        return;
    // Premultiplied one-pixel source.
    const DWORD r = ((argb >> 16) & 0xFF) * alpha / 255, g = ((argb >> 8) & 0xFF) * alpha / 255,
                b = (argb & 0xFF) * alpha / 255;
    *scratch.pixelBits = (static_cast<DWORD>(alpha) << 24) | (r << 16) | (g << 8) | b;
    GdiFlush();
    HGDIOBJ old = SelectObject(scratch.dc, scratch.pixel);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(hDC, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, scratch.dc, 0, 0, 1, 1, bf);
    SelectObject(scratch.dc, old);
}

void CRenderEngine::DrawLine(HDC hDC, const RECT& rc, int size, DWORD argb, int penStyle)
{
    if ((argb >> 24) == 0 || size <= 0)
        return;
    LOGBRUSH lb{BS_SOLID, ToColorRef(argb), 0};
    // A cosmetic pen could only be one pixel wide; a geometric one honours `size` together with
    // the dash style.
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | static_cast<DWORD>(penStyle), static_cast<DWORD>(size), &lb, 0, nullptr);
    if (!pen)
        return;
    HGDIOBJ old = SelectObject(hDC, pen);
    POINT pt;
    MoveToEx(hDC, rc.left, rc.top, &pt);
    LineTo(hDC, rc.right, rc.bottom);
    SelectObject(hDC, old);
    DeleteObject(pen);
}

// Paints four strips with DrawColor, so a translucent colour blends. The side strips lie between
// the top and bottom ones: a 10 x 10 rectangle with size 2 gets two strips of 10 x 2 and two of 2
// x 6.
void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int size, DWORD argb)
{
    if (size <= 0)
        return;
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0)
        return;
    const int s = std::min(size, std::min(w, h));
    DrawColor(hDC, MakeRect(rc.left, rc.top, rc.right, rc.top + s), argb);
    DrawColor(hDC, MakeRect(rc.left, rc.bottom - s, rc.right, rc.bottom), argb);
    DrawColor(hDC, MakeRect(rc.left, rc.top + s, rc.left + s, rc.bottom - s), argb);
    DrawColor(hDC, MakeRect(rc.right - s, rc.top + s, rc.right, rc.bottom - s), argb);
}

void CRenderEngine::DrawRoundRect(HDC hDC, const RECT& rc, int size, SIZE round, DWORD argb)
{
    if (size <= 0 || (argb >> 24) == 0 || rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    Gdiplus::Graphics g(hDC);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::Pen pen(ToGdiplusColor(argb), static_cast<Gdiplus::REAL>(size));
    // GDI+ centres the pen on the path, so the path moves in by half the width. For a rectangle
    // from 0 to 100 and size 2 it runs from 1 to 99, and the stroke covers 0 to 100.
    const float half = size / 2.0f;
    Gdiplus::GraphicsPath path;
    AddRoundRect(path,
                 Gdiplus::RectF(rc.left + half, rc.top + half, rc.right - rc.left - size * 1.0f,
                                rc.bottom - rc.top - size * 1.0f),
                 round);
    g.DrawPath(&pen, &path);
}

void CRenderEngine::FillRoundRect(HDC hDC, const RECT& rc, SIZE round, DWORD argb)
{
    if ((argb >> 24) == 0 || rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    Gdiplus::Graphics g(hDC);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::SolidBrush brush(ToGdiplusColor(argb));
    Gdiplus::GraphicsPath path;
    AddRoundRect(path, Gdiplus::RectF(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top), round);
    g.FillPath(&brush, &path);
}

// Sets font, background mode and colour around one DrawTextW call and then restores them. Only the
// RGB part of argb counts, as GDI text has no alpha. DT_NOPREFIX is added so that '&' shows as
// itself.
void CRenderEngine::DrawText(HDC hDC, CPaintManagerUI* manager, RECT& rc, const std::wstring& text, DWORD argb,
                             int font, UINT style)
{
    if (text.empty() && (style & DT_CALCRECT) == 0)
        return;
    HFONT hFont = manager ? manager->GetFont(font) : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HGDIOBJ oldFont = SelectObject(hDC, hFont);
    const int oldMode = SetBkMode(hDC, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(hDC, ToColorRef(argb));
    ::DrawTextW(hDC, text.c_str(), static_cast<int>(text.size()), &rc, style | DT_NOPREFIX);
    SetTextColor(hDC, oldColor);
    SetBkMode(hDC, oldMode);
    SelectObject(hDC, oldFont);
}

void CRenderEngine::DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc, const std::wstring& text, DWORD argb,
                                 int font, UINT style)
{
    const std::wstring plain = StripMarkup(text);
    // DT_SINGLELINE makes DrawTextW ignore line breaks, so it is dropped once {n} has put one in.
    if (plain.find(L'\n') != std::wstring::npos)
        style &= ~static_cast<UINT>(DT_SINGLELINE);
    DrawText(hDC, manager, rc, plain, argb, font, style);
}

// Translates the DrawText flags into a GDI+ string format; only those tested below have an effect.
// DT_LEFT and DT_TOP are zero and cannot be tested, so they are the fallback.
void CRenderEngine::DrawTextAntialiased(HDC hDC, CPaintManagerUI* manager, const RECT& rc, const std::wstring& text,
                                        DWORD argb, int font, UINT style)
{
    if (text.empty() || rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    HFONT hFont = manager ? manager->GetFont(font) : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    Gdiplus::Graphics g(hDC);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    Gdiplus::Font gfont(hDC, hFont);
    // GDI+ does not accept every GDI font, bitmap fonts for one; nothing is drawn then.
    if (gfont.GetLastStatus() != Gdiplus::Ok)
        return;
    Gdiplus::StringFormat format;
    format.SetAlignment((style & DT_CENTER)  ? Gdiplus::StringAlignmentCenter
                        : (style & DT_RIGHT) ? Gdiplus::StringAlignmentFar
                                             : Gdiplus::StringAlignmentNear);
    format.SetLineAlignment((style & DT_VCENTER)  ? Gdiplus::StringAlignmentCenter
                            : (style & DT_BOTTOM) ? Gdiplus::StringAlignmentFar
                                                  : Gdiplus::StringAlignmentNear);
    int flags = 0;
    if (style & DT_SINGLELINE)
        flags |= Gdiplus::StringFormatFlagsNoWrap;
    format.SetFormatFlags(flags);
    if (style & DT_END_ELLIPSIS)
        format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    Gdiplus::SolidBrush brush(ToGdiplusColor(argb | 0xFF000000));
    Gdiplus::RectF box(static_cast<Gdiplus::REAL>(rc.left), static_cast<Gdiplus::REAL>(rc.top),
                       static_cast<Gdiplus::REAL>(rc.right - rc.left), static_cast<Gdiplus::REAL>(rc.bottom - rc.top));
    g.DrawString(text.c_str(), static_cast<INT>(text.size()), &gfont, box, &format, &brush);
}

// Measures by running DrawText with DT_CALCRECT, so the size agrees with what that method draws.
// Empty text gives 0 x 0, not the height of a line.
SIZE CRenderEngine::GetTextSize(HDC hDC, CPaintManagerUI* manager, const std::wstring& text, int font, UINT style,
                                int width)
{
    SIZE size{0, 0};
    if (text.empty())
        return size;
    HDC dc = hDC ? hDC : (manager ? manager->GetPaintDC() : nullptr);
    bool ownDc = false;
    if (!dc) {
        dc = CreateCompatibleDC(nullptr);
        ownDc = true;
    }
    // DrawTextW breaks lines at the right edge of this rectangle. With DT_WORDBREAK and width 200
    // that is 200; otherwise 0x7FFF leaves room for a long line.
    RECT rc{0, 0, (style & DT_WORDBREAK) && width > 0 ? width : 0x7FFF, 0};
    UINT calc =
        (style & ~static_cast<UINT>(DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS | DT_VCENTER | DT_BOTTOM)) |
        DT_CALCRECT;
    DrawText(dc, manager, rc, text, 0xFF000000, font, calc);
    if (ownDc)
        DeleteDC(dc);
    size.cx = rc.right - rc.left;
    size.cy = rc.bottom - rc.top;
    return size;
}

// Turns strings into rectangles for the other DrawImage: copy the parsed description, lay `modify`
// over it, find the bitmap, then work out target and source.
bool CRenderEngine::DrawImage(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                              const std::wstring& description, const std::wstring& modify)
{
    if (description.empty())
        return false;
    ResourceStore& store = CPaintManagerUI::Resources();
    TDrawInfo info = store.GetDrawInfo(description);
    if (!modify.empty()) {
        const TDrawInfo& extra = store.GetDrawInfo(modify);
        // Without an '=' the modifier is a bare picture name, and that does not replace the file.
        if (!extra.sFile.empty() && extra.valid && modify.find(L'=') != std::wstring::npos)
            info.sFile = extra.sFile;
        if (extra.hasSource) {
            info.rcSource = extra.rcSource;
            info.hasSource = true;
        }
        if (extra.hasDest) {
            info.rcDest = extra.rcDest;
            info.hasDest = true;
        }
        // Zero borders and a fade of 255 count as not given, so a modifier cannot use them to undo
        // values of the first description.
        if (extra.rcCorner.left || extra.rcCorner.top || extra.rcCorner.right || extra.rcCorner.bottom)
            info.rcCorner = extra.rcCorner;
        if (extra.uFade != 255)
            info.uFade = extra.uFade;
    }
    if (!info.valid)
        return false;
    const TImageInfo* image = store.GetImage(info.sFile);
    if (!image || !image->hBitmap)
        return false;

    // With the control at 100,50,200,80 and dest 0,7,16,23 the target is 100,57,116,73. Right and
    // bottom are capped at the control: were it only 10 wide, the right edge would be 110.
    RECT rcDest = rcItem;
    if (info.hasDest) {
        rcDest.left = rcItem.left + info.rcDest.left;
        rcDest.top = rcItem.top + info.rcDest.top;
        rcDest.right = std::min<LONG>(rcItem.left + info.rcDest.right, rcItem.right);
        rcDest.bottom = std::min<LONG>(rcItem.top + info.rcDest.bottom, rcItem.bottom);
    }
    if (rcDest.right <= rcDest.left || rcDest.bottom <= rcDest.top)
        return false;
    // The source defaults to the whole picture and is cut to its bounds, because AlphaBlend fails
    // when the source reaches outside the bitmap.
    RECT rcSource{0, 0, image->nWidth, image->nHeight};
    if (info.hasSource) {
        rcSource.left = std::max<LONG>(0, info.rcSource.left);
        rcSource.top = std::max<LONG>(0, info.rcSource.top);
        rcSource.right = std::min<LONG>(image->nWidth, info.rcSource.right);
        rcSource.bottom = std::min<LONG>(image->nHeight, info.rcSource.bottom);
        if (rcSource.right <= rcSource.left || rcSource.bottom <= rcSource.top)
            return false;
    }
    RECT clip;
    if (!IntersectRect(&clip, &rcDest, &rcPaint))
        return false;
    DrawImage(hDC, *image, rcDest, rcPaint, rcSource, info.rcCorner, info.uFade, info.bHole);
    return true;
}

void CRenderEngine::DrawImage(HDC hDC, const TImageInfo& image, const RECT& rcDest, const RECT& rcPaint,
                              const RECT& rcSource, const RECT& rcCorner, BYTE fade, bool hole)
{
    if (!image.hBitmap || fade == 0)
        return;
    ScratchDC& scratch = Scratch();
    if (!scratch.dc)
        return;
    HGDIOBJ old = SelectObject(scratch.dc, image.hBitmap);

    const int dw = rcDest.right - rcDest.left, dh = rcDest.bottom - rcDest.top;
    const int sw = rcSource.right - rcSource.left, sh = rcSource.bottom - rcSource.top;
    // Corners larger than the source or the destination shrink to fit.
    int cl = std::min<int>(rcCorner.left, sw), cr = std::min<int>(rcCorner.right, sw - cl);
    int ct = std::min<int>(rcCorner.top, sh), cb = std::min<int>(rcCorner.bottom, sh - ct);
    // The borders are fitted to the source first and then to the destination, left and top before
    // right and bottom. A source 15 wide with borders of 10 gives cl = 10 and cr = 5; a
    // destination 12 wide then gets dl = 10 and dr = 2, so the right corner is squeezed from 5
    // pixels to 2.
    int dl = std::min(cl, dw), dr = std::min(cr, dw - dl);
    int dt = std::min(ct, dh), db = std::min(cb, dh - dt);
    if (cl == 0 && cr == 0 && ct == 0 && cb == 0) {
        BlitPart(hDC, scratch.dc, image, rcDest, rcSource, fade, rcPaint);
    } else {
        const RECT& s = rcSource;
        const RECT& d = rcDest;
        // Middle
        if (!hole)
            BlitPart(hDC, scratch.dc, image, MakeRect(d.left + dl, d.top + dt, d.right - dr, d.bottom - db),
                     MakeRect(s.left + cl, s.top + ct, s.right - cr, s.bottom - cb), fade, rcPaint);
        // Edges
        BlitPart(hDC, scratch.dc, image, MakeRect(d.left + dl, d.top, d.right - dr, d.top + dt),
                 MakeRect(s.left + cl, s.top, s.right - cr, s.top + ct), fade, rcPaint);
        BlitPart(hDC, scratch.dc, image, MakeRect(d.left + dl, d.bottom - db, d.right - dr, d.bottom),
                 MakeRect(s.left + cl, s.bottom - cb, s.right - cr, s.bottom), fade, rcPaint);
        BlitPart(hDC, scratch.dc, image, MakeRect(d.left, d.top + dt, d.left + dl, d.bottom - db),
                 MakeRect(s.left, s.top + ct, s.left + cl, s.bottom - cb), fade, rcPaint);
        BlitPart(hDC, scratch.dc, image, MakeRect(d.right - dr, d.top + dt, d.right, d.bottom - db),
                 MakeRect(s.right - cr, s.top + ct, s.right, s.bottom - cb), fade, rcPaint);
        // Corners
        BlitPart(hDC, scratch.dc, image, MakeRect(d.left, d.top, d.left + dl, d.top + dt),
                 MakeRect(s.left, s.top, s.left + cl, s.top + ct), fade, rcPaint);
        BlitPart(hDC, scratch.dc, image, MakeRect(d.right - dr, d.top, d.right, d.top + dt),
                 MakeRect(s.right - cr, s.top, s.right, s.top + ct), fade, rcPaint);
        BlitPart(hDC, scratch.dc, image, MakeRect(d.left, d.bottom - db, d.left + dl, d.bottom),
                 MakeRect(s.left, s.bottom - cb, s.left + cl, s.bottom), fade, rcPaint);
        BlitPart(hDC, scratch.dc, image, MakeRect(d.right - dr, d.bottom - db, d.right, d.bottom),
                 MakeRect(s.right - cr, s.bottom - cb, s.right, s.bottom), fade, rcPaint);
    }
    // A bitmap can sit in only one DC at a time and cannot be deleted while selected, so the
    // picture is released here.
    SelectObject(scratch.dc, old);
}

void CRenderEngine::DrawBitmap(HDC hDC, Gdiplus::Bitmap* bitmap, const RECT& rcDest, const RECT& rcPaint)
{
    if (!bitmap || rcDest.right <= rcDest.left || rcDest.bottom <= rcDest.top)
        return;
    if (!Intersects(rcDest, rcPaint))
        return;
    Gdiplus::Graphics g(hDC);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.DrawImage(bitmap, Gdiplus::Rect(rcDest.left, rcDest.top, rcDest.right - rcDest.left, rcDest.bottom - rcDest.top));
}

const TImageInfo* CRenderEngine::GetImage(const std::wstring& file)
{
    return CPaintManagerUI::Resources().GetImage(file);
}

std::unique_ptr<Gdiplus::Bitmap> CRenderEngine::LoadGdiplusBitmap(const std::wstring& file)
{
    std::vector<BYTE> bytes;
    if (!CPaintManagerUI::Resources().ReadBytes(file, bytes))
        return nullptr;
    IStream* stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
    if (!stream)
        return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> loaded(Gdiplus::Bitmap::FromStream(stream, FALSE));
    std::unique_ptr<Gdiplus::Bitmap> result;
    // FromStream can return an object even for data it cannot decode, so status and size are
    // checked too.
    if (loaded && loaded->GetLastStatus() == Gdiplus::Ok && loaded->GetWidth() > 0 && loaded->GetHeight() > 0) {
        // A copy that no longer needs the stream.
        result.reset(loaded->Clone(0, 0, static_cast<INT>(loaded->GetWidth()), static_cast<INT>(loaded->GetHeight()),
                                   PixelFormat32bppARGB));
        if (result && result->GetLastStatus() != Gdiplus::Ok)
            result.reset();
    }
    // The decoded bitmap goes before the stream it was read from.
    loaded.reset();
    stream->Release();
    return result;
}

// Saves the current clip region and then narrows it. Since the clip can only shrink, these objects
// nest, but they must end in reverse order, as each destructor restores what its constructor
// found.
CRenderClip::CRenderClip(HDC hDC, const RECT& rc) : m_hDC(hDC)
{
    m_hOldRgn = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn fills an existing region, hence the empty one made before. It returns 1 only when
    // the DC has a clip region.
    m_hadRgn = GetClipRgn(hDC, m_hOldRgn) == 1;
    IntersectClipRect(hDC, rc.left, rc.top, rc.right, rc.bottom);
}

CRenderClip::CRenderClip(HDC hDC, const RECT& rc, SIZE round) : m_hDC(hDC)
{
    m_hOldRgn = CreateRectRgn(0, 0, 0, 0);
    m_hadRgn = GetClipRgn(hDC, m_hOldRgn) == 1;
    // GDI leaves the right and bottom edges out of a rounded region, so one is added to cover the
    // whole rectangle.
    HRGN rgn = CreateRoundRectRgn(rc.left, rc.top, rc.right + 1, rc.bottom + 1, round.cx, round.cy);
    ExtSelectClipRgn(hDC, rgn, RGN_AND);
    DeleteObject(rgn);
}

CRenderClip::~CRenderClip()
{
    // Passing nullptr removes the clip altogether, which is the earlier state if the DC had none.
    SelectClipRgn(m_hDC, m_hadRgn ? m_hOldRgn : nullptr);
    if (m_hOldRgn)
        DeleteObject(m_hOldRgn);
}

}  // namespace uikit
