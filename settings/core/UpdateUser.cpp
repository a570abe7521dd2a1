#include "settings/core/UpdateUser.h"

#include "settings/core/UpdateCheck.h"

#include "common/CmdMsg.h"
#include "common/Util.h"

namespace settings {

ZUser::ZUser(Check check) : check_(std::move(check))
{
    if (!check_) {
        check_ = [](UpdateInfoRecord& record, std::wstring& currentVersion) {
            return CheckUpdate(ProcessUpdateCheckSources(), record, currentVersion);
        };
    }
    queue_.Init(this);
}

ZUser::~ZUser()
{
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
    const UpdateType type = check_(record, currentVersion);

    const Json::Value& sender = item.data.isObject() ? item.data["SenderID"] : Json::Value::null;
    Json::Value result(Json::objectValue);
    result["SenderID"] = sender.isIntegral() ? sender.asInt64() : Json::Int64(0);
    if (type == UpdateType::None) {
        PostCmdMsg(L"AppNotNeedUpdate", result);
    } else {
        result["DownURL"] = WideToUtf8(record.url);
        PostCmdMsg(L"AppNeedUpdate", result);
    }
}

}  // namespace settings
