// Uninstall.exe: the composition root of the uninstaller. It first moves to its private
// copy (the program lies in the folder it removes); the application object owns the brand,
// the language, the system places, the registry views and the removal engine.
#include "mfc/AfxWin.h"

#include "common/Util.h"
#include "setup/common/SetupBrand.h"
#include "setup/common/SetupLanguage.h"
#include "setup/common/SetupPlaces.h"
#include "setup/common/SetupRegistry.h"
#include "setup/common/ui/SetupApp.h"
#include "setup/uninstall/Relaunch.h"
#include "setup/uninstall/UninstallFrame.h"
#include "setup/uninstall/UninstallObj.h"

#include <memory>

namespace {

constexpr int kBrandResource = 147;  // "JSON"
constexpr int kTableResource = 148;  // "JSON"

class CUninstallApp : public CWinApp {
public:
    BOOL InitInstance() override;
    ~CUninstallApp() override = default;

private:
    SetupUtil::SetupBrand brand_;
    SetupUtil::SetupLanguage language_;
    SetupUtil::SetupPlaces places_;
    SetupUtil::SetupRegistry registry_{false};
    std::unique_ptr<SetupUtil::SetupContext> context_;
    std::unique_ptr<SetupUtil::ZUninstallObj> engine_;
};

BOOL CUninstallApp::InitInstance()
{
    SetupUI::InitCommonControlsForSetup();
    HMODULE module = m_hInstance ? m_hInstance : GetModuleHandleW(nullptr);
    if (!SetupUI::LoadBrandAndLanguage(module, kBrandResource, kTableResource, brand_, language_))
        return FALSE;
    places_ = SetupUtil::QuerySystemPlaces();
    if (SetupUtil::RelaunchFromTemp(places_.tempDir, GetModulePath()) == SetupUtil::RelaunchResult::Relaunched)
        ExitProcess(0);

    uikit::CPaintManagerUI::SetInstance(module);
    if (FAILED(CoInitialize(nullptr)))
        return FALSE;
    {
        SetupUI::GdiplusSession gdiplus;
        registry_ = SetupUtil::SetupRegistry::ForThisProcess();
        context_ = std::make_unique<SetupUtil::SetupContext>(SetupUtil::SetupContext{brand_, registry_, places_});
        engine_ = std::make_unique<SetupUtil::ZUninstallObj>(*context_);

        Uninstaller::PageContext pages{language_, *engine_, places_.tempDir};
        Uninstaller::FrameContext frameContext{brand_, registry_, pages};
        Uninstaller::ZMainFrame frame(frameContext);
        std::wstring title = brand_.GetDisplayName() + L"卸载程序";
        frame.Create(nullptr, title.c_str(), WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE);
        frame.CenterWindow();
        frame.ShowModal();
        if (IsWindow(frame.GetHWND()))
            DestroyWindow(frame.GetHWND());
        uikit::CPaintManagerUI::Term();
    }
    CoUninitialize();
    return FALSE;
}

CUninstallApp theApp;

} // namespace
