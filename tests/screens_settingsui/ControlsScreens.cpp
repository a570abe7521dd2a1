// Pictures of the settings program's own controls, each in its states, painted off screen
// on one sheet.
#include "settings/ui/Boxes.h"
#include "settings/ui/ControlFactory.h"
#include "settings/ui/GdiplusGuard.h"
#include "settings/ui/MultilineLabel.h"
#include "settings/ui/Progress.h"
#include "settings/ui/ZCanvasUI.h"
#include "settings/ui/ZComboUI.h"
#include "settings/ui/ZEditUI.h"
#include "settings/ui/ZIConUI.h"
#include "settings/ui/DrawHelpers.h"

#include "support/Image32.h"
#include "support/KitSkin.h"
#include "support/Screens.h"
#include "uikit/UIlib.h"

#include <gtest/gtest.h>

using namespace uikit;

namespace {

const DWORD kInk = 0xFF333333;
const DWORD kPage = 0xFFFFFFFF;

// One row of the sheet: a caption on the left, the samples to its right.
ZHorizontalBox* SheetRow(const std::wstring& caption, int height)
{
    auto* row = new ZHorizontalBox;
    row->SetFixedHeight(height);
    row->SetChildVAlign(DT_VCENTER);
    auto* label = CreateLabelUI(L"", caption, 150, height, 0xFF5C5C5C, 0);
    label->SetTextStyle(kTextLeft);
    row->Add(label);
    return row;
}

CControlUI* Framed(CControlUI* control)
{
    control->SetBorderSize(1);
    control->SetBorderColor(0xFFC7C7C7);
    return control;
}

void PaintCurveGrid(ZCanvasUI* control, HDC hdc, const RECT&, void*)
{
    const RECT& rc = control->GetPos();
    HBRUSH fog = CreateSolidBrush(RGB(0xED, 0xED, 0xED));
    FillRect(hdc, &rc, fog);
    DeleteObject(fog);
    DrawGrid(hdc, rc.left, rc.top, rc.right - 1, rc.bottom - 1);
    FillEllipse(hdc, rc.left + 20, rc.bottom - 30, rc.left + 30, rc.bottom - 20, 0x2B2B2B);
    FillEllipse(hdc, rc.right - 40, rc.top + 15, rc.right - 30, rc.top + 25, 0xF08300);
}

HICON MakeIcon(COLORREF colour)
{
    DWORD pixels[32 * 32];
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int dx = x - 16, dy = y - 16;
            bool in = dx * dx + dy * dy < 15 * 15;
            pixels[y * 32 + x] =
                in ? (0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour)) : 0;
        }
    BYTE mask[32 * 32 / 8] = {};
    HBITMAP colourBits = CreateBitmap(32, 32, 1, 32, pixels);
    HBITMAP maskBits = CreateBitmap(32, 32, 1, 1, mask);
    ICONINFO info = {TRUE, 0, 0, maskBits, colourBits};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colourBits);
    DeleteObject(maskBits);
    return icon;
}

}  // namespace

