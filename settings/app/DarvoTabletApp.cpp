#include "settings/app/DarvoTabletApp.h"

#include "settings/app/ProgramParts.h"
#include "settings/app/StartupSupport.h"
#include "settings/app/SystemJobs.h"
#include "settings/app/SystemServices.h"
#include "settings/app/ZMainFrame2.h"
#include "settings/core/AppSettings.h"
#include "settings/core/DriverLink.h"
#include "settings/core/KeySettings.h"
#include "settings/core/LanguageControls.h"
#include "settings/core/PageController.h"
#include "settings/core/WintabClient.h"
#include "settings/pages/ZDigitalPenPage.h"
#include "settings/pages/ZDigitalPlatePage.h"
#include "settings/pages/ZKeySettingPanel2.h"
#include "settings/pages/ZKeyboardPage.h"
#include "settings/pages/ZMuxFuncIndexWnd.h"
#include "settings/pages/ZPlateShortcutPage.h"
#include "settings/pages/ZSystemTabPage.h"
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

MainFramePages MakePages(ProgramParts& parts)
{
    MainFramePages pages;
    pages.keyboard = std::make_unique<ZKeyboardPage>();
    pages.plate = std::make_unique<ZDigitalPlatePage>(new ZPlateShortcutPage, SystemDisplaySource(), &CreateTabOption);
    pages.pen = std::make_unique<ZDigitalPenPage>(&CreateTabOption);
    UpdateJobs& updates = parts.updates;
    pages.system = std::make_unique<ZSystemTabPage>(SystemPageServices{
        parts.hotKeyTable, parts.notices.Switch(), parts.windows, parts.windows, parts.windows, parts.windows,
        parts.screenTune,
        [&updates](int32_t sender, const std::wstring& param) { updates.RequestUpdateCheck(sender, param); }});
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

CDarvoTabletApp::CDarvoTabletApp() : CWinApp(L"NorvexTablet") {}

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

    auto parts = std::make_unique<ProgramParts>();
    parts->wintab.LoadWintab();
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
        env.wintab = &parts->wintab;
        parts->link = std::make_unique<ZVirtualDevice>(env);
        RunUi(*parts);

        // Shutdown, in order: every part of the program ends while COM and GDI+ still run.
        CloseSingleInstanceMutex();
        EndProgramParts(parts);
        if (ole)
            OleUninitialize();
        CoUninitialize();
    }
    // Without COM the program ends here; its parts, too, end before GDI+ is shut down.
    EndProgramParts(parts);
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

        MainFrameServices services{*parts.link,   parts.wintab,     parts.web,         parts.updates, parts.updates,
                                   parts.notices, parts.showHotKey, parts.keyFeedback, parts.relaunch};
        ZMainFrame2 frame(services, MakePages(parts));
        if (HWND window = frame.CreateHidden())
            RunUntilDestroyed(window);
        if (muxWindow.GetHWND() && IsWindow(muxWindow.GetHWND()))
            DestroyWindow(muxWindow.GetHWND());
    }
    uikit::CPaintManagerUI::Term();
}
