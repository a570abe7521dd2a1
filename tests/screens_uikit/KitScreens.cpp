// A sheet of the window kit's own controls in their states, painted off screen with the
// settings program's skin: labels and text styles, buttons (normal, hot, pushed, disabled),
// options and check boxes, an edit, a combo field, a slider, a scrolling list, nine-slice
// pictures.
#include "support/Image32.h"
#include "support/KitSkin.h"
#include "support/Screens.h"
#include "uikit/UIlib.h"

#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

using namespace uikit;

namespace {

// Colours are written as alpha, red, green, blue: opaque dark grey here.
const DWORD kInk = 0xFF333333;
const std::wstring kPath = L"Images1\\";

// Puts the skin path in place of the first %s, so file='%s' with UI\bk_btn.png becomes
// file='Images1\UI\bk_btn.png'. The format must contain %s: without it find returns npos and
// replace throws std::out_of_range.
std::wstring Image(const std::wstring& format, const std::wstring& file)
{
    std::wstring text = format;
    text.replace(text.find(L"%s"), 2, kPath + file);
    return text;
}

// The row is already in the sheet when it is returned, so rows appear in the order of the calls
// and the caller only adds controls. The caption takes 120 pixels and a gap of 10, which leaves
// 550 of the sheet's inner width of 680.
CHorizontalLayoutUI* Row(CVerticalLayoutUI* sheet, const std::wstring& caption, int height)
{
    auto* row = new CHorizontalLayoutUI;
    row->SetFixedHeight(height);
    row->SetChildPadding(10);
    row->SetChildVAlign(DT_VCENTER);
    auto* label = new CLabelUI;
    label->SetFixedWidth(120);
    label->SetText(caption);
    label->SetTextColor(0xFF5C5C5C);
    label->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    row->Add(label);
    sheet->Add(row);
    return row;
}

// The caller must add the button to a row. Hot and pushed share one picture, so those two states
// differ from normal but not from each other by their image.
CButtonUI* SkinButton(const std::wstring& text)
{
    auto* b = new CButtonUI;
    b->SetText(text);
    b->SetFixedWidth(100);
    b->SetFixedHeight(32);
    b->SetTextColor(kInk);
    b->SetNormalImage(Image(L"file='%s' corner='10,10,10,10'", L"UI\\bk_btn.png"));
    b->SetHotImage(Image(L"file='%s' corner='10,10,10,10'", L"UI\\bk_btn_hot.png"));
    b->SetPushedImage(Image(L"file='%s' corner='10,10,10,10'", L"UI\\bk_btn_hot.png"));
    return b;
}

COptionUI* Check(const std::wstring& text, bool selected)
{
    auto* o = new CCheckBoxUI;
    o->SetText(text);
    o->SetFixedWidth(120);
    o->SetFixedHeight(30);
    o->SetTextColor(kInk);
    o->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // Starts the text 22 pixels in: 16 for the box and 6 of space.
    o->SetTextPadding(MakeRect(22, 0, 0, 0));
    // A 16 x 16 box centred in the height of 30: (30 - 16) / 2 = 7, so it runs from 7 to 23. Both
    // pictures need the same rectangle, or the box would jump when selected.
    o->SetNormalImage(Image(L"file='%s' dest='0,7,16,23' ", L"UI\\check_normal.png"));
    o->SetSelectedImage(Image(L"file='%s' dest='0,7,16,23' ", L"UI\\check_selected.png"));
    o->Selected(selected, false);
    return o;
}

// Needs an existing bar, so the list calls EnableScrollBar first.
void StyleScrollBar(CScrollBarUI* bar)
{
    const std::wstring p = L"App\\ScrollBar\\";
    bar->SetFixedWidth(10);
    bar->SetShowButton1(false);
    bar->SetShowButton2(false);
    // One picture holds the three thumb states stacked, each 15 x 46: normal from 0, hot from 46,
    // pushed from 92 to 138.
    bar->SetThumbNormalImage(Image(L"file='%s' source='0,0,15,46' corner='5,10,5,10'", p + L"scrollnor.png"));
    bar->SetThumbHotImage(Image(L"file='%s' source='0,46,15,92' corner='5,10,5,10'", p + L"scrollnor.png"));
    bar->SetThumbPushedImage(Image(L"file='%s' source='0,92,15,138' corner='5,10,5,10'", p + L"scrollnor.png"));
    bar->SetBkNormalImage(Image(L"file='%s' source='0,0,15,10' corner='2,2,2,2'", p + L"scroll_bk.png"));
}

}  // namespace

