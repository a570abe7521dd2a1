// The hot-key field of the system page with real keys and real registrations: a typed
// combination becomes the hot key and is stored, a combination another program holds
// shows the conflict and keeps the previous hot key, and the keyboard hook goes away on
// every way the field loses the focus.
#include "HotKeyPeers.h"
#include "SystemPageFixture.h"

#include "settings/pages/KeyCapture.h"
#include "settings/ui/ZEditUI.h"

#include "settings/core/HotKeyRules.h"
#include "settings/core/HotKeyTable.h"

#include "support/Input.h"
#include "support/PeerProcess.h"
#include "support/Wait.h"

#include <functional>

namespace {

ShowHotKey Combination(bool shift, bool ctrl, bool alt, UINT key)
{
    ShowHotKey k;
    k.shift = shift;
    k.ctrl = ctrl;
    k.alt = alt;
    k.key = static_cast<int>(key);
    return k;
}

// Ctrl + Alt + Shift + F9: the hot key the page starts with (no other test program uses it).
const ShowHotKey kStartHotKey = Combination(true, true, true, VK_F9);

// Another program's window, shown in front, that records the keys it gets.
class OtherWindow : public MessageRecorder {
public:
    OtherWindow() : MessageRecorder({WM_KEYDOWN})
    {
        SetWindowPos(Window(), HWND_TOPMOST, 800, 600, 120, 80, SWP_SHOWWINDOW);
    }
};

class HotKeyFieldTest : public SystemPageTest {
protected:
    // Clicks into the field and waits until the capture runs.
    void FocusField(SystemPageHost& host)
    {
        Click(host, host.Page()->HotKeyEdit());
        ASSERT_TRUE(PumpUntil([&] { return host.Page()->IsCapturing(); }, 5000));
        ASSERT_NE(nullptr, host.Page()->HotKeyEdit()->GetNativeEditHWND());
    }
    static std::wstring FieldText(SystemPageHost& host) { return host.Page()->HotKeyEdit()->GetText(); }
    static std::wstring HintText(SystemPageHost& host)
    {
        return host.Find(L"ZSysSettingPage_CLabelUI_HotKeyHint")->GetText();
    }

    HotKeyTable table_;
};

}  // namespace

TEST_F(HotKeyFieldTest, ATypedCombinationBecomesTheHotKeyAndIsStored)
{
    StartWithHotKey(kStartHotKey);
    auto host = OpenPage(&table_);
    ASSERT_TRUE(host);
    EXPECT_EQ(L"Shift + Ctrl + Alt + F9", FieldText(*host));
    EXPECT_FALSE(FreeForOthers(kStartHotKey));

    FocusField(*host);
    KeyChord({VK_LCONTROL, VK_LSHIFT, VK_F5});
    ASSERT_TRUE(PumpUntil([&] { return FieldText(*host) == L"Shift + Ctrl + F5"; }, 5000)) << FieldText(*host);
    const Json::Value stored = StoredSettings()["HotKey"];
    EXPECT_EQ(116, stored["Key"].asInt());
    EXPECT_TRUE(stored["Shift"].asBool());
    EXPECT_TRUE(stored["Ctrl"].asBool());
    EXPECT_FALSE(stored["Alt"].asBool());
    EXPECT_FALSE(FreeForOthers(Combination(true, true, false, VK_F5)));
    EXPECT_TRUE(FreeForOthers(kStartHotKey));

    // A letter alone, or Alt alone, changes nothing; the keys reach no program meanwhile.
    KeyPress('Q');
    KeyPress(VK_LMENU);
    ASSERT_TRUE(PumpInput());
    PumpPending();
    EXPECT_EQ(L"Shift + Ctrl + F5", FieldText(*host));
    EXPECT_EQ(116, StoredSettings()["HotKey"]["Key"].asInt());

    // The default button brings Ctrl + Alt + H back.
    Click(*host, L"ZSysSettingPage_CButtonUI_SetDefaultHotKey");
    const bool defaultFree = FieldText(*host) == L"Ctrl + Alt + H";
    if (defaultFree)
        EXPECT_EQ(72, StoredSettings()["HotKey"]["Key"].asInt());
    else
        EXPECT_EQ(L"热键冲突，请重新设定", FieldText(*host)) << "another program holds Ctrl + Alt + H";
}

