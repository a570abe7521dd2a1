#include "settings/core/UpdateObj.h"

#include "settings/core/PackageRules.h"
#include "settings/core/PrivateFolder.h"
#include "settings/core/UpdateCheck.h"

#include "common/BrandConfig.h"
#include "common/JsonRead.h"
#include "common/LogFile.h"
#include "common/Util.h"
#include "common/WinHandle.h"

ZUpdateObj::ZUpdateObj(const UpdateDownloadSettings& settings)
    : settings_(settings), verifier_(settings.verifier), opener_(settings.opener),
      down_(CreateSynDownObj(settings.fetch))
{
    if (!verifier_) {
        ownVerifier_ = std::make_unique<WinTrustVerifier>(GetCompanyName());
        verifier_ = ownVerifier_.get();
    }
    if (!opener_) {
        ownOpener_ = std::make_unique<ShellPackageOpener>();
        opener_ = ownOpener_.get();
    }
    down_->SetDownNotify(nullptr, this);
    queue_.Init(this);
}

ZUpdateObj::~ZUpdateObj()
{
    CancelDownload();
    queue_.StopThread();
    down_.reset();
    // A package that was never started has no use once the dialog is gone.
    if (!opened_ && !folder_.empty()) {
        if (!packagePath_.empty())
            DeleteFileW(packagePath_.c_str());
        RemoveDirectoryW(folder_.c_str());
    }
}

UpdateType ZUpdateObj::CheckUpdate(UpdateInfoRecord& record, std::wstring& currentVersion)
{
    return ::CheckUpdate(ProcessUpdateCheckSources(), record, currentVersion);
}

void ZUpdateObj::QueueDownload(const std::wstring& address, HWND window, int64_t announcedSize)
{
    if (!GetNotifyWnd())
        SetNotifyWnd(window);
    Json::Value job(Json::objectValue);
    job["InstallUrl"] = WideToUtf8(address);
    job["Size"] = static_cast<Json::Int64>(announcedSize);
    queue_.Post(kJobDownload, job);
}

void ZUpdateObj::CancelDownload()
{
    down_->SetCancel();
}

std::wstring ZUpdateObj::PackagePath() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return packagePath_;
}

void ZUpdateObj::OnPackMsg(PackItem& item)
{
    const Json::Value& address = JsonMember(item.data, "InstallUrl");
    if (item.code != kJobDownload || !address.isString())
        return;
    DownloadPackage(Utf8ToWide(JsonAsString(address)), JsonInt64(item.data, "Size", 0));
}

void ZUpdateObj::Report(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HWND window = GetNotifyWnd())
        PostMessageW(window, message, wParam, lParam);
}

void ZUpdateObj::Failed(const std::wstring& address, const std::wstring& tempPath)
{
    g_LogFile.WriteLine(L"下载失败:" + address + L"    TempName:" + tempPath);
    Report(kMsgFailed);
}

bool ZUpdateObj::EnsurePackageFolder()
{
    if (!folder_.empty())
        return true;
    std::wstring parent = settings_.packageParent;
    if (parent.empty() && !GetTempDir(parent))
        parent.clear();
    if (parent.empty()) {
        parent = GetModuleDir() + L"\\Temp";
        CreateDirectoryChain(parent);
    }
    return CreatePrivateFolder(parent, L"NorvexUpdate-", folder_);
}

void ZUpdateObj::DownloadPackage(const std::wstring& address, int64_t announcedSize)
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        packagePath_.clear();
    }
    const std::wstring name = PackageFileNameOf(address);
    if (!IsAcceptedPackageAddress(address, settings_.allowLoopbackHttp) || name.empty()) {
        g_LogFile.WriteLine(L"安装包地址不被接受:" + address);
        Failed(address, std::wstring());
        return;
    }
    if (!EnsurePackageFolder()) {
        Failed(address, std::wstring());
        return;
    }
    const std::wstring packagePath = folder_ + L"\\" + name;
    const std::wstring tempPath = packagePath + L".temp";
    DeleteFileW(tempPath.c_str());

    down_->SetMaxBytes(PackageSizeLimit(announcedSize));
    if (down_->DownUrl(address, tempPath, 0) != ISynDownObj::errCode::Success) {
        g_LogFile.WriteLine(down_->GetLastErrorText());
        Failed(address, tempPath);
        return;
    }
    // A package that cannot take its name is no package: report the failure rather
    // than a success with nothing to install.
    if (!MoveFileExW(tempPath.c_str(), packagePath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(tempPath.c_str());
        Failed(address, tempPath);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(lock_);
        packagePath_ = packagePath;
    }
    Report(kMsgSucceeded);
}

ZUpdateObj::InstallResult ZUpdateObj::InstallPackage()
{
    const std::wstring path = PackagePath();
    if (path.empty() || !IsFile(path))
        return InstallResult::NoPackage;
    // Held from the check until the package has started: nobody can write, rename or
    // delete the file in between, so what starts is what was checked.
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return InstallResult::NoPackage;
    const PackageTrust trust = verifier_->Verify(file.Get(), path);
    if (trust != PackageTrust::Trusted) {
        g_LogFile.WriteLine(L"安装包签名校验失败:" + path + L" " + std::to_wstring(static_cast<int>(trust)));
        return InstallResult::NotTrusted;
    }
    if (!opener_->Open(path))
        return InstallResult::OpenFailed;
    std::lock_guard<std::mutex> lock(lock_);
    opened_ = true;
    return InstallResult::Opened;
}

unsigned int ZUpdateObj::PercentOf(unsigned int done, unsigned int total)
{
    if (done >= total)
        return 100;
    return static_cast<unsigned int>(static_cast<uint64_t>(done) * 100 / total);
}

void ZUpdateObj::DownProgress(int64_t, unsigned int done, unsigned int total)
{
    Report(kMsgProgress, PercentOf(done, total), 0);
}

void ZUpdateObj::DownFinished(int64_t)
{
    Report(kMsgProgress, 100, 0);
}

void ZUpdateObj::DownFailed(int64_t)
{
    Report(kMsgProgress, 0, 1);
}
