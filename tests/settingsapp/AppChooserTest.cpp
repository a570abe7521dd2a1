// The application chooser as the user meets it: the programs running now, each once with its
// icon and without the suite's own, and the ways it ends (driven by real input).
#include "FrameRig.h"

#include "settings/app/ZAppListDlg.h"
#include "settings/core/BusEvents.h"
#include "settings/ui/GdiplusGuard.h"

#include "common/Util.h"

#include "support/Input.h"
#include "support/KitSkin.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

POINT Centre(const RECT& rc)
{
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

size_t CountOf(const std::vector<std::wstring>& paths, const std::wstring& path)
{
    return static_cast<size_t>(std::count(paths.begin(), paths.end(), path));
}

bool IconAlive(HICON icon)
{
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info))
        return false;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return true;
}

// Running programs: two copies of one program with an icon, one without an icon, and one
// with an icon inside the suite's folder.
class AppChooserTest : public testing::Test {
protected:
    void SetUp() override
    {
        static GdiplusGuard gdiplus;
        static bool skin = UseSkinResource(L"ZIP", 137, L"Images1\\");
        ASSERT_TRUE(skin);
        ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_icon_app").c_str(), paint.c_str(), FALSE));
        ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_sleeper").c_str(), plain.c_str(), FALSE));
        ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_icon_app").c_str(), own.c_str(), FALSE));
        for (PeerProcess* p : {&paint1, &paint2})
            ASSERT_TRUE(p->Start(paint, L"--timeout 60000", UniqueName(L"ch_ready")));
        ASSERT_TRUE(plainRun.Start(plain, L"--timeout 60000", UniqueName(L"ch_ready")));
        ASSERT_TRUE(ownRun.Start(own, L"--timeout 60000", UniqueName(L"ch_ready")));
    }

    // Runs the dialog; `script` drives it from another thread once it is shown.
    UINT Run(ZAppListDlg& dialog, const std::function<void(HWND)>& script)
    {
        HWND window =
            dialog.Create(nullptr, L"", WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_WINDOWEDGE);
        EXPECT_NE(nullptr, window);
        dialog.CenterWindow();
        UpdateWindow(window);
        PumpPending();
        BackgroundTask user([&] { script(window); });
        const UINT result = dialog.ShowModal();
        EXPECT_TRUE(user.Join());
        return result;
    }

    RECT RowRect(ZAppListDlg& dialog, const std::wstring& path)
    {
        uikit::CControlUI* row = dialog.ProgramRow(path);
        return row ? row->GetPos() : RECT{};
    }

    TempDir apps{L"chapps"};
    TempDir suite{L"chsuite"};
    std::wstring paint = apps.File(L"Paint.exe");
    std::wstring plain = apps.File(L"NoIcon.exe");
    std::wstring own = suite.File(L"PromoView.exe");
    PeerProcess paint1, paint2, plainRun, ownRun;
    BusRecorder bus;
};

}  // namespace

TEST_F(AppChooserTest, ListsEachRunningProgramWithAnIconOnceAndNotTheSuitesOwn)
{
    ZAppListDlg dialog(suite.Path());
    HWND window = dialog.Create(nullptr, L"", WS_POPUP, WS_EX_WINDOWEDGE);
    ASSERT_NE(nullptr, window);
    const std::vector<std::wstring> paths = dialog.ListedPaths();
    EXPECT_EQ(1u, CountOf(paths, paint));
    EXPECT_EQ(0u, CountOf(paths, plain)) << "no icon";
    EXPECT_EQ(0u, CountOf(paths, own)) << "the suite's own folder";
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
    EXPECT_EQ(L"Paint", dialog.ProgramRow(paint)->GetText());
    DestroyWindow(window);
}

// A click only chooses; a double click, a browsed program and a press outside the dialog
// end it with 1; its close button with 2. The closing bus events end it with 1 and no
// choice: the row clicked before is not what the user confirmed.
TEST_F(AppChooserTest, WaysItEnds)
{
    enum class Way { DoubleClick, Browse, BrowseCancelled, PressOutside, Disconnected, Exit, CloseButton };
    struct Case {
        Way way;
        UINT result;
        bool chosen;  // a path is chosen when it ended
    } cases[] = {{Way::DoubleClick, 1, true},  {Way::Browse, 1, true},        {Way::BrowseCancelled, 2, true},
                 {Way::PressOutside, 1, true}, {Way::Disconnected, 1, false}, {Way::Exit, 1, false},
                 {Way::CloseButton, 2, true}};
    UiThreadCall ui;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.way));
        const std::wstring browsed = apps.File(L"Browsed.exe");
        int browses = 0;
        ZAppListDlg dialog(suite.Path(), [&](HWND, std::wstring& path) {
            ++browses;
            path = browsed;
            return c.way == Way::Browse;
        });
        const UINT result = Run(dialog, [&](HWND window) {
            RECT row = {}, close = {}, browse = {};
            for (int attempt = 0; attempt < 100 && IsRectEmpty(&row); ++attempt) {
                ui.Run([&] {
                    row = RowRect(dialog, paint);
                    close = dialog.GetPaintManager().FindControl(L"ButtonUI_Close")->GetPos();
                    browse = dialog.GetPaintManager().FindControl(L"ButtonUI_Browse")->GetPos();
                });
                if (IsRectEmpty(&row))
                    Sleep(20);
            }
            // Every way starts with a single click, which only chooses.
            MouseClick(window, Centre(row));
            bool chosen = false;
            for (int attempt = 0; attempt < 100 && !chosen; ++attempt) {
                ui.Run([&] { chosen = !dialog.GetChosenPath().empty(); });
                if (!chosen)
                    Sleep(20);
            }
            switch (c.way) {
            case Way::DoubleClick: MouseDoubleClick(window, Centre(row)); break;
            case Way::Browse: MouseClick(window, Centre(browse)); break;
            case Way::BrowseCancelled:
                MouseClick(window, Centre(browse));
                MouseClick(window, Centre(close));
                break;
            case Way::PressOutside: PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-5, -5)); break;
            case Way::Disconnected: PostCmdMsg(BusEvent::kDevDisConnected, Json::Value()); break;
            case Way::Exit:
                ui.Run([] {
                    Json::Value none;
                    BroadcastCmdMsg(BusEvent::kMsgTypeExit, &none);
                });
                break;
            case Way::CloseButton: MouseClick(window, Centre(close)); break;
            }
        });
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.way == Way::Browse ? browsed : c.chosen ? paint : std::wstring(), dialog.GetChosenPath());
        EXPECT_EQ(c.way == Way::Browse || c.way == Way::BrowseCancelled ? 1 : 0, browses);
    }
}

// The rows' program icons live as long as the dialog.
TEST_F(AppChooserTest, IconsGoWithTheDialog)
{
    std::vector<HICON> icons;
    {
        ZAppListDlg dialog(suite.Path());
        HWND window = dialog.Create(nullptr, L"", WS_POPUP, WS_EX_WINDOWEDGE);
        ASSERT_NE(nullptr, window);
        auto* row = dialog.ProgramRow(paint);
        ASSERT_NE(nullptr, row);
        auto* line =
            static_cast<uikit::CContainerUI*>(static_cast<uikit::CContainerUI*>(row->GetParent())->GetItemAt(0));
        icons.push_back(static_cast<ZIConUI*>(line->GetItemAt(0))->GetIcon());
        ASSERT_TRUE(IconAlive(icons.front()));
        DestroyWindow(window);
    }
    EXPECT_FALSE(IconAlive(icons.front()));
}
