// The key action engine: the exact SendInput sequences of key combinations, mouse
// functions and media keys for each state, the order of the parts of one action, the
// screen and brush switches (saved settings, applied mapping, 256), the show and group
// switch functions and opening a program.
#include "KeyActionsFakes.h"

#include "common/JsonRead.h"

#include <gtest/gtest.h>

using namespace keyactions_test;

namespace {

// One entry for each injected event, in the order sent: "+" is down and "-" is up, then the
// virtual key in hex, and "*" marks the extended-key flag. "+5A*" is therefore Z going down with
// that flag set.
typedef std::vector<std::string> Events;

// A key of 0 leaves the key list empty, which gives a combination of modifiers alone. Combo(0, 0)
// has the combination flag but nothing to send.
KeyAction Combo(uint16_t modifiers, uint8_t key)
{
    KeyAction a;
    a.flags = KeyFuncCombination;
    a.modifiers = modifiers;
    if (key)
        a.keys.push_back(key);
    return a;
}

KeyAction Mouse(int function)
{
    KeyAction a;
    a.flags = KeyFuncMouse;
    a.mouseFunction = function;
    return a;
}

// Joins the events into one string so that a single comparison checks content, order and count
// together. Each event is followed by a blank, so literals compared with the result must end in a
// blank too; an empty list gives "".
std::string Text(const Events& events)
{
    std::string out;
    for (const std::string& e : events)
        out += e + " ";
    return out;
}

}  // namespace

// The rows call SendKeyCombo directly, so the flags that ExecuteKeyAction looks at play no part
// here.
TEST_F(KeyActionsTest, KeyCombinationsGiveTheExactKeyboardSequence)
{
    const uint16_t C = KeyModCtrl, S = KeyModShift, A = KeyModAlt, W = KeyModWin;
    struct Case {
        const char* name;
        KeyAction action;
        KeyState state;
        Events expected;
    };
    // A press normally holds the modifiers and the key, and the release lets them go in reverse
    // order. Ctrl+Shift with a letter differs: the press already sends the downs and ups, so its
    // release must send nothing. Ctrl+Shift+Space and Ctrl+Shift without a key still follow the
    // held pattern. Modifiers go down as Ctrl, Shift, Alt, Win. The main key carries the extended
    // flag only where down and up leave in the same call, as in "+5A*", "-5A*"; a held key has
    // none, and neither do modifiers.
    const Case cases[] = {
        {"Ctrl+Z press", Combo(C, 'Z'), KeyState::Press, {"+11", "+5A"}},
        {"Ctrl+Z release", Combo(C, 'Z'), KeyState::Release, {"-5A", "-11"}},
        {"Ctrl+Z click", Combo(C, 'Z'), KeyState::Click, {"+11", "+5A*", "-5A*", "-11"}},
        {"Ctrl+Shift+Z press", Combo(C | S, 'Z'), KeyState::Press, {"+11", "+10", "+5A*", "-5A*", "-10", "-11"}},
        {"Ctrl+Shift+Z release", Combo(C | S, 'Z'), KeyState::Release, {}},
        {"all four + Z click",
         Combo(C | S | A | W, 'Z'),
         KeyState::Click,
         {"+11", "+10", "+12", "+5B", "+5A*", "-5A*", "-5B", "-12", "-10", "-11"}},
        {"Alt alone click", Combo(A, 0), KeyState::Click, {"+12", "-12"}},
        {"Alt alone press", Combo(A, 0), KeyState::Press, {"+12"}},
        {"Alt alone release", Combo(A, 0), KeyState::Release, {"-12"}},
        {"Ctrl+Shift no key press", Combo(C | S, 0), KeyState::Press, {"+11", "+10"}},
        {"Ctrl+Shift no key release", Combo(C | S, 0), KeyState::Release, {"-10", "-11"}},
        {"Ctrl+Shift+Space press", Combo(C | S, ' '), KeyState::Press, {"+11", "+10", "+20"}},
        {"Ctrl+Shift+Space release", Combo(C | S, ' '), KeyState::Release, {"-20", "-10", "-11"}},
        {"A press", Combo(0, 'A'), KeyState::Press, {"+41"}},
        {"A click", Combo(0, 'A'), KeyState::Click, {"+41*", "-41*"}},
        {"Win+E press", Combo(W, 'E'), KeyState::Press, {"+5B", "+45"}},
        {"Win+E release", Combo(W, 'E'), KeyState::Release, {"-45", "-5B"}},
        {"nothing at all", Combo(0, 0), KeyState::Click, {}},
    };
    ZKeyActionEngine& engine = keys->Engine();
    for (const Case& c : cases) {
        engine.SendKeyCombo(c.action, c.state);
        // Take also empties the recorder, so each row is compared with its own events only.
        EXPECT_EQ(Text(c.expected), Text(input.Take())) << c.name;
    }
    // Two combinations above contain the Windows key, with Z and with E; neither may count as a
    // workstation lock.
    EXPECT_EQ(0, system.locks);
}

