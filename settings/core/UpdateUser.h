#pragma once
// The settings program's update worker: update checks queued from the user-interface
// thread run one after another on its own thread; each result is announced on the
// command bus as "AppNeedUpdate" {"SenderID", "DownURL", "Size" (the package's size as
// the description gives it, 0 when it gives none)} or "AppNotNeedUpdate"
// {"SenderID"}. One per program, owned by the composition root; its destruction waits
// for a check in progress.
#include "settings/core/UpdateInfo.h"

#include "common/PackQueue.h"
#include "common/WinHandle.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace settings {

class ZUser : public CPackHandle {
public:
    static const int32_t kJobUpdateCheck = 103;

    // The check itself (the process's own by default): fills the record and the
    // running version, returns the kind of update due; gives up its request when
    // `cancel` is set.
    using Check = std::function<UpdateType(UpdateInfoRecord& record, std::wstring& currentVersion, HANDLE cancel)>;

    explicit ZUser(Check check = Check());
    // Gives up the check in progress (announced as no update) and waits for the worker,
    // which then ends at once.
    ~ZUser() override;
    ZUser(const ZUser&) = delete;
    ZUser& operator=(const ZUser&) = delete;

    // From the user-interface thread: queues one check for the requester (its
    // identifier comes back in "SenderID"). controlParam travels with the job unread.
    void RequestUpdateCheck(int32_t senderId, const std::wstring& controlParam);

    void OnPackMsg(PackItem& item) override;

private:
    Check check_;
    UniqueHandle cancel_;
    ZPackQueue queue_;
};

}  // namespace settings
