// The key-function editor in a real window: keys captured from real keyboard input, the
// sub-pages and options, the ways it closes (each storing the function), and the capture
// hook that never outlives the key box's focus.
#include "settings/pages/ZKeySettingPanel2.h"

#include "KeyPagesSupport.h"

#include "common/Language.h"
#include "support/BusRecorder.h"
#include "support/Input.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <memory>

using namespace uikit;

namespace {

// The message by which the editor announces a stored function. The tests count it on the bus to
// see whether a way of closing committed.
constexpr wchar_t kOK[] = L"ZKeySettingPanel_OK";

// A main window stand-in: a button outside the panel, and the panel floating at (200, 40).
class EditorFixture : public testing::Test {
protected:
    void SetUp() override
    {
        SetLangTable(Json::Value());
        SetCurrentLanguage(L"CN");
        host = std::make_unique<KitHostWindow>(
            800, 420, [this](CContainerUI* root) { panel = AddEditorWithOutsideButton(root); });
        ASSERT_NE(nullptr, host->Open());
    }

    void TearDown() override { host.reset(); }

    void Edit(const KeyAction& action, const wchar_t* tag = L"ZPlateShortcutPage")
    {
        // The key is loaded before the panel is shown, so the panel appears with the sub-page and
        // texts of this action. The name, group 1, index 2 and tag are checked again after the
        // commit.
        panel->EditKey(L"HKey3", 1, 2, action, tag);
        panel->SetVisible(true);
        PumpPending();
    }

    void Click(const std::wstring& name) { host->Click(name); }

    // Clicks the key box and waits until the capture runs.
    bool FocusKeyBox()
    {
        Click(L"ZKeySettingPanel2_ZEdit_Keys");
        // The click is real input, so the capture starts only when its messages are handled. Keys
        // pressed before this returns true could miss the key box.
        return PumpUntil([&] { return panel->IsCapturingKeys(); }, 3000);
    }

    bool Committed(size_t count = 1)
    {
        // The count runs over the whole test, so a test with several commits must pass the total
        // it expects, not 1 each time.
        return PumpUntil([&] { return bus.Count(kOK) >= count; }, 3000);
    }

    // A key pressed now reaches the host window (nothing holds the keyboard).
    bool KeyReachesHost(WORD vk)
    {
        // Older keys are dropped so that only the new press can satisfy the wait. If a hook still
        // held the keyboard, the key would be swallowed and the wait would run out after three
        // seconds.
        host->keys.clear();
        ::SetFocus(host->GetHWND());
        KeyPress(vk);
        return PumpUntil([&] { return !host->keys.empty() && host->keys.back() == vk; }, 3000);
    }

    std::wstring KeyBoxText() { return host->Find(L"ZKeySettingPanel2_ZEdit_Keys")->GetText(); }

    bool Selected(const std::wstring& name)
    {
        // The control must exist, as the result of Find is used directly. One that is not an
        // option counts as not selected.
        auto* option = static_cast<COptionUI*>(host->Find(name)->GetInterface(L"Option"));
        return option && option->IsSelected();
    }

    BusRecorder bus;
    std::unique_ptr<KitHostWindow> host;
    ZKeySettingPanel2* panel = nullptr;
};

KeyAction Shortcut()
{
    KeyAction a;
    a.flags = KeyFuncCombination;
    return a;
}

// Waits for keys and modifiers together, because a chord arrives key by key and passes through
// states in which only one of them matches.
bool WaitKeys(ZKeySettingPanel2* panel, std::vector<uint8_t> keys, uint16_t modifiers)
{
    return PumpUntil([&] { return panel->GetKeyAction().keys == keys && panel->GetKeyAction().modifiers == modifiers; },
                     3000);
}

}  // namespace

