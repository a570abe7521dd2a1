// The express-key page in a real window on the sample models: key buttons on the device
// picture, the six switches with their stored flags and device commands, the pop-up
// beside the key under the mouse, and keys and multi-function entries edited through the
// key-function editor into "EKeySetting.dt".
#include "settings/pages/ZPlateShortcutPage.h"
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

#include <gtest/gtest.h>

using namespace uikit;

namespace {

class ExpressKeyPageTest : public KeyPageFixture<ZPlateShortcutPage, 640> {
protected:
    size_t Count(const wchar_t* buttonName)
    {
        size_t n = 0;
        for (EKButton* b : page->KeyButtons())
            n += b->GetName() == buttonName ? 1 : 0;
        return n;
    }

    std::vector<std::wstring> Disabled(const wchar_t* prefix)
    {
        std::vector<std::wstring> out;
        for (EKButton* b : page->KeyButtons())
            if (!b->IsEnabled() && b->GetUserData().rfind(prefix, 0) == 0)
                out.push_back(b->GetUserData());
        return out;
    }
};

}  // namespace

TEST_F(ExpressKeyPageTest, APenTabletGetsAButtonOnEveryKeyItsSwitchesAndItsFeatureCommands)
{
    Connect(L"NVX_P106");
    EXPECT_EQ(8u, Count(L"COptionUI_TabletKey_H"));
    EXPECT_EQ(16u, Count(L"COptionUI_TabletKey_S"));
    EXPECT_EQ(1u, Count(L"COptionUI_TabletKey_M"));
    ASSERT_NE(nullptr, page->PictureContainer()->GetBkBmp()) << "no device picture from the data archive";
    EXPECT_EQ(800, page->PictureContainer()->GetWidth());
    EXPECT_EQ(500, page->KeysRow()->GetHeight());
    // A key sits on its layout rectangle within the picture.
    const RECT picture = page->PictureContainer()->GetPos();
    const RECT key = Key(L"HKey1")->GetPos();
    EXPECT_EQ(40, key.left - picture.left);
    EXPECT_EQ(135, key.top - picture.top);
    EXPECT_EQ(60, key.right - key.left);
    EXPECT_EQ(L"SKey15", page->KeyButtons()[8 + 15]->GetUserData());

    using X = ExpressKeySwitch;
    for (const auto& [id, visible] : std::vector<std::pair<X, bool>>{{X::HardShortcutKey, true},
                                                                     {X::HKeyTouch, false},
                                                                     {X::UsingComplexKey, true},
                                                                     {X::SoftShortcutKey, true},
                                                                     {X::Multimedia, true},
                                                                     {X::UsingTouchMonitor, false}})
        EXPECT_EQ(visible, page->Switch(id)->IsVisible()) << page->Switch(id)->GetName().c_str();
    EXPECT_EQ(L"启用触摸", page->Switch(X::UsingComplexKey)->GetText());
    EXPECT_TRUE(page->Switch(X::HardShortcutKey)->IsSelected());
    EXPECT_FALSE(page->Switch(X::Multimedia)->IsSelected());
    // A wheel, multimedia off, no touch monitor.
    EXPECT_EQ((std::vector<int>{24, 29}), env.driver.commands);
}