// Windows does not act on an injected Win+L, so this combination has to take the lock call instead
// of the keyboard path.
TEST_F(KeyActionsTest, WindowsLLocksTheWorkstationWithoutKeyEvents)
{
    ZKeyActionEngine& engine = keys->Engine();
    engine.SendKeyCombo(Combo(KeyModWin, 'L'), KeyState::Press);
    EXPECT_EQ(1, system.locks);
    // An additional Shift does not turn the lock back into key events. The counter adds up over
    // the test, and a click counts as one lock although it stands for both press and release.
    engine.SendKeyCombo(Combo(KeyModWin | KeyModShift, 'L'), KeyState::Click);
    EXPECT_EQ(2, system.locks);
    EXPECT_TRUE(input.Take().empty());
    // Ctrl+L is an ordinary combination.
    engine.SendKeyCombo(Combo(KeyModCtrl, 'L'), KeyState::Click);
    EXPECT_EQ(2, system.locks);
    EXPECT_EQ("+11 +4C* -4C* -11 ", Text(input.Take()));
}

TEST_F(KeyActionsTest, KeyboardRecordsCarryScanCodeTimeAndExtraInformation)
{
    const INPUT in = MakeInput('Z', KEYEVENTF_EXTENDEDKEY);
    EXPECT_EQ(static_cast<DWORD>(INPUT_KEYBOARD), in.type);
    EXPECT_EQ('Z', in.ki.wVk);
    // The scan code depends on the keyboard layout in use, so the expected value is looked up at
    // run time instead of being written as a number.
    EXPECT_EQ(static_cast<WORD>(MapVirtualKeyW('Z', MAPVK_VK_TO_VSC)), in.ki.wScan);
    EXPECT_EQ(static_cast<DWORD>(KEYEVENTF_EXTENDEDKEY), in.ki.dwFlags);
    // With a time of 0 the system puts its own time stamp on the event.
    EXPECT_EQ(0u, in.ki.time);
    // The extra information belongs to the calling thread, so the comparison holds because
    // MakeInput ran on this same thread.
    EXPECT_EQ(static_cast<ULONG_PTR>(GetMessageExtraInfo()), in.ki.dwExtraInfo);
}

// The rows depend on each other: the held-button mask carries over from one to the next, so
// reordering or removing a row changes what later rows must expect.
TEST_F(KeyActionsTest, MouseFunctionsFollowTheStateAndTheHeldButtons)
{
    struct Case {
        int function;
        KeyState state;
        Events expected;
        // The complete mask after the call, not the change made by it.
        uint32_t heldAfter;
    };
    // Press sets one bit and Release clears only that bit: after left, right and middle are down,
    // releasing left leaves right and middle. A click ends with its button up, so the mask stays
    // 0. Wheel steps and the double click ignore the state and send the same events for a release
    // as for a press. Function 6 sends nothing.
    const Case cases[] = {
        {MouseFuncLeft, KeyState::Press, {"LD"}, kHeldMouseLeft},
        {MouseFuncRight, KeyState::Press, {"RD"}, kHeldMouseLeft | kHeldMouseRight},
        {MouseFuncMiddle, KeyState::Press, {"MD"}, kHeldMouseLeft | kHeldMouseRight | kHeldMouseMiddle},
        {MouseFuncLeft, KeyState::Release, {"LU"}, kHeldMouseRight | kHeldMouseMiddle},
        {MouseFuncMiddle, KeyState::Release, {"MU"}, kHeldMouseRight},
        {MouseFuncRight, KeyState::Release, {"RU"}, 0},
        {MouseFuncLeft, KeyState::Click, {"LD", "LU"}, 0},
        {MouseFuncMiddle, KeyState::Click, {"MD", "MU"}, 0},
        {MouseFuncRight, KeyState::Click, {"RD", "RU"}, 0},
        {MouseFuncWheelForward, KeyState::Press, {"W80"}, 0},
        {MouseFuncWheelForward, KeyState::Release, {"W80"}, 0},
        {MouseFuncWheelBack, KeyState::Click, {"W-80"}, 0},
        {MouseFuncLeftDoubleClick, KeyState::Press, {"LD", "LU", "LD", "LU"}, 0},
        {MouseFuncLeftDoubleClick, KeyState::Release, {"LD", "LU", "LD", "LU"}, 0},
        {6, KeyState::Click, {}, 0},
    };
    ZKeyActionEngine& engine = keys->Engine();
    for (const Case& c : cases) {
        engine.SendMouseButton(Mouse(c.function), c.state);
        // Names the failing row by its numbers, since function and state together tell most rows
        // apart.
        const std::string name =
            "function " + std::to_string(c.function) + " state " + std::to_string(static_cast<int>(c.state));
        EXPECT_EQ(Text(c.expected), Text(input.Take())) << name;
        EXPECT_EQ(c.heldAfter, heldButtons.load()) << name;
    }
}

