// The setup controls: the progress ring's arc and number, the wrapping label, the
// factories' sizes; and the uninstaller's shadow window.
#include "SetupUiFixture.h"

#include "setup/common/ui/SetupControls.h"
#include "setup/common/ui/ShadowWindow.h"
#include "support/Wait.h"

#include <objidl.h>
#include <gdiplus.h>

using namespace SetupUI;

namespace {

// The ring test accepts a pixel whose distance from this opaque colour is under 60, so pixels
// blended at the arc's edge still count.
constexpr uint32_t kAccent = 0xFFF75D1F;

// A control alone in an off-screen window of its size, rendered.
Image32 RenderAlone(uikit::CControlUI* control, int width, int height, uikit::COffscreenWindow& view)
{
    // The fonts are registered before the control is attached, so that they are there when Render
    // lays out and paints.
    for (int size = 10; size <= 20; ++size)
        view.Manager().AddFont(L"微软雅黑", size);
    for (int size : {24, 28, 30, 35})
        view.Manager().AddFont(L"微软雅黑", size);
    view.Attach(control);
    view.Render();
    Image32 image(width, height);
    // The copy runs straight through the bits, so width and height must be those of the view:
    // another width would shift the rows, a larger size would read past the canvas. The forced
    // alpha makes the colours comparable with opaque ones.
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = view.Canvas().GetBits()[i] | 0xFF000000u;
    return image;
}

}  // namespace

TEST(SetupControls, TheRingDrawsTheShareOfItsValueFromTwelveOClock)
{
    // The flags follow from the arc's end, clockwise from the top: 30 ends at 108 degrees, past
    // the right point (90) but before the bottom (180); 60 ends at 216, before the left (270).
    struct Case {
        unsigned value;
        bool top, right, bottom, left;
    } cases[] = {
        {0, false, false, false, false},
        {30, true, true, false, false},
        {60, true, true, true, false},
        {100, true, true, true, true},
    };
    for (const Case& c : cases) {
        uikit::COffscreenWindow view(107, 107);
        auto* ring = new ZCircleProgressBarUI;
        ring->value = c.value;
        Image32 image = RenderAlone(ring, 107, 107, view);
        // The circle runs 2 px inside the control: probe its four compass points (the top
        // one just after twelve o'clock, clockwise).
        auto accent = [&](int x, int y) { return ColourDelta(image.At(x, y), kAccent) < 60; };
        EXPECT_EQ(accent(57, 2), c.top) << c.value;
        EXPECT_EQ(accent(104, 53), c.right) << c.value;
        EXPECT_EQ(accent(53, 104), c.bottom) << c.value;
        EXPECT_EQ(accent(2, 53), c.left) << c.value;
        // With value 0 there is no arc at all, so the accent pixels counted in that case can come
        // from the number alone.
        EXPECT_GT(image.CountColour(kAccent, 60), 0u) << "the number is drawn";
    }
}

TEST(SetupControls, TheMultilineLabelWrapsOnlyWhenItsTextDoesNotFit)
{
    uikit::COffscreenWindow view(300, 100);
    auto* box = new ZVerticalBox;
    CMultilineLableUI* label =
        CreateMultilineLabelUI(L"", L"在安装驱动程序之前，请您关闭绘画软件", 0, 80, 0xFF000000, 13);
    box->Add(label);
    // The picture is dropped; the call is made for its fonts and its layout, after which the
    // label's style is settled.
    RenderAlone(box, 300, 100, view);
    EXPECT_NE(label->GetTextStyle() & DT_WORDBREAK, 0u);
    EXPECT_EQ(label->GetTextStyle() & DT_SINGLELINE, 0u);
    // Going back to a short text checks the other direction: a label that has wrapped once must
    // return to a single line at the next Render.
    label->SetText(L"短");
    view.Render();
    EXPECT_NE(label->GetTextStyle() & DT_SINGLELINE, 0u);
    EXPECT_EQ(label->GetTextStyle() & DT_WORDBREAK, 0u);

    uikit::CButtonUI* free = CreateButtonUI(L"b", L"x", 0, 0, 0, 0);
    EXPECT_EQ(free->GetFixedWidth(), 0);
    EXPECT_EQ(free->GetFixedHeight(), 0);
    EXPECT_EQ(free->GetTextStyle(), kLabelStyle);
    EXPECT_TRUE(free->GetToolTip().empty());
    // This button was not put into a tree, so the test frees it itself.
    delete free;
}

