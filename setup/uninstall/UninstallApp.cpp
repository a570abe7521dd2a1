// Uninstall.exe: the composition root of the uninstaller. It first moves to its private
// copy (the program lies in the folder it removes); the application object owns the brand,
// the language, the system places, the registry views and the removal engine.
#include "mfc/AfxWin.h"

#include "common/Util.h"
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
    // The window and the removal; true when a removal ran on an installation folder.
    bool Run(HMODULE module);

    SetupUI::SetupProgramParts parts_;
    std::unique_ptr<SetupUtil::ZUninstallObj> engine_;
};

BOOL CUninstallApp::InitInstance()
{
    SetupUI::InitCommonControlsForSetup();
    HMODULE module = m_hInstance ? m_hInstance : GetModuleHandleW(nullptr);
    if (!parts_.Load(module, kBrandResource, kTableResource))
        return FALSE;
    if (SetupUtil::RelaunchFromTemp(parts_.places.tempDir, GetModulePath()) == SetupUtil::RelaunchResult::Relaunched)
        ExitProcess(0);
    const bool removalRan = Run(module);
    // However the run ended (finished, refused, cancelled or closed), the private copy goes.
    SetupUtil::DeleteSelf(parts_.places.tempDir, removalRan);
}

bool CUninstallApp::Run(HMODULE module)
{
    uikit::CPaintManagerUI::SetInstance(module);
    if (FAILED(CoInitialize(nullptr)))
        return false;
    {
        SetupUI::GdiplusSession gdiplus;
        engine_ = std::make_unique<SetupUtil::ZUninstallObj>(*parts_.context);

        Uninstaller::PageContext pages{parts_.language, *engine_};
        Uninstaller::FrameContext frameContext{parts_.brand, parts_.registry, pages};
        Uninstaller::ZMainFrame frame(frameContext);
        frame.RunModally(parts_.brand.GetDisplayName() + L"卸载程序");
    }
    // A removal still running (the window was closed during it) ends first.
    engine_->Stop();
    const bool removalRan = !engine_->GetInstallDir().empty();
    engine_.reset();
    CoUninitialize();
    return removalRan;
}

CUninstallApp theApp;

}  // namespace
