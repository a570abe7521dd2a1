#include "driver/PenCoreApp.h"

#include "driver/DataFolder.h"
#include "driver/MainFrame.h"
#include "driver/PenCoreDriver.h"
#include "driver/wintab/WinTabMapMode.h"

#include "common/CmdMsg.h"
#include "common/CommandLineJson.h"
#include "common/DataArchive.h"
#include "common/LogFile.h"
#include "common/Util.h"

#include <windows.h>

#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

std::wstring MakeDriverLogPath(const std::wstring& dataFolder)
{
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    const std::wstring folder = dataFolder + L"\\Log\\Driver\\";
    const std::wstring stamp = CLogFile::FileStamp(utc);
    std::wstring path = folder + stamp + L".txt";
    for (int n = 2; n < 100 && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; ++n)
        path = folder + stamp + L"_" + std::to_wstring(n) + L".txt";
    return path;
}

CPenCoreApp::CPenCoreApp(IDriverHost& host) : CWinApp(L"PenCore"), host_(host) {}

CPenCoreApp::~CPenCoreApp() {}

BOOL CPenCoreApp::InitInstance()
{
    // Common controls and the framework's own start-up.
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = 0xFF;
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();

    // The command line: without its JSON the driver runs on; its watchdog ends it.
    ParseCommandLineJson();

    ULONG_PTR gdiplusToken = 0;
    Gdiplus::GdiplusStartupInput gdiplusInput;
    Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);

    // The log, opened whatever the log switch says.
    g_LogFile.Open(MakeDriverLogPath(DataFolderFrom(g_CommandLineJson)), false, true);
    g_LogFile.WriteLine(L"版本号:" + GetFileVersionString(GetModulePath(), false));
    const wchar_t* commandLine = GetCommandLineW();
    g_LogFile.WriteLine(std::wstring(L"cmd:") + (commandLine ? commandLine : L""));

    // One driver per session.
    if (!instanceMutex_.Create(host_.InstanceMutexName(), true))
        g_LogFile.WriteLine(L"创建名字对象失败");
    else
        RunDriver();

    instanceMutex_.Release();
    Gdiplus::GdiplusShutdown(gdiplusToken);
    return FALSE;
}

void CPenCoreApp::RunDriver()
{
    DriverSeams seams = host_.Seams();
    seams.dataFolder = DataFolderFrom(g_CommandLineJson);
    seams.archivePath = GetDataRsPath();
    seams.mapModeFile = GetModuleDir() + L"\\" + kWintabMapModeFile;
    seams.beforeRelaunch = [this] { instanceMutex_.Release(); };
    std::unique_ptr<PenCoreDriver> driver(new PenCoreDriver(seams));

    // The main window and its message loop.
    std::unique_ptr<ZMainFrame> frame(new ZMainFrame(driver->FrameParts()));
    frame->Create();
    host_.OnRunning(*driver, *frame);
    frame->RunModalLoop();
    host_.OnStopping();

    // Teardown: the tablet readers stop before the WinTab server and the virtual pen
    // link go, and every WinTab client and context is dropped without messages.
    driver.reset();
    AfxControlBarCleanUp();
    g_LogFile.WriteLine(L"Exit process");
    frame.reset();
    // Commands posted too late for delivery.
    CmdMsgStore::Clear();
}
