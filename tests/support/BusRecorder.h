#pragma once
// The command bus in a test program: one pump window for the whole process (made on the
// thread that first needs it, which must be the thread that pumps), and a handler that
// records every command delivered while it lives.
//
//   BusRecorder bus;                        // the pump window exists from here on
//   PostCmdMsg(L"Something", Json::Value());
//   ASSERT_TRUE(bus.WaitFor(L"Something"));  // pumps until it was delivered
#include "common/CmdMsg.h"

#include <windows.h>

#include <json/json.h>

#include <string>
#include <vector>

// Bus message number of the test programs' pump window.
constexpr UINT kTestBusMessage = WM_APP + 63;

// Creates the pump window and makes it the bus pump (once per process).
void EnsureTestBusPump();

struct RecordedEvent {
    std::wstring name;
    Json::Value param;
};

class BusRecorder : public ICmdMsgHandler {
public:
    BusRecorder();
    void OnCmdMsg(std::wstring name, Json::Value* param) override;

    std::vector<RecordedEvent> events;
    // Events of that name, in order.
    std::vector<RecordedEvent> Named(const std::wstring& name) const;
    size_t Count(const std::wstring& name) const { return Named(name).size(); }
    // Names in order.
    std::vector<std::wstring> Names() const;
    // Pumps messages until `count` events of that name were recorded; false on time-out.
    bool WaitFor(const std::wstring& name, size_t count = 1, DWORD timeoutMs = 10000);
    void Clear() { events.clear(); }
};