TEST_F(EditorFixture, CapturesRealKeyCombinationsIntoTheKeyBox)
{
    Edit(Shortcut());
    ASSERT_TRUE(FocusKeyBox());

    KeyChord({VK_LCONTROL, VK_LSHIFT, 'S'});
    // The modifiers are a sum of bits: Ctrl 1, Shift 2, Alt 4 and Windows 8, so Ctrl+Shift gives
    // 3.
    ASSERT_TRUE(WaitKeys(panel, {0x53}, 3));
    EXPECT_EQ(L"Ctrl+Shift+S ", KeyBoxText());

    KeyPress(VK_LMENU);
    // A modifier alone is kept as a single key 0, not as an empty list, and the text ends at the
    // plus sign.
    ASSERT_TRUE(WaitKeys(panel, {0}, 4));
    EXPECT_EQ(L"Alt+", KeyBoxText());

    // The Windows key is captured and never reaches the system or the window.
    KeyChord({VK_LWIN, 'E'});
    ASSERT_TRUE(WaitKeys(panel, {'E'}, 8));
    // Keys outside the capturable set change nothing.
    for (WORD vk : {VK_CAPITAL, VK_PAUSE, VK_F13, VK_VOLUME_UP})
        KeyPress(vk);
    // Input is handled in the order it was sent, so once Q shows in the box the ignored keys
    // before it have been dealt with too. Waiting for Q saves waiting for something not to happen.
    KeyPress('Q');
    ASSERT_TRUE(WaitKeys(panel, {'Q'}, 0));
    EXPECT_TRUE(host->keys.empty());

    // The clear button shows over the focused key box and empties the combination.
    MouseMove(host->GetHWND(), host->Centre(L"ZKeySettingPanel2_ZEdit_Keys"));
    // The button appears only while the pointer is over the key box, so it has to be visible
    // before it can be clicked.
    ASSERT_TRUE(PumpUntil([&] { return host->Find(L"ZKeySettingPanel2_ButtonUI_ClearKeys")->IsVisible(); }, 3000));
    Click(L"ZKeySettingPanel2_ButtonUI_ClearKeys");
    EXPECT_TRUE(panel->GetKeyAction().keys.empty());
    EXPECT_EQ(0, panel->GetKeyAction().modifiers);
    EXPECT_EQ(L"", KeyBoxText());

    Click(L"ZKeySettingPanel2_ButtonUI_Close");
    ASSERT_TRUE(Committed());
    // Emptying the combination does not change the kind of function: the record is still a key
    // combination, only one without keys.
    EXPECT_EQ(KeyFuncCombination, panel->GetKeyAction().flags);
    EXPECT_EQ(L"HKey3", panel->GetKeyName());
    EXPECT_EQ(1, panel->GetGroupIndex());
    EXPECT_EQ(2, panel->GetKeyIndex());
    EXPECT_EQ(L"ZPlateShortcutPage", panel->GetOwnerTag());
}

