// The drawing helpers' exact arithmetic (single-precision angles, truncation) and their
// drawing into real device contexts.
#include "settings/ui/DrawHelpers.h"
#include "settings/ui/GdiplusGuard.h"

#include "common/Util.h"
#include "support/DibSurface.h"
#include "support/Image32.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class DrawHelpers : public ::testing::Test {
protected:
    // Outlives the locals of a test body, so the bitmaps and graphics created there are destroyed
    // before it.
    GdiplusGuard gdiplus_;
};

// Takes the point by value because RotatePoint changes its argument in place; the table entry
// stays intact for the failure message.
POINT Rotated(POINT p, int rotation, int xTilt, int cx, int cy, int yTilt)
{
    RotatePoint(p, rotation, xTilt, cx, cy, yTilt);
    return p;
}

// Columns of one row whose pixel is not white.
std::set<int> InkColumns(const Image32& image, int y)
{
    // The mask drops the alpha byte, so a white pixel counts as blank whatever its alpha.
    std::set<int> xs;
    for (int x = 0; x < image.width; ++x)
        if ((image.At(x, y) & 0xFFFFFF) != 0xFFFFFF)
            xs.insert(x);
    return xs;
}

// The same test along one column: the rows whose pixel is not white.
std::set<int> InkRows(const Image32& image, int x)
{
    std::set<int> ys;
    for (int y = 0; y < image.height; ++y)
        if ((image.At(x, y) & 0xFFFFFF) != 0xFFFFFF)
            ys.insert(y);
    return ys;
}

}  // namespace

// A positive rotation turns counter-clockwise on a screen whose y grows downward: 90 degrees takes
// (10, 0) to (0, -10). Each tilt scales one axis by the cosine of its angle, measured from the
// centre.
TEST_F(DrawHelpers, RotatePointUsesSinglePrecisionAndTruncates)
{
    struct Case {
        POINT in;
        int rotation, xTilt, cx, cy, yTilt;
        POINT out;
    } cases[] = {
        {{10, 0}, 90, 0, 0, 0, 0, {0, -10}},
        {{0, 10}, 90, 0, 0, 0, 0, {10, 0}},
        {{123, -45}, 0, 0, 7, 9, 0, {123, -45}},
        // cos of the float angle of 60 is just below 0.5: the products truncate down.
        {{10, 0}, 0, 60, 0, 0, 0, {4, 0}},
        {{100, 0}, 0, 60, 0, 0, 0, {49, 0}},
        {{0, 100}, 0, 0, 0, 0, 60, {0, 49}},
        // About a centre: the tilt compresses toward it; 0.49999997 * 50 + 50 rounds to 75.0
        // in float before the truncation.
        {{100, 70}, 0, 60, 50, 50, 0, {75, 70}},
        // Truncation, not rounding: 10 cos 30 = 8.66.
        {{10, 0}, 30, 0, 0, 0, 0, {8, -5}},
        {{60, 50}, 180, 0, 50, 50, 0, {40, 50}},
        {{50, 60}, 270, 0, 50, 50, 0, {40, 50}},
        // Rotation first, then both tilts on the rotated point.
        {{0, 100}, 90, 60, 0, 0, 60, {49, 0}},
    };
    for (const Case& c : cases) {
        POINT out = Rotated(c.in, c.rotation, c.xTilt, c.cx, c.cy, c.yTilt);
        // POINT has no equality operator, so x and y are compared separately, each with the inputs
        // in its message.
        EXPECT_EQ(out.x, c.out.x) << c.in.x << "," << c.in.y << " rot " << c.rotation << " tilt " << c.xTilt << "/"
                                  << c.yTilt;
        EXPECT_EQ(out.y, c.out.y) << c.in.x << "," << c.in.y << " rot " << c.rotation << " tilt " << c.xTilt << "/"
                                  << c.yTilt;
    }
}

