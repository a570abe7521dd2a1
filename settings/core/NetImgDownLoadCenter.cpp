#include "settings/core/NetImgDownLoadCenter.h"

#include "common/Util.h"

ZNetImgDownLoadCenter::ZNetImgDownLoadCenter(IDownLoader& downloader) : downloader_(downloader)
{
    downloader_.RegisterNotify(this);
}

ZNetImgDownLoadCenter::~ZNetImgDownLoadCenter()
{
    downloader_.UnRegisterNotify(this);
}

std::wstring ZNetImgDownLoadCenter::FinalNameOf(const std::wstring& temporaryPath)
{
    const size_t slash = temporaryPath.find_last_of(L"\\/");
    const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    const size_t dot = temporaryPath.rfind(L'.');
    // A dot in a folder name ("C:\Users\a.b\AppData\pic") is no extension.
    if (dot == std::wstring::npos || dot <= nameStart)
        return temporaryPath;
    return temporaryPath.substr(0, dot);
}

void ZNetImgDownLoadCenter::DownFinished(int64_t taskId)
{
    DownFileInfo info;
    if (!downloader_.DownInfoByGUID(taskId, info))
        return;
    const std::wstring target = FinalNameOf(info.localPath);
    if (target != info.localPath)
        MoveFileReplace(info.localPath, target);
    downloader_.Delete(taskId);
    if (HWND window = GetNotifyWnd())
        PostMessageW(window, kMsgFileReady, static_cast<WPARAM>(static_cast<uint32_t>(taskId)), 0);
}

void ZNetImgDownLoadCenter::DownFailed(int64_t taskId)
{
    if (HWND window = GetNotifyWnd())
        PostMessageW(window, kMsgFileFailed, static_cast<WPARAM>(static_cast<uint32_t>(taskId)), 0);
    downloader_.Delete(taskId);
}
