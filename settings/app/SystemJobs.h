#pragma once
// The main window's jobs that the system side of the program carries out: the update
// check (on the update worker) and the update dialog, the vendor's notice switch, and the
// hot key that shows the window (the program's hot-key table).
#include "settings/app/ProgramServices.h"
#include "settings/core/AdHelperSwitch.h"
#include "settings/core/HotKeyTable.h"
#include "settings/core/UpdateUser.h"

class UpdateJobs : public IUpdateCheck, public IUpdateOffer {
public:
    void RequestUpdateCheck(int32_t senderId, const std::wstring& controlParam) override;
    void OfferUpdate(HWND owner, const std::wstring& downloadUrl, int64_t packageSize) override;

private:
    settings::ZUser worker_;
};

class NoticeJobs : public INoticeSwitch {
public:
    NoticeJobs();
    void ApplyRecvAdviseMsg(bool receive) override;
    ZAdHelperSwitch& Switch() { return switch_; }

private:
    ZAdHelperSwitch switch_;
};

class ShowHotKeyJob : public IShowHotKey {
public:
    explicit ShowHotKeyJob(HotKeyTable& table) : table_(table) {}
    bool IsShowMainWindowHotKey(WPARAM hotKeyId) override;

private:
    HotKeyTable& table_;
};
