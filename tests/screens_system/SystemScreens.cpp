// Pictures of the system settings page, each section as the main window shows it (the
// page's area of a 1200 x 836 window), and of the update dialog on each of its tabs.
#include "settings/pages/SystemPageControls.h"
#include "settings/pages/ZUpdateDlg.h"
#include "settings/ui/GdiplusGuard.h"

#include "settings/core/AppSettings.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/SystemPageRules.h"

#include "common/BrandConfig.h"
#include "common/DataArchive.h"
#include "common/Language.h"
#include "support/BusRecorder.h"
#include "support/Image32.h"
#include "support/KitSkin.h"
#include "support/Screens.h"
#include "support/SystemPageHost.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "support/WindowCapture.h"

#include "uikit/UIlib.h"

#include <gtest/gtest.h>

namespace {

// The area the main window gives its device pages: 1200 x 836 less the navigation bar,
// the caption and device bars and the border.
const int kPageWidth = 1108;
// The picture takes its size from these two: 1200 - 1108 leaves 92 pixels of the window's width to
// the other parts, and 836 - 722 leaves 114 of its height.
const int kPageHeight = 722;

// Refuses one combination, as when another program holds it.
class HotKeysWithOneTaken : public IHotKeyRegistry {
public:
    // With the initial 0, registering a real key succeeds; a test sets the key to be refused.
    UINT takenKey = 0;
    // Looks at the key alone and at none of the unnamed arguments: with takenKey = VK_F6, both F6
    // and Ctrl+Shift+F6 are refused, while F5 is granted.
    bool RegisterNamedHotKey(const std::wstring&, HWND, UINT, UINT key) override { return key != takenKey; }
    bool UnregisterNamedHotKey(const std::wstring&, HWND) override { return true; }
};

// The settings document, brand, model table and user data folder are process-wide, so SetUp gives
// each test the same start and TearDown clears them again. A test hands PaintPage a function that
// brings the page into the wanted state, then saves the returned picture.
class SystemScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here ends SetUp and GoogleTest skips the test's body, but TearDown still runs,
        // so TearDown must cope with a half-made setup.
        ASSERT_TRUE(UseSkinResource(L"ZIP", 137, L"Images1\\"));
        EnsureTestBusPump();
        SetUserDataDir(dir_.Path());
        AppSettingsDocument() = Json::Value();
        // These texts can appear in the pictures, so they are fixed here; changing one may change
        // a saved screen.
        Json::Value brand(Json::objectValue);
        brand["BrandName"] = "NorvexScreens";
        brand["ProjectName"] = "NorvexTablet";
        brand["CompanyName"] = "Norvex Technology Co., Ltd.";
        brand["Declaration"] = "Norvex and the Norvex logo are trademarks of Norvex Technology Co., Ltd. "
                               "All other trademarks are the property of their respective owners.";
        brand["LicenceUrl"] = "https://www.norvex.example/licence";
        brand["ProblemFeedbackUrl"] = "https://support.norvex.example/feedback";
        SetBrandConfig(brand);
        Json::Value models(Json::objectValue);
        // The same model name as the device type in ThisDeviceSectionOfAPenDisplay; the two must
        // stay equal for that device to find its entry.
        models["NVX_M156"]["Langs"] = 0;
        SetTabletCfgDocument(models);
        SetCurrentLanguage(kLangCN);
    }
    void TearDown() override
    {
        // Runs before the members are destroyed, so the user data folder is changed while dir_
        // still exists.
        ClearCurrentDevice();
        SetTabletCfgDocument(Json::Value());
        SetBrandConfig(Json::Value());
        AppSettingsDocument() = Json::Value();
        SetUserDataDir(L"");
    }

    // The page painted off screen after `prepare` ran on it.
    Image32 PaintPage(IHotKeyRegistry& hotKeys, bool admin,
                      const std::function<void(ZSysSettingPage&, uikit::CPaintManagerUI&)>& prepare)
    {
        // Must come before the tab is built, because the services made from fakes_ go into its
        // constructor.
        fakes_.admin.admin = admin;
        SystemPageOptions options;
        // A fixed screen size keeps the picture independent of the monitor the test runs on.
        options.screen = SIZE{1920, 1080};
        uikit::COffscreenWindow view(kPageWidth, kPageHeight);
        AddMainWindowFonts(view.Manager());
        auto* tab = new ZSystemTabPage(fakes_.Services(hotKeys), options);
        view.Attach(tab);
        // The first pass lays the page out, so `prepare` acts on a page that already has its
        // positions; the second draws what `prepare` changed.
        view.Render();
        prepare(*tab->SettingPage(), view.Manager());
        view.Render();
        uikit::COffscreenCanvas& c = view.Canvas();
        return ImageFromBits(c.GetBits(), c.GetWidth(), c.GetHeight(), true);
    }

    // Precondition: `option` names an existing option control, since the result is cast and used
    // unchecked. Static, so the tests' lambdas can call it without capturing the fixture.
    static void ShowSection(uikit::CPaintManagerUI& manager, const wchar_t* option)
    {
        static_cast<uikit::COptionUI*>(manager.FindControl(option))->Selected(true);
    }

    // Declared first, so GDI+ starts before the other members are built and stops after they are
    // destroyed.
    GdiplusGuard gdiplus_;
    TempDir dir_{L"sysscreens"};
    SystemPageFakes fakes_;
    RecordingHotKeys hotKeys_;
};

}  // namespace

