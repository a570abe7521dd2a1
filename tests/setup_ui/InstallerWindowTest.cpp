// The installer's frame and pages: a real window that never maximises and is dragged by
// its background, labels and ring but not by its buttons and the folder edit; the close
// button on every page; the page flow of the welcome page's buttons; the folder page's
// check of the folder (its form, and the folders on the disk); the folder browser; the progress page's messages; the licence option.
#include "SetupUiFixture.h"

#include "SetupTestSupport.h"

#include "common/Util.h"
#include "common/Handles.h"
#include "setup/common/DriverPackages.h"
#include "setup/common/ui/SetupControls.h"
#include "setup/install/InstallSteps.h"
#include "support/Input.h"
#include "support/Wait.h"

#include <commctrl.h>
#include <atomic>
#include <shlobj.h>

using namespace SetupUI;

namespace {

class InstallerWindow : public testing::Test {
protected:
    void SetUp() override
    {
        SetupUI::UseSkinResource(GetModuleHandleW(nullptr), kInstallSkin, L"ZIPRES");
        Show(frame);
        ASSERT_TRUE(IsWindow(frame.GetHWND()));
    }
    static void Show(Installer::ZMainFrame& f)
    {
        f.Create(nullptr, L"", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE);
        SetWindowPos(f.GetHWND(), HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE);
        ShowWindow(f.GetHWND(), SW_SHOW);
        UpdateWindow(f.GetHWND());
        PumpPending();
    }
    void TearDown() override
    {
        if (IsWindow(frame.GetHWND()))
            DestroyWindow(frame.GetHWND());
        PumpPending();
    }
    uikit::CPaintManagerUI& Manager() { return frame.GetPaintManager(); }
    POINT CentreOf(const wchar_t* name) { return CentreIn(Manager(), name); }
    static POINT CentreIn(uikit::CPaintManagerUI& manager, const wchar_t* name)
    {
        manager.UpdateLayout();
        const RECT& r = manager.FindControl(name)->GetPos();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    LRESULT HitAt(POINT client)
    {
        POINT screen = client;
        ClientToScreen(frame.GetHWND(), &screen);
        return SendMessageW(frame.GetHWND(), WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    }
    int Tab() { return frame.Pages()->GetCurSel(); }

    SetupUiWorld world;
    Installer::ZMainFrame frame{world.installPages};
};

}  // namespace

TEST_F(InstallerWindow, HasTheFixedSizeNoCaptionAndNeverMaximises)
{
    RECT r;
    GetWindowRect(frame.GetHWND(), &r);
    EXPECT_EQ(r.right - r.left, 690);
    EXPECT_EQ(r.bottom - r.top, 418);
    LONG style = GetWindowLongW(frame.GetHWND(), GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX), 0);
    EXPECT_NE(style & WS_SYSMENU, 0);

