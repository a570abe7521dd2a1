#pragma once
// The WinTab diagnostic feed: copies of the WinTab traffic for the outside monitor
// window that the device diagnostic feed finds and keeps (driver/DeviceDiagFeed.h). Request
// mirrors are styled JSON without a terminating NUL; text lines {"PID","text"} are sent
// with their NUL. Both go by WM_COPYDATA, wParam 0, dwData 20200731. Nothing is sent
// while no monitor window is known.
#include "driver/wintab/WinTabTypes.h"

#include "driver/DeviceDiagFeed.h"

#include <json/json.h>

#include <string>

constexpr ULONG_PTR kWinTabFeedCode = 20200731;

// Fills the request, category and item name tables (once; later calls do nothing).
void BuildWinTabNameTables();

// A text line for a client process: {"PID": pid, "text": UTF-8}, sent with its NUL.
void SendFeedText(DWORD pid, const std::wstring& text);
// Mirrors an answered request (the record as it stands in the answer block, `size`
// bytes of it readable) to the monitor window.
void MirrorRequest(const uint8_t* record, size_t size);
// The mirror's JSON (exposed for tests; null for a record too short to carry a PID).
Json::Value BuildRequestMirror(const uint8_t* record, size_t size);

// Name lookups of the feed. A request number the table lacks is added with an empty name.
std::string WinTabRequestName(int32_t number);
Json::Value LogContextJson(const LOGCONTEXTW& context);
// The packet's fields that `pktData` selects.
Json::Value PacketJson(const WinTabPacket& packet, DWORD pktData);