TEST_F(SystemScreens, CommonSection)
{
    EXPECT_TRUE(SaveScreen(L"systempage", L"common",
                           PaintPage(hotKeys_, false, [](ZSysSettingPage& page, uikit::CPaintManagerUI&) {
                               // The user chose another language: the restart hint shows.
                               syspage::LanguageCombo* combo = page.LanguageBox();
                               // Index 3 is the fourth entry. It must not be the entry for
                               // kLangCN, the language set in SetUp, or the choice would change
                               // nothing.
                               combo->SelectItem(3);
                           })));
}

TEST_F(SystemScreens, CommonSectionAfterAHotKeyConflict)
{
    // Outlives the page that uses it: the view inside PaintPage is gone when PaintPage returns.
    HotKeysWithOneTaken hotKeys;
    hotKeys.takenKey = VK_F6;
    EXPECT_TRUE(SaveScreen(L"systempage", L"common-hotkey-conflict",
                           PaintPage(hotKeys, true, [](ZSysSettingPage& page, uikit::CPaintManagerUI&) {
                               ShowHotKey taken;
                               taken.ctrl = taken.shift = true;
                               taken.key = VK_F6;
                               // Asks for Ctrl+Shift+F6; the registry compares VK_F6 with
                               // takenKey, finds them equal and returns false, which is the
                               // conflict to be pictured.
                               page.ApplyHotKey(taken);
                           })));
}

TEST_F(SystemScreens, BackupsSection)
{
    EXPECT_TRUE(SaveScreen(L"systempage", L"backups",
                           PaintPage(hotKeys_, true, [](ZSysSettingPage&, uikit::CPaintManagerUI& m) {
                               ShowSection(m, L"ZSysSettingPage_COptionUI_Backups");
                           })));
}

TEST_F(SystemScreens, ThisDeviceSectionOfAPenDisplay)
{
    EXPECT_TRUE(SaveScreen(L"systempage", L"device",
                           PaintPage(hotKeys_, true, [](ZSysSettingPage& page, uikit::CPaintManagerUI& m) {
                               DeviceRecord display;
                               display.deviceType = L"NVX_M156";
                               display.deviceVersion = L"2.1.07";
                               display.capabilityFlags = DevCapMonitor | DevCapOSD;
                               // The record has to be current before the page hears DevConnected,
                               // because the message itself carries only a null value and no
                               // device data.
                               SetCurrentDeviceRecord(display);
                               Json::Value none;
                               page.OnCmdMsg(L"DevConnected", &none);
                               ShowSection(m, L"ZSysSettingPage_COptionUI_DevInfo");
                           })));
}

TEST_F(SystemScreens, AboutSectionWithTheHiddenText)
{
    EXPECT_TRUE(SaveScreen(L"systempage", L"about",
                           PaintPage(hotKeys_, true, [](ZSysSettingPage& page, uikit::CPaintManagerUI& m) {
                               ShowSection(m, L"ZSysSettingPage_COptionUI_About");
                               bool handled = false;
                               // The handler is called directly, so neither keyboard focus nor the
                               // real state of the Ctrl key matters. Ctrl goes first, then the
                               // letters in order.
                               page.MessageHandler(WM_KEYDOWN, VK_CONTROL, 0, handled);
                               // The virtual-key codes of letters equal their capital ASCII codes
                               // ('E' is 0x45), so the characters serve as WM_KEYDOWN codes only
                               // while the text is in capitals.
                               for (wchar_t c : std::wstring(L"EVIOLA"))
                                   page.MessageHandler(WM_KEYDOWN, c, 0, handled);
                           })));
}

TEST(UpdateDialogScreens, EveryTab)
{
    GdiplusGuard gdiplus;
    ASSERT_TRUE(UseSkinResource(L"ZIP", 137, L"Images1\\"));
    EnsureTestBusPump();
    // Message 0 means that nothing is posted, so "offer" shows the dialog as it opens; 42 is the
    // progress value sent to the downloading tab.
    const struct {
        const wchar_t* state;
        UINT message;
        WPARAM wParam;
    } tabs[] = {
        {L"offer", 0, 0},
        {L"downloading", ZUpdateObj::kMsgProgress, 42},
        {L"done", ZUpdateObj::kMsgSucceeded, 0},
        {L"failed", ZUpdateObj::kMsgFailed, 0},
    };
    for (const auto& tab : tabs) {
        ZUpdateDlg* dialog = ZUpdateDlg::Offer(L"https://update.norvex.example/pkg/NorvexSetup.exe");
        ASSERT_NE(nullptr, dialog);
        // Kept because the later steps, down to DestroyWindow, work on the window handle.
        HWND window = dialog->GetHWND();
        if (tab.message == ZUpdateObj::kMsgProgress) {
            // "确定" shows the downloading tab; the download's own reports go elsewhere
            // (the first window asked for gets them), so the picture shows the progress
            // posted below.
            MessageRecorder elsewhere;
            dialog->Download().QueueDownload(std::wstring(), elsewhere.Window());
            dialog->GetPaintManager().SendNotify(dialog->GetPaintManager().FindControl(L"ZUpdateDlg_ButtonUI_Update"),
                                                 uikit::notify::kClick);
        }
        // Posted rather than sent, so it is handled in the PumpPending below, after the click
        // above has switched the tab.
        if (tab.message)
            PostMessageW(window, tab.message, tab.wParam, 0);
        PumpPending();
        // Forces a pending paint through before the capture, which reads the real window and not
        // an off-screen canvas.
        UpdateWindow(window);
        PumpPending();
        EXPECT_TRUE(SaveScreen(L"updatedialog", tab.state, CaptureClient(window)));
        DestroyWindow(window);
        // Each round needs a new dialog, so the old one must be gone before the next Offer;
        // otherwise the test stops here.
        ASSERT_EQ(nullptr, ZUpdateDlg::Instance());
    }
}
