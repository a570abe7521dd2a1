#include "settings/core/UpdateUser.h"

#include "settings/core/UpdateCheck.h"

#include "common/CmdMsg.h"
#include "common/JsonRead.h"
#include "common/Util.h"

namespace settings {

ZUser::ZUser(Check check) : check_(std::move(check)), cancel_(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    if (!check_) {
        check_ = [](UpdateInfoRecord& record, std::wstring& currentVersion, HANDLE cancel) {
            return CheckUpdate(ProcessUpdateCheckSources(cancel), record, currentVersion);
        };
    }
    queue_.Init(this);
}

ZUser::~ZUser()
{
    // A request that hangs on a slow server must not hold up the program's end.
    if (cancel_)
        SetEvent(cancel_.Get());
    queue_.StopThread();
}

void ZUser::RequestUpdateCheck(int32_t senderId, const std::wstring& controlParam)
{
    Json::Value job(Json::objectValue);
    job["SenderID"] = static_cast<Json::Int64>(senderId);
    job["ControlParam"] = WideToUtf8(controlParam);
    queue_.Post(kJobUpdateCheck, job);
}

void ZUser::OnPackMsg(PackItem& item)
{
    if (item.code != kJobUpdateCheck)
        return;
    UpdateInfoRecord record;
    std::wstring currentVersion;
    const UpdateType type = check_(record, currentVersion, cancel_.Get());

    Json::Value result(Json::objectValue);
    result["SenderID"] = static_cast<Json::Int64>(JsonInt64(item.data, "SenderID", 0));
    if (type == UpdateType::None) {
        PostCmdMsg(L"AppNotNeedUpdate", result);
    } else {
        result["DownURL"] = WideToUtf8(record.url);
        result["Size"] = static_cast<Json::Int64>(record.size);
        PostCmdMsg(L"AppNeedUpdate", result);
    }
}

}  // namespace settings