// Media keys take no state: one call sends the whole tap, so there is no later release to wait
// for. Codes 0 to 5 are valid, and 6 and -1 test the values just outside both ends.
TEST_F(KeyActionsTest, MediaKeysAreOneExtendedDownAndUp)
{
    const struct {
        int code;
        const char* expected;
    } cases[] = {
        {0, "+AD* -AD* "}, {1, "+AF* -AF* "}, {2, "+AE* -AE* "}, {3, "+B1* -B1* "},
        {4, "+B3* -B3* "}, {5, "+B0* -B0* "}, {6, ""},           {-1, ""},
    };
    for (const auto& c : cases) {
        keys->Engine().SendMultimediaKey(c.code);
        EXPECT_EQ(c.expected, Text(input.Take())) << c.code;
    }
}

// A release gets through only when the combination or mouse flag is set, and then the media and
// open parts are still skipped. A press or click runs each part whose flag is set.
TEST_F(KeyActionsTest, PartsRunInOrderAndReleasesRunOnlyWithKeysOrButtons)
{
    ZKeyActionEngine& engine = keys->Engine();
    KeyAction all = Combo(KeyModCtrl, 'Z');
    all.flags = KeyFuncCombination | KeyFuncMouse | KeyFuncMedia | KeyFuncOpenFile;
    all.mouseFunction = MouseFuncWheelBack;
    all.mediaFunction = MediaFuncMute;
    all.programPath = L"C:\\Tools\\Tool.exe";
    engine.ExecuteKeyAction(all, Keys(), KeyState::Click);
    // The combination comes first, then the mouse, then the media key. The opened program goes to
    // a different recorder, so its place in this order is not covered by the string.
    EXPECT_EQ("+11 +5A* -5A* -11 W-80 +AD* -AD* ", Text(input.Take()));
    ASSERT_EQ(1u, system.opened.size());

    // The release of an action with a combination lets its key go up and runs nothing
    // else again: the program opened at the press is not opened a second time.
    engine.ExecuteKeyAction(all, Keys(), KeyState::Release);
    // The wheel step appears again because wheel functions do not look at the state. The media key
    // is absent, and Z goes up without the extended flag, as in a plain release of a combination.
    EXPECT_EQ("-5A -11 W-80 ", Text(input.Take()));
    EXPECT_EQ(1u, system.opened.size());

    // Without the combination and mouse flags a release does nothing.
    KeyAction media;
    media.flags = KeyFuncMedia | KeyFuncOpenFile;
    media.mediaFunction = MediaFuncNext;
    media.programPath = L"C:\\Tools\\Tool.exe";
    engine.ExecuteKeyAction(media, Keys(), KeyState::Release);
    EXPECT_TRUE(input.Take().empty());
    EXPECT_EQ(1u, system.opened.size());
    engine.ExecuteKeyAction(media, Keys(), KeyState::Press);
    EXPECT_EQ("+B0* -B0* ", Text(input.Take()));
    EXPECT_EQ(2u, system.opened.size());

    // No flags, or the open flag without a path: nothing.
    KeyAction none;
    // The key is filled in on purpose: without the combination flag it must not be sent.
    none.keys.push_back('A');
    engine.ExecuteKeyAction(none, Keys(), KeyState::Click);
    KeyAction noPath;
    noPath.flags = KeyFuncOpenFile;
    engine.ExecuteKeyAction(noPath, Keys(), KeyState::Click);
    EXPECT_TRUE(input.Take().empty());
    EXPECT_EQ(2u, system.opened.size());
    EXPECT_TRUE(system.posted.empty());
}

TEST_F(KeyActionsTest, RunningAProgramOpensTheConfiguredPathAsItStands)
{
    // The path of the user's settings goes to the shell whole, blanks included.
    keys->OnExpressKey(Keys(), 8, KeyState::Press);
    keys->OnExpressKey(Keys(), 8, KeyState::Release);
    // Press and release together open the program once.
    ASSERT_EQ(1u, system.opened.size());
    EXPECT_EQ(L"C:\\Tools\\My Tool.exe", system.opened[0]);
}

