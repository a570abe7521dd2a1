// The system page's rules without a window: the export file name, the firmware text, the
// hidden key sequence, how a hot key is written and registered, what one key does while a
// combination is captured, and which addresses open as web pages.
#include "settings/pages/HotKeyCaptureRule.h"

#include "settings/core/HotKeyRules.h"
#include "settings/core/SystemPageRules.h"
#include "settings/core/WebAddress.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SystemPageRules, ExportReplacesOnlyTheFinalExtension)
{
    const struct {
        const wchar_t* chosen;
        const wchar_t* written;
    } cases[] = {
        {L"C:\\x\\cfg", L"C:\\x\\cfg.ek"},
        {L"C:\\x\\cfg.json", L"C:\\x\\cfg.ek"},
        {L"C:\\x\\cfg.EK", L"C:\\x\\cfg.EK"},
        {L"C:\\a.json\\cfg.json", L"C:\\a.json\\cfg.ek"},
        {L"C:\\a.json\\cfg", L"C:\\a.json\\cfg.ek"},
        {L"C:\\x\\backup.2024.json", L"C:\\x\\backup.2024.ek"},
        {L"C:\\x\\cfg.", L"C:\\x\\cfg.ek"},
        {L"  C:\\x\\cfg.txt \t", L"C:\\x\\cfg.ek"},
        {L"   ", L""},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.written, ExportPathFor(c.chosen)) << "chosen: " << testing::PrintToString(std::wstring(c.chosen));
}

TEST(SystemPageRules, FirmwareTextDropsTheVendorPart)
{
    const struct {
        const wchar_t* type;
        const wchar_t* version;
        const wchar_t* text;
    } cases[] = {
        {L"AB_12", L"3.1", L"12_3.1"},
        {L"AB", L"3.1", L"3.1"},
        {L"AB_12_X", L"1.0", L"12_X_1.0"},
        {L"", L"", L""},
    };
    for (const auto& c : cases) {
        DeviceRecord device;
        device.deviceType = c.type;
        device.deviceVersion = c.version;
        EXPECT_EQ(c.text, FirmwareText(device)) << testing::PrintToString(std::wstring(c.type));
    }
}

TEST(SystemPageRules, HiddenSequenceIsCtrlAndTheCodesLastSixLetters)
{
    HiddenModeKeys keys;
    EXPECT_FALSE(keys.KeyDown(VK_CONTROL));
    EXPECT_EQ(L"PLUMTRE", keys.Buffer());
    const std::wstring rest = L"EVIOLA";
    for (size_t i = 0; i < rest.size(); ++i)
        EXPECT_EQ(i + 1 == rest.size(), keys.KeyDown(rest[i]));

    // Thirteen keys that are not the code fill the buffer; nothing changes it until Ctrl.
    EXPECT_FALSE(keys.KeyDown(VK_CONTROL));
    for (wchar_t c : std::wstring(L"XXXXXX"))
        keys.KeyDown(c);
    EXPECT_EQ(L"PLUMTREXXXXXX", keys.Buffer());
    EXPECT_FALSE(keys.KeyDown('A'));
    EXPECT_EQ(L"PLUMTREXXXXXX", keys.Buffer());
    EXPECT_FALSE(keys.KeyDown(VK_CONTROL));
    for (wchar_t c : rest)
        keys.KeyDown(c);
    EXPECT_EQ(L"PLUMTREEVIOLA", keys.Buffer());

    const std::wstring text = HiddenModeText();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(L')', text.back());
    EXPECT_NE(std::wstring::npos, text.find(L'('));
}

TEST(HotKeyRules, TextAndRegistrationFlags)
{
    auto make = [](bool shift, bool ctrl, bool alt, bool win, int key) {
        ShowHotKey k;
        k.shift = shift;
        k.ctrl = ctrl;
        k.alt = alt;
        k.win = win;
        k.key = key;
        return k;
    };
    const struct {
        ShowHotKey hotKey;
        const wchar_t* text;
        UINT modifiers;
    } cases[] = {
        {make(true, true, false, false, VK_F5), L"Shift + Ctrl + F5", 6},
        {make(false, true, true, false, 'H'), L"Ctrl + Alt + H", 3},
        {make(true, true, true, true, 'A'), L"Shift + Ctrl + Alt + Win + A", 15},
        {make(false, false, false, true, VK_OEM_2), L"Win + /", 8},
        {make(false, true, false, false, 0xE8), L"Ctrl + ErrKeyCode", 2},
        {make(false, false, true, false, 300), L"Alt + ErrKeyCode", 1},
        {make(false, false, true, false, -5), L"Alt + ErrKeyCode", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, HotKeyText(c.hotKey));
        EXPECT_EQ(c.modifiers, HotKeyModifiers(c.hotKey)) << testing::PrintToString(std::wstring(c.text));
    }
    const ShowHotKey standard = DefaultShowHotKey();
    EXPECT_EQ(L"Ctrl + Alt + H", HotKeyText(standard));
    EXPECT_EQ(72, standard.key);
}

