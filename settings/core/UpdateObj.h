#pragma once
// ZUpdateObj: the download and start of a new version's installation package, for the
// update dialog. The dialog owns one while it exists:
//
//   QueueDownload(address, dialogWindow,   from the user-interface thread; the package
//                 announcedSize)           is fetched on the object's own worker thread,
//                                          no larger than the description announced
//   1126 (percent, 0) ... 1127 | 1128      posted to the window: progress, then
//                                          succeeded or failed (1126 with lParam 1 when
//                                          the library reports its failure)
//   InstallPackage()                       checks the signature and starts the package
//   CancelDownload()                       program exit, device removal: a running
//                                          download ends at once (with 1128)
//
// Only an https address is taken, the package is saved under a plain ".exe" name in a
// private folder made for this object, and it is started only when its signature
// verifies and names the brand's company, with the very file that was checked held
// open against change until it has started.
#include "settings/core/PackageTrust.h"
#include "settings/core/UpdateInfo.h"

#include "fetch/SynDownObj.h"

#include "common/PackQueue.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>

struct UpdateDownloadSettings {
    FetchOptions fetch;
    // Plain http to this machine is accepted too: for tests against a local server.
    bool allowLoopbackHttp = false;
    // Parent of the private package folder; empty: the temporary folder, or the program
    // folder + "\Temp" when there is none.
    std::wstring packageParent;
    // null: the system's signature check against the brand's "CompanyName".
    IPackageVerifier* verifier = nullptr;
    // null: the shell's "open".
    IPackageOpener* opener = nullptr;
};

class ZUpdateObj : public CPackHandle, public ZDownLoadNotify {
public:
    static const UINT kMsgProgress = 1126;
    static const UINT kMsgSucceeded = 1127;
    static const UINT kMsgFailed = 1128;
    static const int32_t kJobDownload = 100;

    enum class InstallResult {
        Opened,      // verified and started
        NoPackage,   // nothing downloaded, or the file is gone
        NotTrusted,  // the signature check refused it; nothing started
        OpenFailed,  // verified, but the shell could not start it
    };

    explicit ZUpdateObj(const UpdateDownloadSettings& settings = UpdateDownloadSettings());
    // Cancels a running download and waits for the worker.
    ~ZUpdateObj() override;
    ZUpdateObj(const ZUpdateObj&) = delete;
    ZUpdateObj& operator=(const ZUpdateObj&) = delete;

    // The program's update check (its description address, HTTP and file version).
    static UpdateType CheckUpdate(UpdateInfoRecord& record, std::wstring& currentVersion);

    // The first caller's window receives the messages; queues the download job. A
    // package larger than announcedSize (the description's "Size"; 0: not known), or than
    // kMaxPackageBytes, fails the download.
    void QueueDownload(const std::wstring& address, HWND window, int64_t announcedSize = 0);
    // From any thread; the download in progress and every later one fail at once.
    void CancelDownload();
    // From the user-interface thread, after 1127.
    InstallResult InstallPackage();
    // The last package downloaded whole (empty before, and while a download runs).
    std::wstring PackagePath() const;

    void OnPackMsg(PackItem& item) override;
    void DownProgress(int64_t taskId, unsigned int done, unsigned int total) override;
    void DownFinished(int64_t taskId) override;
    void DownFailed(int64_t taskId) override;

    // The percentage shown for a progress report: done * 100 / total while below the
    // total (no overflow for large files), 100 otherwise (also for an unknown total).
    static unsigned int PercentOf(unsigned int done, unsigned int total);

private:
    void DownloadPackage(const std::wstring& address, int64_t announcedSize);
    bool EnsurePackageFolder();
    void Report(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void Failed(const std::wstring& address, const std::wstring& tempPath);

    const UpdateDownloadSettings settings_;
    std::unique_ptr<IPackageVerifier> ownVerifier_;
    std::unique_ptr<IPackageOpener> ownOpener_;
    IPackageVerifier* verifier_;
    IPackageOpener* opener_;
    std::unique_ptr<ISynDownObj> down_;
    mutable std::mutex lock_;
    std::wstring packagePath_;
    std::wstring folder_;  // worker thread only
    bool opened_ = false;
    ZPackQueue queue_;
};
