// The keypad page in a real window on the sample keypad: its picture out of the data
// archive, a button on every key, the editor only on keys the settings hold, the dial's
// list, and backlight controls that change nothing but their own look.
#include "settings/pages/ZKeyboardPage.h"
#include "settings/pages/ZKeySettingPanel2.h"

#include "KeyPageFixture.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/KeySettings.h"

#include "common/JsonRead.h"
#include "common/Language.h"
#include "common/Util.h"
#include "support/BusRecorder.h"
#include "support/Input.h"
#include "support/Wait.h"
#include "support/WindowCapture.h"

#include <gtest/gtest.h>

using namespace uikit;

namespace {

using KeypadPageTest = KeyPageFixture<ZKeyboardPage, 700>;

}  // namespace

TEST_F(KeypadPageTest, TheKeypadsPictureComesFromTheDataArchive)
{
    Connect(L"DARVO_K201");
    ASSERT_NE(nullptr, page->PictureContainer()->GetBkBmp())
        << "the keypad picture was looked for as a file instead of in the data archive";
    EXPECT_EQ(420, page->PictureContainer()->GetWidth());
    // It is painted: the picture's body, not the window's grey, under the dial.
    InvalidateRect(host->GetHWND(), nullptr, TRUE);
    // UpdateWindow has the invalidated window painted before it returns, so the capture does not
    // depend on a queued paint message.
    UpdateWindow(host->GetHWND());
    const Image32 shot = CaptureClient(host->GetHWND());
    const RECT picture = page->PictureContainer()->GetPos();
    // The point is halfway across the 420 pixel picture. The mask drops the alpha byte, which
    // would otherwise make the comparison with the plain grey always differ.
    const uint32_t pixel = shot.At(picture.left + 210, picture.top + 20) & 0xFFFFFF;
    EXPECT_NE(0xE1E1E1u, pixel);

    // The buttons are told apart by control name. A button with any other name would enter neither
    // count, so the total of 13 is checked separately in the next test.
    size_t hard = 0, multi = 0;
    for (EKButton* b : page->KeyButtons()) {
        hard += b->GetName() == L"ZKeyboardPage_COptionUI_TabletKey_H" ? 1 : 0;
        multi += b->GetName() == L"ZKeyboardPage_COptionUI_TabletKey_M" ? 1 : 0;
        EXPECT_TRUE(b->IsEnabled());
    }
    EXPECT_EQ(12u, hard);
    EXPECT_EQ(1u, multi);
}

TEST_F(KeypadPageTest, EveryKeyGetsAButtonAndTabletsLeaveThePageAlone)
{
    // This is set before Connect, so the page builds its buttons with key 5 already holding no
    // function.
    UserKeySettings()["DARVO_K201"]["HKeys"]["key5"]["EKFunc"] = 0x40000000u;
    Connect(L"DARVO_K201");
    EXPECT_NE(nullptr, Key(L"HKey5"));
    EXPECT_EQ(13u, page->KeyButtons().size());
    Connect(L"NVX_P106");
    // The count must neither grow nor drop to zero: a tablet's connection leaves the keypad's
    // buttons and picture standing.
    EXPECT_EQ(13u, page->KeyButtons().size());
    EXPECT_NE(nullptr, page->PictureContainer()->GetBkBmp());
    EXPECT_EQ(420, page->PictureContainer()->GetWidth());
}

TEST_F(KeypadPageTest, TheEditorOpensOnStoredKeysAndStoresForTheKeypad)
{
    // Only the stored record goes; the button remains and can be clicked, but there is nothing for
    // the editor to edit.
    UserKeySettings()["DARVO_K201"]["HKeys"].removeMember("key3");
    Connect(L"DARVO_K201");
    ClickControl(Key(L"HKey3"));
    EXPECT_FALSE(panel->IsVisible());

    ClickControl(Key(L"HKey8"));
    ASSERT_TRUE(panel->IsVisible());
    EXPECT_EQ(L"ZKeyboardPage", panel->GetOwnerTag());
    // The trailing blank belongs to the combination text, as in the results of GetComboText.
    EXPECT_EQ(L"H ", host->Find(L"ZKeySettingPanel2_ZEdit_Keys")->GetText());
    ClickControl(host->Find(L"ZKeySettingPanel2_COptionUI_MultimediaPage"));
    ClickControl(host->Find(L"ZKeySettingPanel2_COptionUI_PusePlay"));
    ClickControl(host->Find(L"ZKeySettingPanel2_ButtonUI_Close"));
    // The stored settings are read only after the change has been announced, so the read below
    // cannot run ahead of the editor.
    ASSERT_TRUE(bus.WaitFor(BusEvent::kUIConfigChanged));
    DeviceKeySettings stored;
    ASSERT_TRUE(GetKeySettings("DARVO_K201", -1, stored));
    KeyAction key;
    ASSERT_TRUE(stored.GetKeyByName(L"HKey8", key));
    EXPECT_EQ(KeyFuncMedia, key.flags);
    EXPECT_EQ(MediaFuncPlayPause, key.mediaFunction);

    // The dial's list is 250 pixels wide; the keypad does not follow the driver's groups.
    ClickControl(Key(L"MKey0"));
    ASSERT_TRUE(page->KeyPopup()->IsVisible());
    EXPECT_EQ(250, page->KeyPopup()->GetFixedWidth());
    EXPECT_EQ(0, page->FunctionList()->GetCurSel());
    Json::Value mux;
    // The message carries the current device's UUID, so a foreign device cannot be the reason why
    // the list stays at entry 0.
    mux["UUID"] = WideToUtf8(GetCurrentUuid());
    mux["appPath"] = "";
    mux["groupNum"] = 1;
    PostCmdMsg(BusEvent::kMuxKeyDown, mux);
    // Without this wait the last check would hold simply because the message had not been
    // delivered yet.
    ASSERT_TRUE(bus.WaitFor(BusEvent::kMuxKeyDown));
    EXPECT_EQ(0, page->FunctionList()->GetCurSel());
}

TEST_F(KeypadPageTest, TheBacklightControlsChangeNoSetting)
{
    Connect(L"DARVO_K201");
    // Saving first puts the current settings into the file, so that a later difference could only
    // come from the backlight controls.
    SaveKeySettings();
    const std::string before = ReadWholeFile(GetKeySettingsPath());
    // Messages from connecting are dropped here; the count at the end covers the clicks alone.
    bus.Clear();
    auto* breath = static_cast<COptionUI*>(host->Find(L"COptionUI_LightMode_Breath"));
    ClickControl(breath);
    EXPECT_TRUE(breath->IsSelected());
    ClickControl(host->Find(L"COptionUI_LightModeSwitch"));
    CControlUI* slider = host->Find(L"CSliderUI_Lighteness");
    ASSERT_NE(nullptr, slider);
    const RECT track = slider->GetPos();
    // The click lands 200 pixels in from the left end, at half height, so a slider that took it
    // must show a value above 0.
    MouseClick(host->GetHWND(), {track.left + 200, (track.top + track.bottom) / 2});
    PumpPending();
    EXPECT_GT(static_cast<CSliderUI*>(slider)->GetValue(), 0);
    PumpPending();
    // Queued messages have been pumped by now, so a change posted by one of the clicks would
    // already be recorded.
    EXPECT_EQ(0u, bus.Count(BusEvent::kUIConfigChanged));
    // The command list is not cleared in this test, so connecting must not have sent a command
    // either.
    EXPECT_TRUE(env.driver.commands.empty());
    EXPECT_EQ(before, ReadWholeFile(GetKeySettingsPath()));
}