    SendMessageW(frame.GetHWND(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    SendMessageW(frame.GetHWND(), WM_SYSCOMMAND, SC_MAXIMIZE | 2, 0);  // the low bits are masked off
    MouseDoubleClick(frame.GetHWND(), POINT{100, 100});
    PumpPending();
    EXPECT_FALSE(IsZoomed(frame.GetHWND()));
    GetWindowRect(frame.GetHWND(), &r);
    EXPECT_EQ(r.right - r.left, 690);
}

TEST_F(InstallerWindow, BackgroundLabelsAndRingDragButtonsAndTheFolderEditDoNot)
{
    EXPECT_EQ(HitAt(POINT{30, 30}), HTCAPTION);                           // background
    EXPECT_EQ(HitAt(CentreOf(L"ZPage1_CButtonUI_OK")), HTCLIENT);         // button
    EXPECT_EQ(HitAt(CentreOf(L"ZMainFrame_CButtonUI_Close")), HTCLIENT);  // close button
    frame.Pages()->SelectItem(1);
    EXPECT_EQ(HitAt(POINT{345, 110}), HTCAPTION);  // welcome label
    frame.Pages()->SelectItem(2);
    EXPECT_EQ(HitAt(CentreOf(L"ZPage_CustomSet_CEditUI_InstallPath")), HTCLIENT);
    frame.Pages()->SelectItem(3);
    EXPECT_EQ(HitAt(CentreOf(L"ZProgress_InstallRate")), HTCAPTION);  // progress ring
}

TEST_F(InstallerWindow, WelcomeButtonsLeadToTheFolderPageOrStartTheInstallation)
{
    frame.Pages()->SelectItem(1);
    PumpPending();
    MouseClick(frame.GetHWND(), CentreOf(L"ZPage_License_CButtonUI_Custom"));
    ASSERT_TRUE(PumpUntil([&] { return Tab() == 2; }, 5000));
    auto* page = static_cast<Installer::ZPage_CustomSet*>(Manager().FindControl(L"ZPage2_CustomSet"));
    EXPECT_EQ(page->GetInstallPathText(), world.places.DefaultInstallRoot());
    EXPECT_EQ(page->GetInstallPathText().find(world.places.roamingDir), std::wstring::npos);

    // The typed folder is taken in its normalised form; the payload of this test installs
    // nothing, so the engine reports the failure to the page, which ends the modal loop.
    Manager().FindControl(L"ZPage_CustomSet_CEditUI_InstallPath")->SetText(world.dir.File(L"Chosen\\"));
    bool told = false;
    BackgroundTask dismiss([&] {
        HWND box = WaitForWindow(L"#32770", nullptr, 20000);
        told = box != nullptr;
        if (box)
            PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    MouseClick(frame.GetHWND(), CentreOf(L"ZPage_CustomSet_CButtonUI_OnInstall"));
    ASSERT_TRUE(PumpUntil([&] { return Tab() == 3; }, 5000));
    EXPECT_TRUE(dismiss.Join(30000));
    EXPECT_TRUE(told);
    EXPECT_EQ(world.installEngine.GetInstallDir(), world.dir.File(L"Chosen\\") + world.brand.GetProjectName());
}

TEST_F(InstallerWindow, ProgressMessagesMoveTheRingAndCompletionShowsTheFinishPage)
{
    frame.Pages()->SelectItem(3);
    auto* ring = static_cast<ZCircleProgressBarUI*>(Manager().FindControl(L"ZProgress_InstallRate"));
    struct Step {
        WPARAM index;
        LPARAM count;
        unsigned shown;
    } steps[] = {{0, 101, 0}, {50, 101, 49}, {100, 101, 99}, {7, 0, 99}, {300, 100, 100}};
    for (const Step& s : steps) {
        PostMessageW(frame.GetHWND(), SetupUtil::InstallProgressMsg, s.index, s.count);
        PumpPending();
        EXPECT_EQ(ring->value, s.shown) << s.index << "/" << s.count;
    }
    PostMessageW(frame.GetHWND(), SetupUtil::InstallDoneMsg, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return Tab() == 4; }, 5000));
    EXPECT_EQ(ring->value, 100u);
}

TEST_F(InstallerWindow, TheLicenceOptionEnablesBothInstallButtons)
{
    auto* option = static_cast<uikit::COptionUI*>(Manager().FindControl(L"ZPage_License_COptionUI_License"));
    uikit::CControlUI* install = Manager().FindControl(L"ZPage_License_CButtonUI_OK");
    uikit::CControlUI* custom = Manager().FindControl(L"ZPage_License_CButtonUI_Custom");
    ASSERT_TRUE(option && install && custom);
    EXPECT_FALSE(option->IsVisible());  // its row is hidden: both buttons stay usable
    EXPECT_TRUE(install->IsEnabled());
    option->Selected(true);
    option->Selected(false);
    EXPECT_FALSE(install->IsEnabled());
    EXPECT_FALSE(custom->IsEnabled());
    option->Selected(true);
    EXPECT_TRUE(install->IsEnabled());
    EXPECT_TRUE(custom->IsEnabled());
}

TEST_F(InstallerWindow, TheCloseButtonEndsTheRunOnEveryPage)
{
    for (int page = 0; page < 5; ++page) {
        Installer::ZMainFrame other(world.installPages);
        Show(other);
        other.Pages()->SelectItem(page);
        PumpPending();
        MouseClick(other.GetHWND(), CentreIn(other.GetPaintManager(), L"ZMainFrame_CButtonUI_Close"));
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(other.GetHWND()); }, 5000)) << "page " << page;
        if (IsWindow(other.GetHWND()))
            DestroyWindow(other.GetHWND());
    }
    EXPECT_TRUE(world.installEngine.GetInstallDir().empty()) << "closing installs nothing";
}

