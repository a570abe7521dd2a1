#pragma once
// The installer's application object: it owns the brand, the language, the system places,
// the registry views, the payload and the installation engine, and runs the wizard frame
// from its start-up. A program defines its one object (Install.exe in InstallApp.cpp).
#include "mfc/AfxWin.h"

#include <memory>

#include "setup/common/SetupFiles.h"
#include "setup/common/ui/SetupApp.h"
#include "setup/install/InstallSteps.h"

namespace SetupUtil {
class ZInstallObj;
}  // namespace SetupUtil

namespace Installer {

class CInstallApp : public CWinApp {
public:
    // report: told each step of the installation (none for the shipped program).
    explicit CInstallApp(SetupUtil::InstallStepReport report = {});
    ~CInstallApp() override;
    BOOL InitInstance() override;

private:
    SetupUtil::InstallStepReport report_;
    SetupUI::SetupProgramParts parts_;
    SetupUtil::ResourceBytes payload_;
    // Destroyed after the start-up returns: its worker finishes the request it runs.
    std::unique_ptr<SetupUtil::ZInstallObj> engine_;
};

}  // namespace Installer