TEST_F(HotKeyFieldTest, AConflictKeepsThePreviousHotKeyAndSaysSo)
{
    const ShowHotKey taken = Combination(true, true, false, VK_F6);
    HeldElsewhere other(taken);
    ASSERT_TRUE(other.Started());
    StartWithHotKey(kStartHotKey);
    auto host = OpenPage(&table_);
    ASSERT_TRUE(host);

    FocusField(*host);
    KeyChord({VK_LCONTROL, VK_LSHIFT, VK_F6});
    ASSERT_TRUE(PumpUntil([&] { return FieldText(*host) == L"热键冲突，请重新设定"; }, 5000)) << FieldText(*host);
    EXPECT_EQ(L"仍使用原热键：Shift + Ctrl + Alt + F9", HintText(*host));
    EXPECT_EQ(120, StoredSettings()["HotKey"]["Key"].asInt());
    EXPECT_FALSE(FreeForOthers(kStartHotKey));

    // Re-entering the combination the program holds works, and clears the hint.
    KeyChord({VK_LCONTROL, VK_LMENU, VK_LSHIFT, VK_F9});
    ASSERT_TRUE(PumpUntil([&] { return FieldText(*host) == L"Shift + Ctrl + Alt + F9"; }, 5000)) << FieldText(*host);
    EXPECT_EQ(L"", HintText(*host));

    // Closing the window leaves no hot key and no keyboard hook behind.
    DestroyWindow(host->GetHWND());
    PumpPending();
    EXPECT_FALSE(KeyCaptureHook::AnyRunning());
    EXPECT_TRUE(FreeForOthers(kStartHotKey));
}

// A stored hot key that the field would not take from the keyboard (a hand-edited or
// damaged "Setting.json") counts as none: it is never registered, the default Ctrl + Alt + H
// is, and that is what the file holds afterwards.
TEST_F(HotKeyFieldTest, AStoredHotKeyTheFieldWouldRefuseIsNeverRegistered)
{
    const char* const stored[] = {
        "{\"HotKey\":{\"Key\":81}}",                                                // a bare Q
        "{\"HotKey\":{\"Shift\":false,\"Ctrl\":false,\"Alt\":false,\"Key\":112}}",  // a bare F1
        "{\"HotKey\":{\"Ctrl\":true,\"Key\":17}}",                                  // a modifier as the key
        "{\"HotKey\":{\"Ctrl\":true,\"Alt\":true,\"Key\":255}}",                    // no key of the editors
        "{\"HotKey\":{\"Ctrl\":true,\"Key\":337}}",                                 // beyond the key codes
        "{\"HotKey\":{\"Alt\":true,\"Key\":-72}}",
    };
    for (const char* text : stored) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(WriteWholeFile(GetAppSettingsPath(), text));
        ASSERT_TRUE(LoadAppSettings());
        recordedHotKeys_.registered.clear();
        auto host = OpenPage();
        ASSERT_TRUE(host);
        const std::vector<std::pair<UINT, UINT>> onlyTheDefault = {{MOD_CONTROL | MOD_ALT, 72u}};
        EXPECT_EQ(onlyTheDefault, recordedHotKeys_.registered);
        EXPECT_EQ(L"Ctrl + Alt + H", FieldText(*host));
        const Json::Value hotKey = StoredSettings()["HotKey"];
        EXPECT_EQ(72, hotKey["Key"].asInt());
        EXPECT_TRUE(hotKey["Ctrl"].asBool() && hotKey["Alt"].asBool());
    }

    // With the system's registration: the bare key stays free for every other program.
    const ShowHotKey bareQ = Combination(false, false, false, 'Q');
    ASSERT_TRUE(WriteWholeFile(GetAppSettingsPath(), "{\"HotKey\":{\"Key\":81}}"));
    ASSERT_TRUE(LoadAppSettings());
    auto host = OpenPage(&table_);
    ASSERT_TRUE(host);
    EXPECT_TRUE(FreeForOthers(bareQ));
}

