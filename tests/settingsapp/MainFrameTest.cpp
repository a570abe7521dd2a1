// The main window in the test process: how it starts, shows and hides, ends, follows the
// current tablet, runs the update check and opens the shop; driven by real input
// (SendInput) and by the messages the system and the driver send it.
#include "FrameRig.h"

#include "settings/app/SystemServices.h"
#include "settings/app/ZDevListPanel.h"
#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/KeySettings.h"
#include "settings/pages/ZDigitalPlatePage.h"
#include "settings/pages/ZScreenMappingUI.h"

#include "common/BrandConfig.h"
#include "common/Language.h"
#include "common/Util.h"

#include "support/Input.h"
#include "support/PeerProcess.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

POINT Centre(uikit::CControlUI* control)
{
    const RECT& rc = control->GetPos();
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// Shows the window and waits until it is painted and in front.
void ShowFrame(FrameRig& rig)
{
    SendMessageW(rig.Window(), 1064, 0, 0);
    UpdateWindow(rig.Window());
    rig.Settle();
}

void ClickControl(FrameRig& rig, const wchar_t* name)
{
    uikit::CControlUI* control = rig.frame->FindControl(name);
    ASSERT_NE(nullptr, control) << WideToUtf8(name);
    MouseClick(rig.Window(), Centre(control));
    PumpInput();
    rig.Settle();
}

bool OptionSelected(FrameRig& rig, const wchar_t* name)
{
    auto* option = rig.Find<uikit::COptionUI>(name);
    return option && option->IsSelected();
}

bool ControlVisible(FrameRig& rig, const wchar_t* name)
{
    uikit::CControlUI* control = rig.frame->FindControl(name);
    return control && control->IsVisible();
}

}  // namespace

// The program starts in the tray: the window exists hidden, carries the brand's marker and
// title, shows the disconnected page with the pen page chosen, has its tray icon record
// ("no tablet" picture) and has applied the notice setting; its size follows the screen.
TEST(MainFrame, StartsHiddenInTheTrayOnTheDisconnectedPage)
{
    struct Case {
        SIZE screen;
        int width, height;
    } cases[] = {{{1920, 1080}, 1200, 836}, {{1024, 768}, 1000, 728}, {{1199, 900}, 1000, 860}};
    for (const Case& c : cases) {
        FrameRig rig(c.screen);
        ASSERT_TRUE(rig.Create());
        HWND window = rig.Window();
        EXPECT_FALSE(IsWindowVisible(window));
        EXPECT_EQ(kTestMarkValue, reinterpret_cast<INT_PTR>(GetPropW(window, L"NvxAppTestWndMark")));
        wchar_t title[64] = {};
        GetWindowTextW(window, title, 64);
        EXPECT_STREQ(L"Norvex Tablet Test", title);
        EXPECT_EQ(c.width, rig.frame->Metrics().width);
        EXPECT_EQ(c.height, rig.frame->Metrics().height);
        RECT rc = {};
        GetWindowRect(window, &rc);
        if (c.width <= GetSystemMetrics(SM_CXSCREEN)) {
            EXPECT_EQ(c.width, rc.right - rc.left);
        }

        EXPECT_EQ(0, rig.frame->MainTab());
        EXPECT_TRUE(OptionSelected(rig, L"COptionUI_DigitalPen"));
        EXPECT_EQ(2, rig.frame->DevicePage());
        EXPECT_FALSE(rig.Find<uikit::CControlUI>(L"CTabLayoutUI_DevicePages")->IsEnabled());

        const NOTIFYICONDATAW& tray = TrayIconRecord();
        EXPECT_EQ(window, tray.hWnd);
        EXPECT_EQ(128u, tray.uID);
        EXPECT_EQ(1154u, tray.uCallbackMessage);
        EXPECT_STREQ(L"NORVEX", tray.szTip);
        EXPECT_EQ(TrayIcon::kNoTabletIcon, rig.frame->Tray().IconId());
        EXPECT_EQ(std::vector<bool>{true}, rig.services.notices);
        EXPECT_EQ(1u, rig.bus.Count(BusEvent::kMsgTypeSkinChanged));
    }
}