TEST(HotKeyRules, CaptureOfTypedCombinations)
{
    struct Event {
        UINT message;
        DWORD vk;
    };
    const UINT down = WM_KEYDOWN, up = WM_KEYUP, sysDown = WM_SYSKEYDOWN, sysUp = WM_SYSKEYUP;
    const struct {
        const char* what;
        std::vector<Event> events;
        bool applied;
        UINT modifiers;  // of the last combination applied
        DWORD key;
    } cases[] = {
        {"Ctrl + Shift + F5", {{down, VK_LCONTROL}, {down, VK_LSHIFT}, {down, VK_F5}}, true, 6, VK_F5},
        {"right-hand keys", {{down, VK_RSHIFT}, {down, VK_RCONTROL}, {down, 'K'}}, true, 6, 'K'},
        {"Alt comes as a system key", {{sysDown, VK_LMENU}, {sysDown, 'X'}}, true, 1, 'X'},
        {"Win + E", {{down, VK_LWIN}, {down, 'E'}}, true, 8, 'E'},
        {"a letter alone", {{down, 'Q'}}, false, 0, 0},
        {"Alt alone", {{sysDown, VK_LMENU}, {sysUp, VK_LMENU}}, false, 0, 0},
        {"released before the key", {{down, VK_LCONTROL}, {up, VK_LCONTROL}, {down, 'A'}}, false, 0, 0},
        {"a key no shortcut takes", {{down, VK_LCONTROL}, {down, VK_PAUSE}}, false, 0, 0},
        {"generic modifier codes hold nothing", {{down, VK_CONTROL}, {down, 'A'}}, false, 0, 0},
    };
    for (const auto& c : cases) {
        CaptureModifierState state;
        bool applied = false;
        ShowHotKey last;
        for (const Event& e : c.events) {
            const HotKeyCaptureStep step = StepHotKeyCapture(true, e.message, e.vk, state);
            EXPECT_TRUE(step.swallow) << c.what;
            if (step.apply) {
                applied = true;
                last = step.combination;
            }
        }
        EXPECT_EQ(c.applied, applied) << c.what;
        if (c.applied) {
            EXPECT_EQ(c.modifiers, HotKeyModifiers(last)) << c.what;
            EXPECT_EQ(static_cast<int>(c.key), last.key) << c.what;
        }
    }

    // Keys the field does not have pass on and leave the held modifiers alone.
    CaptureModifierState state;
    const HotKeyCaptureStep passed = StepHotKeyCapture(false, WM_KEYDOWN, VK_LCONTROL, state);
    EXPECT_FALSE(passed.swallow);
    EXPECT_FALSE(passed.apply);
    EXPECT_FALSE(state.ctrl);
}

TEST(WebAddress, OnlyHttpAndHttpsPagesOpen)
{
    const struct {
        const wchar_t* url;
        bool opens;
    } cases[] = {
        {L"https://www.norvex.example/licence", true},
        {L"HTTP://support.norvex.example/feedback?lang=CN", true},
        {L"http://127.0.0.1:8080/a", true},
        {L"file:///C:/Windows/notepad.exe", false},
        {L"C:\\Windows\\notepad.exe", false},
        {L"\\\\server\\share\\setup.exe", false},
        {L"javascript:alert(1)", false},
        {L"mailto:support@norvex.example", false},
        {L"https://", false},
        {L" https://www.norvex.example/", false},
        {L"https://www.norvex.example/a b", false},
        {L"https://www.norvex.example/\"x", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.opens, IsWebPageAddress(c.url)) << testing::PrintToString(std::wstring(c.url));
}
