#include "settings/core/LinkBusEvents.h"

#include "common/CmdMsg.h"

void LinkBusEvents::Post(const std::wstring& name, const Json::Value& param)
{
    std::deque<uint32_t>& ids = posted_[name];
    // Make room: the front ids are delivered ones (nothing left to take) until
    // kMaxWaiting events of this name are really waiting.
    while (ids.size() >= kMaxWaiting) {
        CmdMsg dropped;
        CmdMsgStore::Take(ids.front(), dropped);
        ids.pop_front();
    }
    if (const uint32_t id = PostCmdMsg(name, param))
        ids.push_back(id);
}
