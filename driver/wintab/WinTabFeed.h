#pragma once
// The WinTab diagnostic feed: copies of the WinTab traffic for the outside monitor
// window that the driver finds and keeps (driver/MonitorWindow.h). Request mirrors are
// styled JSON without a terminating NUL; text lines {"PID","text"} are sent with their
// NUL. Both go by WM_COPYDATA, wParam 0, dwData 20200731. Nothing is sent while no
// monitor window is known.
#include "driver/wintab/WinTabTypes.h"

#include <json/json.h>

#include <map>
#include <mutex>
#include <string>

class MonitorWindow;

constexpr ULONG_PTR kWinTabFeedCode = 20200731;

class WinTabFeed {
public:
    // The request, category and item names of the feed, built once.
    struct NameTables {
        std::mutex lock;
        std::map<int32_t, std::string> requests;
        std::map<int32_t, std::string> categories;
        std::map<int32_t, std::map<int32_t, std::string>> items;  // by base category
    };

    explicit WinTabFeed(MonitorWindow& monitor);
    WinTabFeed(const WinTabFeed&) = delete;
    WinTabFeed& operator=(const WinTabFeed&) = delete;

    // A text line for a client process: {"PID": pid, "text": UTF-8}, sent with its NUL.
    void SendText(DWORD pid, const std::wstring& text);
    // Mirrors an answered request (the record as it stands in the answer block, `size`
    // bytes of it readable) to the monitor window.
    void MirrorRequest(const uint8_t* record, size_t size);
    // The mirror's JSON (null for a record too short to carry a PID).
    Json::Value BuildRequestMirror(const uint8_t* record, size_t size);
    // The name of a request number; a number the table lacks is added with an empty name.
    std::string RequestName(int32_t number);

private:
    void SendToMonitor(std::string bytes);

    MonitorWindow& monitor_;
    NameTables tables_;
};

Json::Value LogContextJson(const LOGCONTEXTW& context);
// The packet's fields that `pktData` selects.
Json::Value PacketJson(const WinTabPacket& packet, DWORD pktData);