TEST(ControlsScreens, EveryOwnControlInItsStates)
{
    GdiplusGuard gdiplus;
    ASSERT_TRUE(UseSkinResource(L"ZIP", 137, L"Images1\\"));
    HICON icon = MakeIcon(RGB(0xF7, 0x5D, 0x1F));
    const int width = 720, height = 420;
    COffscreenWindow view(width, height);
    view.Manager().SetDefaultFont(L"Microsoft YaHei", 13);
    view.Manager().AddFont(L"Microsoft YaHei", 13);
    view.Manager().SetDefaultFontColor(kInk);

    auto* sheet = new ZVerticalBox;
    sheet->SetBkColor(kPage);
    sheet->SetInset(MakeRect(20, 16, 20, 16));
    sheet->SetChildPadding(8);

    ZHorizontalBox* row = SheetRow(L"Labels", 30);
    row->Add(Framed(CreateLabelUI(L"CLabelUI_A", L"Label", 110, 30, kInk, 0)));
    row->AddFixedSpace(10);
    row->Add(Framed(CreateMultilineLabelUI(L"", L"Fits on one line", 160, 30, kInk, 0)));
    row->AddFixedSpace(10);
    auto* wrapped = CreateMultilineLabelUI(L"", L"A longer text wraps onto the next line", 200, 44, kInk, 0);
    row->Add(Framed(wrapped));
    row->SetFixedHeight(44);
    sheet->Add(row);

    row = SheetRow(L"Buttons, options", 30);
    auto* button = CreateButtonUI(L"CButtonUI_A", L"Normal", 90, 30, 0xFFFFFFFF, 0);
    button->SetBkColor(0xFF2B2B2B);
    button->SetHotBkColor(0xFFF75D1F);
    auto* hotButton = CreateButtonUI(L"CButtonUI_B", L"Hot", 90, 30, 0xFFFFFFFF, 0);
    hotButton->SetBkColor(0xFF2B2B2B);
    hotButton->SetHotBkColor(0xFFF75D1F);
    auto* disabled = CreateButtonUI(L"CButtonUI_C", L"Disabled", 90, 30, 0xFFFFFFFF, 0);
    disabled->SetBkColor(0xFFEDEDED);
    disabled->SetDisabledTextColor(0xFFAAAAAA);
    disabled->SetEnabled(false);
    row->Add(button);
    row->AddFixedSpace(10);
    row->Add(hotButton);
    row->AddFixedSpace(10);
    row->Add(disabled);
    row->AddFixedSpace(20);
    for (const wchar_t* text : {L"Pen", L"Tablet"}) {
        auto* option = CreateOptionUI(std::wstring(L"COptionUI_") + text, text, 80, 30, L"SheetTabs", kInk, 0);
        option->SetSelectedBkColor(0xFFEDEDED);
        option->SetSelectedTextColor(0xFFF75D1F);
        option->Selected(std::wstring(text) == L"Pen", false);
        row->Add(Framed(option));
    }
    sheet->Add(row);

    row = SheetRow(L"Edits", 32);
    auto* prompt = new ZEditUI;
    auto* typed = new ZEditUI;
    auto* off = new ZEditUI;
    for (ZEditUI* e : {prompt, typed, off}) {
        e->SetFixedWidth(160);
        e->SetFixedHeight(32);
        e->SetTextPadding(MakeRect(8, 0, 8, 0));
        e->SetTextColor(kInk);
        Framed(e);
        row->Add(e);
        row->AddFixedSpace(10);
    }
    prompt->SetPrompt(L"请输入名称");
    typed->SetText(L"Norvex 数位板");
    off->SetPrompt(L"Disabled prompt");
    off->SetEnabled(false);
    sheet->Add(row);

    row = SheetRow(L"Combo", 32);
    auto* combo = new ZComboUI;
    combo->SetFixedWidth(180);
    combo->SetFixedHeight(32);
    combo->SetTextPadding(MakeRect(8, 0, 8, 0));
    combo->SetBkColor(0xFFFFFFFF);
    Framed(combo);
    for (const wchar_t* text : {L"横向 (0°)", L"纵向 (90°)"}) {
        auto* item = new CListLabelElementUI;
        item->SetText(text);
        combo->Add(item);
    }
    combo->SelectItem(0, false, false);
    row->Add(combo);
    sheet->Add(row);

    row = SheetRow(L"Icon, canvas", 90);
    auto* iconControl = new ZIConUI(icon);
    iconControl->SetFixedWidth(32);
    iconControl->SetFixedHeight(32);
    row->Add(iconControl);
    row->AddFixedSpace(16);
    auto* bigIcon = new ZIConUI(icon);
    bigIcon->SetFixedWidth(64);
    bigIcon->SetFixedHeight(64);
    row->Add(bigIcon);
    row->AddFixedSpace(30);
    auto* canvas = new ZCanvasUI;
    canvas->SetFixedWidth(120);
    canvas->SetFixedHeight(90);
    canvas->SetPaintCallback(PaintCurveGrid, nullptr);
    row->Add(canvas);
    sheet->Add(row);

    row = SheetRow(L"Lines", 24);
    auto* boxed = new ZHorizontalBox;
    boxed->SetFixedWidth(300);
    boxed->Add(CreateLabelUI(L"", L"Left", 60, 24, kInk, 0));
    boxed->AddVLine();
    boxed->AddFixedSpace(10);
    boxed->Add(CreateLabelUI(L"", L"Right", 60, 24, kInk, 0));
    row->Add(boxed);
    auto* lineColumn = new ZVerticalBox;
    lineColumn->SetFixedWidth(200);
    lineColumn->Add(new CControlUI);
    lineColumn->Add(new ZHLine(0xFFC7C7C7, 10, 10));
    lineColumn->Add(new CControlUI);
    row->Add(lineColumn);
    sheet->Add(row);

    row = SheetRow(L"Progress 0 / 40 / 100 %", 70);
    for (unsigned value : {0u, 4000u, 10000u}) {
        auto* bar = new ZProgress;
        bar->SetFixedWidth(120);
        bar->SetFixedHeight(8);
        bar->GetBackground()->SetBkColor(0xFFE1E1E1);
        bar->GetFore()->SetBkColor(0xFFF75D1F);
        bar->SetValue(value);
        auto* cell = new ZVerticalBox;
        cell->SetFixedWidth(130);
        cell->Add(new CControlUI);
        cell->Add(bar);
        cell->Add(new CControlUI);
        row->Add(cell);
    }
    for (unsigned value : {0u, 4000u, 10000u}) {
        auto* bar = new ZVProgressBarUI;
        bar->SetFixedWidth(10);
        bar->SetFixedHeight(70);
        bar->GetBackground()->SetBkColor(0xFFE1E1E1);
        bar->GetFore()->SetBkColor(0xFFF75D1F);
        bar->SetValue(value);
        row->Add(bar);
        row->AddFixedSpace(16);
    }
    sheet->Add(row);
    sheet->Add(new CControlUI);

    view.Attach(sheet);
    view.Render();
    // The hot button: the pointer over it.
    const RECT& hot = hotButton->GetPos();
    view.MouseMove((hot.left + hot.right) / 2, (hot.top + hot.bottom) / 2);
    view.Render();
    COffscreenCanvas& c = view.Canvas();
    EXPECT_TRUE(SaveScreen(L"controls", L"states", ImageFromBits(c.GetBits(), c.GetWidth(), c.GetHeight(), true)));
    DestroyIcon(icon);
}
