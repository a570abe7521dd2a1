#include "fetch/SynDownObj.h"

#include "fetch/Transfer.h"

#include "common/HttpClient.h"
#include "common/WinHandle.h"

#include <atomic>
#include <climits>
#include <mutex>

namespace {

unsigned int Saturate(uint64_t value)
{
    return value > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(value);
}

// A name beside the target that no other download of any process uses.
std::wstring TemporaryNameFor(const std::wstring& localPath)
{
    static std::atomic<unsigned long> counter{0};
    wchar_t suffix[48];
    swprintf(suffix, 48, L".%lx-%lx.part", static_cast<unsigned long>(GetCurrentProcessId()), ++counter);
    return localPath + suffix;
}

class ZSynDownObj : public ISynDownObj {
public:
    explicit ZSynDownObj(const FetchOptions& options)
        : options_(options), cancel_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), maxBytes_(options.maxBytes)
    {
    }

    void SetDownNotify(HWND window, ZDownLoadNotify* notify) override
    {
        std::lock_guard<std::mutex> lock(lock_);
        notify_ = notify;
        if (notify && window)
            notify->SetNotifyWnd(window);
    }

    errCode DownUrl(const std::wstring& url, const std::wstring& localPath, int flag) override
    {
        const int64_t taskId = ++lastTaskId_;
        const errCode result = Download(taskId, url, localPath);
        if (ZDownLoadNotify* notify = Receiver()) {
            if (result == errCode::Success)
                notify->DownFinished(taskId);
            else
                notify->DownFailed(taskId);
        }
        return result;
    }

    void SetCancel() override { SetEvent(cancel_.Get()); }

    void SetMaxBytes(uint64_t maxBytes) override { maxBytes_.store(maxBytes); }

    std::wstring GetLastErrorText() const override
    {
        std::lock_guard<std::mutex> lock(lock_);
        return lastError_;
    }

private:
    ZDownLoadNotify* Receiver() const
    {
        std::lock_guard<std::mutex> lock(lock_);
        return notify_;
    }

    void SetError(const std::wstring& text)
    {
        std::lock_guard<std::mutex> lock(lock_);
        lastError_ = text;
    }

    errCode Download(int64_t taskId, const std::wstring& url, const std::wstring& localPath)
    {
        SetError(std::wstring());
        HttpUrlParts parts;
        if (localPath.empty() || !ZHttpObj::SplitUrl(url, parts)) {
            SetError(L"bad address or path");
            return errCode::BadArgument;
        }
        if (WaitForSingleObject(cancel_.Get(), 0) == WAIT_OBJECT_0) {
            SetError(L"cancelled");
            return errCode::Cancelled;
        }

        const std::wstring tempPath = TemporaryNameFor(localPath);
        UniqueHandle file(
            CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            SetError(L"cannot create " + tempPath + L": " + std::to_wstring(GetLastError()));
            return errCode::FileError;
        }
        FetchOptions options = options_;
        options.maxBytes = maxBytes_.load();
        auto transfer = std::make_shared<Transfer>(url, tempPath, std::move(file), options);
        if (!Transfer::Launch(transfer)) {
            DeleteFileW(tempPath.c_str());
            SetError(L"no transfer thread");
            return errCode::FileError;
        }

        // Cancellation first: when both are set, the caller asked to stop.
        const HANDLE waits[3] = {cancel_.Get(), transfer->FinishedEvent(), transfer->ProgressEvent()};
        uint64_t shownDone = ~uint64_t(0), shownTotal = ~uint64_t(0);
        for (;;) {
            const DWORD which = WaitForMultipleObjects(3, waits, FALSE, INFINITE);
            if (which == WAIT_OBJECT_0) {
                transfer->Abandon();
                SetError(L"cancelled");
                return errCode::Cancelled;
            }
            if (which != WAIT_OBJECT_0 + 1 && which != WAIT_OBJECT_0 + 2) {
                transfer->Abandon();
                SetError(L"wait failed");
                return errCode::FileError;
            }
            const uint64_t done = transfer->Done(), total = transfer->Total();
            if (done != shownDone || total != shownTotal) {
                shownDone = done;
                shownTotal = total;
                if (ZDownLoadNotify* notify = Receiver())
                    notify->DownProgress(taskId, Saturate(done), Saturate(total));
            }
            if (which == WAIT_OBJECT_0 + 1)
                break;
        }

        const errCode result = transfer->Result();
        if (result != errCode::Success) {
            DeleteFileW(tempPath.c_str());
            SetError(transfer->ErrorText());
            return result;
        }
        if (!MoveFileExW(tempPath.c_str(), localPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
            const DWORD code = GetLastError();
            DeleteFileW(tempPath.c_str());
            SetError(L"cannot rename to " + localPath + L": " + std::to_wstring(code));
            return errCode::FileError;
        }
        return errCode::Success;
    }

    const FetchOptions options_;
    UniqueHandle cancel_;
    mutable std::mutex lock_;
    ZDownLoadNotify* notify_ = nullptr;
    std::wstring lastError_;
    std::atomic<int64_t> lastTaskId_{0};
    std::atomic<uint64_t> maxBytes_;
};

}  // namespace

std::unique_ptr<ISynDownObj> CreateSynDownObj(const FetchOptions& options)
{
    return std::make_unique<ZSynDownObj>(options);
}