TEST_F(KeyActionsTest, ScreenSwitchGoesRoundTheMonitorsSavesAppliesAndPosts256)
{
    ASSERT_EQ(0, tablet->GetGeometry().monitorRect.left);
    // With two monitors and a start at screen 0, three presses give 1, 0 and 1, which covers both
    // the step forward and the wrap back to the first.
    const int expected[] = {1, 0, 1};
    for (int screen : expected) {
        keys->OnExpressKey(Keys(), 6, KeyState::Press);
        keys->OnExpressKey(Keys(), 6, KeyState::Release);  // a release does nothing
        // The saved settings and the live configuration are checked separately, so a change that
        // reached only one of them fails. The default of -1 keeps a missing member from passing as
        // screen 0.
        EXPECT_EQ(screen, JsonInt(JsonMember(SavedSettings(), "NVX_P106"), "ScreenNum", -1));
        EXPECT_EQ(screen, config->GetScreenNum(kModel));
        // The tablet maps to the new screen at once.
        EXPECT_EQ(screen == 1 ? 1920 : 0, tablet->GetGeometry().monitorRect.left) << screen;
        const std::vector<std::string> posted = system.Take();
        ASSERT_EQ(1u, posted.size());
        EXPECT_EQ(R"({"cmd":256,"param":{"DevName":"NVX_P106"}})", posted[0]);
    }

    // One monitor: always screen 0.
    screens.monitors.resize(1);
    // The loop ended on screen 1, which is gone once one monitor is left, so the 0 expected here
    // is a real change. The message is still posted.
    keys->OnExpressKey(Keys(), 6, KeyState::Press);
    EXPECT_EQ(0, config->GetScreenNum(kModel));
    EXPECT_EQ(1u, system.Take().size());

    // A tablet without a settings section switches nothing and posts nothing.
    SetSettings(Json::Value(Json::objectValue));
    // The action is built by hand and given to the engine, because the emptied settings no longer
    // assign a function to key 6.
    KeyAction next;
    next.flags = KeyFuncSwitch;
    next.switchFunction = SwitchFuncScreen;
    keys->Engine().ExecuteKeyAction(next, Keys(), KeyState::Click);
    EXPECT_TRUE(system.Take().empty());
}

TEST_F(KeyActionsTest, BrushSwitchTogglesPenAndEraserOfTheForegroundProgram)
{
    EXPECT_EQ(BrushMode::Pen, brushes.GetMode(*config, kModel, kOther));
    keys->OnExpressKey(Keys(), 7, KeyState::Press);
    // The release must not toggle: a second toggle would put the mode back to Pen and the next
    // check would fail.
    keys->OnExpressKey(Keys(), 7, KeyState::Release);
    EXPECT_EQ(BrushMode::Eraser, brushes.GetMode(*config, kModel, kOther));
    // Programs without an "Apps" entry share one mode; Paint has its own.
    EXPECT_EQ(BrushMode::Pen, brushes.GetMode(*config, kModel, kPaint));
    foreground.path = kPaint;
    KeyAction brush;
    brush.flags = KeyFuncSwitch;
    brush.switchFunction = SwitchFuncBrush;
    keys->Engine().ExecuteKeyAction(brush, Keys(), KeyState::Click);
    EXPECT_EQ(BrushMode::Eraser, brushes.GetMode(*config, kModel, kPaint));
    // Toggling with Paint in front leaves the shared mode where the earlier press put it, so the
    // two modes are independent in this direction; the checks after the next click cover the other
    // one.
    EXPECT_EQ(BrushMode::Eraser, brushes.GetMode(*config, kModel, kOther));
    foreground.path = kOther;
    keys->OnExpressKey(Keys(), 7, KeyState::Click);
    EXPECT_EQ(BrushMode::Pen, brushes.GetMode(*config, kModel, kOther));
    EXPECT_EQ(BrushMode::Eraser, brushes.GetMode(*config, kModel, kPaint));
    // Unlike the screen switch, the brush switch posts no message.
    EXPECT_TRUE(system.posted.empty());
}

