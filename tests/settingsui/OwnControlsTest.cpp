// The settings program's own controls and factories, painted and driven off screen through
// the kit's paint manager (layout, events, notifications and painting without a display).
#include "settings/ui/Boxes.h"
#include "settings/ui/ControlFactory.h"
#include "settings/ui/GdiplusGuard.h"
#include "settings/ui/MultilineLabel.h"
#include "settings/ui/Progress.h"
#include "settings/ui/ZCanvasUI.h"
#include "settings/ui/ZComboUI.h"
#include "settings/ui/ZEditUI.h"
#include "settings/ui/ZIConUI.h"

#include "support/Image32.h"
#include "support/TempDir.h"
#include "uikit/UIlib.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace uikit;

namespace {

class OwnControls : public ::testing::Test {
protected:
    void SetUp() override { CPaintManagerUI::SetResourcePath(L"Images1\\"); }

    // A view of the given size holding `root`; fonts: 0 = Tahoma 12.
    std::unique_ptr<COffscreenWindow> View(int cx, int cy, CControlUI* root)
    {
        auto view = std::make_unique<COffscreenWindow>(cx, cy);
        view->Manager().AddFont(L"Tahoma", 12);
        view->Manager().SetDefaultFont(L"Tahoma", 12);
        view->Attach(root);
        view->Render();
        return view;
    }

    static Image32 Picture(COffscreenWindow& view)
    {
        COffscreenCanvas& canvas = view.Canvas();
        return ImageFromBits(canvas.GetBits(), canvas.GetWidth(), canvas.GetHeight(), true);
    }

    // Rows of a picture region that hold a pixel of the colour (within 60 per channel).
    static std::set<int> RowsWith(const Image32& image, const RECT& area, uint32_t colour)
    {
        std::set<int> rows;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (ColourDelta(image.At(x, y), colour) < 60) {
                    rows.insert(y);
                    break;
                }
        return rows;
    }

    GdiplusGuard gdiplus_;
};

CListLabelElementUI* Item(const wchar_t* text)
{
    auto* item = new CListLabelElementUI;
    item->SetText(text);
    return item;
}

}  // namespace

TEST_F(OwnControls, FactoriesConfigureTheStandardControls)
{
    struct Case {
        const char* what;
        std::function<CLabelUI*()> make;
        const wchar_t* cls;
        UINT style;
        bool tooltip;
    } cases[] = {
        {"label", [] { return CreateLabelUI(L"CLabelUI_A", L"Pen", 120, 30, 0xFF112233, 2); }, L"LabelUI", 32805,
         false},
        {"button", [] { return CreateButtonUI(L"CLabelUI_A", L"Pen", 120, 30, 0xFF112233, 2); }, L"ButtonUI", 32805,
         true},
        {"option", [] { return CreateOptionUI(L"CLabelUI_A", L"Pen", 120, 30, L"Tabs", 0xFF112233, 2); }, L"OptionUI",
         32805, true},
        {"multi-line label", [] { return CreateMultilineLabelUI(L"CLabelUI_A", L"Pen", 120, 30, 0xFF112233, 2); },
         L"LabelUI", 32773, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CLabelUI> control(c.make());
        EXPECT_STREQ(control->GetClass(), c.cls) << c.what;
        EXPECT_EQ(control->GetName(), L"CLabelUI_A") << c.what;
        EXPECT_EQ(control->GetText(), L"Pen") << c.what;
        EXPECT_EQ(control->GetTextStyle(), c.style) << c.what;
        EXPECT_EQ(control->GetTextColor(), 0xFF112233u) << c.what;
        EXPECT_EQ(control->GetFont(), 2) << c.what;
        EXPECT_EQ(control->GetFixedWidth(), 120) << c.what;
        EXPECT_EQ(control->GetFixedHeight(), 30) << c.what;
        EXPECT_EQ(control->GetToolTip(), c.tooltip ? L"Pen" : L"") << c.what;
    }
    std::unique_ptr<CMultilineLableUI> multi(CreateMultilineLabelUI(L"m", L"x", 0, 0, 0, 0));
    EXPECT_NE(dynamic_cast<CMultilineLableUI*>(multi.get()), nullptr);

    // Sizes of 0 or less stay free; the option's padding and group.
    std::unique_ptr<COptionUI> option(CreateOptionUI(L"COptionUI_B", L"Tab", 0, -5, L"Tabs", 0xFF000000, 0));
    EXPECT_EQ(option->GetFixedWidth(), 0);
    EXPECT_EQ(option->GetFixedHeight(), 0);
    RECT padding = option->GetTextPadding();
    EXPECT_EQ(padding.left, 5);
    EXPECT_EQ(padding.top, 0);
    EXPECT_EQ(padding.right, 5);
    EXPECT_EQ(padding.bottom, 0);
    EXPECT_EQ(option->GetGroup(), L"Tabs");
}

TEST_F(OwnControls, FactoryOptionsOfOneGroupSelectOneAtATime)
{
    auto* row = new CHorizontalLayoutUI;
    auto* a = CreateOptionUI(L"COptionUI_A", L"A", 50, 20, L"Tabs", 0xFF000000, 0);
    auto* b = CreateOptionUI(L"COptionUI_B", L"B", 50, 20, L"Tabs", 0xFF000000, 0);
    row->Add(a);
    row->Add(b);
    auto view = View(100, 20, row);
    view->Click(10, 10);
    EXPECT_TRUE(a->IsSelected());
    view->Click(60, 10);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected());
}