TEST(KitScreens, StandardControlsInTheirStates)
{
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    // Started outside the inner block, so the view and its controls are destroyed before GDI+
    // shuts down.
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    {
        ASSERT_TRUE(UseSkinResource(L"ZIP", 137, kPath.c_str()));
        // The rows take 34 + 34 + 30 + 43 + 30 + 120 = 291 pixels, the five gaps 50 and the inset
        // 32: 373 of 380. A further row needs a higher sheet.
        const int width = 720, height = 380;
        COffscreenWindow view(width, height);
        CPaintManagerUI& pm = view.Manager();
        pm.SetDefaultFont(L"Microsoft YaHei", 13);
        pm.SetDefaultFontColor(kInk);
        // The first font added, so it has index 0, which the ellipsis label asks for with
        // SetFont(0).
        pm.AddFont(L"Microsoft YaHei", 13, true);

        auto* sheet = new CVerticalLayoutUI;
        sheet->SetBkColor(0xFFFFFFFF);
        sheet->SetInset(MakeRect(20, 16, 20, 16));
        sheet->SetChildPadding(10);

        CHorizontalLayoutUI* row = Row(sheet, L"Labels", 34);
        for (UINT style : {UINT(DT_LEFT), UINT(DT_CENTER), UINT(DT_RIGHT)}) {
            auto* label = new CLabelUI;
            label->SetFixedWidth(110);
            // DT_LEFT is 0, so the styles are compared as whole values; a bit test could never
            // find it.
            label->SetText(style == DT_LEFT ? L"Left" : style == DT_CENTER ? L"Centre" : L"Right");
            label->SetTextStyle(style | DT_VCENTER | DT_SINGLELINE);
            label->SetBorderColor(0xFFC7C7C7);
            label->SetBorderSize(1);
            label->SetTextPadding(MakeRect(6, 0, 6, 0));
            row->Add(label);
        }
        auto* ellipsis = new CLabelUI;
        ellipsis->SetFixedWidth(140);
        ellipsis->SetFont(0);
        ellipsis->SetText(L"A bold text too long for its box");
        // DT_END_ELLIPSIS ends a text that does not fit with three dots; the box of 140 pixels is
        // too narrow for this one on purpose.
        ellipsis->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        row->Add(ellipsis);

        row = Row(sheet, L"Buttons", 34);
        CButtonUI* normal = SkinButton(L"Normal");
        CButtonUI* hot = SkinButton(L"Hot");
        hot->SetName(L"hot");
        CButtonUI* pushed = SkinButton(L"Pushed");
        pushed->SetName(L"pushed");
        CButtonUI* disabled = SkinButton(L"Disabled");
        disabled->SetEnabled(false);
        // Drawn from a background colour and rounded corners alone, without a skin picture.
        auto* flat = new CButtonUI;
        flat->SetText(L"Rounded");
        flat->SetFixedWidth(100);
        flat->SetFixedHeight(32);
        flat->SetBkColor(0xFFF75D1F);
        flat->SetTextColor(0xFFFFFFFF);
        flat->SetBorderRound(MakeSize(8, 8));
        // The caption and five buttons of 100 with their gaps take 120 + 5 * 110 = 670 of 680
        // pixels, so a sixth would not fit.
        for (CControlUI* c : std::initializer_list<CControlUI*>{normal, hot, pushed, disabled, flat})
            row->Add(c);

        row = Row(sheet, L"Options", 30);
        row->Add(Check(L"Selected", true));
        row->Add(Check(L"Cleared", false));
        for (int i = 0; i < 3; ++i) {
            auto* tab = new COptionUI;
            // The shared group makes the three exclude each other, so just the first is selected
            // below.
            tab->SetGroup(L"tabs");
            tab->SetText(L"Tab " + std::to_wstring(i + 1));
            tab->SetFixedWidth(80);
            tab->SetFixedHeight(30);
            tab->SetTextColor(kInk);
            // An underline 60 wide and 3 high, centred in the tab's width of 80 and touching its
            // bottom edge at 30.
            tab->SetSelectedImage(Image(L"file='%s' dest='10,27,70,30'", L"UI\\slectedLine.png"));
            tab->Selected(i == 0, false);
            row->Add(tab);
        }

        row = Row(sheet, L"Edit, combo", 43);
        auto* edit = new CEditUI;
        edit->SetFixedWidth(220);
        edit->SetFixedHeight(43);
        // Escapes keep the Chinese characters independent of the source file's encoding.
        edit->SetText(L"Norvex \u6570\u4F4D\u677F");
        edit->SetTextColor(kInk);
        edit->SetTextPadding(MakeRect(20, 0, 20, 0));
        edit->SetBkImage(Image(L"file='%s' corner='10,10,10,10'", L"UI\\edit.png"));
        row->Add(edit);
        auto* combo = new CComboUI;
        combo->SetFixedWidth(120);
        combo->SetFixedHeight(34);
        combo->SetBkImage(Image(L"file='%s'", L"UI\\comb_normal.png"));
        combo->SetTextPadding(MakeRect(12, 0, 30, 0));
        combo->SetTextColor(0xFFFFFFFF);
        for (int angle : {0, 90, 180, 270}) {
            auto* item = new CListLabelElementUI;
            item->SetText(std::to_wstring(angle) + L"\u00B0");
            item->SetFixedHeight(30);
            combo->Add(item);
        }
        // Zero-based, so the closed field shows 90°.
        combo->SelectItem(1, false, false);
        row->Add(combo);

        row = Row(sheet, L"Slider", 30);
        auto* slider = new CSliderUI;
        slider->SetFixedWidth(200);
        slider->SetFixedHeight(12);
        slider->SetMinValue(5);
        slider->SetMaxValue(15);
        // (11 - 5) / (15 - 5) puts the thumb at 60 percent of its way, so the filled and the empty
        // part can both be seen.
        slider->SetValue(11);
        slider->SetThumbSize(MakeSize(12, 12));
        slider->SetForeImage(Image(L"file= '%s' dest='0,4,200,8' ", L"UI\\sliderH_fore.png"));
        slider->SetBkImage(Image(L"file= '%s' dest='0,4,200,8' ", L"UI\\sliderH_bk.png"));
        // A bare path without attributes, so it needs no Image() call.
        slider->SetThumbImage(kPath + L"UI\\slider_Thumb.png");
        row->Add(slider);

        row = Row(sheet, L"Scrolling list", 120);
        auto* scroll = new CVerticalLayoutUI;
        scroll->SetFixedWidth(220);
        scroll->SetBkColor(0xFF2B2B2B);
        scroll->SetInset(MakeRect(8, 4, 4, 4));
        scroll->EnableScrollBar(true, false);
        StyleScrollBar(scroll->GetVerticalScrollBar());
        // Eight lines of 28 make 224 pixels, twice the 112 left inside the list (120 less the
        // inset of 4 above and below), so there is something to scroll.
        for (int i = 0; i < 8; ++i) {
            auto* line = new CLabelUI;
            line->SetFixedHeight(28);
            line->SetText(L"Application " + std::to_wstring(i + 1));
            line->SetTextColor(0xFFDEDEDE);
            line->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            scroll->Add(line);
        }
        row->Add(scroll);
        auto* panel = new CControlUI;
        panel->SetFixedWidth(200);
        panel->SetBkImage(Image(L"file='%s' corner='10,10,10,10'", L"UI\\rect.png"));
        row->Add(panel);

        view.Attach(sheet);
        // Positions exist only after this first layout; the mouse points and the scrolling below
        // depend on it.
        view.Render();
        view.MouseMove(hot->GetX() + 10, hot->GetY() + 10);
        // No release follows, so the button is still held down when the sheet is drawn again.
        view.LButtonDown(pushed->GetX() + 10, pushed->GetY() + 10);
        scroll->LineDown();
        scroll->LineDown();
        // Draws the hot, pushed and scrolled states that the input above has set.
        view.Render();

        const Image32 picture =
            ImageFromBits(view.Canvas().GetBits(), view.Canvas().GetWidth(), view.Canvas().GetHeight(), true);
        EXPECT_TRUE(SaveScreen(L"uikit", L"controls", picture));
    }
    // Drops the skin after the controls are gone and while GDI+ is still running.
    CPaintManagerUI::SetResourceZip(nullptr, 0);
    Gdiplus::GdiplusShutdown(token);
}
