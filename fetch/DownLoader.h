#pragma once
// IDownLoader: download tasks run one after another on the downloader's own thread;
// every registered receiver hears of each task's progress, end and failure.
//
// A receiver may call DownInfoByGUID and Delete from inside a notification.
// UnRegisterNotify waits for a notification in progress on another thread, so no
// receiver is called after it has unregistered.
#include "fetch/DownLoadNotify.h"
#include "fetch/FetchOptions.h"

#include <cstdint>
#include <memory>
#include <string>

enum class DownTaskState { Queued, Running, Finished, Failed };

// What the downloader knows of one task.
struct DownFileInfo {
    int64_t id = 0;
    std::wstring localPath;  // where the file is written
    std::wstring url;        // where it comes from
    DownTaskState state = DownTaskState::Queued;
    unsigned int done = 0;
    unsigned int total = 0;
};

class IDownLoader {
public:
    virtual ~IDownLoader() = default;

    virtual void RegisterNotify(ZDownLoadNotify* notify) = 0;
    virtual void UnRegisterNotify(ZDownLoadNotify* notify) = 0;
    // Non-zero (info filled) when the task is known.
    virtual int DownInfoByGUID(int64_t taskId, DownFileInfo& info) = 0;
    // Forgets the task; a queued or running task is cancelled first.
    virtual void Delete(int64_t taskId) = 0;
    // Queues url into localPath; the task's id (above 0), or 0 when refused.
    virtual int64_t AddTask(const std::wstring& url, const std::wstring& localPath) = 0;
};

std::unique_ptr<IDownLoader> CreateDownLoader(const FetchOptions& options = FetchOptions());