TEST_F(ExpressKeyPageTest, TheDialSwitchesStoreTheirFlagsAndSendTheDialCommands)
{
    Connect(L"NVX_W140");
    // Hard and multi-function keys on: dial keys on; then the battery tablet's charge.
    EXPECT_EQ((std::vector<int>{26, 24, 29, 17}), env.driver.commands);
    COptionUI* dial = page->Switch(ExpressKeySwitch::UsingComplexKey);
    EXPECT_EQ(L"启用轮盘", dial->GetText());
    EXPECT_EQ(std::vector<std::wstring>{L"MKey0"}, Disabled(L"MKey"));  // the dial, while "启用轮盘" is on

    env.driver.commands.clear();
    ClickControl(dial);
    EXPECT_FALSE(JsonBool(StoredSection("NVX_W140"), "EnableMKey", true));
    // The dial command at once, the reload once the change was announced.
    EXPECT_EQ((std::vector<int>{27, 4}), env.driver.commands);
    EXPECT_EQ(std::vector<std::wstring>{L"MKey1"}, Disabled(L"MKey"));  // the strip needs both switches
    EXPECT_TRUE(bus.WaitFor(BusEvent::kUIConfigChanged));

    env.driver.commands.clear();
    ClickControl(dial);
    EXPECT_TRUE(JsonBool(StoredSection("NVX_W140"), "EnableMKey"));
    EXPECT_EQ((std::vector<int>{26, 4}), env.driver.commands);

    env.driver.commands.clear();
    ClickControl(page->Switch(ExpressKeySwitch::HardShortcutKey));
    EXPECT_FALSE(JsonBool(StoredSection("NVX_W140"), "EnableHKey", true));
    EXPECT_EQ((std::vector<int>{27, 4}), env.driver.commands);
    EXPECT_FALSE(dial->IsEnabled());
    EXPECT_EQ(6u, Disabled(L"HKey").size());
    EXPECT_EQ(2u, Disabled(L"MKey").size());
}

TEST_F(ExpressKeyPageTest, MultimediaKeysAreDisabledWhileTheyActAsMultimediaKeys)
{
    Connect(L"NVX_P106");
    EXPECT_TRUE(Disabled(L"HKey").empty());
    env.driver.commands.clear();
    ClickControl(page->Switch(ExpressKeySwitch::Multimedia));
    EXPECT_EQ((std::vector<int>{25, 4}), env.driver.commands);
    // The model's multimedia keys are express keys 6 and 7.
    EXPECT_EQ((std::vector<std::wstring>{L"HKey6", L"HKey7"}), Disabled(L"HKey"));
    EXPECT_TRUE(JsonBool(StoredSection("NVX_P106"), "EnableMultimedia"));

    ClickControl(page->Switch(ExpressKeySwitch::Multimedia));
    EXPECT_TRUE(Disabled(L"HKey").empty());
    ClickControl(page->Switch(ExpressKeySwitch::HardShortcutKey));
    EXPECT_EQ(8u, Disabled(L"HKey").size());
    EXPECT_TRUE(Disabled(L"SKey").empty());
}

TEST_F(ExpressKeyPageTest, IdleHardKeysGetNoButtonUntilTheModelChanges)
{
    Json::Value& section = UserKeySettings()["NVX_P106"];
    section["HKeys"]["key7"]["EKFunc"] = 0x40000000u;
    Connect(L"NVX_P106");
    EXPECT_EQ(7u, Count(L"COptionUI_TabletKey_H"));
    EXPECT_EQ(nullptr, Key(L"HKey7"));

    // A profile in which the key has a function: the buttons stay as they are.
    ASSERT_EQ(0, AddApp("NVX_P106", L"C:\\Apps\\Paint.exe"));
    UserKeySettings()["NVX_P106"]["Apps"][0]["HKeys"]["key7"]["EKFunc"] = 1;
    SetCurrentAppIndex(0);
    PostCmdMsg(BusEvent::kConfigIndexChanged, Json::Value());
    ASSERT_TRUE(bus.WaitFor(BusEvent::kConfigIndexChanged));
    EXPECT_EQ(7u, Count(L"COptionUI_TabletKey_H"));

    // Another model and back: the buttons are made again from the settings.
    section = UserKeySettings()["NVX_P106"];
    UserKeySettings()["NVX_P106"]["HKeys"]["key7"]["EKFunc"] = 0x20;
    Connect(L"NVX_W140");
    EXPECT_EQ(6u, Count(L"COptionUI_TabletKey_H"));
    Connect(L"NVX_P106");
    EXPECT_EQ(8u, Count(L"COptionUI_TabletKey_H"));
}