// However the key box loses the focus, or the editor goes away, the hook is removed and
// the next key reaches its window.
TEST_F(EditorFixture, TheCaptureEndsOnEveryWayTheKeyBoxLosesTheFocus)
{
    struct Way {
        const char* what;
        std::function<void()> act;
        // Whether this way also stores the function. The other ways only end the capture.
        bool commits;
    };
    // Declared outside the list because the lambda that creates the window and the loop that
    // destroys it share the variable.
    HWND other = nullptr;
    const std::vector<Way> ways = {
        {"another control of the panel", [&] { Click(L"ZKeySettingPanel2_COptionUI_MouseKeyPage"); }, false},
        {"the custom-name edit", [&] { Click(L"ZKeySettingPanel2_ZEdit_CustomKeyName"); }, false},
        {"the close button", [&] { Click(L"ZKeySettingPanel2_ButtonUI_Close"); }, true},
        {"a click outside the panel", [&] { Click(L"Outside"); }, true},
        {"the clear button", [&] { Click(L"ZKeySettingPanel2_ButtonUI_ClearKeys"); }, false},
        {"the main window hides the panel", [&] { panel->SetVisible(false); }, false},
        {"the main window commits on disconnection", [&] { panel->CommitKeyFunction(); }, true},
        {"its container is hidden", [&] { panel->GetParent()->SetVisible(false); }, false},
        {"another program becomes active",
         [&] {
             other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 500, 100, 50, nullptr, nullptr,
                                     nullptr, nullptr);
             ::SetForegroundWindow(other);
             PumpPending();
         },
         false},
    };
    // Running total of the commits expected so far, matching the bus count, which is not reset
    // between the ways.
    size_t commits = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // An earlier way may have hidden the container, and the panel in it cannot be shown or
        // clicked until it is back.
        panel->GetParent()->SetVisible(true);
        Edit(Shortcut());
        ::SetForegroundWindow(host->GetHWND());
        PumpPending();
        // This way needs the pointer over the key box before the capture starts, as the clear
        // button shows only there. The comparison goes through std::string because comparing two
        // character pointers would compare addresses.
        if (way.what == std::string("the clear button")) {
            MouseMove(host->GetHWND(), host->Centre(L"ZKeySettingPanel2_ZEdit_Keys"));
            PumpPending();
        }
        ASSERT_TRUE(FocusKeyBox());
        way.act();
        // The hook may go only when the focus change has been handled, so the end of the capture
        // is waited for.
        EXPECT_TRUE(PumpUntil([&] { return !panel->IsCapturingKeys(); }, 3000));
        if (way.commits)
            EXPECT_TRUE(Committed(++commits));
        // The foreign window is removed and the foreground handed back, otherwise the key check
        // and the next way would send their input elsewhere.
        if (other) {
            DestroyWindow(other);
            other = nullptr;
            ::SetForegroundWindow(host->GetHWND());
            PumpPending();
        }
        panel->GetParent()->SetVisible(true);
        EXPECT_TRUE(KeyReachesHost('K'));
    }
}

TEST_F(EditorFixture, ThePanelsEndEndsTheCapture)
{
    Edit(Shortcut());
    ASSERT_TRUE(FocusKeyBox());
    // The program ends: its main window, and the panel in it, are destroyed.
    host->Destroy();
    // A plain edit window, made after the program's window is gone, serves as the receiver: any
    // text in it proves that the key came through. The fixture's later teardown finds the host
    // window already destroyed.
    HWND target =
        CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 30, nullptr, nullptr, nullptr, nullptr);
    ::SetForegroundWindow(target);
    ::SetFocus(target);
    KeyPress('Z');
    EXPECT_TRUE(PumpUntil([&] { return GetWindowTextLengthW(target) > 0; }, 3000))
        << "the key never reached the window: the keyboard is still captured";
    DestroyWindow(target);
}