TEST_F(InstallerWindow, TheFolderBrowserReplacesTheFolderOnlyWithAChosenFolder)
{
    frame.Pages()->SelectItem(2);
    PumpPending();
    uikit::CControlUI* edit = Manager().FindControl(L"ZPage_CustomSet_CEditUI_InstallPath");
    wchar_t desktop[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE));
    // The shell's own dialog: cancelled, then with its first folder (the desktop) chosen.
    struct Case {
        WPARAM button;
        std::wstring expected;
    } cases[] = {{IDCANCEL, L"typed"}, {IDOK, desktop}};
    for (const Case& c : cases) {
        edit->SetText(L"typed");
        bool shown = false;
        BackgroundTask answer([&] {
            HWND dialog = WaitForWindow(L"#32770", nullptr, 20000);
            shown = dialog != nullptr;
            if (!dialog)
                return;
            if (c.button == IDOK) {
                HWND tree = nullptr;
                PumpUntil([&] { return (tree = FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr)) != nullptr; },
                          5000);
                if (tree) {
                    auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
                    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
                }
            }
            PostMessageW(dialog, WM_COMMAND, c.button, 0);
        });
        MouseClick(frame.GetHWND(), CentreOf(L"ZPage_CustomSet_CButtonUI_Browse"));
        EXPECT_TRUE(answer.Join(30000));
        EXPECT_TRUE(shown);
        PumpPending();
        EXPECT_EQ(edit->GetText(), c.expected) << "button " << c.button;
    }
}

