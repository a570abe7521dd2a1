#include "setup/install/InstallProgram.h"

#include "setup/install/InstallFrame.h"
#include "setup/install/InstallObj.h"

namespace Installer {
namespace {

constexpr int kPayloadResource = 176;  // "ZIP"
constexpr int kBrandResource = 177;    // "JSON"
constexpr int kTableResource = 178;    // "JSON"

}  // namespace

CInstallApp::CInstallApp(SetupUtil::InstallStepReport report) : report_(std::move(report)) {}

CInstallApp::~CInstallApp() = default;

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
        engine_->SetStepReport(report_);

        PageContext pages{*parts_.context, parts_.language, *engine_, parts_.places.DefaultInstallRoot()};
        ZMainFrame frame(pages);
        frame.RunModally(L"");
    }
    CoUninitialize();
    return FALSE;
}

}  // namespace Installer
