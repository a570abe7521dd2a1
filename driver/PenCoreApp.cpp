#include "driver/PenCoreApp.h"

#include "driver/DataFolder.h"
#include "driver/DeviceDiagFeed.h"
#include "driver/DriverConfig.h"
#include "driver/DriverHooks.h"
#include "driver/KeyActions.h"
#include "driver/MainFrame.h"
#include "driver/PenOutput.h"
#include "driver/ProcessQueries.h"
#include "driver/SettingsChannel.h"
#include "driver/TabletObj.h"
#include "driver/User.h"
#include "driver/wintab/WinTab32Interface.h"

#include "common/CmdMsg.h"
#include "common/CommandLineJson.h"
#include "common/LogFile.h"
#include "common/PenCoreWnd.h"
#include "common/Util.h"

#include <windows.h>

#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

namespace {

std::wstring& InstanceSuffix()
{
    static std::wstring* suffix = new std::wstring;
    return *suffix;
}

void CallTeardown(IMainFrameExtension& extension, void*)
{
    extension.OnDriverTeardown();
}

// The pen road of every tablet: its settings come from the driver configuration, its
// points go to the pen output, and the device registry creates a ZTabletObj for each
// tablet it finds. The configuration and the output set their members of the default
// pen-road environment first, so the factory's readers take the complete environment;
// everything is in place before the main window starts the first scan.
void InstallPenRoad()
{
    InstallDriverConfig();
    InstallPenOutput();
    InstallKeyActions();
    InstallTabletObjFactory();
}

}  // namespace

std::wstring PenCoreMutexName()
{
    return std::wstring(kPenCoreMutexName) + InstanceSuffix();
}

void SetPenCoreInstanceSuffix(const std::wstring& suffix)
{
    InstanceSuffix() = suffix;
}

std::wstring MakeDriverLogPath()
{
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    const std::wstring folder = GetDataPath() + L"\\Log\\Driver\\";
    const std::wstring stamp = CLogFile::FileStamp(utc);
    std::wstring path = folder + stamp + L".txt";
    for (int n = 2; n < 100 && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; ++n)
        path = folder + stamp + L"_" + std::to_wstring(n) + L".txt";
    return path;
}

CPenCoreApp::CPenCoreApp() : CWinApp(L"PenCore")
{
}

CPenCoreApp::~CPenCoreApp()
{
}

void CPenCoreApp::ReleaseInstanceMutex()
{
    if (CPenCoreApp* app = dynamic_cast<CPenCoreApp*>(AfxGetApp()))
        app->m_instanceMutex.Release();
}

BOOL CPenCoreApp::InitInstance()
{
    // 1. Common controls and the framework's own start-up.
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = 0xFF;
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();

    // 2. Without a command-line JSON the driver runs on; its watchdog ends it.
    ParseCommandLineJson();

    // 3. GDI+.
    ULONG_PTR gdiplusToken = 0;
    Gdiplus::GdiplusStartupInput gdiplusInput;
    Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);

    // 4, 5. The log, opened whatever the log switch says.
    g_LogFile.Open(MakeDriverLogPath(), false, true);
    g_LogFile.WriteLine(L"版本号:" + GetFileVersionString(GetModulePath(), false));
    const wchar_t* commandLine = GetCommandLineW();
    g_LogFile.WriteLine(std::wstring(L"cmd:") + (commandLine ? commandLine : L""));

    // 6. One driver per session.
    if (!m_instanceMutex.Create(PenCoreMutexName(), true)) {
        g_LogFile.WriteLine(L"创建名字对象失败");
    } else {
        SetRelaunchPreparation(&CPenCoreApp::ReleaseInstanceMutex);
        InstallPenRoad();
        InstallWinTabService();
        InstallSettingsChannel();
        InstallDeviceDiagFeed();

        // 7-9. The WinTab service, its cursor table and mapping modes.
        IWinTabServiceHook& winTab = WinTabServiceHook();
        winTab.CreateService();
        winTab.BuildCursorTable();
        winTab.LoadMapModes();

        // 10. The main window and its message loop.
        std::unique_ptr<ZMainFrame> frame(new ZMainFrame);
        frame->Create();
        frame->RunModalLoop();

        // The tablet readers stop (threads joined, devices closed) before anything
        // they use is torn down.
        g_User.Shutdown();

        // 11. WinTab service, virtual pen device, framework clean-up.
        WinTabServiceHook().DestroyService();
        ForEachMainFrameExtension(&CallTeardown, nullptr);
        AfxControlBarCleanUp();

        // 12.
        g_LogFile.WriteLine(L"Exit process");
        frame.reset();
        // Commands posted too late for delivery.
        CmdMsgStore::Clear();
    }

    // 13.
    SetRelaunchPreparation(nullptr);
    m_instanceMutex.Release();
    Gdiplus::GdiplusShutdown(gdiplusToken);
    return FALSE;
}
