#include "settings/app/DarvoTabletApp.h"

#include "settings/app/KeyPopups.h"
#include "settings/app/StartupSupport.h"
#include "settings/app/SystemServices.h"
#include "settings/app/ZMainFrame2.h"
#include "settings/core/AppSettings.h"
#include "settings/core/DriverLink.h"
#include "settings/core/KeySettings.h"
#include "settings/core/LanguageControls.h"
#include "settings/core/PageController.h"
#include "settings/pages/ZKeySettingPanel2.h"
#include "settings/pages/ZKeyboardPage.h"
#include "settings/pages/ZMuxFuncIndexWnd.h"
#include "settings/pages/ZPlateShortcutPage.h"
#include "settings/ui/GdiplusGuard.h"

#include "common/BrandConfig.h"
#include "common/DataArchive.h"
#include "common/KeyLayout.h"
#include "common/Language.h"
#include "common/LogFile.h"

#include "uikit/UIlib.h"

#include <commctrl.h>
#include <ole2.h>

#include <memory>

namespace {

// ---- parts built elsewhere that the program does not have yet ------------------------------
// Each stands in, here and nowhere else, for a part whose own class replaces it with a
// one-line change of ProgramParts or MakePages below.

// The WinTab client of the pressure test: no WinTab library bound, no packets.
class PendingWintabClient : public IWintabContextOwner, public IWintabPacketReader {
public:
    void OpenWintabContext(HWND) override {}
    void CloseWintabContext() override {}
    bool ReadPacket(LPARAM, WPARAM, WintabPenPacket&) override { return false; }
};

// The update check: nothing is asked yet.
class PendingUpdateCheck : public IUpdateCheck {
public:
    void RequestUpdateCheck(int32_t, const std::wstring&) override
    {
        g_LogFile.WriteLine(L"Update check not available in this build");
    }
};

// The update dialog.
class PendingUpdateOffer : public IUpdateOffer {
public:
    void OfferUpdate(HWND, const std::wstring&) override {}
};

// The notice program switch: the choice is stored; nothing else happens yet.
class PendingNoticeSwitch : public INoticeSwitch {
public:
    void ApplyRecvAdviseMsg(bool receive) override { SetRecvAdviseMsg(receive); }
};

// The hot-key name table: the atom of "ShowMainWnd", when anything registered it.
class PendingHotKeyTable : public IShowHotKey {
public:
    bool IsShowMainWindowHotKey(WPARAM id) override
    {
        const ATOM atom = GlobalFindAtomW(L"ShowMainWnd");
        return atom != 0 && id == atom;
    }
};

// An empty page in the look of the device pages.
std::unique_ptr<uikit::CControlUI> PendingPage(const wchar_t* name)
{
    auto page = std::make_unique<uikit::CContainerUI>();
    page->SetName(name);
    page->SetBkColor(0xFFFFFFFF);
    return page;
}

MainFramePages MakePages()
{
    MainFramePages pages;
    pages.keyboard = std::make_unique<ZKeyboardPage>();
    pages.plate = std::make_unique<ZPlateShortcutPage>();
    pages.pen = PendingPage(L"ZDigitalPenPage");
    pages.system = PendingPage(L"ZSystemTabPage");
    ZKeySettingPanel2* editor = GetKeySettingPanel();
    pages.keyEditor.reset(editor);
    pages.commitKeyEditor = [editor] { editor->CommitKeyFunction(); };
    return pages;
}

// Runs the messages of this thread until the window is gone. The window is not shown
// here: the program starts in the tray.
void RunUntilDestroyed(HWND window)
{
    MSG msg;
    while (IsWindow(window)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

// The program's parts, made once this copy holds the instance and destroyed in reverse
// order at the end of the shutdown.
struct ProgramParts {
    PendingWintabClient wintab;
    ShellWebPageOpener web;
    PendingUpdateCheck updateCheck;
    PendingUpdateOffer updateOffer;
    PendingNoticeSwitch notices;
    PendingHotKeyTable hotKeys;
    KeyPopups keyFeedback;
    SystemSelfRelaunch relaunch;
    std::unique_ptr<ZVirtualDevice> link;
};

CDarvoTabletApp::CDarvoTabletApp() : CWinApp(L"NorvexTablet")
{
}

CDarvoTabletApp::~CDarvoTabletApp() = default;

BOOL CDarvoTabletApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = 0xFF;
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();

    LoadBrandConfig();
    if (!CreateSingleInstanceMutex(InstanceMutexName(GetProjectName()), true)) {
        ActivateRunningInstance(GetWndMark());
        return FALSE;
    }

    GdiplusGuard gdiplus;
    LoadAppSettings();
    InitLanguage(m_hInstance);
    if (!GetLanguageSetting().empty())
        SetCurrentLanguage(GetLanguageSetting());

    ProgramParts parts;
    LoadTabletCfg();
    LoadTabletLayout();
    LoadKeySettings();

    if (SUCCEEDED(CoInitialize(nullptr))) {
        const bool ole = SUCCEEDED(OleInitialize(nullptr));
        g_LogFile.Open(MakeLogFileName(), false, true);
        g_LogFile.WriteLine(L"版本号:" + GetFileVersionString(GetModulePath(), false));
        const wchar_t* commandLine = GetCommandLineW();
        if (HasRelaunchMarker(commandLine ? commandLine : L""))
            g_LogFile.WriteLine(L"Started again with administrator rights");

        DriverLinkEnv env;
        env.wintab = &parts.wintab;
        parts.link = std::make_unique<ZVirtualDevice>(env);
        RunUi(parts);

        // Shutdown, in order.
        CloseSingleInstanceMutex();
        KillProcessesByName(L"ScreenTune.exe");
        parts.link.reset();  // stops the link once more: the driver is told to exit (21)
        if (ole)
            OleUninitialize();
        CoUninitialize();
    }
    gdiplus.Shutdown();
    return FALSE;
}

void CDarvoTabletApp::RunUi(ProgramParts& parts)
{
    // Every control's text goes through the translation from the first control on.
    uikit::CControlUI::SetHook_Destruct(&OnControlDestroyHook);
    uikit::CControlUI::SetHook_SetText(&OnControlSetTextHook);
    uikit::CPaintManagerUI::SetInstance(m_hInstance);
    uikit::CPaintManagerUI::SetResourcePath(kSkinResourcePath);
    skin_ = LoadSkinArchive(m_hInstance);
    uikit::CPaintManagerUI::SetResourceZip(skin_.data, skin_.data ? static_cast<size_t>(skin_.size) : 0);

    {
        ZMuxFuncIndexWnd muxWindow;
        muxWindow.CreateHidden();

        MainFrameServices services{*parts.link,   parts.wintab,  parts.web,         parts.updateCheck, parts.updateOffer,
                                   parts.notices, parts.hotKeys, parts.keyFeedback, parts.relaunch};
        ZMainFrame2 frame(services, MakePages());
        if (HWND window = frame.CreateHidden())
            RunUntilDestroyed(window);
        if (muxWindow.GetHWND() && IsWindow(muxWindow.GetHWND()))
            DestroyWindow(muxWindow.GetHWND());
    }
    uikit::CPaintManagerUI::Term();
}