// The destination starts one point longer than the source and holds negative markers, so appended
// or left-over points would show in the size.
TEST_F(DrawHelpers, RotatePolylineReplacesTheDestinationInOrder)
{
    std::vector<POINT> src = {{10, 0}, {0, 10}, {100, 100}};
    std::vector<POINT> dst = {{-1, -1}, {-2, -2}, {-3, -3}, {-4, -4}};
    // Arguments: y tilt, centre, x tilt, rotation; a y tilt only changes y.
    RotatePolyline(src, dst, 60, 0, 0, 0, 0);
    ASSERT_EQ(dst.size(), 3u);
    EXPECT_EQ(dst[0].x, 10);
    EXPECT_EQ(dst[0].y, 0);
    // The cosine just below 0.5 gives 4.99 for 10 and 49.99 for 100, which truncate to 4 here and
    // 49 below.
    EXPECT_EQ(dst[1].y, 4);
    EXPECT_EQ(dst[2].x, 100);
    EXPECT_EQ(dst[2].y, 49);
    // The same destination is used again without clearing; its values must come from the source,
    // not from the tilted points of the first call.
    RotatePolyline(src, dst, 0, 0, 0, 0, 90);
    ASSERT_EQ(dst.size(), 3u);
    EXPECT_EQ(dst[0].x, 0);
    EXPECT_EQ(dst[0].y, -10);
    // An empty source must also clear the three points left by the previous call.
    RotatePolyline({}, dst, 0, 0, 0, 0, 90);
    EXPECT_TRUE(dst.empty());
}