TEST_F(EditorFixture, OpensOnTheSubPageOfTheFunctionAndStoresWhatIsChosen)
{
    struct Case {
        uint32_t flags;
        const wchar_t* page;
    };
    // The two high bits belong to no sub-page. In 0x28 and 0x0A the bit for running a program is
    // set as well, and the other function wins.
    for (const Case c : {Case{0x80000000, L"ZKeySettingPanel2_COptionUI_NoFunctionPage"},
                         Case{0x40000000, L"ZKeySettingPanel2_COptionUI_NoFunctionPage"},
                         Case{0x28, L"ZKeySettingPanel2_COptionUI_ShowUIWndPage"},
                         Case{0x0A, L"ZKeySettingPanel2_COptionUI_MouseKeyPage"}}) {
        KeyAction a;
        a.flags = c.flags;
        a.showFunction = 1;
        Edit(a);
        EXPECT_TRUE(Selected(c.page)) << std::hex << c.flags;
        // Shown: no option of "show the hard-key functions".
        EXPECT_FALSE(Selected(L"ZKeySettingPanel2_COptionUI_ShowEKView"));
        EXPECT_FALSE(Selected(L"ZKeySettingPanel2_COptionUI_ShowDriverWnd"));
        // The bus count carries over from one case to the next, so each case waits for one more
        // than it found.
        const size_t before = bus.Count(kOK);
        Click(L"ZKeySettingPanel2_ButtonUI_Close");
        ASSERT_TRUE(Committed(before + 1));
        // The commit stores only the bit of the page shown: 0x28 becomes 0x20, 0x0A becomes 0x02,
        // and the two high bits become 0.
        EXPECT_EQ(c.flags == 0x28 ? 0x20u : c.flags == 0x0A ? 0x02u : 0u, panel->GetKeyAction().flags);
        // The value 1 came in without a matching option, so with nothing selected the commit
        // stores the settings window.
        EXPECT_EQ(ShowFuncSettingsWindow, panel->GetKeyAction().showFunction);
    }

    // A captured shortcut survives choosing the mouse page; the option sets the field.
    KeyAction shortcut;
    shortcut.flags = KeyFuncCombination;
    shortcut.modifiers = 1;
    shortcut.keys = {'Z'};
    Edit(shortcut);
    EXPECT_EQ(L"Ctrl+Z ", KeyBoxText());
    Click(L"ZKeySettingPanel2_COptionUI_MouseKeyPage");
    Click(L"ZKeySettingPanel2_COptionUI_DoubleClick");
    EXPECT_TRUE(Selected(L"ZKeySettingPanel2_COptionUI_DoubleClick"));
    EXPECT_FALSE(Selected(L"ZKeySettingPanel2_COptionUI_LButton"));
    // Typing a name with blanks around it; the 16th character does not go in.
    Click(L"ZKeySettingPanel2_ZEdit_CustomKeyName");
    // Sixteen characters are typed: two blanks and "Undo twice xyz". The limit of 15 drops the z,
    // and the commit trims the blanks, leaving "Undo twice xy".
    TypeText(L"  Undo twice xyz");
    PumpPending();
    const size_t before = bus.Count(kOK);
    // The click outside both stores the function and hides the panel, so the record is read only
    // after the commit has been seen.
    Click(L"Outside");
    ASSERT_TRUE(Committed(before + 1));
    EXPECT_FALSE(panel->IsVisible());
    const KeyAction& stored = panel->GetKeyAction();
    EXPECT_EQ(KeyFuncMouse, stored.flags);
    EXPECT_EQ(MouseFuncLeftDoubleClick, stored.mouseFunction);
    // The key and its modifier stay in the record although the function is now a mouse one.
    EXPECT_EQ(std::vector<uint8_t>{'Z'}, stored.keys);
    EXPECT_EQ(1, stored.modifiers);
    EXPECT_EQ(L"Undo twice xy", stored.customName);
}

TEST_F(EditorFixture, TheProgramBrowserFillsThePathAndACancelChangesNothing)
{
    std::wstring answer = L"C:\\Tools\\Paint.exe";
    bool ok = true;
    // Replaces the file dialog, which would block the test. Returning false stands for a cancel,
    // and the flag and the answer are captured by reference so the test can change them between
    // clicks.
    panel->SetProgramChooser([&](HWND, std::wstring& path) {
        if (ok)
            path = answer;
        return ok;
    });
    KeyAction a;
    a.flags = KeyFuncOpenFile;
    a.programPath = L"C:\\old.exe";
    Edit(a);
    EXPECT_TRUE(Selected(L"ZKeySettingPanel2_COptionUI_RunAppPage"));
    ok = false;
    Click(L"ZKeySettingPanel2_ButtonUI_Browse");
    // The cancelled choice leaves the path the record came with.
    EXPECT_EQ(L"C:\\old.exe", host->Find(L"ZKeySettingPanel2_ZEdit_AppPath")->GetText());
    ok = true;
    Click(L"ZKeySettingPanel2_ButtonUI_Browse");
    EXPECT_EQ(answer, host->Find(L"ZKeySettingPanel2_ZEdit_AppPath")->GetText());
    // Commits by a direct call, as on a disconnection, with no click or change of focus.
    panel->CommitKeyFunction();
    ASSERT_TRUE(Committed());
    EXPECT_EQ(answer, panel->GetKeyAction().programPath);
    EXPECT_EQ(KeyFuncOpenFile, panel->GetKeyAction().flags);
    // The chooser refers to local variables of this test, so it is taken out before they go out of
    // scope.
    panel->SetProgramChooser(nullptr);
}
