#include "settings/app/SystemJobs.h"

#include "settings/core/AppSettings.h"
#include "settings/pages/ZUpdateDlg.h"

void UpdateJobs::RequestUpdateCheck(int32_t senderId, const std::wstring& controlParam)
{
    worker_.RequestUpdateCheck(senderId, controlParam);
}

void UpdateJobs::OfferUpdate(HWND, const std::wstring& downloadUrl, int64_t packageSize)
{
    ZUpdateDlg::Offer(downloadUrl, UpdateDownloadSettings(), packageSize);
}

NoticeJobs::NoticeJobs() : switch_([](bool on) { SetRecvAdviseMsg(on); }, StartAdHelper) {}

void NoticeJobs::ApplyRecvAdviseMsg(bool receive)
{
    switch_.ApplyRecvAdviseMsg(receive);
}

bool ShowHotKeyJob::IsShowMainWindowHotKey(WPARAM hotKeyId)
{
    return table_.IsHotKey(kShowMainWndHotKey, hotKeyId);
}