// In the table 1 is top, 3 right, 5 bottom, 7 left, 8 inside but near no edge, and -1 a miss. The
// rectangle contains its left and top edges but not its right and bottom ones, so the corner (0,
// 0) gives 8 while (100, 0), (0, 50) and (100, 50) give -1.
TEST_F(DrawHelpers, RectEdgeHitBandsAndCorners)
{
    const RECT rc = {0, 0, 100, 50};
    struct Case {
        int x, y, code;
    } cases[] = {
        {50, 2, 1},
        {50, 48, 5},
        {1, 25, 7},
        {99, 25, 3},
        {50, 25, 8},
        {150, 25, -1},
        // The bands reach 2 pixels outside the edges.
        {50, -2, 1},
        {50, 52, 5},
        {-2, 25, 7},
        {102, 25, 3},
        {50, -3, -1},
        {50, 53, -1},
        {-3, 25, -1},
        {103, 25, -1},
        // Corners: outside the open spans of both edges there is no edge code.
        {0, 0, 8},
        {-1, -1, -1},
        {100, 0, -1},
        {0, 50, -1},
        {100, 50, -1},
        {101, 51, -1},
        {-2, 52, -1},
        // Inside the open span of the top edge and within 3 pixels of it.
        {2, 2, 1},
        {98, 1, 1},
        // The top band wins over the left band; the bottom band over the right band.
        {1, 1, 1},
        {99, 49, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectEdgeHit(rc, c.x, c.y), c.code) << "(" << c.x << ", " << c.y << ")";
}

// The result has the size of the turned picture's bounding box. At 45 degrees both sides are (200
// + 100) * 0.7071 = 212.1, cut to 212.
TEST_F(DrawHelpers, RotateBitmapTurnsIntoTheBoundingBox)
{
    // A 200 x 100 picture, white with a red 10 x 10 block in its top-left corner.
    Gdiplus::Bitmap source(200, 100, PixelFormat32bppARGB);
    {
        // The inner scope ends the Graphics before the bitmap is read or turned.
        Gdiplus::Graphics g(&source);
        g.Clear(Gdiplus::Color(255, 255, 255, 255));
        Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
        g.FillRectangle(&red, 0, 0, 10, 10);
    }
    // Thresholds instead of an exact colour leave room for slight blending when the picture is
    // resampled.
    auto redAt = [](Gdiplus::Bitmap& b, int x, int y) {
        Gdiplus::Color c;
        b.GetPixel(x, y, &c);
        return c.GetR() > 200 && c.GetG() < 60 && c.GetB() < 60;
    };
    struct Case {
        int degrees, width, height;
        POINT redCorner;  // where the red block lands
    } cases[] = {
        {90, 100, 200, {4, 195}},   // turned by -90 (counter-clockwise): top-left goes bottom-left
        {-90, 100, 200, {95, 4}},   // turned by +90: top-left goes top-right
        {450, 100, 200, {4, 195}},  // the angle counts modulo 360
        {180, 200, 100, {195, 95}}, {0, 200, 100, {4, 4}}, {45, 212, 212, {-1, -1}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Gdiplus::Bitmap> turned = RotateBitmap(&source, c.degrees);
        ASSERT_TRUE(turned) << c.degrees;
        EXPECT_EQ(static_cast<int>(turned->GetWidth()), c.width) << c.degrees;
        EXPECT_EQ(static_cast<int>(turned->GetHeight()), c.height) << c.degrees;
        // A negative x marks a case that checks only the size, as for 45 degrees.
        if (c.redCorner.x >= 0) {
            EXPECT_TRUE(redAt(*turned, c.redCorner.x, c.redCorner.y)) << c.degrees;
        }
    }
    EXPECT_TRUE(redAt(source, 4, 4)) << "the source is untouched";
    EXPECT_EQ(source.GetWidth(), 200u);
    EXPECT_FALSE(RotateBitmap(nullptr, 90));
}

// The colours carry alpha bytes of 0x00 and 0x40, yet both ellipses must come out with 0xFF. The
// samples are the two centres, (10, 10) and (30, 20), and three points outside the curves, two of
// them in corners of the bounding boxes.
TEST_F(DrawHelpers, FillEllipseIsOpaqueWhateverTheAlphaByte)
{
    DibSurface surface(40, 30, 0xFFFFFFFF);
    FillEllipse(surface.Dc(), 0, 0, 20, 20, 0x00F08300);
    FillEllipse(surface.Dc(), 20, 10, 40, 30, 0x402B2B2B);
    Image32 image = surface.ToImage();
    EXPECT_TRUE(PixelsMatch(
        image,
        {{10, 10, 0xFFF08300}, {30, 20, 0xFF2B2B2B}, {0, 0, 0xFFFFFFFF}, {39, 10, 0xFFFFFFFF}, {19, 29, 0xFFFFFFFF}},
        0));
    EXPECT_EQ(image.At(10, 10) >> 24, 0xFFu);
}

TEST_F(DrawHelpers, DrawGridSpreadsTheRemainderOverTheFirstLines)
{
    DibSurface surface(130, 140, 0xFFFFFFFF);
    // Counted after the surface exists, so a pen left undeleted by DrawGrid would raise the later
    // count.
    const int objectsBefore = static_cast<int>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    HGDIOBJ penBefore = GetCurrentObject(surface.Dc(), OBJ_PEN);
    // 100 wide (step 12, remainder 4), 50 high (step 6, remainder 2), at (10, 20).
    DrawGrid(surface.Dc(), 10, 20, 110, 70);
    EXPECT_EQ(GetCurrentObject(surface.Dc(), OBJ_PEN), penBefore);
    EXPECT_EQ(static_cast<int>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)), objectsBefore);
    Image32 image = surface.ToImage(true);

    std::set<int> columns;
    // Nine lines bound eight cells. 100 / 8 is 12 with remainder 4, so the first four gaps are 13
    // wide (up to 52) and the other four 12. Down the side, 50 / 8 is 6 with remainder 2: two gaps
    // of 7, then six of 6.
    for (int offset : {0, 13, 26, 39, 52, 64, 76, 88, 100})
        columns.insert(10 + offset);
    // Row 45 lies between the lines at 40 and 46, so only vertical lines leave ink there. Column
    // 15 below lies between 10 and 23 for the same reason.
    EXPECT_EQ(InkColumns(image, 45), columns) << "row between the horizontal lines";
    std::set<int> rows;
    for (int offset : {0, 7, 14, 20, 26, 32, 38, 44, 50})
        rows.insert(20 + offset);
    EXPECT_EQ(InkRows(image, 15), rows) << "column between the vertical lines";
    // The far corner (110, 70) is painted, so the right and bottom coordinates are inclusive, and
    // nothing is drawn one pixel beyond.
    EXPECT_TRUE(PixelsMatch(image,
                            {{10, 20, 0xFFDCDCDC},
                             {110, 70, 0xFFDCDCDC},
                             {110, 20, 0xFFDCDCDC},
                             {10, 70, 0xFFDCDCDC},
                             {111, 45, 0xFFFFFFFF},
                             {60, 71, 0xFFFFFFFF}},
                            0));
}