// The flags must equal the show flag exactly: adding the media flag to a function that posts by
// itself suppresses the message. Unhandled function numbers post nothing either.
TEST_F(KeyActionsTest, ShowFunctionsPostOnlyForThePlainShowFlag)
{
    struct Case {
        uint32_t flags;
        int show;
        const char* expected;  // empty: nothing posted
    };
    const std::string path = kDevicePath;
    const Case cases[] = {
        {KeyFuncShow, ShowFuncKeyValueView, R"({"cmd":264,"param":{"UUID":"DEV","appPath":"C:\\Apps\\Other.exe"}})"},
        {KeyFuncShow, ShowFuncSettingsWindow, R"({"cmd":265})"},
        {KeyFuncShow, ShowFuncKeyFunctions, ""},
        {KeyFuncShow, 7, ""},
        {KeyFuncShow | KeyFuncMedia, ShowFuncSettingsWindow, ""},
    };
    for (const Case& c : cases) {
        KeyAction a;
        a.flags = c.flags;
        a.showFunction = c.show;
        keys->Engine().ExecuteKeyAction(a, Keys(), KeyState::Press);
        const std::vector<std::string> posted = system.Take();
        std::string expected = c.expected;
        const size_t dev = expected.find("DEV");
        if (dev != std::string::npos) {
            // The device path as JSON text.
            Json::FastWriter w;
            // FastWriter normally ends its text with a newline, which would otherwise land in the
            // middle of the expected message.
            w.omitEndingLineFeed();
            std::string quoted = w.write(Json::Value(path));
            // The written value brings its own quotes, so the replacement starts one character
            // before DEV and covers five: the opening quote, three letters and the closing quote.
            // Backslashes in the path are escaped by the writer.
            expected.replace(dev - 1, 5, quoted);
        }
        if (expected.empty())
            EXPECT_TRUE(posted.empty()) << c.flags << "/" << c.show;
        else {
            ASSERT_EQ(1u, posted.size()) << c.flags << "/" << c.show;
            EXPECT_EQ(expected, posted[0]);
        }
    }
    // The last row also has the media flag, so any key events it produced are dropped here; only
    // posted messages matter to this test.
    input.Take();
}

TEST_F(KeyActionsTest, GroupSwitchFollowsTheEnableMKeyRuleOfTheModelsType)
{
    struct Case {
        int type;
        bool enableMKey;
        bool listsMKey;
        bool advances;
    };
    // Types 1 and 2 advance with EnableMKey on, and type 4 advances with it off. Types 2 and 32
    // stay put when it is off, type 4 when it is on. In the last row type 2 is enabled, but
    // mkeyNum is 0, so nothing advances.
    const Case cases[] = {
        {2, true, true, true}, {2, false, true, false},  {4, false, true, true},  {4, true, true, false},
        {1, true, true, true}, {32, false, true, false}, {2, true, false, false},
    };
    // This stays 0 and is written back as the current index before each row, so an advancing row
    // expects 1 regardless of the rows before it.
    int group = 0;
    for (const Case& c : cases) {
        // Parsed anew for each row, so that a changed type or an mkeyNum of 0 does not leak into
        // the next one.
        Json::Value caps = ParseJson(kCapsText);
        caps["NVX_P106"]["MKeyConfig"]["MKey0"]["MKeyType"] = c.type;
        if (!c.listsMKey)
            caps["NVX_P106"]["mkeyNum"] = 0;
        config->SetCapabilitiesDocument(caps);
        SetDeviceMember("EnableMKey", c.enableMKey);
        // The document is fetched after EnableMKey was set; a copy taken earlier would put the old
        // value back when it is stored.
        Json::Value doc = config->GetSettingsDocument();
        doc["NVX_P106"]["MKeys"]["MKey0"]["CurGroupIndex"] = group;
        SetSettings(doc);

        keys->OnExpressKey(Keys(), 9, KeyState::Press);
        keys->OnExpressKey(Keys(), 9, KeyState::Release);
        const std::vector<std::string> posted = system.Take();
        const std::string name = "type " + std::to_string(c.type) + (c.enableMKey ? " on" : " off");
        if (!c.advances) {
            // A blocked switch must leave both traces untouched: no message and the same group
            // index.
            EXPECT_TRUE(posted.empty()) << name;
            EXPECT_EQ(group, config->GetCurGroupIndex(kModel, 0, kOther)) << name;
            continue;
        }
        ASSERT_EQ(1u, posted.size()) << name;
        const Json::Value d = ParseJson(posted[0]);
        EXPECT_EQ(263, JsonInt(d, "cmd"));
        // The message carries the new index, not the old one, and it must agree with the
        // configuration. The press advances by one and the release adds nothing.
        EXPECT_EQ(group + 1, JsonInt(JsonMember(d, "param"), "groupNum", -1)) << name;
        EXPECT_EQ(group + 1, config->GetCurGroupIndex(kModel, 0, kOther)) << name;
    }
    EXPECT_TRUE(input.Take().empty());
}
