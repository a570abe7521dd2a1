// Keys from outside the program: the X server's keyboard (xdotool) types into the
// key-function editor's key box on the virtual display. The shortcut is captured, no key
// reaches a window while the box has the focus, and once the editor closes the next key
// reaches the focused window again.
#include "settings/pages/ZKeySettingPanel2.h"

#include "KeyPagesSupport.h"

#include "common/Language.h"
#include "support/BusRecorder.h"
#include "support/UnixCommand.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <string>

using namespace uikit;

namespace {

bool Xdotool(const std::string& arguments)
{
    int code = -1;
    return RunUnixCommand("xdotool " + arguments, 10000, &code) && code == 0;
}

std::string ClickAt(HWND hwnd, POINT client)
{
    ClientToScreen(hwnd, &client);
    return "mousemove --sync " + std::to_string(client.x) + " " + std::to_string(client.y) + " click 1";
}

}  // namespace

TEST(KeyBoxOnTheDisplay, TypedShortcutsAreCapturedAndTheKeyboardIsFreeAfterwards)
{
    if (!UnixProgramAvailable("xdotool"))
        GTEST_SKIP() << "xdotool is not installed on this host: no keyboard from outside the program";
    SetLangTable(Json::Value());
    SetCurrentLanguage(L"CN");
    BusRecorder bus;
    ZKeySettingPanel2* panel = nullptr;
    KitHostWindow host(800, 420, [&](CContainerUI* root) { panel = AddEditorWithOutsideButton(root); });
    HWND hwnd = host.Open(100, 100);
    ASSERT_NE(nullptr, hwnd);
    KeyAction shortcut;
    shortcut.flags = KeyFuncCombination;
    panel->EditKey(L"HKey0", 0, 0, shortcut, L"ZPlateShortcutPage");
    panel->SetVisible(true);
    PumpPending();

    ASSERT_TRUE(Xdotool(ClickAt(hwnd, host.Centre(L"ZKeySettingPanel2_ZEdit_Keys"))));
    ASSERT_TRUE(PumpUntil([&] { return panel->IsCapturingKeys(); }, 5000)) << "the key box did not take the focus";

    ASSERT_TRUE(Xdotool("key ctrl+shift+s"));
    ASSERT_TRUE(PumpUntil([&] { return panel->GetKeyAction().keys == std::vector<uint8_t>{0x53}; }, 5000));
    EXPECT_EQ(KeyModCtrl | KeyModShift, panel->GetKeyAction().modifiers);
    EXPECT_EQ(L"Ctrl+Shift+S ", host.Find(L"ZKeySettingPanel2_ZEdit_Keys")->GetText());
    ASSERT_TRUE(Xdotool("key alt+F7"));
    ASSERT_TRUE(PumpUntil([&] { return panel->GetKeyAction().keys == std::vector<uint8_t>{VK_F7}; }, 5000));
    EXPECT_EQ(KeyModAlt, panel->GetKeyAction().modifiers);
    EXPECT_TRUE(host.keys.empty()) << "a key reached a window while the key box had the focus";

    // A click outside closes and stores; the keyboard belongs to the windows again.
    ASSERT_TRUE(Xdotool(ClickAt(hwnd, host.Centre(L"Outside"))));
    ASSERT_TRUE(bus.WaitFor(L"ZKeySettingPanel_OK"));
    EXPECT_FALSE(panel->IsCapturingKeys());
    ASSERT_TRUE(Xdotool("key q"));
    EXPECT_TRUE(PumpUntil([&] { return !host.keys.empty() && host.keys.back() == 'Q'; }, 5000));
    EXPECT_EQ(std::vector<uint8_t>{VK_F7}, panel->GetKeyAction().keys);
}
