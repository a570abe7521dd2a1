// Painting into memory, compared with the expected pixels: colours, borders, pictures of
// the skin archive (parts, places, nine-slice, alpha), states, and repainting only what
// changed.
#include "KitFixtures.h"

#include "uikit/UIlib.h"

#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

using namespace uikit;
using kittest::NearColor;

namespace {

// Control colours are 0xAARRGGBB, while the pixels read back are compared without alpha, so kRed
// is expected as 0xFF0000.
constexpr DWORD kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// 3 x 3 picture for nine-slice: blue corners, green edges, red middle.
std::vector<BYTE> NineSlicePng()
{
    // Only index 1 is not an edge: (0,2) is a corner and blue, (1,0) lies on one edge and is
    // green, (1,1) is the red middle.
    return kittest::MakePng(3, 3, [](int x, int y) {
        const bool edgeX = x != 1, edgeY = y != 1;
        if (edgeX && edgeY)
            return kBlue;
        if (edgeX || edgeY)
            return kGreen;
        return kRed;
    });
}

// Two frames stacked: red on top, green below (each 4 x 4).
std::vector<BYTE> StripPng()
{
    return kittest::MakePng(4, 8, [](int, int y) { return y < 4 ? kRed : kGreen; });
}

// One picture sits at the root of the archive and the rest under UI/, so the tests can try both
// kinds of name. In half.png alpha 0x80 lets about half of the ground show through.
std::vector<BYTE> SkinZip()
{
    return kittest::MakeZip({
        {"nine.png", NineSlicePng()},
        {"UI/strip.png", StripPng()},
        {"UI/red.png", kittest::MakeSolidPng(4, 4, kRed)},
        {"UI/green.png", kittest::MakeSolidPng(4, 4, kGreen)},
        {"UI/half.png", kittest::MakeSolidPng(4, 4, 0x80FF0000)},
    });
}

// Hands back the same pointer with its own type, so a control can be created, sized and stored in
// one statement.
template <class T>
T* Sized(T* c, int cx, int cy)
{
    c->SetFixedWidth(cx);
    c->SetFixedHeight(cy);
    return c;
}

}  // namespace

