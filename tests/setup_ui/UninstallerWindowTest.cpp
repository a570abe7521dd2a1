// The uninstaller's frame and pages: the ownership test when the window opens, the keys and
// buttons of the first pages, the progress page's messages and how the removal ended, a
// refused folder and an entry that is no longer this brand's; and the real program's private
// copy that refuses the entry goes with its folder.
#include "SetupUiFixture.h"

#include "SetupTestSupport.h"
#include "common/Util.h"
#include "setup/common/ScopedHandles.h"
#include "setup/common/ui/SetupControls.h"
#include "setup/install/InstallSteps.h"
#include "setup/uninstall/Relaunch.h"
#include "support/Input.h"
#include "support/PeerProcess.h"
#include "support/Wait.h"

using namespace SetupUI;

namespace {

// Runs the real frame against an uninstall entry written for the test. SetUp writes the entry
// before Open creates the window, because the ownership test happens at opening. Derived fixtures
// fill entryName or entryFolder before they call this SetUp; an empty one stands for the brand's
// own value.
class UninstallerWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // A brand of this test and its uninstall entry (default view of a 32-bit program).
        world.brand = MakeTestBrand(L"NvxUninstUi");
        RegistryKey key;
        // A fatal failure here keeps googletest from running the test body, so no test works
        // without its entry.
        ASSERT_TRUE(world.registry.CreateKey(HKEY_LOCAL_MACHINE, SetupUtil::UninstallKey(world.brand),
                                             SetupUtil::RegView::Default, key));
        SetupUtil::WriteRegString(key.Get(), L"DisplayName",
                                  entryName.empty() ? world.brand.GetDisplayName() : entryName);
        SetupUtil::WriteRegString(key.Get(), L"InstallPath",
                                  entryFolder.empty() ? L"C:\\Program Files\\" + world.brand.GetProjectName()
                                                      : entryFolder);
    }
    void TearDown() override
    {
        // The window may already be gone, closed by the test or by the frame itself, so it is
        // destroyed only if it still exists. The pump afterwards takes what the closing has
        // queued, so that it does not reach the next test on this thread.
        if (IsWindow(frame.GetHWND()))
            DestroyWindow(frame.GetHWND());
        PumpPending();
        // The entry was written in the default view, which for a 32-bit program is the 32-bit one,
        // so it is deleted there by name.
        DeleteKeyInView(HKEY_LOCAL_MACHINE, SetupUtil::UninstallKey(world.brand), KEY_WOW64_32KEY);
    }
    // Opens the window; true when it stays open (the entry is this brand's).
    bool Open()
    {
        // The skin must be selected before Create, which builds the window's controls. Topmost
        // placement keeps other windows from catching the real clicks that follow.
        SetupUI::UseSkinResource(GetModuleHandleW(nullptr), kUninstallSkin, L"ZIPRES");
        frame.Create(nullptr, L"", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE);
        SetWindowPos(frame.GetHWND(), HWND_TOPMOST, 60, 60, 0, 0, SWP_NOSIZE);
        // A refused entry shows as a quit message posted during opening. This call also takes that
        // message off the queue, so a later QuitPosted tells only of what came after.
        return !QuitPosted();
    }
    uikit::CPaintManagerUI& Manager() { return frame.GetPaintManager(); }
    // Page 0 asks for confirmation, page 1 shows the folder and the start button, page 2 shows the
    // progress.
    int Tab() { return static_cast<uikit::CTabLayoutUI*>(Manager().FindControl(L"CTabLayoutUI_Pages"))->GetCurSel(); }
    POINT Centre(const wchar_t* name)
    {
        // Positions are stale after a page change until the layout runs. The name must be that of
        // a control in the skin.
        Manager().UpdateLayout();
        const RECT& r = Manager().FindControl(name)->GetPos();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Confirms, starts the removal with real clicks and waits for the finish label; false
    // when it does not come.
    bool RunTheRemoval()
    {
        MouseClick(frame.GetHWND(), Centre(L"CButtonUI_是的,卸载"));
        // The start button is on page 1, so its position is asked for only once that page is
        // selected; a click sent earlier would land on the confirmation page.
        if (!PumpUntil([&] { return Tab() == 1; }, 5000))
            return false;
        MouseClick(frame.GetHWND(), Centre(L"CButtonUI_开始卸载"));
        uikit::CControlUI* finish = Manager().FindControl(L"CLabelUI_UninstallFinish");
        // The wait has to pump: the engine's progress and done messages reach the frame through
        // this thread's queue, and without dispatching them the label would not appear.
        return PumpUntil([&] { return finish->IsVisible(); }, 30000);
    }
    // Dispatches what is queued; true when a quit message was among it.
    bool QuitPosted()
    {
        MSG msg;
        bool quit = false;
        // The loop goes on after WM_QUIT and empties the queue. The quit message is removed and
        // not dispatched, so one posted quit is reported by one call.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                quit = true;
            else
                DispatchMessageW(&msg);
        }
        return quit;
    }

    std::wstring entryName;
    std::wstring entryFolder;
    SetupUiWorld world;
    // Declared after world because it is built from world.uninstallFrame; members are destroyed in
    // reverse order, so the frame goes first.
    Uninstaller::ZMainFrame frame{world.uninstallFrame};
};

