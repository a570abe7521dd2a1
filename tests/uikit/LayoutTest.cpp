// Layout of control trees: linear layouts, padding and inset, floating and relative
// positions, size limits, alignment, tab layouts, and degenerate sizes.
#include "uikit/UIlib.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace uikit;

namespace {

struct Expect {
    const wchar_t* name;
    RECT rc;
};

struct LayoutCase {
    const char* what;
    int cx, cy;
    std::function<CControlUI*()> build;
    std::vector<Expect> expect;
};

CControlUI* Fixed(const wchar_t* name, int cx, int cy)
{
    auto* c = new CControlUI;
    c->SetName(name);
    if (cx)
        c->SetFixedWidth(cx);
    if (cy)
        c->SetFixedHeight(cy);
    return c;
}

std::string RectText(const RECT& rc)
{
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom);
}

}  // namespace

TEST(KitLayout, TreesTakeTheirPlaces)
{
    const std::vector<LayoutCase> cases = {
        {"vertical: fixed heights as set, the free height to the flexible child",
         200,
         300,
         [] {
             auto* v = new CVerticalLayoutUI;
             v->Add(Fixed(L"a", 0, 50));
             v->Add(Fixed(L"b", 0, 0));
             v->Add(Fixed(L"c", 0, 30));
             return v;
         },
         {{L"a", {0, 0, 200, 50}}, {L"b", {0, 50, 200, 270}}, {L"c", {0, 270, 200, 300}}}},
        {"horizontal: inset, child padding; the last flexible child takes the remainder",
         101,
         40,
         [] {
             auto* h = new CHorizontalLayoutUI;
             h->SetInset(MakeRect(1, 2, 3, 4));
             h->SetChildPadding(5);
             h->Add(Fixed(L"a", 20, 0));
             h->Add(Fixed(L"b", 0, 0));
             h->Add(Fixed(L"c", 0, 0));
             return h;
         },
         // inner 97 wide: 20 + 5 + x + 5 + y = 97 -> 67 shared: 33 and 34
         {{L"a", {1, 2, 21, 36}}, {L"b", {26, 2, 59, 36}}, {L"c", {64, 2, 98, 36}}}},
        {"padding is a margin around the child, negative padding reaches outside",
         100,
         100,
         [] {
             auto* v = new CVerticalLayoutUI;
             auto* a = Fixed(L"a", 40, 20);
             a->SetPadding(MakeRect(10, 5, 0, 5));
             v->Add(a);
             auto* b = Fixed(L"b", 30, 10);
             b->SetPadding(MakeRect(-7, 0, 0, 0));
             v->Add(b);
             return v;
         },
         {{L"a", {10, 5, 50, 25}}, {L"b", {-7, 30, 23, 40}}}},
        {"hidden children take no place",
         100,
         100,
         [] {
             auto* v = new CVerticalLayoutUI;
             v->Add(Fixed(L"a", 0, 20));
             auto* hidden = Fixed(L"hidden", 0, 30);
             hidden->SetVisible(false);
             v->Add(hidden);
             v->Add(Fixed(L"b", 0, 20));
             return v;
         },
         {{L"a", {0, 0, 100, 20}}, {L"b", {0, 20, 100, 40}}}},
        {"minimum and maximum sizes bound fixed and flexible sizes",
         300,
         50,
         [] {
             auto* h = new CHorizontalLayoutUI;
             auto* a = Fixed(L"a", 500, 0);
             a->SetMaxWidth(120);
             h->Add(a);
             auto* b = Fixed(L"b", 10, 0);
             b->SetMinWidth(60);
             h->Add(b);
             auto* c = Fixed(L"c", 0, 0);
             c->SetMaxWidth(40);
             h->Add(c);
             return h;
         },
         {{L"a", {0, 0, 120, 50}}, {L"b", {120, 0, 180, 50}}, {L"c", {180, 0, 220, 50}}}},
        {"child alignment across and along the layout",
         200,
         100,
         [] {
             auto* h = new CHorizontalLayoutUI;
             h->SetChildAlign(DT_CENTER);
             h->SetChildVAlign(DT_VCENTER);
             h->Add(Fixed(L"a", 50, 20));
             h->Add(Fixed(L"b", 30, 40));
             return h;
         },
         {{L"a", {60, 40, 110, 60}}, {L"b", {110, 30, 140, 70}}}},
        {"floating children: from the top-left, or from the right/bottom edge when negative",
         690,
         418,
         [] {
             auto* root = new CVerticalLayoutUI;
             root->Add(Fixed(L"flow", 0, 0));
             auto* tl = Fixed(L"tl", 30, 40);
             tl->SetFloat();
             tl->SetFixedXY(MakeSize(10, 20));
             root->Add(tl);
             auto* tr = Fixed(L"tr", 100, 28);
             tr->SetFloat();
             tr->SetFixedXY(MakeSize(-1, 0));
             root->Add(tr);
             auto* br = Fixed(L"br", 400, 20);
             br->SetFloat();
             br->SetFixedXY(MakeSize(-1, -15));
             root->Add(br);
             return root;
         },
         {{L"flow", {0, 0, 690, 418}},
          {L"tl", {10, 20, 40, 60}},
          {L"tr", {589, 0, 689, 28}},
          {L"br", {289, 383, 689, 403}}}},
        {"relative position: edges at fractions of the parent plus the fixed offset",
         400,
         200,
         [] {
             auto* root = new CContainerUI;
             auto* c = Fixed(L"c", 20, 10);
             c->SetFloat();
             c->SetFixedXY(MakeSize(5, 0));
             TPercentInfo pct;
             pct.left = 0.5;
             pct.top = 0.25;
             pct.right = 0.5;
             pct.bottom = 0.25;
             c->SetFloatPercent(pct);
             root->Add(c);
             return root;
         },
         {{L"c", {205, 50, 225, 60}}}},
        {"tab layout: the selected child fills the inner rectangle",
         200,
         100,
         [] {
             auto* tab = new CTabLayoutUI;
             tab->SetInset(MakeRect(2, 2, 2, 2));
             tab->Add(Fixed(L"page0", 0, 0));
             tab->Add(Fixed(L"page1", 0, 0));
             tab->SelectItem(1, false);
             return tab;
         },
         {{L"page1", {2, 2, 198, 98}}}},
        {"a window of no size lays everything out empty",
         0,
         0,
         [] {
             auto* v = new CVerticalLayoutUI;
             v->SetInset(MakeRect(5, 5, 5, 5));
             v->Add(Fixed(L"a", 0, 50));
             v->Add(Fixed(L"b", 0, 0));
             return v;
         },
         {{L"b", {5, 55, 5, 55}}}},
    };

    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        COffscreenWindow view(std::max(c.cx, 1), std::max(c.cy, 1));
        view.Manager().SetOffscreenSize(c.cx, c.cy);
        ASSERT_TRUE(view.Attach(c.build()));
        view.Manager().UpdateLayout();
        for (const Expect& e : c.expect) {
            CControlUI* control = view.Manager().FindControl(e.name);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(RectText(control->GetPos()), RectText(e.rc)) << std::string(e.name, e.name + wcslen(e.name));
        }
        view.Render();  // and painting it does not fail
    }
}