// The tray icon's left click, the key of the tablet ("ShowCfgWnd") and the hot key show a
// hidden window and hide a shown one; a minimised one comes back; another copy's message
// 1064 shows it; the caption's close button only hides it.
TEST(MainFrame, ShowsAndHidesLikeATrayProgram)
{
    FrameRig rig;
    ASSERT_TRUE(rig.Create());
    HWND window = rig.Window();
    auto trayClick = [&] {
        SendMessageW(window, TrayIcon::kCallbackMessage, TrayIcon::kId, WM_LBUTTONDOWN);
        rig.Settle();
    };

    trayClick();
    EXPECT_TRUE(IsWindowVisible(window));
    trayClick();
    EXPECT_FALSE(IsWindowVisible(window));

    PostCmdMsg(BusEvent::kShowCfgWnd, Json::Value());
    rig.Settle();
    EXPECT_TRUE(IsWindowVisible(window));
    SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    rig.Settle();
    ASSERT_TRUE(IsIconic(window));
    trayClick();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(IsIconic(window));

    ClickControl(rig, L"CButtonUI_Close");
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(IsWindow(window)) << "the close button only hides the window";

    SendMessageW(window, WM_HOTKEY, rig.services.hotKeyId + 1, 0);
    EXPECT_FALSE(IsWindowVisible(window)) << "another program's hot key";
    SendMessageW(window, WM_HOTKEY, rig.services.hotKeyId, 0);
    EXPECT_TRUE(IsWindowVisible(window));
    SendMessageW(window, WM_HOTKEY, rig.services.hotKeyId, 0);
    EXPECT_FALSE(IsWindowVisible(window));

    PostMessageW(window, 1064, 0, 0);
    rig.Settle();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(window, GetForegroundWindow());
}

// The program ends from the tray menu's exit (which tells every window first), with the
// system close command (Alt+F4) and when a new version is being installed; the window then
// stops the driver link and removes its tray icon. Another menu command changes nothing.
TEST(MainFrame, EndsFromTheTrayMenuTheSystemCloseAndANewVersion)
{
    enum class Way { TrayMenu, SystemClose, NewVersion };
    for (Way way : {Way::TrayMenu, Way::SystemClose, Way::NewVersion}) {
        FrameRig rig;
        ASSERT_TRUE(rig.Create());
        HWND window = rig.Window();
        PostMessageW(window, 2824, 1024, 3);
        rig.Settle();
        ASSERT_TRUE(IsWindow(window)) << "a menu command other than exit";
        switch (way) {
        case Way::TrayMenu: PostMessageW(window, 2824, 1024, 2); break;
        case Way::SystemClose:
            ShowFrame(rig);
            KeyChord({VK_MENU, VK_F4});
            break;
        case Way::NewVersion: PostCmdMsg(BusEvent::kInstallNewVersion, Json::Value()); break;
        }
        EXPECT_TRUE(WaitForWindowGone(window, 5000)) << static_cast<int>(way);
        EXPECT_EQ(way == Way::TrayMenu ? 1u : 0u, rig.bus.Count(BusEvent::kMsgTypeExit));
        EXPECT_EQ(nullptr, TrayIconRecord().hWnd);
        EXPECT_EQ(nullptr, GetPropW(window, L"NvxAppTestWndMark"));
    }
}

// The tray icon's right click opens the program's menu; its one row ends the program.
TEST(MainFrame, TrayMenuExitEndsTheProgram)
{
    FrameRig rig;
    ASSERT_TRUE(rig.Create());
    HWND window = rig.Window();
    // The user opens the menu from the tray icon and chooses its item; a menu that closed
    // without it (another program's window took the activation) is opened again.
    BackgroundTask user([window] {
        for (int attempt = 0; attempt < 3 && IsWindow(window); ++attempt) {
            PostMessageW(window, TrayIcon::kCallbackMessage, TrayIcon::kId, WM_RBUTTONDOWN);
            HWND menu = WaitForWindow(L"ZMenuUI", nullptr, 5000);
            if (!menu)
                continue;
            RECT rc = {};
            GetWindowRect(menu, &rc);
            MouseClick(menu, {20, (rc.bottom - rc.top) / 2});
            WaitForWindowGone(menu, 3000);
            WaitForWindowGone(window, 3000);
        }
    });
    EXPECT_TRUE(WaitForWindowGone(window, 20000));
    EXPECT_TRUE(user.Join());
    EXPECT_EQ(1u, rig.bus.Count(BusEvent::kMsgTypeExit));
}