TEST_F(InstallerWindow, TheFolderPageRefusesWhatIsNoFullLocalFolderAndSaysWhy)
{
    std::wstring absent;
    for (wchar_t letter = L'Q'; letter <= L'Y' && absent.empty(); ++letter) {
        const wchar_t root[] = {letter, L':', L'\\', 0};
        if (GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR)
            absent = std::wstring(root) + L"Tools";
    }
    ASSERT_FALSE(absent.empty());
    // A user's own folder above the installation folder, and an installation folder a user
    // filled (Wine keeps no owners: the test file system reports the user's).
    const wchar_t* const usersOwn = L"O:S-1-5-21-1004336348-1177238915-682003330-1001"
                                    L"D:(A;OICI;FA;;;S-1-5-21-1004336348-1177238915-682003330-1001)";
    const std::wstring below = world.dir.File(L"Users\\Tools");
    CreateDirectoryChain(below);
    world.files.ReportSecurity(world.dir.File(L"Users"), usersOwn);
    const std::wstring filled = world.dir.File(L"Filled");
    CreateDirectoryChain(filled + L"\\" + world.brand.GetProjectName());
    ASSERT_TRUE(WriteWholeFile(filled + L"\\" + world.brand.GetProjectName() + L"\\version.dll", "the user's"));
    world.files.ReportSecurity(filled + L"\\" + world.brand.GetProjectName(), usersOwn);
    struct Case {
        std::wstring typed;
        const wchar_t* reason;
    } const cases[] = {
        {below, L"此路径中的文件夹可被非管理员更改，请选择其他文件夹。"},
        {filled, L"安装文件夹中已有其他文件，请选择其他文件夹。"},
        {L"", L"请选择安装位置。"},
        {L"Tools\\Tablet", L"请输入完整的文件夹路径（以盘符开头）。"},
        {L"C:Tools", L"请输入完整的文件夹路径（以盘符开头）。"},
        {L"\\\\server\\share\\x", L"请选择本机硬盘上的文件夹。"},
        {absent, L"请选择本机硬盘上的文件夹。"},
        {L"C:\\" + std::wstring(MAX_PATH, L'a'), L"安装路径过长，请选择较短的路径。"},
    };
    // Should a refused folder be installed into all the same, the message box of its failure
    // (this test's payload installs nothing) is closed, and the checks below fail.
    std::atomic<bool> checked{false};
    BackgroundTask dismiss([&] {
        while (!checked) {
            if (HWND box = WaitForWindow(L"#32770", nullptr, 100))
                PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    });
    struct StopDismissing {
        std::atomic<bool>& checked;
        ~StopDismissing() { checked = true; }
    } stopDismissing{checked};
    frame.Pages()->SelectItem(2);
    PumpPending();
    uikit::CControlUI* edit = Manager().FindControl(L"ZPage_CustomSet_CEditUI_InstallPath");
    uikit::CControlUI* reason = Manager().FindControl(L"ZPage_CustomSet_CLabelUI_Refusal");
    ASSERT_TRUE(edit && reason);
    EXPECT_EQ(reason->GetText(), L"") << "nothing to say before a folder is refused";
    for (const Case& c : cases) {
        edit->SetText(c.typed);
        reason->SetText(L"");
        MouseClick(frame.GetHWND(), CentreOf(L"ZPage_CustomSet_CButtonUI_OnInstall"));
        EXPECT_TRUE(PumpUntil([&] { return !reason->GetText().empty(); }, 5000)) << WideToUtf8(c.typed);
        EXPECT_EQ(reason->GetText(), c.reason) << WideToUtf8(c.typed);
        EXPECT_EQ(Tab(), 2) << WideToUtf8(c.typed);
    }
    // The welcome page's button with a folder the system offered that will not do: the
    // folder page shows it with the reason.
    world.installPages.defaultRoot = L"\\\\server\\share";
    frame.Pages()->SelectItem(1);
    PumpPending();
    reason->SetText(L"");
    MouseClick(frame.GetHWND(), CentreOf(L"ZPage_License_CButtonUI_OK"));
    EXPECT_TRUE(PumpUntil([&] { return Tab() == 2; }, 5000));
    EXPECT_EQ(reason->GetText(), L"请选择本机硬盘上的文件夹。");
    EXPECT_TRUE(world.installEngine.GetInstallDir().empty()) << "no installation began";
    checked = true;
    EXPECT_TRUE(dismiss.Join(5000));
}

TEST(InstallerFolderPage, ATakenFolderIsInstalledIntoInItsNormalisedForm)
{
    struct Case {
        std::wstring typed;     // below the test's folder
        std::wstring expected;  // the root, below the test's folder
    } const cases[] = {
        {L"/Fwd/Slashes", L"\\Fwd\\Slashes"},
        {L"\\x\\..\\Dots", L"\\Dots"},
        {L"\\Trailing\\", L"\\Trailing"},
    };
    for (const Case& c : cases) {
        SetupUiWorld world;
        SetupUI::UseSkinResource(GetModuleHandleW(nullptr), kInstallSkin, L"ZIPRES");
        Installer::ZMainFrame frame(world.installPages);
        frame.Create(nullptr, L"", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE);
        SetWindowPos(frame.GetHWND(), HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE);
        frame.Pages()->SelectItem(2);
        PumpPending();
        uikit::CPaintManagerUI& manager = frame.GetPaintManager();
        std::wstring typed = world.dir.Path() + c.typed;
        if (c.typed[0] == L'/') {
            for (wchar_t& ch : typed)
                ch = ch == L'\\' ? L'/' : ch;
        }
        manager.FindControl(L"ZPage_CustomSet_CEditUI_InstallPath")->SetText(typed);
        // The payload of this test installs nothing: the failure's message box is answered.
        BackgroundTask dismiss([&] {
            if (HWND box = WaitForWindow(L"#32770", nullptr, 20000))
                PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        manager.UpdateLayout();
        const RECT& r = manager.FindControl(L"ZPage_CustomSet_CButtonUI_OnInstall")->GetPos();
        MouseClick(frame.GetHWND(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        EXPECT_TRUE(PumpUntil([&] { return frame.Pages()->GetCurSel() == 3; }, 5000)) << WideToUtf8(typed);
        EXPECT_TRUE(dismiss.Join(30000));
        EXPECT_EQ(world.installEngine.GetInstallDir(),
                  world.dir.Path() + c.expected + L"\\" + world.brand.GetProjectName())
            << WideToUtf8(typed);
        if (IsWindow(frame.GetHWND()))
            DestroyWindow(frame.GetHWND());
        PumpPending();
    }
}

TEST(InstallerDriverStep, AWinTabLibraryThatCannotBePlacedStopsTheInstallationAndTheBoxNamesIt)
{
    // The whole installation through the folder page, with the test payload, on a machine
    // where a drawing program has the system's WinTab library loaded (Wine lets no loaded
    // library hold its file: the test file system refuses the copy as Windows would).
    SetupUiWorld world;
    world.brand = MakeTestBrand(L"NvxInstUi");
    TestFiles files;
    const std::wstring system32 = world.places.windowsDir + L"\\System32\\wintab32.dll";
    ASSERT_TRUE(WriteWholeFile(system32, "vendor x64"));
    files.HoldInUse(system32);
    ASSERT_FALSE(TestPayload().empty());
    SetupUtil::SetupContext context{world.brand, world.registry, world.places, files};
    SetupUtil::ZInstallObj engine(context, SetupUtil::PayloadBytes{TestPayload().data(), TestPayload().size()});
    Installer::PageContext pages{context, world.language, engine, world.places.DefaultInstallRoot()};
    SetupUI::UseSkinResource(GetModuleHandleW(nullptr), kInstallSkin, L"ZIPRES");
    Installer::ZMainFrame frame(pages);
    frame.Create(nullptr, L"", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE);
    SetWindowPos(frame.GetHWND(), HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE);
    frame.Pages()->SelectItem(2);
    PumpPending();
    uikit::CPaintManagerUI& manager = frame.GetPaintManager();
    manager.FindControl(L"ZPage_CustomSet_CEditUI_InstallPath")->SetText(world.places.DefaultInstallRoot());

    std::wstring shown;
    BackgroundTask answer([&] {
        HWND box = WaitForWindow(L"#32770", nullptr, 180000);
        if (!box)
            return;
        // The box's texts, once its controls are there.
        const ULONGLONG deadline = GetTickCount64() + 10000;
        while (shown.find(L'\n') == std::wstring::npos && GetTickCount64() < deadline) {
            Sleep(20);
            shown.clear();
            EnumChildWindows(
                box,
                [](HWND child, LPARAM text) {
                    wchar_t buffer[1024] = {};
                    if (GetWindowTextW(child, buffer, 1024) > 0)
                        *reinterpret_cast<std::wstring*>(text) += std::wstring(buffer) + L"\n";
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&shown));
        }
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    manager.UpdateLayout();
    const RECT& r = manager.FindControl(L"ZPage_CustomSet_CButtonUI_OnInstall")->GetPos();
    MouseClick(frame.GetHWND(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    ASSERT_TRUE(answer.Join(240000));
    EXPECT_NE(shown.find(L"安装失败"), std::wstring::npos) << WideToUtf8(shown);
    EXPECT_NE(shown.find(L"无法写入下列文件。请关闭正在使用它的程序，然后重新安装。"), std::wstring::npos)
        << WideToUtf8(shown);
    EXPECT_NE(shown.find(system32), std::wstring::npos) << "the file is named: " << WideToUtf8(shown);
    EXPECT_NE(frame.Pages()->GetCurSel(), 4) << "no finish page";
    EXPECT_EQ(ReadWholeFile(system32), "vendor x64");
    EXPECT_FALSE(ReadValueInView(HKEY_LOCAL_MACHINE, SetupUtil::InstallPathKey(world.brand), L"InstallPath",
                                 KEY_WOW64_64KEY)
                     .found);

    if (IsWindow(frame.GetHWND()))
        DestroyWindow(frame.GetHWND());
    PumpPending();
    DeleteKeyInView(HKEY_LOCAL_MACHINE, SetupUtil::UninstallKey(world.brand), KEY_WOW64_32KEY);
    RegistryKey run;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, SetupUtil::kRunKey, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, run.Put()) ==
        ERROR_SUCCESS)
        RegDeleteValueW(run.Get(), world.brand.GetProjectName().c_str());
}