TEST_F(ExpressKeyPageTest, ThePopupShowsTheFunctionBesideTheKeyAndFlipsAtTheRowsEnd)
{
    // A long name for the wheel's first function: its label would pass the row's end.
    UserKeySettings()["NVX_P106"]["MKeys"]["MKey0"]["group0"]["key0"]["CustomName"] = "Zoom in on the canvas";
    Connect(L"NVX_P106");
    CTabLayoutUI* popup = page->KeyPopup();
    const RECT row = page->KeysRow()->GetPos();

    EKButton* undo = Key(L"HKey0");
    MouseMove(host->GetHWND(), host->Centre(undo));
    ASSERT_TRUE(PumpUntil([&] { return popup->IsVisible(); }, 3000));
    EXPECT_EQ(0, popup->GetCurSel());
    EXPECT_EQ(L"Ctrl+Z", popup->GetItemAt(0)->GetText());
    const RECT key = undo->GetPos();
    host->Manager().UpdateLayout();
    EXPECT_EQ(key.right + 15, popup->GetPos().left);
    EXPECT_EQ((key.top + key.bottom) / 2, (popup->GetPos().top + popup->GetPos().bottom) / 2);

    // The wheel at the picture's right end: the pop-up goes to its left.
    EKButton* wheel = Key(L"MKey0");
    MouseMove(host->GetHWND(), host->Centre(wheel));
    ASSERT_TRUE(PumpUntil([&] { return popup->GetItemAt(0)->GetText() == L"(Zoom in on the canvas)Ctrl+="; }, 3000));
    host->Manager().UpdateLayout();
    EXPECT_EQ(wheel->GetPos().left - 10, popup->GetPos().right);
    EXPECT_LT(popup->GetPos().right, row.right);

    // Leaving the key hides the label.
    MouseMove(host->GetHWND(), {5, 5});
    EXPECT_TRUE(PumpUntil([&] { return !popup->IsVisible(); }, 3000));
}

TEST_F(ExpressKeyPageTest, AnEditedKeyIsStoredForTheSelectedProfile)
{
    Connect(L"NVX_P106");
    ClickControl(Key(L"HKey2"));
    ASSERT_TRUE(panel->IsVisible());
    EXPECT_EQ(L"HKey2", panel->GetKeyName());
    EXPECT_EQ(L"ZPlateShortcutPage", panel->GetOwnerTag());
    EXPECT_EQ(L"B ", host->Find(L"ZKeySettingPanel2_ZEdit_Keys")->GetText());
    ClickControl(host->Find(L"ZKeySettingPanel2_COptionUI_MouseKeyPage"));
    ClickControl(host->Find(L"ZKeySettingPanel2_COptionUI_RButton"));
    const size_t before = bus.Count(BusEvent::kUIConfigChanged);
    ClickControl(host->Find(L"ZKeySettingPanel2_ButtonUI_Close"));
    ASSERT_TRUE(bus.WaitFor(BusEvent::kUIConfigChanged, before + 1));
    const Json::Value key = StoredSection("NVX_P106")["HKeys"]["key2"];
    EXPECT_EQ(2u, JsonUInt(key, "EKFunc"));
    EXPECT_EQ(2, JsonInt(key, "MouseKeyFun"));
    EXPECT_EQ(66, JsonInt(key, "KeyValue"));  // the captured key stays with the record
    EXPECT_FALSE(Key(L"HKey2")->IsSelected());

    // Another page's function is none of this page's business.
    panel->EditKey(L"HKey1", 0, 0, KeyAction(), L"ZPenShortcutPage");
    panel->CommitKeyFunction();
    ASSERT_TRUE(bus.WaitFor(BusEvent::kZKeySettingPanelOK, 2));
    PumpPending();
    EXPECT_EQ(before + 1, bus.Count(BusEvent::kUIConfigChanged));
}