TEST(KitLayout, TabLayoutShowsOneChildAndReportsTheChange)
{
    COffscreenWindow view(100, 100);
    auto* tab = new CTabLayoutUI;
    auto* a = Fixed(L"a", 0, 0);
    auto* b = Fixed(L"b", 0, 0);
    tab->Add(a);
    tab->Add(b);
    view.Attach(tab);
    EXPECT_EQ(tab->GetCurSel(), 0);
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());

    struct Listener : INotifyUI {
        std::vector<std::pair<WPARAM, LPARAM>> seen;
        void Notify(TNotifyUI& msg) override
        {
            if (msg.sType == notify::kTabSelect)
                seen.emplace_back(msg.wParam, msg.lParam);
        }
    } listener;
    view.Manager().AddNotifier(&listener);
    EXPECT_TRUE(tab->SelectItem(1));
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    EXPECT_FALSE(tab->SelectItem(2));
    EXPECT_FALSE(tab->SelectItem(-1));
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.seen[0], std::make_pair(WPARAM{1}, LPARAM{0}));
    // Removing the shown page shows a neighbour.
    tab->Remove(b);
    EXPECT_EQ(tab->GetCurSel(), 0);
    EXPECT_TRUE(a->IsVisible());
    view.Manager().RemoveNotifier(&listener);
}

TEST(KitLayout, ScrollingContainerMovesItsChildren)
{
    COffscreenWindow view(100, 100);
    auto* list = new CVerticalLayoutUI;
    list->EnableScrollBar(true, false);
    list->GetVerticalScrollBar()->SetFixedWidth(10);
    for (int i = 0; i < 10; ++i)
        list->Add(Fixed((L"item" + std::to_wstring(i)).c_str(), 0, 30));
    view.Attach(list);
    view.Manager().UpdateLayout();
    CScrollBarUI* bar = list->GetVerticalScrollBar();
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetScrollRange(), 200);
    EXPECT_EQ(RectText(bar->GetPos()), "90,0,100,100");
    EXPECT_EQ(RectText(list->GetItemAt(0)->GetPos()), "0,0,90,30");

    // The wheel over the list scrolls it by lines.
    view.Wheel(40, 40, -WHEEL_DELTA);
    EXPECT_EQ(list->GetScrollPos().cy, bar->GetLineSize());
    list->SetScrollPos(MakeSize(0, 45));
    EXPECT_EQ(RectText(list->GetItemAt(0)->GetPos()), "0,-45,90,-15");
    list->SetScrollPos(MakeSize(0, 1000));
    EXPECT_EQ(list->GetScrollPos().cy, 200);
    list->EnsureVisible(list->GetItemAt(0));
    EXPECT_EQ(list->GetScrollPos().cy, 0);

    // Content that fits hides the bar and brings the children back.
    for (int i = 9; i >= 2; --i)
        list->RemoveAt(i);
    view.Manager().UpdateLayout();
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(RectText(list->GetItemAt(1)->GetPos()), "0,30,100,60");
}
