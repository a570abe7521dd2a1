#pragma once
// Base of every receiver of download notifications. A receiver overrides what it needs;
// the notifications may arrive on any thread, so receivers only record or post from
// them. The window a receiver posts to is kept here and set by the receiver.
#include <windows.h>

#include <atomic>
#include <cstdint>

class ZDownLoadNotify {
public:
    ZDownLoadNotify() = default;
    virtual ~ZDownLoadNotify() = default;
    ZDownLoadNotify(const ZDownLoadNotify&) = delete;
    ZDownLoadNotify& operator=(const ZDownLoadNotify&) = delete;

    // Bytes received so far and the announced total (0 when the server announced none);
    // both saturate at the largest unsigned value.
    virtual void DownProgress(int64_t taskId, unsigned int done, unsigned int total) {}
    // The file is complete at its final name.
    virtual void DownFinished(int64_t taskId) {}
    // The download ended without a file (network, server, disk, cancellation).
    virtual void DownFailed(int64_t taskId) {}

    HWND GetNotifyWnd() const { return window_.load(); }
    void SetNotifyWnd(HWND window) { window_.store(window); }

private:
    std::atomic<HWND> window_{nullptr};
};
