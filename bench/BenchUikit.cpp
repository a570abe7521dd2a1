// Window kit benchmark: a 1100 x 700 window of about 150 controls with skin pictures,
// painted into memory (off screen, the same code path as a window's paint).
//   full repaint     the whole client area              budget 16 ms (one frame at 60 Hz)
//   hover repaint    one button turning hot             budget 1 ms, only its rectangle
//   layout           the whole tree laid out again
//   decodes          pictures decoded once every picture was painted once: must be 0
// Prints each median with its ratio to the budget; --png <file> saves the window (the
// pointer on one button) as a picture. --check: a short run that fails (exit 1)
// when the hover repaint touches more than the button or pictures are decoded again; the
// times are only printed (they depend on the machine).
#include "BenchClock.h"
#include "KitFixtures.h"

#include "uikit/UIlib.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace uikit;

namespace {

std::vector<BYTE> SkinZip()
{
    using kittest::MakePng;
    const auto rounded = [](int w, int h, DWORD fill, DWORD edge) {
        return MakePng(w, h, [=](int x, int y) {
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool corner = (x < 2 || x >= w - 2) && (y < 2 || y >= h - 2);
            if (corner)
                return DWORD{0};
            return border ? edge : fill;
        });
    };
    const auto icon = [](DWORD color) {
        return MakePng(24, 24, [=](int x, int y) {
            const int dx = x - 12, dy = y - 12;
            const int d = dx * dx + dy * dy;
            return d < 100 ? color : (d < 121 ? (color & 0x00FFFFFFu) | 0x80000000u : DWORD{0});
        });
    };
    return kittest::MakeZip({
        {"UI/btn.png", rounded(40, 30, 0xFFF7F7F7, 0xFFB0B0B0)},
        {"UI/btn_hot.png", rounded(40, 30, 0xFFE0F0FF, 0xFF3080E0)},
        {"UI/btn_pushed.png", rounded(40, 30, 0xFFC0D8F0, 0xFF2060C0)},
        {"UI/panel.png", rounded(60, 60, 0xFFFFFFFF, 0xFFD0D0D0)},
        {"UI/caption.png",
         MakePng(8, 64, [](int, int y) { return DWORD{0xFF000000u | (0x20u + static_cast<DWORD>(y)) * 0x010101u}; })},
        {"UI/icon_pen.png", icon(0xFFF75D1F)},
        {"UI/icon_tablet.png", icon(0xFF2B8CE0)},
        {"UI/icon_keys.png", icon(0xFF40A040)},
        {"UI/logo.png", MakePng(164, 17, [](int x, int) { return x % 10 < 6 ? DWORD{0xFFFFFFFFu} : DWORD{0}; })},
        {"UI/check_normal.png", rounded(16, 16, 0xFFFFFFFF, 0xFF808080)},
        {"UI/check_selected.png", rounded(16, 16, 0xFFF75D1F, 0xFFF75D1F)},
    });
}

CButtonUI* Button(const std::wstring& name, const std::wstring& text, int cx, int cy)
{
    auto* b = new CButtonUI;
    b->SetName(name);
    b->SetText(text);
    b->SetFixedWidth(cx);
    b->SetFixedHeight(cy);
    b->SetFont(0);
    b->SetTextColor(0xFF333333);
    b->SetNormalImage(L"file='UI\\btn.png' corner='6,6,6,6'");
    b->SetHotImage(L"file='UI\\btn_hot.png' corner='6,6,6,6'");
    b->SetPushedImage(L"file='UI\\btn_pushed.png' corner='6,6,6,6'");
    b->SetToolTip(text);
    return b;
}

// The tree: caption bar, navigation column, a grid of buttons in panels, a row of check
// options and a status bar.
CControlUI* BuildTree(int& controls)
{
    auto* root = new CVerticalLayoutUI;
    root->SetBkColor(0xFFE1E1E1);
    root->SetBorderColor(0xFF444444);
    root->SetBorderSize(1);
    root->SetInset(MakeRect(1, 1, 1, 1));
    controls = 1;
    auto add = [&controls](CContainerUI* parent, CControlUI* child) {
        parent->Add(child);
        ++controls;
        return child;
    };

    auto* caption = new CHorizontalLayoutUI;
    caption->SetFixedHeight(64);
    caption->SetBkImage(L"file='UI\\caption.png'");
    caption->SetChildVAlign(DT_VCENTER);
    add(root, caption);
    auto* logo = new CControlUI;
    logo->SetFixedWidth(164);
    logo->SetFixedHeight(17);
    logo->SetPadding(MakeRect(20, 0, 0, 0));
    logo->SetBkImage(L"UI\\logo.png");
    add(caption, logo);
    add(caption, new CControlUI);
    for (const wchar_t* name : {L"min", L"close"})
        add(caption, Button(name, L"", 30, 28));

    auto* body = new CHorizontalLayoutUI;
    add(root, body);
    auto* nav = new CVerticalLayoutUI;
    nav->SetFixedWidth(90);
    nav->SetBkColor(0xFFF8F8F8);
    nav->SetChildAlign(DT_CENTER);
    add(body, nav);
    const wchar_t* icons[] = {L"UI\\icon_keys.png", L"UI\\icon_tablet.png", L"UI\\icon_pen.png"};
    for (int i = 0; i < 6; ++i) {
        auto* option = new COptionUI;
        option->SetName(L"nav" + std::to_wstring(i));
        option->SetFixedWidth(50);
        option->SetFixedHeight(50);
        option->SetPadding(MakeRect(0, 30, 0, 0));
        option->SetGroup(L"nav");
        option->SetNormalImage(std::wstring(L"file='") + icons[i % 3] + L"' dest='13,13,37,37'");
        option->SetSelectedBkColor(0xFFE0E0E0);
        option->SetToolTip(L"page " + std::to_wstring(i));
        add(nav, option);
    }

    // The device pages in a tab layout: two pages of the same make, one shown at a time.
    auto* tabs = new CTabLayoutUI;
    tabs->SetName(L"pages");
    add(body, tabs);
    for (int page = 0; page < 2; ++page) {
        auto* pages = new CVerticalLayoutUI;
        pages->SetName(L"page" + std::to_wstring(page));
        pages->SetInset(MakeRect(20, 20, 20, 20));
        pages->SetChildPadding(10);
        add(tabs, pages);
        int buttons = 0;
        for (int row = 0; row < 7; ++row) {
            auto* panel = new CHorizontalLayoutUI;
            panel->SetFixedHeight(56);
            panel->SetInset(MakeRect(10, 10, 10, 10));
            panel->SetChildPadding(8);
            panel->SetBkImage(L"file='UI\\panel.png' corner='8,8,8,8'");
            add(pages, panel);
            auto* label = new CLabelUI;
            label->SetName(page == 0 ? L"label" + std::to_wstring(row)
                                     : L"p" + std::to_wstring(page) + L"label" + std::to_wstring(row));
            label->SetFixedWidth(120);
            label->SetText(L"Express key group " + std::to_wstring(row + 1));
            label->SetTextColor(0xFF606060);
            label->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
            add(panel, label);
            for (int col = 0; col < 15; ++col) {
                add(panel,
                    Button((page == 0 ? L"key" : L"p" + std::to_wstring(page) + L"key") + std::to_wstring(buttons),
                           L"K" + std::to_wstring(buttons + 1), 0, 0));
                ++buttons;
            }
        }
        auto* checks = new CHorizontalLayoutUI;
        checks->SetFixedHeight(40);
        checks->SetBkColor(0xFF2B2B2B);
        checks->SetChildPadding(20);
        add(pages, checks);
        for (int i = 0; i < 5; ++i) {
            auto* check = new COptionUI;
            check->SetFixedWidth(130);
            check->SetText(L"Switch " + std::to_wstring(i + 1));
            check->SetTextColor(0xFFDEDEDE);
            check->SetTextPadding(MakeRect(20, 0, 0, 0));
            check->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            check->SetNormalImage(L"file='UI\\check_normal.png' dest='0,12,16,28'");
            check->SetSelectedImage(L"file='UI\\check_selected.png' dest='0,12,16,28'");
            check->Selected(i % 2 == 0, false);
            add(checks, check);
        }
    }

    auto* status = new CHorizontalLayoutUI;
    status->SetFixedHeight(48);
    status->SetBkColor(0xFFF5F5F7);
    add(root, status);
    add(status, new CControlUI);
    auto* device = new CLabelUI;
    device->SetFixedWidth(300);
    device->SetText(L"Norvex tablet (connected)");
    device->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    add(status, device);
    add(status, new CControlUI);
    return root;
}

struct Results {
    int controls = 0;
    double firstPaint = 0, fullRepaint = 0, hoverRepaint = 0, layout = 0, pageSwitch = 0;
    size_t decodesFirst = 0, decodesAfter = 0;
    bool hoverOnlyButton = true;
};

Results Run(int repeats, const std::wstring& picture)
{
    Results r;
    kittest::SkinScope skin(SkinZip(), L"Images1\\");
    COffscreenWindow view(1100, 700);
    view.Manager().SetDefaultFont(L"Tahoma", 12);
    view.Manager().AddFont(L"Tahoma", 12, true);
    view.Attach(BuildTree(r.controls));

    size_t decodes = CPaintManagerUI::GetImageDecodeCount();
    double t = NowMs();
    view.Render();
    r.firstPaint = NowMs() - t;
    CControlUI* button = view.Manager().FindControl(L"key20");
    const RECT rcButton = button->GetPos();
    const int bx = (rcButton.left + rcButton.right) / 2, by = (rcButton.top + rcButton.bottom) / 2;
    // The pointer comes from the row's label, which does not change when the pointer is on it.
    const RECT rcLabel = view.Manager().FindControl(L"label1")->GetPos();
    const int lx = (rcLabel.left + rcLabel.right) / 2, ly = (rcLabel.top + rcLabel.bottom) / 2;
    // Every picture once: the full paint and one hover (the hot picture).
    view.MouseMove(bx, by);
    view.RenderInvalid();
    view.MouseMove(lx, ly);
    view.RenderInvalid();
    r.decodesFirst = CPaintManagerUI::GetImageDecodeCount() - decodes;
    decodes = CPaintManagerUI::GetImageDecodeCount();

    std::vector<double> full, hover, layout, pageSwitch;
    auto* tabs = static_cast<CTabLayoutUI*>(view.Manager().FindControl(L"pages"));
    for (int i = 0; i < repeats; ++i) {
        t = NowMs();
        view.Render();
        full.push_back(NowMs() - t);

        // The pointer goes onto the button (its hot picture); the repaint covers only it.
        view.MouseMove(lx, ly);
        view.RenderInvalid();
        view.MouseMove(bx, by);
        t = NowMs();
        const RECT dirty = view.RenderInvalid();
        hover.push_back(NowMs() - t);
        r.hoverOnlyButton = r.hoverOnlyButton && EqualRect(&dirty, &rcButton);

        t = NowMs();
        view.Manager().NeedUpdate();
        view.Manager().UpdateLayout();
        layout.push_back(NowMs() - t);
        view.Render();  // what the layout invalidated

        // Another page of the tab layout is chosen: its layout and the repaint it causes.
        t = NowMs();
        tabs->SelectItem(1 - tabs->GetCurSel());
        view.RenderInvalid();
        pageSwitch.push_back(NowMs() - t);
    }
    if (tabs->GetCurSel() != 0) {
        tabs->SelectItem(0);
        view.RenderInvalid();
    }
    r.decodesAfter = CPaintManagerUI::GetImageDecodeCount() - decodes;
    if (!picture.empty()) {
        view.MouseMove(bx, by);
        view.Render();
        view.Canvas().SavePng(picture);
    }
    r.fullRepaint = Median(full);
    r.hoverRepaint = Median(hover);
    r.layout = Median(layout);
    r.pageSwitch = Median(pageSwitch);
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    bool check = false;
    int repeats = 200;
    std::wstring picture;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0)
            check = true;
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            const std::string path = argv[++i];
            picture.assign(path.begin(), path.end());
        } else if (std::strcmp(argv[i], "--repeats") == 0 && i + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++i]));
    }
    if (check)
        repeats = std::min(repeats, 10);
    kittest::GdiplusSession gdiplus;
    const Results r = Run(repeats, picture);

    std::printf("window kit, 1100 x 700, %d controls, %d repeats (medians)\n", r.controls, repeats);
    std::printf("  first paint        %8.3f ms   (%zu pictures decoded by it and the first hover)\n", r.firstPaint,
                r.decodesFirst);
    std::printf("  full repaint       %8.3f ms   budget 16 ms   ratio %.2f\n", r.fullRepaint, r.fullRepaint / 16.0);
    std::printf("  hover repaint      %8.3f ms   budget  1 ms   ratio %.2f   %s\n", r.hoverRepaint,
                r.hoverRepaint / 1.0, r.hoverOnlyButton ? "only the button's rectangle" : "MORE THAN THE BUTTON");
    std::printf("  layout             %8.3f ms\n", r.layout);
    std::printf("  page switch        %8.3f ms   budget 16 ms   ratio %.2f\n", r.pageSwitch, r.pageSwitch / 16.0);
    std::printf("  decodes in the repeated paints: %zu (budget 0)\n", r.decodesAfter);
    const bool structureOk = r.hoverOnlyButton && r.decodesAfter == 0;
    if (check)
        return structureOk ? 0 : 1;
    const bool withinBudgets = structureOk && r.fullRepaint <= 16.0 && r.pageSwitch <= 16.0 && r.hoverRepaint <= 1.0;
    std::printf("%s\n", withinBudgets ? "within budgets" : "OVER BUDGET");
    return withinBudgets ? 0 : 1;
}
