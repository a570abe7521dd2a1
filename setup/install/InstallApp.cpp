// Install.exe: the composition root of the installer. The application object owns the
// brand, the language, the system places, the registry views, the payload and the
// installation engine; the wizard frame lives on the stack of the start-up.
#include "mfc/AfxWin.h"

#include "setup/common/SetupFiles.h"
#include "setup/common/ui/SetupApp.h"
#include "setup/install/InstallFrame.h"
#include "setup/install/InstallObj.h"

#include <memory>

namespace {

constexpr int kPayloadResource = 176;  // "ZIP"
constexpr int kBrandResource = 177;    // "JSON"
constexpr int kTableResource = 178;    // "JSON"

class CInstallApp : public CWinApp {
public:
    BOOL InitInstance() override;
    ~CInstallApp() override = default;

private:
    SetupUI::SetupProgramParts parts_;
    SetupUtil::ResourceBytes payload_;
    // Destroyed after the start-up returns: its worker finishes the request it runs.
    std::unique_ptr<SetupUtil::ZInstallObj> engine_;
};

BOOL CInstallApp::InitInstance()
{
    SetupUI::InitCommonControlsForSetup();
    HMODULE module = m_hInstance ? m_hInstance : GetModuleHandleW(nullptr);
    if (!parts_.Load(module, kBrandResource, kTableResource))
        return FALSE;
    uikit::CPaintManagerUI::SetInstance(module);
    if (FAILED(CoInitialize(nullptr)))
        return FALSE;
    {
        SetupUI::GdiplusSession gdiplus;
        SetupUtil::LoadResourceToBuffer(module, kPayloadResource, L"ZIP", payload_);
        engine_ = std::make_unique<SetupUtil::ZInstallObj>(*parts_.context,
                                                           SetupUtil::PayloadBytes{payload_.Data(), payload_.Size()});

        Installer::PageContext pages{*parts_.context, parts_.language, *engine_, parts_.places.DefaultInstallRoot()};
        Installer::ZMainFrame frame(pages);
        frame.RunModally(L"");
    }
    CoUninitialize();
    return FALSE;
}

CInstallApp theApp;

}  // namespace