TEST_F(DrawHelpers, MeasureTextSelectsTheFontOnlyWhileMeasuring)
{
    DibSurface surface(10, 10);
    HDC dc = surface.Dc();
    EXPECT_EQ(MeasureText(dc, nullptr, nullptr).cx, 0);
    EXPECT_EQ(MeasureText(dc, nullptr, nullptr).cy, 0);

    HFONT big = CreateFontW(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HFONT small = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HGDIOBJ fontBefore = GetCurrentObject(dc, OBJ_FONT);
    // Set to the opposite mode first, so finding TRANSPARENT afterwards shows that MeasureText
    // sets it and leaves it set, unlike the font, which it puts back.
    SetBkMode(dc, OPAQUE);
    SIZE large = MeasureText(dc, L"Norvex 数位板", big);
    SIZE little = MeasureText(dc, L"Norvex 数位板", small);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), fontBefore);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_GT(large.cx, little.cx);
    // A negative height of -30 asks for 30 pixels of character height; the measured cell adds
    // internal leading, so it cannot be less.
    EXPECT_GE(large.cy, 30);
    HGDIOBJ old = SelectObject(dc, big);
    SIZE direct = {};
    // The count of 10 is six letters, a space and three Chinese characters; it must change with
    // the text.
    GetTextExtentPoint32W(dc, L"Norvex 数位板", 10, &direct);
    // The font has to leave the device context before DeleteObject, which fails on a selected
    // font.
    SelectObject(dc, old);
    EXPECT_EQ(large.cx, direct.cx);
    EXPECT_EQ(large.cy, direct.cy);
    EXPECT_EQ(MeasureText(dc, L"", big).cx, 0);
    DeleteObject(big);
    DeleteObject(small);
}

TEST_F(DrawHelpers, CreateBitmapFromBufferDecodesOnlyWholePictures)
{
    TempDir dir(L"bmpbuf");
    Image32 picture(6, 4, 0xFF2080C0u);
    // A half-transparent pixel in the last column and row shows that alpha survives decoding and
    // that the picture is complete to its end.
    picture.Set(5, 3, 0x80FF0000u);
    ASSERT_TRUE(SavePng(picture, dir.File(L"p.png")));
    ByteBuffer png;
    ASSERT_TRUE(png.LoadFile(dir.File(L"p.png")));

    std::unique_ptr<Gdiplus::Bitmap> bitmap = CreateBitmapFromBuffer(png);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetWidth(), 6u);
    EXPECT_EQ(bitmap->GetHeight(), 4u);
    Gdiplus::Color c;
    bitmap->GetPixel(5, 3, &c);
    EXPECT_EQ(c.GetValue(), 0x80FF0000u);
    bitmap->GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetValue(), 0xFF2080C0u);

    ByteBuffer empty;
    EXPECT_FALSE(CreateBitmapFromBuffer(empty));
    const char garbage[] = "this is not a picture at all, just text";
    EXPECT_FALSE(CreateBitmapFromBuffer(garbage, sizeof(garbage)));
    // A PNG has an 8-byte signature and a 25-byte header chunk, so 30 bytes end inside that
    // header.
    EXPECT_FALSE(CreateBitmapFromBuffer(png.data, 30)) << "a truncated picture";
    // A null pointer with a non-zero length must give no bitmap, just like the empty buffer.
    EXPECT_FALSE(CreateBitmapFromBuffer(nullptr, 10));
}