// The device view follows the current tablet: its name in the device bar, the battery and
// wireless icons for the tablets that have them, the keypad page alone for a keypad, the
// "tablet connected" tray picture; without a tablet the disconnected page comes back and
// the key editor is committed and closed.
TEST(MainFrame, DeviceViewFollowsTheCurrentTablet)
{
    struct Case {
        const char* model;
        const char* name;
        bool battery, wireless, keypad;
    } cases[] = {{"NVX_P106", "Norvex P106", false, false, false},
                 {"NVX_W140", "Norvex W140 Wireless", true, true, false},
                 {"DARVO_K201", "Darvo K201 Keypad", false, false, true}};
    FrameRig rig;
    ASSERT_TRUE(rig.Create());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        rig.Connect(c.model, c.name, "\\\\?\\hid#tablet" + std::to_string(++n), c.battery, c.wireless);
        EXPECT_EQ(1, rig.frame->MainTab());
        EXPECT_TRUE(rig.Find<uikit::CControlUI>(L"CTabLayoutUI_DevicePages")->IsEnabled());
        EXPECT_EQ(TrayIcon::kConnectedIcon, rig.frame->Tray().IconId());
        EXPECT_EQ(Utf8ToWide(c.name) + L"(设备已连接)",
                  rig.Find<uikit::CControlUI>(L"CButtonUI_OpenDevList")->GetText());
        EXPECT_EQ(c.battery, ControlVisible(rig, L"CLableUI_Battery"));
        EXPECT_EQ(c.wireless, ControlVisible(rig, L"CLableUI_Bluetooth"));
        EXPECT_EQ(c.keypad, ControlVisible(rig, L"COptionUI_Keyboard"));
        EXPECT_EQ(!c.keypad, ControlVisible(rig, L"COptionUI_DigitalPen"));
        EXPECT_EQ(!c.keypad, ControlVisible(rig, L"COptionUI_DigitalPlate"));
        EXPECT_EQ(c.keypad ? 0 : 2, rig.frame->DevicePage());
    }

    Json::Value power;
    power["PowerRate"] = 60;
    PostCmdMsg(BusEvent::kPowerInfo, power);
    rig.Settle();
    EXPECT_EQ(L"60%", rig.Find<uikit::CControlUI>(L"CLableUI_Battery")->GetText());

    rig.keyEditor->SetVisible(true);
    const int commits = rig.keyEditorCommits;
    rig.Disconnect();
    EXPECT_EQ(0, rig.frame->MainTab());
    EXPECT_FALSE(rig.Find<uikit::CControlUI>(L"CTabLayoutUI_DevicePages")->IsEnabled());
    EXPECT_EQ(TrayIcon::kNoTabletIcon, rig.frame->Tray().IconId());
    EXPECT_EQ(commits + 1, rig.keyEditorCommits);
    EXPECT_FALSE(rig.keyEditor->IsVisible());
}

// The navigation options choose the device pages.
TEST(MainFrame, NavigationChoosesTheDevicePage)
{
    FrameRig rig;
    ASSERT_TRUE(rig.Create());
    rig.Connect("NVX_P106", "Norvex P106", "\\\\?\\hid#nav");
    ShowFrame(rig);
    const std::pair<const wchar_t*, int> steps[] = {
        {L"COptionUI_DigitalPlate", 1}, {L"COptionUI_SystemSettingPage", 3}, {L"COptionUI_DigitalPen", 2}};
    for (const auto& step : steps) {
        ClickControl(rig, step.first);
        EXPECT_EQ(step.second, rig.frame->DevicePage()) << WideToUtf8(step.first);
    }
}

// The update check is asked for once, after its number of ticks, and never again.
TEST(MainFrame, UpdateCheckRunsOnceAfterItsTicks)
{
    FrameRig rig;
    rig.options.tickMs = 10;
    rig.options.updateCheckTicks = 5;
    ASSERT_TRUE(rig.Create());
    ASSERT_TRUE(PumpUntil([&] { return !rig.services.updateChecks.empty(); }, 5000));
    EXPECT_FALSE(rig.frame->UpdateTimerRunning());
    EXPECT_EQ(1u, rig.services.updateChecks.size());

    // The answer opens the update dialog with the package's address and size.
    Json::Value answer;
    answer["SenderID"] = rig.services.updateChecks.front();
    answer["DownURL"] = "https://update.norvex.example/NorvexSetup.exe";
    answer["Size"] = Json::Int64(73400320);
    PostCmdMsg(BusEvent::kAppNeedUpdate, answer);
    rig.Settle();
    EXPECT_EQ(std::vector<std::wstring>{L"https://update.norvex.example/NorvexSetup.exe"}, rig.services.offers);
    EXPECT_EQ(std::vector<int64_t>{73400320}, rig.services.offerSizes);
}