class ForeignEntryWindow : public UninstallerWindow {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, which writes the entry from this field.
        entryName = L"Another Brand";
        UninstallerWindow::SetUp();
    }
};

class RefusedFolderWindow : public UninstallerWindow {
protected:
    void SetUp() override
    {
        // A folder on a network share. The entry's name stays the brand's own, so the window opens
        // normally and the refusal comes when the removal is started.
        entryFolder = L"\\\\server\\share\\NorvexTablet";
        UninstallerWindow::SetUp();
    }
};

}  // namespace

TEST_F(UninstallerWindow, OpensOnThisBrandsEntryAndShowsItsFolder)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(frame.Entry().DisplayName, world.brand.GetDisplayName());
    EXPECT_EQ(Manager().FindControl(L"CEditUI_软件所在目录")->GetText(),
              L"C:\\Program Files\\" + world.brand.GetProjectName());
    RECT r;
    GetWindowRect(frame.GetHWND(), &r);
    EXPECT_EQ(r.right - r.left, 600);
    EXPECT_EQ(r.bottom - r.top, 400);
    // The folder edit does not stay clickable inside the caption: it drags the window.
    Manager().UpdateLayout();
    // The folder edit belongs to page 1, so that page is selected and laid out before the edit's
    // rectangle is used.
    static_cast<uikit::CTabLayoutUI*>(Manager().FindControl(L"CTabLayoutUI_Pages"))->SelectItem(1);
    Manager().UpdateLayout();
    const RECT& e = Manager().FindControl(L"CEditUI_软件所在目录")->GetPos();
    EXPECT_EQ(frame.HitTest(POINT{(e.left + e.right) / 2, (e.top + e.bottom) / 2}), HTCAPTION);
}

TEST_F(ForeignEntryWindow, AnotherBrandsEntryClosesTheWindowAtOnce)
{
    EXPECT_FALSE(Open());
}

TEST_F(UninstallerWindow, YesAndNoKeysWorkOnTheFirstPageOnly)
{
    ASSERT_TRUE(Open());
    SetForegroundWindow(frame.GetHWND());
    // SendMessage returns after the key has been handled, so the page can be read at once without
    // pumping.
    SendMessageW(frame.GetHWND(), WM_KEYDOWN, 'Y', 0);
    EXPECT_EQ(Tab(), 1);
    // On page 1 both keys must be dead: Y must not move on to page 2 and N must not post a quit.
    SendMessageW(frame.GetHWND(), WM_KEYDOWN, 'Y', 0);
    SendMessageW(frame.GetHWND(), WM_KEYDOWN, 'N', 0);
    EXPECT_EQ(Tab(), 1);
    EXPECT_FALSE(QuitPosted());
    // Back on page 0 the same N key does quit, which proves that the page, and not a lost key,
    // made the difference above.
    static_cast<uikit::CTabLayoutUI*>(Manager().FindControl(L"CTabLayoutUI_Pages"))->SelectItem(0);
    SendMessageW(frame.GetHWND(), WM_KEYDOWN, 'N', 0);
    EXPECT_TRUE(QuitPosted());
}