TEST_F(OwnControls, StyleScrollBarGivesEveryListTheSameLook)
{
    CScrollBarUI bar;
    StyleScrollBar(&bar);
    EXPECT_EQ(bar.GetThumbNormalImage(),
              L"file='Images1\\App\\ScrollBar\\scrollnor.png' source='0,0,15,46' corner='5,10,5,10'");
    EXPECT_EQ(bar.GetThumbHotImage(),
              L"file='Images1\\App\\ScrollBar\\scrollnor.png' source='0,46,15,92' corner='5,10,5,10'");
    EXPECT_EQ(bar.GetThumbPushedImage(),
              L"file='Images1\\App\\ScrollBar\\scrollnor.png' source='0,92,15,138' corner='5,10,5,10'");
    EXPECT_EQ(bar.GetBkNormalImage(),
              L"file='Images1\\App\\ScrollBar\\scroll_bk.png' source='0,0,15,10' corner='2,2,2,2'");
    EXPECT_EQ(bar.GetBkHotImage(),
              L"file='Images1\\App\\ScrollBar\\scroll_bk.png' source='0,10,15,20' corner='2,2,2,2'");
    EXPECT_EQ(bar.GetBkPushedImage(), bar.GetBkHotImage());
    EXPECT_FALSE(bar.GetShowButton1());
    EXPECT_FALSE(bar.GetShowButton2());
    StyleScrollBar(nullptr);
}

TEST_F(OwnControls, MultilineLabelWrapsOnlyWhenTheTextDoesNotFit)
{
    auto* root = new CVerticalLayoutUI;
    auto* label = CreateMultilineLabelUI(L"m", L"", 100, 80, 0xFF000000, 0);
    root->Add(label);
    root->Add(new CControlUI);
    auto view = View(200, 100, root);
    const RECT area = {0, 0, 100, 80};

    label->SetText(L"The quick brown fox jumps over the lazy dog");
    view->Render();
    EXPECT_EQ(label->GetTextStyle() & (DT_SINGLELINE | DT_WORDBREAK), static_cast<UINT>(DT_WORDBREAK));
    std::set<int> rows = RowsWith(Picture(*view), area, 0xFF000000);
    ASSERT_FALSE(rows.empty());
    EXPECT_GT(*rows.rbegin() - *rows.begin(), 20) << "the text runs over several lines";

    label->SetText(L"Short");
    view->Render();
    EXPECT_TRUE(label->GetTextStyle() & DT_SINGLELINE);
    rows = RowsWith(Picture(*view), area, 0xFF000000);
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(*rows.rbegin() - *rows.begin(), 16) << "one line";

    // Disabled: the disabled colour; empty: nothing.
    label->SetDisabledTextColor(0xFFFF0000);
    label->SetEnabled(false);
    view->Render();
    EXPECT_FALSE(RowsWith(Picture(*view), area, 0xFFFF0000).empty());
    label->SetText(L"");
    view->Render();
    EXPECT_TRUE(RowsWith(Picture(*view), area, 0xFFFF0000).empty());
}