TEST_F(ExpressKeyPageTest, TheMultiFunctionListEditsOneEntryAndFollowsTheDriversGroup)
{
    UserKeySettings()["NVX_P106"]["MKeys"]["MKey0"]["CurGroupIndex"] = 1;
    ASSERT_EQ(0, AddApp("NVX_P106", L"C:\\Apps\\Paint.exe"));
    Connect(L"NVX_P106");
    EKButton* wheel = Key(L"MKey0");
    ClickControl(wheel);
    CComboUI* list = page->FunctionList();
    ASSERT_TRUE(page->KeyPopup()->IsVisible());
    EXPECT_EQ(1, page->KeyPopup()->GetCurSel());
    EXPECT_EQ(L"MKey0", list->GetName());
    ASSERT_EQ(6, list->GetCount());
    EXPECT_EQ(2, list->GetCurSel());
    EXPECT_EQ(L"1 左旋 [", list->GetText());
    // The list is wider than the label: it goes left of the wheel, inside the row.
    host->Manager().UpdateLayout();
    EXPECT_EQ(wheel->GetPos().left - 10, page->KeyPopup()->GetPos().right);
    EXPECT_EQ(300, page->KeyPopup()->GetWidth());

    // The driver advanced the group for the programs without a profile: the list follows.
    Json::Value mux;
    mux["UUID"] = WideToUtf8(GetCurrentUuid());
    mux["appPath"] = "C:\\Other\\Tool.exe";
    mux["mkeyNum"] = 0;
    mux["groupNum"] = 2;
    PostCmdMsg(BusEvent::kMuxKeyDown, mux);
    ASSERT_TRUE(bus.WaitFor(BusEvent::kMuxKeyDown, 1));
    EXPECT_EQ(4, list->GetCurSel());
    // For Paint's profile (not the selected one) and for a group the key lacks: nothing.
    mux["appPath"] = "C:\\Apps\\Paint.exe";
    mux["groupNum"] = 0;
    PostCmdMsg(BusEvent::kMuxKeyDown, mux);
    mux["appPath"] = "";
    mux["groupNum"] = 9;
    PostCmdMsg(BusEvent::kMuxKeyDown, mux);
    ASSERT_TRUE(bus.WaitFor(BusEvent::kMuxKeyDown, 3));
    EXPECT_EQ(4, list->GetCurSel());

    // Pick group 1's second entry in the open list: the editor opens on that entry.
    ClickControl(list);
    HWND drop = WaitForWindow(L"uikit.ComboDrop", nullptr, 3000);
    ASSERT_NE(nullptr, drop);
    MouseClick(drop, {40, 1 + 25 * 3 + 12});
    ASSERT_TRUE(PumpUntil([&] { return panel->IsVisible(); }, 3000));
    EXPECT_EQ(L"MKey0", panel->GetKeyName());
    EXPECT_EQ(1, panel->GetGroupIndex());
    EXPECT_EQ(1, panel->GetKeyIndex());
    EXPECT_EQ(L"ZPlateShortcutPage_MKey", panel->GetOwnerTag());
    ClickControl(host->Find(L"ZKeySettingPanel2_COptionUI_ShowUIWndPage"));
    ClickControl(host->Find(L"ZKeySettingPanel2_COptionUI_ShowDriverWnd"));
    ClickControl(host->Find(L"ZKeySettingPanel2_ButtonUI_Close"));
    ASSERT_TRUE(bus.WaitFor(BusEvent::kUIConfigChanged));
    const Json::Value stored = StoredSection("NVX_P106")["MKeys"]["MKey0"];
    EXPECT_EQ(0x20u, JsonUInt(stored["group1"]["key1"], "EKFunc"));
    EXPECT_EQ(0, JsonInt(stored["group1"]["key1"], "ShowFunc"));
    EXPECT_EQ(1u, JsonUInt(stored["group1"]["key0"], "EKFunc"));  // its neighbour untouched

    // A click outside the open list closes it and clears the key selection.
    ClickControl(wheel);
    ASSERT_TRUE(page->KeyPopup()->IsVisible());
    EXPECT_TRUE(wheel->IsSelected());
    MouseClick(host->GetHWND(), {5, 5});
    PumpPending();
    EXPECT_FALSE(page->KeyPopup()->IsVisible());
    EXPECT_FALSE(wheel->IsSelected());
}
