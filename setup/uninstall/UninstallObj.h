#pragma once
// ZUninstallObj: the uninstaller's engine. StartUninstall posts an UninstallRequest; the
// worker checks that the uninstall entry is this brand's, removes the drivers (and waits
// for their tools), deletes the installation folder file by file with progress, the
// shortcuts, the uninstall entry and the autostart value that points into the removed
// folder, and tells the target window UninstallDoneMsg once, saying whether anything is left
// for the next start of Windows. An entry that is not this brand's, or whose folder cannot
// be this brand's installation folder, is refused whole: nothing is removed, the entry
// stays, and the target window is told UninstallFailedMsg (once) instead.
#include <windows.h>

#include <string>

#include "setup/common/SetupContext.h"
#include "setup/common/SetupWorker.h"

namespace SetupUtil {

constexpr UINT UninstallProgressMsg = 1025;  // wParam done, lParam total
constexpr UINT UninstallDoneMsg = 1026;      // wParam: UninstallEnd
constexpr UINT UninstallFailedMsg = 1027;    // wParam: UninstallRefusal; nothing was removed

// How a removal ended.
enum class UninstallEnd : WPARAM {
    Complete = 0,
    // Another vendor's WinTab library goes back in place when Windows starts next (a
    // program has the system's file loaded); its copy stays in the folder until then.
    RestartToComplete = 1,
    // That vendor's library could not be put back, now or then: its copy stays in the folder.
    WinTabNotPutBack = 2,
};
// Why nothing was removed.
enum class UninstallRefusal : WPARAM {
    FolderRefused = 0,        // the entry's folder cannot be this brand's installation folder
    NotThisInstallation = 1,  // no entry of this brand's (missing, or another brand's)
};

// Told the path of every file a folder deletion removed.
class IDeleteFileNotify {
public:
    virtual ~IDeleteFileNotify() = default;
    virtual void OnFileDeleted(const std::wstring& path) = 0;
};

// Adds the number of files below folder (sub-folders by recursion, links to other
// folders not entered); false for an empty or unreadable folder.
bool CountFiles(const std::wstring& folder, int& count);
// Deletes every file below folder (telling notify of each one deleted), the sub-folders
// and the folder; files that cannot be deleted stay, and so do their folders. A link to
// another folder is removed as a link. A sub-folder named `keep` is left as it is. The
// result is that of removing the folder.
bool DeleteFolderTree(const std::wstring& folder, IDeleteFileNotify* notify, const std::wstring& keep = {});

class ZUninstallObj : public CPackHandle, public IDeleteFileNotify {
public:
    explicit ZUninstallObj(const SetupContext& context);
    ~ZUninstallObj() override;

    // How long the worker waits for the driver removal tools before deleting files.
    void SetToolWaitTimeout(DWORD ms) { toolWaitMs_ = ms; }

    // User-interface thread: every call posts one request.
    bool StartUninstall(const std::wstring& displayName, bool cleanUserData, HWND target);
    // Waits for a removal that is still running to end, and stops the worker.
    void Stop() { StopWorker(); }
    // The folder the removal worked on (empty before, and when the entry was refused);
    // read after UninstallDoneMsg.
    std::wstring GetInstallDir() const;
    // The folder below it that must stay until Windows starts next (the WinTab records
    // while a vendor's library waits to go back; empty when nothing must stay); read after
    // UninstallDoneMsg.
    std::wstring KeptUntilRestart() const;

    void OnFileDeleted(const std::wstring& path) override;

protected:
    void OnPackMsg(const CReqPack& request) override;

private:
    enum class Outcome { Removed, RemovedRestartToComplete, RemovedWinTabNotPutBack, NotOurs, FolderRefused };
    Outcome RunUninstall(const std::wstring& displayName, bool cleanUserData, HWND target);
    void Progress();

    SetupContext context_;
    DWORD toolWaitMs_ = 120000;
    int total_ = 0;
    int done_ = 0;
    HWND target_ = nullptr;
    std::wstring installDir_;
    std::wstring keptUntilRestart_;
};

}  // namespace SetupUtil
