#pragma once
// ZInstallObj: the installer's engine. The first StartInstall fixes the installation
// folder (a checked root + "\\" + project name) and posts one InstallRequest; the worker then
// prepares the folder (PrepareInstallFolder: no link, the folders above it and, outside
// Program Files, the folder and all it holds such that only administrators may change
// them), removes the previous installation (and waits for its removal tools), waits for
// the suite's programs of the folder to end, unpacks the payload and writes the
// registration, and tells the target window InstallDoneMsg, or InstallFailedMsg when the
// folder or the payload failed (nothing is registered then; LastFailure says why).
// The driver step runs afterwards on the user-interface thread (InstallDrivers); a WinTab
// library that cannot be placed stops it (LastFailure again).
#include <windows.h>

#include <functional>
#include <mutex>
#include <string>

#include "setup/common/SetupContext.h"
#include "setup/common/SetupTools.h"
#include "setup/common/SetupWorker.h"
#include "setup/install/InstallRoot.h"
#include "setup/install/InstallSteps.h"
#include "setup/install/PayloadExtract.h"

namespace SetupUtil {

constexpr UINT InstallDoneMsg = 2035;
constexpr UINT InstallFailedMsg = 2036;  // wParam: the ExtractResult

class ZInstallObj : public CPackHandle {
public:
    ZInstallObj(const SetupContext& context, PayloadBytes payload);
    ~ZInstallObj() override;

    InstallOptions& Options() { return options_; }
    // How long the worker waits for the previous installation's removal tools.
    void SetToolWaitTimeout(DWORD ms) { toolWaitMs_ = ms; }
    // How long the worker waits for the driver and the notice program of the folder to end.
    void SetProgramWaitTimeout(DWORD ms) { programWaitMs_ = ms; }
    // Told a folder of the payload that could not be created (default: a message box).
    void SetFolderFailureReport(std::function<void(const std::wstring&)> report) { folderFailure_ = std::move(report); }
    // Told each step of the installation once it is carried out (default: nobody). Set
    // before the first StartInstall.
    void SetStepReport(InstallStepReport report) { stepReport_ = std::move(report); }

    // The folder the user typed or chose, as an installation root: Accepted with the
    // normalised root, or the reason it is refused (its form, or the folders on the disk:
    // CheckInstallFolder).
    RootCheck CheckRoot(const std::wstring& typed, std::wstring& root) const;
    // User-interface thread. Only the first call with a root that CheckRoot accepts as it
    // is starts an installation.
    bool StartInstall(const std::wstring& root, HWND target);
    const std::wstring& GetInstallDir() const { return installDir_; }
    // After InstallFailedMsg, or after InstallDrivers failed.
    InstallFailure LastFailure() const;
    // User-interface thread, after InstallDoneMsg. False when the installation stopped
    // there (LastFailure says why).
    bool InstallDrivers();

protected:
    void OnPackMsg(const CReqPack& request) override;

private:
    void Fail(HWND target, ExtractResult result, const std::wstring& path);
    void Remember(const InstallFailure& failure);

    SetupContext context_;
    PayloadBytes payload_;
    size_t payloadDepth_ = 0;  // the longest payload path below the installation folder
    InstallOptions options_;
    std::wstring installDir_;
    DWORD toolWaitMs_ = 120000;
    DWORD programWaitMs_ = 10000;
    std::function<void(const std::wstring&)> folderFailure_;
    InstallStepReport stepReport_;
    ToolRunner driverTools_;  // user-interface thread only
    mutable std::mutex failureLock_;
    InstallFailure failure_;
};

}  // namespace SetupUtil