TEST_F(OwnControls, ComboWheelNeverChangesTheSelection)
{
    auto* row = new CHorizontalLayoutUI;
    auto* own = new ZComboUI;
    auto* plain = new CComboUI;
    for (CComboUI* combo : {static_cast<CComboUI*>(own), plain}) {
        combo->SetFixedWidth(100);
        for (const wchar_t* text : {L"One", L"Two", L"Three"})
            combo->Add(Item(text));
        combo->SelectItem(1, false, false);
        row->Add(combo);
    }
    auto view = View(200, 30, row);
    for (int delta : {-WHEEL_DELTA, WHEEL_DELTA, -WHEEL_DELTA}) {
        view->Wheel(50, 15, delta);
        EXPECT_EQ(own->GetCurSel(), 1);
    }
    // The kit's own combo does move with the wheel: the check above means something.
    view->Wheel(150, 15, -WHEEL_DELTA);
    EXPECT_NE(plain->GetCurSel(), 1);
}

TEST_F(OwnControls, IconIsStretchedOverTheControl)
{
    // A 16 x 16 red icon drawn over a 48 x 48 control.
    BYTE andMask[16 * 16 / 8] = {};
    DWORD colour[16 * 16];
    for (DWORD& c : colour)
        c = 0xFFFF0000;
    HBITMAP colourBits = CreateBitmap(16, 16, 1, 32, colour);
    HBITMAP maskBits = CreateBitmap(16, 16, 1, 1, andMask);
    ICONINFO info = {TRUE, 0, 0, maskBits, colourBits};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colourBits);
    DeleteObject(maskBits);
    ASSERT_TRUE(icon);

    auto* root = new CHorizontalLayoutUI;
    root->SetBkColor(0xFFFFFFFF);
    auto* withIcon = new ZIConUI(icon);
    withIcon->SetFixedWidth(48);
    withIcon->SetFixedHeight(48);
    auto* without = new ZIConUI(nullptr);
    without->SetFixedWidth(48);
    without->SetFixedHeight(48);
    without->SetBkColor(0xFF0000FF);
    root->Add(withIcon);
    root->Add(without);
    auto view = View(100, 48, root);
    EXPECT_TRUE(PixelsMatch(
        Picture(*view),
        {{1, 1, 0xFFFF0000}, {46, 46, 0xFFFF0000}, {24, 24, 0xFFFF0000}, {60, 10, 0xFF0000FF}, {98, 10, 0xFFFFFFFF}},
        0));
    view.reset();
    DestroyIcon(icon);  // the creator's
}

TEST_F(OwnControls, CanvasCallbackReplacesThePainting)
{
    struct Seen {
        ZCanvasUI* control = nullptr;
        RECT paint = {};
        int calls = 0;
    } seen;
    auto paint = [](ZCanvasUI* control, HDC hdc, const RECT& rcPaint, void* user) {
        auto* s = static_cast<Seen*>(user);
        s->control = control;
        s->paint = rcPaint;
        ++s->calls;
        RECT rc = control->GetPos();
        rc.right = rc.left + 10;
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(hdc, &rc, brush);
        DeleteObject(brush);
    };
    auto* root = new CHorizontalLayoutUI;
    auto* canvas = new ZCanvasUI;
    canvas->SetBkColor(0xFFFF0000);
    auto* plain = new ZCanvasUI;
    plain->SetBkColor(0xFF00FF00);
    root->Add(canvas);
    root->Add(plain);
    canvas->SetPaintCallback(paint, &seen);
    auto view = View(100, 20, root);
    EXPECT_GE(seen.calls, 1);
    EXPECT_EQ(seen.control, canvas);
    EXPECT_TRUE(PixelsMatch(Picture(*view), {{5, 5, 0xFF0000FF}, {60, 5, 0xFF00FF00}}, 0));
    // The callback paints the whole control: the red background never shows.
    EXPECT_EQ(Picture(*view).CountColour(0xFFFF0000), 0u);
}