TEST(ShadowWindow, APictureShadowCoversTheOwnerWidenedBySizeOnEverySide)
{
    // Each shadow test calls Prepare for itself, so that it can run alone; in a full run it is
    // therefore called several times in one process.
    KovraLib::CShadowWindow::Prepare(GetModuleHandleW(nullptr));
    KovraLib::CShadowWindow shadow;
    // One uniform alpha stays 128 however the picture is stretched, so corner pixels can be
    // compared exactly. The temporary Graphics below ends with its statement, before the bitmap's
    // ownership moves to the shadow.
    auto picture = std::make_unique<Gdiplus::Bitmap>(16, 16, PixelFormat32bppARGB);
    Gdiplus::Graphics(picture.get()).Clear(Gdiplus::Color(128, 0, 0, 0));
    shadow.SetPicture(std::move(picture));
    shadow.SetSize(27);
    shadow.SetPosition(0, 0);
    RECT owner = {100, 100, 700, 500};
    std::vector<uint32_t> pixels = shadow.RenderPixels(nullptr, owner);
    // 600 + 2 * 27 = 654 and 400 + 2 * 27 = 454. A fatal check, because the first and last pixels
    // are read next.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(654) * 454);
    EXPECT_EQ(pixels[0] >> 24, 128u);
    EXPECT_EQ(pixels.back() >> 24, 128u);
}

TEST(ShadowWindow, AComputedShadowIsSolidOutsideTheOwnerFadesOutwardAndLeavesTheOwnerClear)
{
    KovraLib::CShadowWindow::Prepare(GetModuleHandleW(nullptr));
    KovraLib::CShadowWindow shadow;
    shadow.SetSize(10);
    shadow.SetSharpness(5);
    shadow.SetDarkness(200);
    shadow.SetPosition(5, 5);
    RECT owner = {0, 0, 100, 80};
    std::vector<uint32_t> pixels = shadow.RenderPixels(nullptr, owner);
    // The owner's 100 by 80 with 10 more on each side; the offset of 5 moves the shape within this
    // area and does not enlarge it.
    const int width = 120, height = 100;
    ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * height);
    auto alpha = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x] >> 24; };
    // The owner sits at (size - offset) = (5, 5) in the shadow's pixels: nothing under it.
    EXPECT_EQ(alpha(50, 40), 0u);
    // Right of the owner: the shape (the owner moved by the offsets, ending at x 109) and
    // size - sharpness = 5 pixels beyond it are solid; then the shadow fades to the edge.
    EXPECT_EQ(alpha(108, 50), 200u);
    EXPECT_EQ(alpha(113, 50), 200u);
    // The fade takes the last five columns, x 115 to 119. The checks ask for bounds and a falling
    // order, not for exact values of the curve.
    EXPECT_GT(alpha(117, 50), 0u);
    EXPECT_LT(alpha(117, 50), 200u);
    EXPECT_LT(alpha(119, 50), alpha(117, 50));
    // Premultiplied black: the colour channels stay 0.
    EXPECT_EQ(pixels[static_cast<size_t>(50) * width + 108] & 0x00FFFFFFu, 0u);
}

TEST(ShadowWindow, FollowsItsOwnerThroughMinimiseAndRestore)
{
    KovraLib::CShadowWindow::Prepare(GetModuleHandleW(nullptr));
    // A popup without a frame is exactly 300 by 200, and without WS_VISIBLE it starts hidden,
    // which the first visibility check needs.
    HWND owner =
        CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 200, 150, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    {
        KovraLib::CShadowWindow shadow;
        shadow.SetSize(27);
        shadow.SetPosition(0, 0);
        shadow.AttachToOwner(owner);
        ASSERT_NE(shadow.ShadowHwnd(), nullptr);
        EXPECT_FALSE(IsWindowVisible(shadow.ShadowHwnd()));  // the owner is hidden
        ShowWindow(owner, SW_SHOWNOACTIVATE);
        // Queued messages are dispatched before each look at the shadow, so that what the owner's
        // change has posted is done by then.
        PumpPending();
        EXPECT_TRUE(IsWindowVisible(shadow.ShadowHwnd()));
        RECT r;
        GetWindowRect(shadow.ShadowHwnd(), &r);
        EXPECT_EQ(r.left, 200 - 27);
        EXPECT_EQ(r.top, 150 - 27);
        EXPECT_EQ(r.right - r.left, 300 + 54);

        ShowWindow(owner, SW_MINIMIZE);
        PumpPending();
        EXPECT_FALSE(IsWindowVisible(shadow.ShadowHwnd()));
        ShowWindow(owner, SW_RESTORE);
        PumpPending();
        EXPECT_TRUE(IsWindowVisible(shadow.ShadowHwnd()));

        // SWP_NOSIZE makes the two zeros meaningless: the owner moves and keeps its size, and the
        // shadow's left edge must follow to 233.
        SetWindowPos(owner, nullptr, 260, 170, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        PumpPending();
        GetWindowRect(shadow.ShadowHwnd(), &r);
        EXPECT_EQ(r.left, 260 - 27);
        // The handle is read while the owner still exists, so the last check does not depend on
        // what ShadowHwnd returns afterwards.
        HWND shadowWindow = shadow.ShadowHwnd();
        DestroyWindow(owner);
        EXPECT_FALSE(IsWindow(shadowWindow));
    }
}
