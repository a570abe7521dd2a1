#pragma once
// ZInstallObj: the installer's engine. The first StartInstall fixes the installation
// folder (root + "\\" + project name) and posts one InstallRequest; the worker then
// removes the previous installation (and waits for its removal tools), unpacks the
// payload and writes the registration, and tells the target window InstallDoneMsg, or
// InstallFailedMsg when the payload could not be unpacked (nothing is registered then).
// The driver step runs afterwards on the user-interface thread (InstallDrivers).
#include <windows.h>

#include <functional>
#include <string>

#include "setup/common/SetupContext.h"
#include "setup/common/SetupTools.h"
#include "setup/common/SetupWorker.h"
#include "setup/install/InstallSteps.h"
#include "setup/install/PayloadExtract.h"

namespace SetupUtil {

constexpr UINT InstallDoneMsg = 2035;
constexpr UINT InstallFailedMsg = 2036;

class ZInstallObj : public CPackHandle {
public:
    ZInstallObj(const SetupContext& context, PayloadBytes payload);
    ~ZInstallObj() override;

    InstallOptions& Options() { return options_; }
    // How long the worker waits for the previous installation's removal tools.
    void SetToolWaitTimeout(DWORD ms) { toolWaitMs_ = ms; }
    // Told a folder of the payload that could not be created (default: a message box).
    void SetFolderFailureReport(std::function<void(const std::wstring&)> report) { folderFailure_ = std::move(report); }
    // Told each step of the installation once it is carried out (default: nobody). Set
    // before the first StartInstall.
    void SetStepReport(InstallStepReport report) { stepReport_ = std::move(report); }

    // User-interface thread. Only the first call starts an installation.
    bool StartInstall(const std::wstring& root, HWND target);
    const std::wstring& GetInstallDir() const { return installDir_; }
    // User-interface thread, after InstallDoneMsg.
    void InstallDrivers();

protected:
    void OnPackMsg(const CReqPack& request) override;

private:
    SetupContext context_;
    PayloadBytes payload_;
    InstallOptions options_;
    std::wstring installDir_;
    DWORD toolWaitMs_ = 120000;
    std::function<void(const std::wstring&)> folderFailure_;
    InstallStepReport stepReport_;
    ToolRunner driverTools_;  // user-interface thread only
};

}  // namespace SetupUtil