TEST_F(OwnControls, EditShowsItsPromptWhileEmpty)
{
    auto* root = new CVerticalLayoutUI;
    auto* edit = new ZEditUI;
    edit->SetFixedHeight(30);
    auto* other = new CButtonUI;
    root->Add(edit);
    root->Add(other);
    auto view = View(200, 60, root);

    edit->SetPrompt(L"请输入名称");
    EXPECT_TRUE(edit->IsPromptShown());
    EXPECT_EQ(edit->GetText(), L"");

    // Focus clears the prompt; leaving it empty or blank shows it again.
    view->Manager().SetFocus(edit);
    EXPECT_FALSE(edit->IsPromptShown());
    EXPECT_EQ(edit->GetText(), L"");
    edit->SetText_NoHook(L"   ");
    view->Manager().SetFocus(other);
    EXPECT_TRUE(edit->IsPromptShown());
    EXPECT_EQ(edit->GetText(), L"");

    view->Manager().SetFocus(edit);
    edit->SetText(L"Norvex");
    view->Manager().SetFocus(other);
    EXPECT_FALSE(edit->IsPromptShown());
    EXPECT_EQ(edit->GetText(), L"Norvex");

    edit->SetText(L"");
    EXPECT_TRUE(edit->IsPromptShown());
    EXPECT_EQ(edit->GetText(), L"");
}

TEST_F(OwnControls, DisabledEditShowsThePromptGreyAndTextBlack)
{
    auto* root = new CVerticalLayoutUI;
    auto* edit = new ZEditUI;
    root->Add(edit);
    auto view = View(200, 30, root);
    view->Manager().SetDefaultDisabledColor(0xFFFF0000);
    const RECT all = {0, 0, 200, 30};
    edit->SetEnabled(false);

    edit->SetPrompt(L"Prompt");
    view->Render();
    EXPECT_FALSE(RowsWith(Picture(*view), all, 0xFFFF0000).empty()) << "the prompt in the default disabled colour";

    edit->SetText(L"Typed");
    view->Render();
    Image32 picture = Picture(*view);
    EXPECT_TRUE(RowsWith(picture, all, 0xFFFF0000).empty());
    EXPECT_FALSE(RowsWith(picture, all, 0xFF000000).empty()) << "real text in black";
}

TEST_F(OwnControls, EditLeavesTheNotifierListWhenDestroyed)
{
    // Records the clicks that reach it as a notifier.
    struct ClickRecorder : INotifyUI {
        void Notify(TNotifyUI& msg) override
        {
            if (msg.sType == notify::kClick && msg.pSender)
                clicked.push_back(msg.pSender->GetName());
        }
        std::vector<std::wstring> clicked;
    } live;

    auto* root = new CVerticalLayoutUI;
    auto* edit = new ZEditUI;
    auto* button = new CButtonUI;
    button->SetName(L"CButtonUI_Go");
    button->SetFixedHeight(30);
    root->Add(edit);
    root->Add(button);
    auto view = View(100, 60, root);
    CPaintManagerUI& pm = view->Manager();
    INotifyUI* const editAsNotifier = edit;
    // Placed in the window, the edit listens to its notifications.
    ASSERT_TRUE(pm.RemoveNotifier(editAsNotifier));
    pm.AddNotifier(editAsNotifier);
    pm.AddNotifier(&live);

    bool destroyed = false;
    edit->OnDestroy += [&](CControlUI&) {
        destroyed = true;
        return true;
    };
    root->Remove(edit);
    view->Render();
    ASSERT_TRUE(destroyed);
    // Gone from the list: only its old address is compared, nothing is called through it.
    EXPECT_FALSE(pm.RemoveNotifier(editAsNotifier)) << "the destroyed edit is still a notifier";
    // A notification after the edit is gone reaches the live notifiers.
    const RECT go = button->GetPos();
    view->Click((go.left + go.right) / 2, (go.top + go.bottom) / 2);
    EXPECT_EQ(std::vector<std::wstring>{L"CButtonUI_Go"}, live.clicked);
    pm.RemoveNotifier(&live);
}

TEST_F(OwnControls, BoxesSpacesAndLines)
{
    auto* column = new ZVerticalBox;
    auto* row = new ZHorizontalBox;
    row->SetFixedHeight(20);
    auto* first = new CControlUI;
    first->SetFixedWidth(50);
    row->Add(first);
    row->AddFixedSpace(15);
    ZVLine* vline = row->AddVLine();
    auto* rest = new CControlUI;
    row->Add(rest);
    column->Add(row);
    auto* hline = new ZHLine(0xFF123456, 10, 20);
    column->Add(hline);
    column->Add(new CControlUI);
    auto view = View(200, 40, column);

    EXPECT_EQ(row->GetCount(), 4);
    EXPECT_EQ(row->GetItemAt(1)->GetFixedWidth(), 15);
    EXPECT_EQ(vline->GetPos().left, 65);
    EXPECT_EQ(vline->GetWidth(), 1);
    EXPECT_EQ(rest->GetPos().left, 66);
    EXPECT_EQ(hline->GetPos().left, 10);
    EXPECT_EQ(hline->GetPos().right, 180);
    EXPECT_EQ(hline->GetHeight(), 1);
    EXPECT_EQ(hline->GetPos().top, 20);
    EXPECT_TRUE(PixelsMatch(Picture(*view), {{65, 10, 0xFF555555}, {15, 20, 0xFF123456}, {179, 20, 0xFF123456}}, 0));
}