TEST(KitPaint, ColoursAndBorders)
{
    COffscreenWindow view(60, 40);
    auto* root = new CHorizontalLayoutUI;
    auto* solid = Sized(new CControlUI, 20, 40);
    solid->SetBkColor(0xFF336699);
    solid->SetBorderColor(kRed);
    // The border is drawn inside the control: 2 pixels cover x 0 and 1, so (1,20) is still red and
    // (2,2) is the first pixel of the fill.
    solid->SetBorderSize(2);
    auto* blended = Sized(new CControlUI, 20, 40);
    blended->SetBkColor(0x800000FF);  // half blue over the white ground
    auto* sides = Sized(new CControlUI, 20, 40);
    sides->SetBorderColor(kGreen);
    // The sides go left, top, right, bottom. With a height of 40 a bottom of 3 covers y 37 to 39,
    // which is why row 36 below must still be white.
    sides->SetBorderSize(MakeRect(0, 0, 0, 3));  // bottom only
    root->Add(solid);
    root->Add(blended);
    root->Add(sides);
    view.Attach(root);
    view.Render();

    EXPECT_EQ(view.Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(view.Pixel(1, 20), 0xFF0000u);
    EXPECT_EQ(view.Pixel(2, 2), 0x336699u);
    EXPECT_EQ(view.Pixel(19, 39), 0xFF0000u);
    // Alpha 0x80 is 128/255, so red and green of the white ground drop to 255 * 127/255 = 127
    // (0x7F) and blue stays 0xFF. The tolerance of 2 allows for rounding in the blend.
    EXPECT_TRUE(NearColor(view.Pixel(30, 20), 0x7F7FFF, 2)) << std::hex << view.Pixel(30, 20);
    EXPECT_EQ(view.Pixel(50, 36), 0xFFFFFFu);
    EXPECT_EQ(view.Pixel(50, 37), 0x00FF00u);
    EXPECT_EQ(view.Pixel(50, 39), 0x00FF00u);
}

TEST(KitPaint, PicturesByDescription)
{
    // The scope is given a resource path. One description below spells that path out and the
    // others leave it off, and both forms have to find their entry.
    kittest::SkinScope skin(SkinZip(), L"Images1\\");
    COffscreenWindow view(200, 40);
    auto* root = new CHorizontalLayoutUI;
    auto* nine = Sized(new CControlUI, 30, 30);
    nine->SetBkImage(L"file='nine.png' corner='1,1,1,1'");
    auto* part = Sized(new CControlUI, 20, 20);
    // The source is left, top, right, bottom in picture pixels with the far edges excluded: rows 4
    // to 7 of the strip.
    part->SetBkImage(L"file='UI\\strip.png' source='0,4,4,8'");  // the green frame
    auto* placed = Sized(new CControlUI, 20, 20);
    placed->SetBkColor(kWhite);
    placed->SetBkImage(L"file= 'Images1\\UI\\red.png'  dest='5,5,10,10' ");  // with the resource path, blanks
    auto* bare = Sized(new CControlUI, 20, 20);
    bare->SetBkImage(L"UI/green.png");
    auto* alpha = Sized(new CControlUI, 20, 20);
    alpha->SetBkColor(kWhite);
    alpha->SetBkImage(L"file='UI\\half.png'");
    // The order of adding fixes the columns that the checks rely on: nine from x 0, part from 30,
    // placed from 50, bare from 70, alpha from 90.
    for (CControlUI* c : {nine, part, placed, bare, alpha})
        root->Add(c);
    view.Attach(root);
    view.Render();

    // nine-slice: corners keep their size, edges and middle stretch
    EXPECT_EQ(view.Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(view.Pixel(29, 29), 0x0000FFu);
    EXPECT_EQ(view.Pixel(15, 0), 0x00FF00u);
    EXPECT_EQ(view.Pixel(0, 15), 0x00FF00u);
    EXPECT_EQ(view.Pixel(15, 15), 0xFF0000u);
    // The first pixel past the corner is already red. A corner scaled with the control, 3 to 30
    // pixels, would still be blue here.
    EXPECT_EQ(view.Pixel(1, 1), 0xFF0000u);
    // source: only the second frame
    EXPECT_EQ(view.Pixel(30, 0), 0x00FF00u);
    EXPECT_EQ(view.Pixel(49, 19), 0x00FF00u);
    // dest: only its place inside the control
    EXPECT_EQ(view.Pixel(50 + 4, 4), 0xFFFFFFu);
    // The right and bottom of dest are excluded: 5,5,10,10 fills pixels 5 to 9, so 9 is red and 10
    // shows the white background again.
    EXPECT_EQ(view.Pixel(50 + 5, 5), 0xFF0000u);
    EXPECT_EQ(view.Pixel(50 + 9, 9), 0xFF0000u);
    EXPECT_EQ(view.Pixel(50 + 10, 10), 0xFFFFFFu);
    // a bare name with forward slashes
    EXPECT_EQ(view.Pixel(75, 10), 0x00FF00u);
    // alpha blends over what is below
    EXPECT_TRUE(NearColor(view.Pixel(95, 10), 0xFF7F7F, 2)) << std::hex << view.Pixel(95, 10);
}

TEST(KitPaint, ButtonStatesAndRepaintOfTheChangedRectangleOnly)
{
    kittest::SkinScope skin(SkinZip());
    COffscreenWindow view(200, 100);
    auto* root = new CVerticalLayoutUI;
    root->SetBkColor(0xFF202020);
    auto* button = Sized(new CButtonUI, 50, 30);
    // The padding moves the 50 x 30 button to 20..70 x 10..40, the rectangle expected as dirty
    // further down.
    button->SetPadding(MakeRect(20, 10, 0, 0));
    button->SetNormalImage(L"UI\\red.png");
    button->SetHotImage(L"UI\\green.png");
    button->SetPushedImage(L"file='UI\\strip.png' source='0,0,4,4'");
    root->Add(button);
    view.Attach(root);
    view.Render();
    EXPECT_EQ(view.Pixel(30, 20), 0xFF0000u);
    // A full render leaves nothing invalid. Without this the dirty rectangle read after the hover
    // could include leftovers of the first paint.
    EXPECT_EQ(view.Manager().GetInvalidRect().right, 0);

    view.MouseMove(30, 20);  // hot
    // Only the button may be repainted for its change of state. A larger rectangle would give the
    // same pixels, so the four edges are checked themselves.
    const RECT dirty = view.RenderInvalid();
    EXPECT_EQ(dirty.left, 20);
    EXPECT_EQ(dirty.top, 10);
    EXPECT_EQ(dirty.right, 70);
    EXPECT_EQ(dirty.bottom, 40);
    EXPECT_EQ(view.Pixel(30, 20), 0x00FF00u);
    EXPECT_EQ(view.Pixel(10, 5), 0x202020u);

    view.MouseMove(150, 80);  // leave
    view.RenderInvalid();
    EXPECT_EQ(view.Pixel(30, 20), 0xFF0000u);

    // A disabled button keeps its normal picture and ignores the pointer.
    button->SetEnabled(false);
    // The pointer was moved away before the button was disabled, so this is a fresh entry; a
    // button that still turned hot would show green.
    view.MouseMove(30, 20);
    view.RenderInvalid();
    EXPECT_EQ(view.Pixel(30, 20), 0xFF0000u);
}

// A part of a control is invalidated only as far as the control and its ancestors show it.
TEST(KitPaint, APartOfAControlIsInvalidatedWithinWhatItsAncestorsShow)
{
    COffscreenWindow view(200, 100);
    auto* root = new CVerticalLayoutUI;
    auto* box = Sized(new CVerticalLayoutUI, 100, 50);
    box->SetPadding(MakeRect(10, 10, 0, 0));  // the box shows 10..110 x 10..60
    // Placed at 10,10 the control reaches to 160 x 90, past the box on the right and at the
    // bottom. The last case, 120..140 x 70..90, therefore lies inside the control but wholly
    // outside the box and must leave nothing invalid.
    auto* control = Sized(new CControlUI, 150, 80);  // larger than the box that holds it
    box->Add(control);
    root->Add(box);
    view.Attach(root);
    view.Render();

    struct Case {
        RECT part, expected;
    } cases[] = {
        {MakeRect(20, 20, 30, 30), MakeRect(20, 20, 30, 30)},    // inside
        {MakeRect(0, 0, 30, 30), MakeRect(10, 10, 30, 30)},      // cut by the control
        {MakeRect(90, 40, 150, 90), MakeRect(90, 40, 110, 60)},  // cut by the box
        {MakeRect(120, 70, 140, 90), MakeRect(0, 0, 0, 0)},      // hidden by the box
    };
    for (const Case& c : cases) {
        control->Invalidate(c.part);
        const RECT dirty = view.Manager().GetInvalidRect();
        EXPECT_EQ(c.expected.left, dirty.left);
        EXPECT_EQ(c.expected.top, dirty.top);
        EXPECT_EQ(c.expected.right, dirty.right);
        EXPECT_EQ(c.expected.bottom, dirty.bottom);
        // Painting empties the invalid rectangle, so that each case starts from nothing and is not
        // joined with the one before.
        view.Render();
    }
}

TEST(KitPaint, SelectedOptionShowsItsSelectedPictureAndText)
{
    kittest::SkinScope skin(SkinZip());
    COffscreenWindow view(100, 40);
    auto* root = new CHorizontalLayoutUI;
    auto* option = Sized(new COptionUI, 40, 40);
    // The pictures fill only 16 x 16 of the 40 x 40 option, so (5,5) tells which picture is drawn
    // and (30,30) which background.
    option->SetNormalImage(L"file='UI\\red.png' dest='0,0,16,16'");
    option->SetSelectedImage(L"file='UI\\green.png' dest='0,0,16,16'");
    option->SetSelectedBkColor(0xFF0000FF);
    root->Add(option);
    view.Attach(root);
    view.Render();
    EXPECT_EQ(view.Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(view.Pixel(30, 30), 0xFFFFFFu);
    option->Selected(true, false);
    // Nothing but the invalid part is painted here, so the new look appears only if the change of
    // selection invalidated the option.
    view.RenderInvalid();
    EXPECT_EQ(view.Pixel(5, 5), 0x00FF00u);
    EXPECT_EQ(view.Pixel(30, 30), 0x0000FFu);
}

TEST(KitPaint, TextStaysInsideItsPaddedRectangle)
{
    COffscreenWindow view(200, 40);
    view.Manager().AddFont(L"Tahoma", 20, true);
    auto* root = new CHorizontalLayoutUI;
    auto* label = new CLabelUI;
    label->SetFixedWidth(150);
    // Thirty wide letters need far more than the 130 pixels between the paddings, so the text has
    // to be cut at the right edge.
    label->SetText(L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    label->SetTextColor(0xFF000000);
    label->SetFont(0);
    label->SetTextPadding(MakeRect(10, 0, 10, 0));
    label->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    root->Add(label);
    view.Attach(root);
    view.Render();
    int inside = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            if (view.Pixel(x, y) == 0xFFFFFFu)
                continue;
            // The label is 150 wide with 10 pixels of padding on each side, which leaves columns
            // 10 to 139 for text.
            if (x >= 10 && x < 140)
                ++inside;
            else
                ++outside;
        }
    // Without a minimum of inked pixels a label that draws no text at all would pass the check on
    // the outside.
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

TEST(KitPaint, BackgroundBitmapTakesThePlaceOfTheImage)
{
    COffscreenWindow view(40, 40);
    auto* root = new CControlUI;
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(2, 2, PixelFormat32bppARGB);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            bitmap->SetPixel(x, y, Gdiplus::Color(255, 0, 0, 255));
    root->SetBkImage(L"UI\\red.png");  // no archive: not drawn, the bitmap is
    // The control takes over ownership of the bitmap; the local pointer is empty after this.
    root->SetBkBmp(std::move(bitmap));
    view.Attach(root);
    view.Render();
    EXPECT_TRUE(NearColor(view.Pixel(20, 20), 0x0000FF, 8)) << std::hex << view.Pixel(20, 20);
    // The image name is still set, but no archive is in place to load it from, so the white ground
    // returns once the bitmap is gone.
    root->SetBkBmp(nullptr);
    view.Render();
    EXPECT_EQ(view.Pixel(20, 20), 0xFFFFFFu);
}

TEST(KitPaint, PrintClientPaintsWhatRenderPaints)
{
    COffscreenWindow view(30, 30);
    auto* root = new CControlUI;
    root->SetBkColor(0xFF123456);
    view.Attach(root);
    uikit::COffscreenCanvas other(30, 30);
    // No render comes before this message: handling it has to lay out and paint by itself, into
    // the device context passed in wParam and not into the view's own canvas.
    view.Send(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(other.GetDC()), PRF_CLIENT);
    EXPECT_EQ(other.GetPixel(15, 15), 0x123456u);
}