TEST_F(UninstallerWindow, ClickedButtonsConfirmOrLeaveWithoutRemovingAnything)
{
    // Each row selects a page, clicks one button and names the expected result. Three rows end in
    // a quit, yet one window serves them all, because the test takes the quit from the queue and
    // goes on.
    struct Case {
        int tab;
        const wchar_t* button;
        bool quits;
        int tabAfter;
    } cases[] = {
        {0, L"CButtonUI_是的,卸载", false, 1},
        {0, L"CButtonUI_不卸载", true, 0},
        {0, L"CButtonUI_关闭", true, 0},
        {1, L"CButtonUI_关闭", true, 1},
    };
    ASSERT_TRUE(Open());
    auto* pages = static_cast<uikit::CTabLayoutUI*>(Manager().FindControl(L"CTabLayoutUI_Pages"));
    for (const Case& c : cases) {
        pages->SelectItem(c.tab);
        Manager().UpdateLayout();
        const RECT& r = Manager().FindControl(c.button)->GetPos();
        MouseClick(frame.GetHWND(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        bool quit = false;
        const ULONGLONG deadline = GetTickCount64() + 3000;
        // Ends at a quit, at a page change or after 3 seconds. QuitPosted comes first because it
        // also dispatches the click. In the first row the page goes from 0 to 1 and the loop stops
        // with quit false; in the last the page stays 1 and the quit ends it.
        while (!(quit = QuitPosted()) && Tab() == c.tab && GetTickCount64() < deadline)
            MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        EXPECT_EQ(quit, c.quits) << WideToUtf8(c.button);
        EXPECT_EQ(Tab(), c.tabAfter) << WideToUtf8(c.button);
    }
    // The engine's folder is still empty after all four clicks, page 1 included, where the start
    // button was not pressed.
    EXPECT_TRUE(world.uninstallEngine.GetInstallDir().empty()) << "no removal was started";
}

TEST_F(UninstallerWindow, ProgressFillsTheBarAndCompletionShowsTheFinishButton)
{
    ASSERT_TRUE(Open());
    // The page is selected directly and no removal runs; the messages posted below take the place
    // of the engine's.
    static_cast<uikit::CTabLayoutUI*>(Manager().FindControl(L"CTabLayoutUI_Pages"))->SelectItem(2);
    auto* bar = static_cast<ZInstallProgressUI*>(Manager().FindControl(L"ZInstallProgressUI_UninstallProgressBar"));
    uikit::CControlUI* label = Manager().FindControl(L"CLabelUI_UninstallProgress");
    const std::wstring before = label->GetText();
    // A total of 0 gives no percentage, so the message must leave the label as it was.
    PostMessageW(frame.GetHWND(), SetupUtil::UninstallProgressMsg, 3, 0);  // no total: nothing
    PumpPending();
    EXPECT_EQ(label->GetText(), before);
    // The percentage is cut down, not rounded up: 1 of 3 gives 33. The width is not simply that
    // share of the full bar, since a third of 443 would be 147 and not 150, so text and width are
    // checked separately.
    struct Step {
        WPARAM done;
        LPARAM total;
        int width;
        const wchar_t* text;
    } steps[] = {{1, 3, 150, L"已完成(33)了，请稍等一下下哦^_^"}, {3, 3, 443, L"已完成(100)了，请稍等一下下哦^_^"}};
    for (const Step& s : steps) {
        PostMessageW(frame.GetHWND(), SetupUtil::UninstallProgressMsg, s.done, s.total);
        PumpPending();
        EXPECT_EQ(bar->Fill()->GetFixedWidth(), s.width);
        EXPECT_EQ(label->GetText(), s.text);
    }
    EXPECT_EQ(static_cast<uikit::CLabelUI*>(label)->GetTextColor(), 0xFF666666u);
    // The first message parameter tells how the removal ended; 0 leads to the same finish text as
    // UninstallEnd::Complete in the next test.
    PostMessageW(frame.GetHWND(), SetupUtil::UninstallDoneMsg, 0, 0);
    PumpPending();
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FALSE(label->IsVisible());
    EXPECT_TRUE(Manager().FindControl(L"CLabelUI_UninstallFinish")->IsVisible());
    EXPECT_EQ(Manager().FindControl(L"CLabelUI_UninstallFinish")->GetText(), L"卸载完毕");
    EXPECT_FALSE(Manager().FindControl(L"CLabelUI_UninstallStatus")->IsVisible());
    EXPECT_TRUE(Manager().FindControl(L"CButtonUI_FinishUninstall")->IsVisible());
}

TEST_F(UninstallerWindow, TheFinishLabelSaysHowTheRemovalEnded)
{
    struct Case {
        SetupUtil::UninstallEnd end;
        const wchar_t* finish;
    } const cases[] = {
        {SetupUtil::UninstallEnd::Complete, L"卸载完毕"},
        {SetupUtil::UninstallEnd::RestartToComplete, L"请重新启动电脑以完成卸载"},
        {SetupUtil::UninstallEnd::WinTabNotPutBack, L"卸载失败"},
    };
    ASSERT_TRUE(Open());
    static_cast<uikit::CTabLayoutUI*>(Manager().FindControl(L"CTabLayoutUI_Pages"))->SelectItem(2);
    // One window receives the three endings in turn, so each message must also replace the text
    // left by the one before.
    for (const Case& c : cases) {
        PostMessageW(frame.GetHWND(), SetupUtil::UninstallDoneMsg, static_cast<WPARAM>(c.end), 0);
        PumpPending();
        uikit::CControlUI* finish = Manager().FindControl(L"CLabelUI_UninstallFinish");
        EXPECT_TRUE(finish->IsVisible());
        EXPECT_EQ(finish->GetText(), c.finish);
        EXPECT_FALSE(Manager().FindControl(L"CLabelUI_UninstallStatus")->IsVisible());
    }
    // In another language, the table's text.
    SetupUiWorld english(L"English");
    // The Chinese text is itself the key into the table, so wording changed in the program has to
    // be changed in Lang.json as well.
    EXPECT_EQ(english.language.Translate(L"请重新启动电脑以完成卸载"), L"Restart the computer to finish uninstalling");
    EXPECT_EQ(english.language.Translate(L"未找到本程序的安装，未删除任何内容。"),
              L"No installation of this program was found. Nothing was removed.");
}

TEST_F(UninstallerWindow, AnEntryThatIsNoLongerThisBrandsRemovesNothingAndTheWindowSaysSo)
{
    // The window opened on this brand's entry; before the start another brand's installation
    // took its place.
    ASSERT_TRUE(Open());
    RegistryKey key;
    ASSERT_TRUE(world.registry.OpenKey(HKEY_LOCAL_MACHINE, SetupUtil::UninstallKey(world.brand),
                                       SetupUtil::RegView::Default, key));
    // Only the name is replaced: the key stays where the open window found it, and its folder
    // value is untouched.
    ASSERT_TRUE(SetupUtil::WriteRegString(key.Get(), L"DisplayName", L"Another Brand"));
    // The test's handle is closed before the removal starts, so that the engine works on the entry
    // without it.
    key.Reset();
    // Having opened is not enough: the entry is examined again at the start. A refusal ends with
    // the finish label like a completed removal does, which is why the same wait serves here.
    ASSERT_TRUE(RunTheRemoval());
    EXPECT_EQ(Manager().FindControl(L"CLabelUI_UninstallFinish")->GetText(), L"卸载失败") << "not the completion";
    uikit::CControlUI* why = Manager().FindControl(L"CLabelUI_UninstallStatus");
    EXPECT_TRUE(why->IsVisible());
    EXPECT_EQ(why->GetText(), L"未找到本程序的安装，未删除任何内容。");
    EXPECT_TRUE(world.uninstallEngine.GetInstallDir().empty());
    // The finish button ends the window (the program then ends with its private copy).
    MouseClick(frame.GetHWND(), Centre(L"CButtonUI_FinishUninstall"));
    bool quit = false;
    const ULONGLONG deadline = GetTickCount64() + 5000;
    // QuitPosted runs at least once, and then again after each wait of at most 10 ms until the
    // deadline, so a slow reaction to the click is tolerated for 5 seconds.
    while (!(quit = QuitPosted()) && GetTickCount64() < deadline)
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    EXPECT_TRUE(quit);
}

TEST_F(RefusedFolderWindow, ARefusedFolderRemovesNothingAndTheWindowSaysSo)
{
    ASSERT_TRUE(Open());
    ASSERT_TRUE(RunTheRemoval());
    EXPECT_EQ(Manager().FindControl(L"CLabelUI_UninstallFinish")->GetText(), L"卸载失败") << "not the completion";
    uikit::CControlUI* why = Manager().FindControl(L"CLabelUI_UninstallStatus");
    EXPECT_TRUE(why->IsVisible());
    // Both refusals show the same finish text; this status line is what tells a refused folder
    // from a foreign entry.
    EXPECT_EQ(why->GetText(), L"安装位置无效，未删除任何内容。");
    EXPECT_FALSE(Manager().FindControl(L"CLabelUI_UninstallProgress")->IsVisible());
    EXPECT_FALSE(Manager().FindControl(L"ZInstallProgressUI_UninstallProgressBar")->IsVisible());
    EXPECT_TRUE(Manager().FindControl(L"CButtonUI_FinishUninstall")->IsVisible());
    EXPECT_TRUE(world.uninstallEngine.GetInstallDir().empty()) << "the finish button deletes no folder";
    // The entry is read back from the registry, not from the frame's copy, so a deleted or
    // rewritten key would be noticed.
    EXPECT_EQ(ReadValueInView(HKEY_LOCAL_MACHINE, SetupUtil::UninstallKey(world.brand), L"DisplayName", KEY_WOW64_32KEY)
                  .Text(),
              world.brand.GetDisplayName())
        << "the entry stays";
}

namespace {

// TMP and TEMP name another folder for the programs started while it lives.
class TemporaryFolderOfChildren {
public:
    // The change is made in this process's own environment, which a child copies when it is
    // started. Both names are set because Windows looks at TMP before TEMP when it chooses the
    // temporary folder.
    explicit TemporaryFolderOfChildren(const std::wstring& folder)
    {
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            wchar_t old[MAX_PATH] = {};
            DWORD n = GetEnvironmentVariableW(name, old, MAX_PATH);
            saved_.push_back(n > 0 && n < MAX_PATH ? std::wstring(old, n) : std::wstring());
            SetEnvironmentVariableW(name, folder.c_str());
        }
    }
    ~TemporaryFolderOfChildren()
    {
        // The indexes follow the order of the constructor's loop, TMP and then TEMP. An empty
        // saved text stands for a variable that was not set, and nullptr removes it again.
        SetEnvironmentVariableW(L"TMP", saved_[0].empty() ? nullptr : saved_[0].c_str());
        SetEnvironmentVariableW(L"TEMP", saved_[1].empty() ? nullptr : saved_[1].c_str());
    }

private:
    std::vector<std::wstring> saved_;
};

}  // namespace

TEST(UninstallerProgram, ACopyThatRefusesTheEntryLeavesNoFolder)
{
    // The real program of another brand, run as a private copy: it finds the installation
    // foreign (or none), closes at once, and its copy goes all the same.
    TempDir dir(L"copy_refused");
    const std::wstring temp = dir.File(L"Temp");
    CreateDirectoryChain(temp);
    // The folder is made by the program's own function, so the copy runs from the same kind of
    // place as a real private copy.
    const std::wstring folder = SetupUtil::CreatePrivateFolder(temp);
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(CopyFileW(PeerExePath(L"UninstallOtherBrand").c_str(), (folder + L"\\Uninstall.exe").c_str(), FALSE));
    PeerProcess copy;
    {
        // The child has its environment once Start returns, so the variables are put back right
        // away and the waits below run with the test's own.
        TemporaryFolderOfChildren children(temp);
        ASSERT_TRUE(copy.Start(folder + L"\\Uninstall.exe", L""));
    }
    ASSERT_TRUE(copy.WaitExit(60000)) << "the copy closes at once";
    // A running program's file cannot be deleted, so the folder may still be there when the copy
    // has exited. Its removal gets a wait of its own, up to two minutes.
    EXPECT_TRUE(PumpUntil([&] { return GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES; }, 120000))
        << "the private folder stays";
}