TEST_F(HotKeyFieldTest, AStoredHotKeyHeldElsewhereShowsTheConflictAtStart)
{
    HeldElsewhere other(kStartHotKey);
    ASSERT_TRUE(other.Started());
    StartWithHotKey(kStartHotKey);
    const std::string before = ReadWholeFile(GetAppSettingsPath());
    auto host = OpenPage(&table_);
    ASSERT_TRUE(host);
    EXPECT_EQ(L"热键冲突，请重新设定", FieldText(*host));
    EXPECT_EQ(L"", HintText(*host));
    EXPECT_EQ(before, ReadWholeFile(GetAppSettingsPath()));
}

TEST_F(HotKeyFieldTest, TheKeyboardIsReleasedOnEveryWayTheFieldLosesTheFocus)
{
    using Host = std::unique_ptr<SystemPageHost>;
    const struct {
        const char* way;
        std::function<void(Host&, OtherWindow&)> act;
    } ways[] = {
        {"another control", [](Host& h, OtherWindow&) { Click(*h, L"ZSysSettingPage_COptionUI_Common"); }},
        {"another section", [](Host& h, OtherWindow&) { Click(*h, L"ZSysSettingPage_COptionUI_About"); }},
        {"another window", [](Host&, OtherWindow& o) { SetForegroundWindow(o.Window()); }},
        {"the window hidden", [](Host& h, OtherWindow&) { ShowWindow(h->GetHWND(), SW_HIDE); }},
        {"the window closed", [](Host& h, OtherWindow&) { DestroyWindow(h->GetHWND()); }},
        {"the page gone", [](Host& h, OtherWindow&) { h.reset(); }},
    };
    for (const auto& way : ways) {
        OtherWindow other;
        Host host = OpenPage();
        ASSERT_TRUE(host);
        FocusField(*host);
        ASSERT_TRUE(KeyCaptureHook::AnyRunning()) << way.way;
        way.act(host, other);
        EXPECT_TRUE(PumpUntil([] { return !KeyCaptureHook::AnyRunning(); }, 5000)) << way.way;
    }

    // Keys reach the window the user went to, and the field captures again once clicked.
    OtherWindow other;
    auto host = OpenPage();
    ASSERT_TRUE(host);
    FocusField(*host);
    SetForegroundWindow(other.Window());
    SetFocus(other.Window());
    ASSERT_TRUE(PumpUntil([] { return !KeyCaptureHook::AnyRunning(); }, 5000));
    KeyPress('Z');
    EXPECT_TRUE(other.WaitFor(WM_KEYDOWN, 5000));
    SetForegroundWindow(host->GetHWND());
    PumpPending();
    FocusField(*host);
}

TEST_F(HotKeyFieldTest, AModifierReleasedOutsideTheFieldDoesNotStick)
{
    auto host = OpenPage();
    ASSERT_TRUE(host);
    const size_t registrations = recordedHotKeys_.registered.size();
    const std::wstring shown = FieldText(*host);

    FocusField(*host);
    KeyDown(VK_LCONTROL);
    ASSERT_TRUE(PumpInput());
    Click(*host, L"ZSysSettingPage_COptionUI_Common");  // the field loses the focus
    ASSERT_TRUE(PumpUntil([] { return !KeyCaptureHook::AnyRunning(); }, 5000));
    KeyUp(VK_LCONTROL);
    ASSERT_TRUE(PumpInput());

    FocusField(*host);
    KeyPress('J');
    ASSERT_TRUE(PumpInput());
    PumpPending();
    EXPECT_EQ(shown, FieldText(*host));
    EXPECT_EQ(registrations, recordedHotKeys_.registered.size());
}

TEST_F(HotKeyFieldTest, ACaptureMessagePostedFromOutsideChoosesNoHotKey)
{
    auto host = OpenPage();
    ASSERT_TRUE(host);
    const size_t registrations = recordedHotKeys_.registered.size();
    const std::wstring shown = FieldText(*host);

    // The page's capture message with a combination in it, as any program could post it.
    FocusField(*host);
    const UINT capture = RegisterWindowMessageW(L"NorvexHotKeyCapture");
    ASSERT_TRUE(PostMessageW(host->GetHWND(), capture, 1, MAKELPARAM(VK_F7, MOD_CONTROL | MOD_ALT)));
    PumpPending();
    EXPECT_EQ(shown, FieldText(*host));
    EXPECT_EQ(registrations, recordedHotKeys_.registered.size());
}
