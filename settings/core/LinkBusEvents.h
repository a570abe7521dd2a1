#pragma once
// The bus events the driver link posts for what the driver tells, with a bound on how
// many of one name wait for delivery at a time: when one more would exceed it, the oldest
// one still waiting is taken out of the bus's store (its delivery then does nothing).
//
// The driver's messages are sent messages, which the user-interface thread handles before
// any posted one; a local program that keeps sending them would otherwise pile up an
// event per message, and the program would spend minutes after such a flood replaying
// connections, overlays and window toggles long gone. Every handler acts on the latest
// state (the current tablet, the newest battery level, the last group), so the newest
// events of a name say what their dropped predecessors said. Below the bound nothing is
// dropped: events come in the order they were posted, one per message.
//
// Used on the user-interface thread only.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

class LinkBusEvents {
public:
    // Most events of one name waiting at a time.
    static constexpr size_t kMaxWaiting = 8;

    void Post(const std::wstring& name, const Json::Value& param);

private:
    // Per name the store ids of the last events posted, oldest first. Delivery takes them
    // in the order they were posted, so the delivered ones are at the front.
    std::map<std::wstring, std::deque<uint32_t>> posted_;
};
