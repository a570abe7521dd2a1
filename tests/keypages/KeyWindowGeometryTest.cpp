// Geometry of the key feedback windows and of the key-value overlay.
#include "settings/pages/KeyFeedbackPlacement.h"
#include "settings/pages/KeyValueOverlayGeometry.h"

#include <gtest/gtest.h>

namespace {

// EqualRect answers with a BOOL, so the comparison with FALSE gives EXPECT_TRUE a real bool.
bool Same(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

}  // namespace

TEST(KeyWindowGeometry, FeedbackWindowsAreSizedByTheirTextWithinBounds)
{
    struct Case {
        int text;
        int monitor;
        int width;
    };
    // The expected widths are the text width plus 50, held between 237 and the monitor width less
    // 100. A text of 187 just reaches the minimum, 188 gives 238, and 900 would give 950 but is
    // cut to 924.
    for (const Case c : {Case{10, 1024, 237}, Case{187, 1024, 237}, Case{188, 1024, 238}, Case{900, 1024, 924},
                         Case{2000, 1024, 924}, Case{0, 800, 237}})
        EXPECT_EQ(c.width, KeyFeedbackWidth(c.text, c.monitor)) << c.text << " on " << c.monitor;

    // A monitor that does not start at the origin, with a task bar at its bottom.
    const RECT monitor{-1280, 0, 0, 1024};
    const RECT work{-1280, 0, 0, 984};
    // Centring happens inside the monitor's own range: -1280 + (1280 - 237) / 2 is -759 with the
    // half pixel dropped. Both windows end at 974, ten pixels above the work area's bottom of 984,
    // so the task bar stays uncovered.
    EXPECT_TRUE(Same(RECT{-759, 934, -522, 974},
                     PlaceKeyFeedbackWindow(monitor, work, 237, kKeyToastHeight, kKeyToastAboveWorkBottom)));
    EXPECT_TRUE(Same(RECT{-740, 844, -540, 974},
                     PlaceKeyFeedbackWindow(monitor, work, 200, kMuxWindowHeight, kMuxWindowAboveWorkBottom)));
}

TEST(KeyWindowGeometry, LeaderLineEndsOnTheEdgeFacingTheBend)
{
    const RECT r{10, 20, 30, 41};  // centre (20, 30)
    struct Case {
        POINT p;
        POINT edge;
    };
    // The axis on which the point lies further from the centre picks the edge. (90, 10) is 70
    // across and 20 up, so the right edge wins; (30, 40) is 10 both ways, and the tie also goes to
    // the right edge. A point inside the rectangle still gets an edge, but the centre itself comes
    // back unchanged.
    for (const Case c :
         {Case{{20, 0}, {20, 20}}, Case{{25, 100}, {20, 41}}, Case{{0, 31}, {10, 30}}, Case{{90, 10}, {30, 30}},
          Case{{20, 30}, {20, 30}}, Case{{30, 40}, {30, 30}}, Case{{20, 35}, {20, 41}}}) {
        const POINT e = EdgeMidpointToward(c.p, r);
        EXPECT_EQ(c.edge.x, e.x) << c.p.x << "," << c.p.y;
        EXPECT_EQ(c.edge.y, e.y) << c.p.x << "," << c.p.y;
    }
}

TEST(KeyWindowGeometry, TextBoxGrowsAwayFromItsBend)
{
    const RECT box{100, 10, 160, 30};
    // The edge facing the bend stays put, because the leader ends there. With a bend at x 40 the
    // 60 wide box grows right to 190, and with one at 200 it grows left to 70. A bend within the
    // box's width leaves it alone, and a text of 10 does not shrink it.
    EXPECT_TRUE(Same(RECT{100, 10, 190, 30}, FitKeyTextBox(box, {40, 20}, 90)));
    EXPECT_TRUE(Same(RECT{70, 10, 160, 30}, FitKeyTextBox(box, {200, 20}, 90)));
    EXPECT_TRUE(Same(box, FitKeyTextBox(box, {130, 20}, 90)));
    EXPECT_TRUE(Same(box, FitKeyTextBox(box, {100, 20}, 10)));
}

TEST(KeyWindowGeometry, KeyViewEntriesOrTheLayoutPlaceEachKey)
{
    Json::Value view;
    Json::Reader().parse(R"([
        {"EKeyType":2,"nNum":0,"ptMid0":{"x":1,"y":2},"ptMid1":{"x":3,"y":4},
         "rcEKey":{"left":5,"top":6,"right":7,"bottom":8},"rcV":{"left":9,"top":10,"right":11,"bottom":12}},
        {"EKeyType":0,"nNum":1,"ptMid0":{"x":100,"y":50},"ptMid1":{"x":-20,"y":50},
         "rcEKey":{"left":90,"top":40,"right":110,"bottom":60},"rcV":{"left":-200,"top":40,"right":-30,"bottom":60}}
    ])",
                         view);
    // This equals the entry's own rcEKey, so only rcV and the bends can show that the entry was
    // used.
    const RECT layout{90, 40, 110, 60};
    const KeyViewGeometry hard = KeyViewGeometryFor(view, kKeyViewHardKey, 1, layout, {300, 10});
    EXPECT_TRUE(Same(RECT{390, 50, 410, 70}, hard.rcEKey));
    // The origin is added to every coordinate. Text boxes may lie left of the picture, so -200 in
    // the entry becomes 100 in the window.
    EXPECT_TRUE(Same(RECT{100, 50, 270, 70}, hard.rcV));
    EXPECT_EQ(400, hard.ptMid0.x);
    EXPECT_EQ(280, hard.ptMid1.x);
    EXPECT_EQ(60, hard.ptMid1.y);

    // No entry for this key (the multi-function entry has another type): the layout
    // rectangle, both bends at its centre, so the leader has no length.
    const KeyViewGeometry bare = KeyViewGeometryFor(view, kKeyViewHardKey, 0, layout, {300, 10});
    EXPECT_TRUE(Same(RECT{390, 50, 410, 70}, bare.rcEKey));
    EXPECT_TRUE(Same(bare.rcEKey, bare.rcV));
    EXPECT_EQ(400, bare.ptMid0.x);
    EXPECT_EQ(60, bare.ptMid0.y);
    EXPECT_EQ(bare.ptMid0.x, bare.ptMid1.x);
    const POINT anchor = EdgeMidpointToward(bare.ptMid1, bare.rcV);
    EXPECT_EQ(400, anchor.x);
    EXPECT_EQ(60, anchor.y);

    // Null and object values hold no entries.
    for (const Json::Value& none : {Json::Value(), Json::Value(Json::objectValue)})
        EXPECT_TRUE(Same(RECT{95, 45, 115, 65}, KeyViewGeometryFor(none, kKeyViewMultiKey, 0, layout, {5, 5}).rcV));
}

TEST(KeyWindowGeometry, TheOverlayOpensOnTheMappedScreenOrTheFirst)
{
    EXPECT_EQ(1u, OverlayMonitorIndex(1, 2));
    EXPECT_EQ(0u, OverlayMonitorIndex(3, 2));
    EXPECT_EQ(0u, OverlayMonitorIndex(2, 2));
    EXPECT_EQ(0u, OverlayMonitorIndex(-1, 2));
    // With no monitors the result is still 0, so the index alone does not prove that a monitor
    // exists.
    EXPECT_EQ(0u, OverlayMonitorIndex(0, 0));
}