// The shop button opens the brand's shop address (the Chinese one for the Chinese
// interface) in the default browser: the address goes to the page opener, never to a
// program of its own.
TEST(MainFrame, ShopOpensInTheDefaultBrowser)
{
    FrameRig rig;
    ASSERT_TRUE(rig.Create());
    rig.Connect("NVX_P106", "Norvex P106", "\\\\?\\hid#shop");
    ShowFrame(rig);
    const std::wstring before = GetCurrentLanguage();
    for (const wchar_t* language : {L"CN", L"English"}) {
        SetCurrentLanguage(language);
        ClickControl(rig, L"CButtonUI_Mall");
    }
    SetCurrentLanguage(before);
    const std::vector<std::wstring> expected = {L"https://shop.norvex.example/cn/", L"https://shop.norvex.example/"};
    EXPECT_EQ(expected, rig.web.opened);
}

// Only web addresses go to the shell: a brand document naming a program or a local file
// opens nothing.
TEST(MainFrame, OnlyWebAddressesAreOpened)
{
    struct Case {
        const wchar_t* url;
        bool web;
    } cases[] = {{L"https://shop.norvex.example/", true},
                 {L"HTTP://shop.norvex.example/cn/", true},
                 {L"http://", false},
                 {L"IExplore.exe", false},
                 {L"C:\\Windows\\notepad.exe", false},
                 {L"file:///C:/Windows/notepad.exe", false},
                 {L"ftp://files.norvex.example/", false},
                 {L"https://shop.norvex.example/\r\ncalc.exe", false},
                 {L"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.web, IsWebAddress(c.url)) << WideToUtf8(c.url);
}

// What the system and the driver send: a display change asks for a new driver, a WinTab
// packet's pressure reaches the bus, the driver's key messages open the key pop-ups, and a
// message that is not the driver's is refused.
TEST(MainFrame, SystemAndDriverMessages)
{
    FrameRig rig;
    ASSERT_TRUE(rig.Create());
    HWND window = rig.Window();
    rig.Connect("NVX_P106", "Norvex P106", "\\\\?\\hid#keys");

    SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    rig.Settle();
    EXPECT_EQ(1u, rig.bus.Count(BusEvent::kScreenTuneChanged));

    rig.services.packetPressure = 4000;
    EXPECT_EQ(1, SendMessageW(window, 0x7FF0, 1, 1));
    rig.Settle();
    ASSERT_EQ(1u, rig.bus.Count(BusEvent::kPenPreesureChanged));
    EXPECT_EQ(4000u, rig.bus.Named(BusEvent::kPenPreesureChanged).front().param["Preesure"].asUInt());

    Json::Value key;
    key["UUID"] = "\\\\?\\hid#keys";
    key["appPath"] = " C:\\Apps\\Paint.exe ";
    SendDriverMessage(window, 264, key);  // show the key functions
    rig.Settle();
    EXPECT_EQ(std::vector<std::wstring>{L"NVX_P106|C:\\Apps\\Paint.exe"}, rig.services.keyValues);

    Json::Value hard;
    hard["DevRDCode"] = "NVX_P106";
    hard["AppPath"] = "C:\\Apps\\Paint.exe";
    hard["HKeyIndex"] = 3;
    PostCmdMsg(BusEvent::kShowHKeyValue, hard);
    SendDriverMessage(window, 267, key);  // touch key released
    rig.Settle();
    EXPECT_EQ(std::vector<std::wstring>{L"NVX_P106|C:\\Apps\\Paint.exe|3"}, rig.services.hardKeys);
    EXPECT_EQ(1, rig.services.hardKeyHides);

    COPYDATASTRUCT foreign = {};
    foreign.dwData = 12345;
    EXPECT_EQ(0, SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&foreign)));
    Json::Value bad;
    bad["UUID"] = 7;
    EXPECT_EQ(0, SendDriverMessage(window, 4242, bad));
    rig.Settle();
    EXPECT_EQ(1u, rig.services.keyValues.size());
}