TEST_F(OwnControls, ProgressBarsFollowTheirValue)
{
    auto* root = new CHorizontalLayoutUI;
    auto* bar = new ZProgress;
    bar->SetFixedWidth(200);
    auto* vbar = new ZVProgressBarUI;
    vbar->SetFixedWidth(10);
    root->Add(bar);
    root->Add(vbar);
    root->Add(new CControlUI);
    auto view = View(220, 100, root);

    struct Case {
        unsigned value, shown;
        LONG foreRight, foreTop;
    } cases[] = {
        {5000, 5000, 100, 50}, {10000, 10000, 200, 0}, {25000, 10000, 200, 0},  // above the maximum: a full bar
        {0, 0, 0, 100},        {1, 1, 0, 100},                                  // truncated
    };
    for (const Case& c : cases) {
        bar->SetValue(c.value);
        vbar->SetValue(c.value);
        EXPECT_EQ(bar->GetValue(), c.shown);
        EXPECT_EQ(bar->GetFore()->GetPos().right, c.foreRight) << c.value;
        EXPECT_EQ(bar->GetFore()->GetPos().left, 0);
        EXPECT_EQ(vbar->GetFore()->GetPos().top, c.foreTop) << c.value;
        EXPECT_EQ(vbar->GetFore()->GetPos().bottom, 100);
    }
    bar->SetValue(5000);
    vbar->SetValue(5000);
    view->Render();
    EXPECT_TRUE(PixelsMatch(Picture(*view), {{0, 50, 0xFF00FF00}, {99, 50, 0xFF00FF00}, {205, 60, 0xFF00FF00}}, 0));
    // The same value again changes nothing.
    view->RenderInvalid();
    bar->SetValue(5000);
    vbar->SetValue(5000);
    RECT invalid = view->Manager().GetInvalidRect();
    EXPECT_TRUE(IsRectEmpty(&invalid));
    // The owner lowers the maximum, then applies a value.
    bar->SetMaxValue(200);
    bar->SetValue(50);
    EXPECT_EQ(bar->GetFore()->GetPos().right, 50);
    // A large maximum: the width times the value does not fit 32 bits.
    bar->SetMaxValue(4000000000u);
    bar->SetValue(3000000000u);
    EXPECT_EQ(bar->GetFore()->GetPos().right, 150);
}

TEST_F(OwnControls, ProgressBarsWithoutMaximumOrHeightShowNothing)
{
    auto* root = new CVerticalLayoutUI;
    auto* bar = new ZProgress;
    bar->SetFixedHeight(10);
    auto* vbar = new ZVProgressBarUI;
    root->Add(bar);
    root->Add(vbar);
    auto view = View(100, 10, root);  // the vertical bar gets no height
    vbar->SetValue(9000);
    EXPECT_EQ(vbar->GetFore()->GetPos().top, vbar->GetFore()->GetPos().bottom);
    bar->SetMaxValue(0);
    bar->SetValue(7);  // clamped to the maximum 0; no division by zero
    bar->SetMaxValue(0);
    view->Render();
    EXPECT_EQ(bar->GetFore()->GetWidth(), 0);
}

TEST_F(OwnControls, ProgressBarsAnswerTheirExactClassName)
{
    ZProgress bar;
    ZVProgressBarUI vbar;
    EXPECT_STREQ(bar.GetClass(), L"ZProgress");
    EXPECT_STREQ(vbar.GetClass(), L"ZVProgressBarUI");
    EXPECT_EQ(bar.GetInterface(L"ZProgress"), &bar);
    EXPECT_EQ(vbar.GetInterface(L"ZVProgressBarUI"), &vbar);
    EXPECT_NE(bar.GetInterface(L"zprogress"), &bar);
    EXPECT_NE(vbar.GetInterface(L"ZProgress"), &vbar);
}
