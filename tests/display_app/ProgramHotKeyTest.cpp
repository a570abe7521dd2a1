// The global hot key of the real program: NorvexTablet runs hidden in the tray with a hot key
// of the user's own in its settings file, the combination is pressed on the virtual display's
// keyboard (xdotool, from outside every program) and the program's main window comes up;
// pressed again, it goes back to the tray.
#include "ProgramRig.h"

#include "settings/core/AppSettings.h"

#include "common/JsonRead.h"
#include "common/Util.h"

#include "support/PatternWindow.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

Json::Value AppSettingsOnDisk(const ProgramRig& rig)
{
    Json::Value document;
    Json::Reader().parse(ReadWholeFile(rig.UserDataDir() + L"\\" + kAppSettingsFileName), document, false);
    return document;
}

}  // namespace

TEST(ProgramHotKey, TheStoredCombinationBringsTheHiddenWindowUpAndSendsItBack)
{
    REQUIRE_XDOTOOL();
    ProgramRig rig;
    ASSERT_TRUE(rig.Prepare());
    // Ctrl + Shift + J, not the default Ctrl + Alt + H: only the stored combination can work.
    Json::Value settings;
    settings["HotKey"]["Shift"] = true;
    settings["HotKey"]["Ctrl"] = true;
    settings["HotKey"]["Alt"] = false;
    settings["HotKey"]["Win"] = false;
    settings["HotKey"]["Key"] = 74;
    ASSERT_TRUE(CreateDirectoryChain(rig.UserDataDir()));
    ASSERT_TRUE(WriteWholeFile(rig.UserDataDir() + L"\\" + kAppSettingsFileName,
                               Json::StyledWriter().write(settings)));

    ASSERT_TRUE(rig.Start());
    // The tray icon is added once the window's pages (the hot key's among them) are built.
    ASSERT_TRUE(PumpUntil([] { return ReadTrayPicture() == TrayPicture::NoTablet; }, 20000));
    ASSERT_FALSE(IsWindowVisible(rig.MainWindow())) << "the program starts in the tray";
    EXPECT_EQ(0u, rig.LogCount("RegisterHotKey fail"));
    const Json::Value stored = JsonMember(AppSettingsOnDisk(rig), "HotKey");
    EXPECT_EQ(74, JsonInt(stored, "Key"));
    EXPECT_TRUE(JsonBool(stored, "Ctrl") && JsonBool(stored, "Shift") && !JsonBool(stored, "Alt"));

    // Keys typed on the X keyboard reach Wine (and its hot keys) only while a Wine window has
    // the focus: a plain window of the test's own takes it.
    PatternWindow focus(420, 320, 160, 100);
    ASSERT_NE(nullptr, focus.Window());
    ASSERT_TRUE(XClick({500, 370}));
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == focus.Window(); }, 10000));

    ASSERT_TRUE(XKey("ctrl+shift+j"));
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(rig.MainWindow()) != FALSE; }, 15000))
        << "the hot key brings the main window up";
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == rig.MainWindow(); }, 10000)) << "in front";

    ASSERT_TRUE(XKey("ctrl+shift+j"));
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(rig.MainWindow()) == FALSE; }, 15000))
        << "pressed again, the window goes back to the tray";
    EXPECT_TRUE(IsWindow(rig.MainWindow())) << "hidden, not closed";
    EXPECT_TRUE(rig.Stop());
}