// The driver asks for administrator rights: a program that has them does nothing; the
// user's refusal keeps this copy running with its instance lock; a started copy ends this
// one at once, without its tray icon.
TEST(MainFrame, ElevatedRelaunch)
{
    const std::wstring mutexName = UniqueName(L"NvxAppInstance");
    ASSERT_TRUE(CreateSingleInstanceMutex(mutexName, true));
    struct Case {
        bool elevated, starts;
        int relaunches, endNow;
    } cases[] = {{true, true, 0, 0}, {false, false, 1, 0}, {false, true, 1, 1}};
    for (const Case& c : cases) {
        FrameRig rig;
        ASSERT_TRUE(rig.Create());
        rig.services.elevated = c.elevated;
        rig.services.relaunchStarts = c.starts;
        PostCmdMsg(BusEvent::kRunAsAdmin, Json::Value(0));
        rig.Settle();
        EXPECT_EQ(c.relaunches, rig.services.relaunches);
        EXPECT_EQ(c.endNow, rig.services.endNow);
        EXPECT_EQ(c.endNow == 0, TrayIconRecord().hWnd != nullptr);
        // Whoever holds the lock: another thread cannot take it while this copy runs on.
        bool ownedElsewhere = false;
        std::thread other([&] {
            HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, mutexName.c_str());
            const DWORD wait = m ? WaitForSingleObject(m, 0) : WAIT_FAILED;
            ownedElsewhere = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
            if (ownedElsewhere)
                ReleaseMutex(m);
            if (m)
                CloseHandle(m);
        });
        other.join();
        EXPECT_EQ(c.starts && !c.elevated, ownedElsewhere) << "the lock is released only for a started copy";
        RetakeSingleInstanceMutex();
    }
    CloseSingleInstanceMutex();
}

// The device list panel lists the described tablets, the current one chosen; choosing
// another makes it current; a press outside the open panel closes it and still acts.
TEST(MainFrame, DeviceListSwitchesTablets)
{
    FrameRig rig;
    ASSERT_TRUE(rig.Create());
    HWND window = rig.Window();
    Json::Value list;
    for (const char* uuid : {"\\\\?\\hid#a", "\\\\?\\hid#b"}) {
        Json::Value dev;
        dev["UUID"] = uuid;
        dev["sDevType"] = std::string(uuid).back() == 'a' ? "NVX_P106" : "NVX_W140";
        list["devs"].append(dev);
    }
    SendDriverMessage(window, 257, list);
    SendDriverMessage(window, 258, Description("NVX_P106", "Norvex P106", "\\\\?\\hid#a"));
    SendDriverMessage(window, 258, Description("NVX_W140", "Norvex W140 Wireless", "\\\\?\\hid#b", true, true));
    rig.Settle();
    ASSERT_EQ(L"\\\\?\\hid#b", GetCurrentDevice().uuid);
    ShowFrame(rig);

    ZDevListPanel* panel = rig.frame->DeviceList();
    for (int round = 0; round < 2; ++round) {
        ClickControl(rig, L"CButtonUI_OpenDevList");
        ASSERT_TRUE(panel->IsVisible());
        ASSERT_EQ(3, panel->List()->GetCount()) << "the heading and each tablet once";
        EXPECT_TRUE(static_cast<uikit::COptionUI*>(panel->List()->GetItemAt(2))->IsSelected());
        const RECT pages = rig.Find<uikit::CControlUI>(L"CContainerUI_Pages")->GetPos();
        EXPECT_EQ(pages.bottom - 1, panel->GetPos().bottom);
        EXPECT_EQ(ContentHeight(panel->List()) + 35, panel->GetPos().bottom - panel->GetPos().top);
        if (round == 0) {
            // A press on the tablet page's option: the panel goes and the option acts.
            ClickControl(rig, L"COptionUI_DigitalPlate");
            EXPECT_FALSE(panel->IsVisible());
            EXPECT_EQ(1, rig.frame->DevicePage());
        }
    }
    MouseClick(window, Centre(panel->List()->GetItemAt(1)));
    PumpInput();
    rig.Settle();
    EXPECT_EQ(L"\\\\?\\hid#a", GetCurrentDevice().uuid);
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(L"Norvex P106(设备已连接)", rig.Find<uikit::CControlUI>(L"CButtonUI_OpenDevList")->GetText());

    panel->Fill({L"\\\\?\\hid#a", L"\\\\?\\hid#gone", L"\\\\?\\hid#b"}, L"\\\\?\\hid#a");
    EXPECT_EQ(3, panel->List()->GetCount()) << "a tablet the link no longer knows is not listed";
}

