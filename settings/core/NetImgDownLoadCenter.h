#pragma once
// ZNetImgDownLoadCenter: the receiver of a program's download tasks. A finished task's
// file is moved from its temporary name to its final one (the temporary name is the
// final name plus one extension: "picture.png.tmp" becomes "picture.png"), the task is
// forgotten and the window, when one is set, hears of it; a failed task is reported
// and forgotten. One per program, owned by the program's composition root.
#include "fetch/DownLoader.h"

#include <windows.h>

#include <string>

class ZNetImgDownLoadCenter : public ZDownLoadNotify {
public:
    // Posted to the notification window with the task id (low 32 bits) in wParam.
    static const UINT kMsgFileReady = 1324;
    static const UINT kMsgFileFailed = 1325;

    // Registers with the downloader; unregisters in the destructor.
    explicit ZNetImgDownLoadCenter(IDownLoader& downloader);
    ~ZNetImgDownLoadCenter() override;

    void DownFinished(int64_t taskId) override;
    void DownFailed(int64_t taskId) override;

    // The final name of a temporary download: the path cut before the last "." of its
    // file name; a file name without a dot, or whose only dot leads it, stays whole.
    static std::wstring FinalNameOf(const std::wstring& temporaryPath);

private:
    IDownLoader& downloader_;
};
