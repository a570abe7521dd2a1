// The screen mapping picture's geometry: thumbnails of several screens through the screen
// list the control is given (the virtual displays of the tests cannot show two monitors),
// the areas on them, the turned tablet, and what pressing, dragging and releasing do.
#include "settings/pages/ScreenMappingGeometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const RECT kControl = {0, 0, 600, 500};
// Two screens side by side; the second is smaller.
const std::vector<RECT> kTwoScreens = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};

// A 400 x 200 picture whose work area is (40, 20) - (360, 180).
MappingFrameSource Layout()
{
    MappingFrameSource s;
    s.hasLayout = true;
    s.layoutWidth = 400;
    s.layoutHeight = 200;
    s.layoutWorkArea = RECT{40, 20, 360, 180};
    return s;
}

std::string Text(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

void ExpectRect(const RECT& expected, const RECT& actual)
{
    EXPECT_EQ(Text(expected), Text(actual));
}

bool Within(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom && inner.left < inner.right && inner.top < inner.bottom;
}

ScreenMappingGeometry Picture(const ScreenMapping& mapping, const std::vector<RECT>& screens = kTwoScreens)
{
    ScreenMappingGeometry g;
    g.SetControlRect(kControl);
    g.BuildThumbnails(screens, Layout());
    g.mapping = mapping;
    g.ApplyMapping();
    return g;
}

POINT Centre(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

// The desktop is scaled as a whole into the space above the tablet (590 - 10 = 580 wide),
// each screen at its place; the frame sits at the bottom with the layout's work area.
TEST(ScreenMappingGeometry, ScreensAndTabletAreLaidOutLikeTheDesktop)
{
    ScreenMapping m;
    m.screenNum = 1;
    m.screenArea = MappingArea{0.25f, 0.75f, 0.0f, 0.5f};
    m.tabletArea = MappingArea{0.25f, 0.75f, 0.0f, 1.0f};
    const ScreenMappingGeometry g = Picture(m);
    ASSERT_EQ(2u, g.Thumbnails().size());
    ExpectRect({10, 0, 358, 195}, g.Thumbnails()[0]);   // 1920 x 1080 at 580 / 3200
    ExpectRect({358, 0, 590, 185}, g.Thumbnails()[1]);  // 1280 x 1024 beside it
    ExpectRect({100, 299, 500, 499}, g.Frame());
    ExpectRect({140, 319, 460, 479}, g.WorkArea());
    EXPECT_EQ(1, g.SelectedScreen());
    ExpectRect({416, 0, 532, 93}, g.ScreenRect());  // a quarter in from each side, the top half
    // Fitting the picture rounds half up by adding 0.5 and truncating, so the edges left
    // of and above its centre move in by one pixel even unturned.
    ExpectRect({101, 300, 500, 499}, g.PictureBox());
    ExpectRect({141, 320, 460, 479}, g.WorkBox());
    ExpectRect({221, 320, 380, 479}, g.TabletRect());

    // A screen number beyond the list shows the first screen.
    m.screenNum = 5;
    EXPECT_EQ(0, Picture(m).SelectedScreen());
}

TEST(ScreenMappingGeometry, EveryDesktopArrangementFitsTheControl)
{
    struct Case {
        const char* what;
        std::vector<RECT> screens;
    };
    const Case cases[] = {
        {"one screen left of and above the origin", {{-1280, -1024, 0, 0}}},
        {"one screen away from the origin", {{100, 100, 1380, 1124}}},
        {"a tall screen left of a wide one", {{-1080, -500, 0, 1420}, {0, 0, 2560, 1440}}},
        {"three in a column", {{0, 0, 800, 600}, {0, 600, 800, 1200}, {0, 1200, 800, 1800}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenMappingGeometry g = Picture(ScreenMapping(), c.screens);
        ASSERT_EQ(c.screens.size(), g.Thumbnails().size());
        const RECT upper = {kControl.left, kControl.top, kControl.right, g.Frame().top};
        for (const RECT& t : g.Thumbnails())
            EXPECT_TRUE(Within(t, upper)) << Text(t);
    }
}

// Without displays, or without an area, there is nothing to show or to hit.
TEST(ScreenMappingGeometry, NoScreensNoThumbnails)
{
    ScreenMapping m;
    m.screenArea = MappingArea{0.25f, 0.75f, 0.25f, 0.75f};
    ScreenMappingGeometry none = Picture(m, {});
    EXPECT_FALSE(none.HasThumbnails());
    ExpectRect({0, 0, 0, 0}, none.ScreenRect());
    EXPECT_EQ(MappingEvent::None, none.Press({300, 100}).event);
    EXPECT_FALSE(none.Pressed());

    ScreenMappingGeometry empty;
    empty.SetControlRect(RECT{10, 10, 10, 300});
    empty.BuildThumbnails(kTwoScreens, Layout());
    EXPECT_FALSE(empty.HasThumbnails());

    // A picture without a layout or size keeps its frame width, and the whole frame is
    // the tablet's surface.
    ScreenMappingGeometry bare;
    bare.SetControlRect(kControl);
    bare.BuildThumbnails(kTwoScreens, MappingFrameSource());
    ExpectRect({150, 299, 450, 499}, bare.Frame());
    ExpectRect(bare.Frame(), bare.WorkArea());
}

// Turned a quarter, the 400 x 200 picture becomes 200 x 400 and is fitted to the frame's
// height: 100 x 200 about the same centre; the work area turns and shrinks with it.
TEST(ScreenMappingGeometry, TurnedTabletFitsTheFrameHeight)
{
    for (int rotation : {90, 270}) {
        SCOPED_TRACE(rotation);
        ScreenMapping m;
        m.rotateAngle = rotation;
        const ScreenMappingGeometry g = Picture(m);
        const RECT& box = g.PictureBox();
        EXPECT_NEAR(100, box.right - box.left, 1);
        EXPECT_NEAR(200, box.bottom - box.top, 1);
        EXPECT_NEAR(300, (box.left + box.right) / 2, 1);
        EXPECT_NEAR(399, (box.top + box.bottom) / 2, 1);
        const RECT& work = g.WorkBox();
        EXPECT_NEAR(80, work.right - work.left, 1);  // the work area's 160 high, halved
        EXPECT_NEAR(160, work.bottom - work.top, 1);
        EXPECT_TRUE(Within(work, box));
        ExpectRect(work, g.TabletRect());
    }
    ScreenMapping upsideDown;
    upsideDown.rotateAngle = 180;
    upsideDown.tabletArea = MappingArea{0.0f, 0.5f, 0.0f, 0.5f};  // the top-left quarter ...
    const ScreenMappingGeometry g = Picture(upsideDown);
    EXPECT_NEAR(300, g.TabletRect().left, 1);  // ... shows at the bottom right
    EXPECT_NEAR(399, g.TabletRect().top, 1);
}

// Edges stop 5 pixels before the opposite edge and at the bounds; the inside moves the
// rectangle without changing its size. Each step is reported, the release once more.
TEST(ScreenMappingGeometry, DraggingEdgesAndAreas)
{
    ScreenMapping m;
    m.screenNum = 1;
    m.screenArea = MappingArea{0.25f, 0.75f, 0.0f, 0.5f};
    m.tabletArea = MappingArea{0.25f, 0.75f, 0.0f, 1.0f};
    ScreenMappingGeometry g = Picture(m);

    // The screen area's left edge, past its right edge.
    MappingMouseResult r = g.Press({417, 50});
    EXPECT_TRUE(r.capture);
    EXPECT_EQ(MappingCursor::SizeWE, r.cursor);
    r = g.Move({570, 50});
    EXPECT_EQ(MappingEvent::TabletMapAreaChanged, r.event);
    EXPECT_FALSE(r.buttonUp);
    EXPECT_EQ(MappingRect::Screen, r.rect);
    ExpectRect({527, 0, 532, 93}, g.ScreenRect());
    EXPECT_NEAR(169.0f / 232.0f, g.mapping.screenArea.left, 1e-6f);
    r = g.Release();
    EXPECT_EQ(MappingEvent::TabletMapAreaChanged, r.event);
    EXPECT_TRUE(r.buttonUp);
    EXPECT_TRUE(r.releaseCapture);

    // The screen area's bottom edge, below the thumbnail: held at its bottom.
    EXPECT_EQ(MappingCursor::SizeNS, g.Press({529, 92}).cursor);
    g.Move({529, 400});
    EXPECT_EQ(185, g.ScreenRect().bottom);
    EXPECT_EQ(1.0f, g.mapping.screenArea.bottom);
    g.Release();

    // The tablet area, moved up and left against the work area: it slides along it.
    r = g.Press({300, 400});
    EXPECT_EQ(MappingCursor::Move, r.cursor);
    g.Move({250, 350});
    ExpectRect({171, 320, 330, 479}, g.TabletRect());
    g.Move({0, 350});
    ExpectRect({141, 320, 300, 479}, g.TabletRect());
    EXPECT_EQ(0.0f, g.mapping.tabletArea.left);
    EXPECT_NEAR(0.5f, g.mapping.tabletArea.right, 0.005f);
    EXPECT_EQ(0.0f, g.mapping.tabletArea.top);
    EXPECT_EQ(1.0f, g.mapping.tabletArea.bottom);
    EXPECT_EQ(1, g.mapping.screenNum);
    g.Release();

    // Hovering over an edge shows the resize cursor without pressing.
    EXPECT_EQ(MappingCursor::SizeNS, g.Move({220, 321}).cursor);
    EXPECT_EQ(MappingEvent::None, g.Move({220, 321}).event);
}

// Turned a quarter, the top of the turned picture is the tablet's left edge.
TEST(ScreenMappingGeometry, DragOnATurnedTabletStoresUnturnedFractions)
{
    ScreenMapping m;
    m.rotateAngle = 90;
    m.tabletArea = MappingArea{0.25f, 0.75f, 0.25f, 0.75f};
    ScreenMappingGeometry g = Picture(m);
    const RECT before = g.TabletRect();
    g.Press(Centre(before));
    g.Move({Centre(before).x, 0});  // far above: held at the work box's top
    EXPECT_EQ(g.WorkBox().top, g.TabletRect().top);
    EXPECT_EQ(0.0f, g.mapping.tabletArea.left);
    EXPECT_NEAR(0.5f, g.mapping.tabletArea.right, 0.02f);
    EXPECT_NEAR(0.25f, g.mapping.tabletArea.top, 0.02f);
    EXPECT_NEAR(0.75f, g.mapping.tabletArea.bottom, 0.02f);
}

// Fractions within a thousandth of an edge become the edge.
TEST(ScreenMappingGeometry, TabletFractionsSnapToTheEdges)
{
    MappingFrameSource wide;
    wide.hasLayout = true;
    wide.layoutWidth = 2600;
    wide.layoutHeight = 100;
    wide.layoutWorkArea = RECT{0, 0, 2600, 100};
    ScreenMappingGeometry g;
    g.SetControlRect(RECT{0, 0, 5400, 500});
    g.BuildThumbnails(kTwoScreens, wide);
    g.mapping.tabletArea = MappingArea{0.1f, 0.9f, 0.0f, 1.0f};
    g.ApplyMapping();
    const RECT work = g.WorkBox();
    ASSERT_GT(work.right - work.left, 5000);

    g.Press({g.TabletRect().left + 1, 400});
    g.Move({work.left + 2, 400});  // 2 / 5199 = 0.0004
    g.Release();
    g.Press({g.TabletRect().right - 1, 400});
    g.Move({work.right - 3, 400});  // 5196 / 5199 = 0.99942
    g.Release();
    EXPECT_EQ(0.0f, g.mapping.tabletArea.left);
    EXPECT_EQ(1.0f, g.mapping.tabletArea.right);
    g.Press({g.TabletRect().right - 1, 400});
    g.Move({work.right - 6, 400});  // 5193 / 5199 = 0.99885: kept
    EXPECT_NEAR(0.99885f, g.mapping.tabletArea.right, 1e-5f);
}

TEST(ScreenMappingGeometry, ClicksOnScreensAndStillPresses)
{
    ScreenMapping m;
    m.screenArea = MappingArea{0.5f, 1.0f, 0.5f, 1.0f};  // the lower right quarter of screen 0
    ScreenMappingGeometry g = Picture(m);

    struct Case {
        const char* what;
        POINT at;
        MappingEvent event;
        int screen;
    };
    const Case cases[] = {
        {"the selected screen", {50, 50}, MappingEvent::None, -1},
        {"the other screen", {500, 50}, MappingEvent::SelectedScreenChanged, 1},
        {"between screens and tablet", {50, 250}, MappingEvent::None, -1},
        {"outside the control", {700, 50}, MappingEvent::None, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MappingMouseResult r = g.Press(c.at);
        EXPECT_EQ(c.event, r.event);
        EXPECT_EQ(c.screen, r.screen);
        EXPECT_FALSE(r.capture);
        EXPECT_EQ(MappingEvent::None, g.Release().event);
    }
    // A press on an area and a release without a move report nothing.
    EXPECT_TRUE(g.Press(Centre(g.ScreenRect())).capture);
    EXPECT_EQ(MappingEvent::None, g.Release().event);
    EXPECT_EQ(0.5f, g.mapping.screenArea.left);
}