// The device list opens over the work-area page's mapping picture. A press on the open list
// where the picture's tablet area lies under it, dragged and released, neither drags the
// area nor picks a screen, and nothing is stored; the same gesture with the list closed
// moves the area.
TEST(MainFrame, TheMappingPictureIgnoresTheMouseUnderTheOpenDeviceList)
{
    FrameRig rig;
    rig.platePage = std::make_unique<ZDigitalPlatePage>(nullptr, SystemDisplaySource(), &CreateTabOption);
    ASSERT_TRUE(rig.Create());
    HWND window = rig.Window();
    // Three tablets, so the list reaches well into the picture.
    Json::Value list;
    const char* const uuids[] = {"\\\\?\\hid#a", "\\\\?\\hid#b", "\\\\?\\hid#c"};
    for (const char* uuid : uuids) {
        Json::Value dev;
        dev["UUID"] = uuid;
        dev["sDevType"] = "NVX_P106";
        list["devs"].append(dev);
    }
    SendDriverMessage(window, 257, list);
    for (const char* uuid : uuids)
        SendDriverMessage(window, 258, Description("NVX_P106", "Norvex P106", uuid));
    rig.Settle();
    ShowFrame(rig);
    ClickControl(rig, L"COptionUI_DigitalPlate");
    ClickControl(rig, L"COptionUI_WorkArea");
    auto* mapping = static_cast<ZScreenMappingUI*>(rig.frame->FindControl(L"ZScreenMappingUI"));
    ASSERT_NE(nullptr, mapping);
    ASSERT_TRUE(PumpUntil([&] { return mapping->Geometry().HasThumbnails(); }, 5000));
    rig.Settle();

    ClickControl(rig, L"CButtonUI_OpenDevList");
    ZDevListPanel* panel = rig.frame->DeviceList();
    ASSERT_TRUE(panel->IsVisible());
    rig.Settle();
    // A point of the list's heading over the tablet area.
    const RECT heading = panel->List()->GetItemAt(0)->GetPos();
    const RECT tablet = mapping->Geometry().TabletRect();
    RECT both = {};
    ASSERT_TRUE(IntersectRect(&both, &heading, &tablet)) << "the list lies over the tablet area";
    const POINT press = {(both.left + both.right) / 2, (both.top + both.bottom) / 2};

    const std::string fileBefore = ReadWholeFile(GetKeySettingsPath());
    rig.bus.Clear();
    auto gesture = [&](POINT from) {
        const POINT to = {from.x - 40, from.y - 30};
        MouseDown(window, from);
        PumpInput();
        MouseMove(window, POINT{from.x - 20, from.y - 15});
        PumpInput();
        MouseMove(window, to);
        PumpInput();
        MouseUp(window, to);
        PumpInput();
        rig.Settle();
    };
    gesture(press);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(0u, rig.bus.Count(BusEvent::kTabletMapAreaChanged));
    EXPECT_EQ(0u, rig.bus.Count(BusEvent::kSelectedScreenChanged));
    EXPECT_EQ(0u, rig.bus.Count(BusEvent::kUIConfigChanged));
    EXPECT_TRUE(EqualRect(&tablet, &mapping->Geometry().TabletRect())) << "the tablet area did not move";
    EXPECT_EQ(fileBefore, ReadWholeFile(GetKeySettingsPath()));

    // The same gesture once the list is closed drags the area and stores the result.
    // (A press a little aside, or the system would take it for the second half of a
    // double click.)
    panel->SetVisible(false);
    rig.Settle();
    const POINT aside = {press.x + 12, press.y + 10};
    ASSERT_TRUE(PtInRect(&tablet, aside));
    gesture(aside);
    const std::vector<RecordedEvent> changes = rig.bus.Named(BusEvent::kTabletMapAreaChanged);
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(1, changes.back().param["LButtonUp"].asInt());
    EXPECT_EQ(1, changes.back().param["IndexOfSelectedRect"].asInt());
    EXPECT_EQ(1u, rig.bus.Count(BusEvent::kUIConfigChanged));
}
