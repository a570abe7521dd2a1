#pragma once
// Receives the command bus in a test program: the first BusCapture of the process makes
// a message-only pump window on its thread (the bus keeps the first pump for good, so
// every test of the program then uses that thread), and every BusCapture records the
// commands delivered while it exists.
//
//   BusCapture bus;
//   ... code under test posts "AppNeedUpdate" ...
//   ASSERT_TRUE(bus.WaitFor(L"AppNeedUpdate", 10000));
//   Json::Value p = bus.Last(L"AppNeedUpdate");
#include "common/CmdMsg.h"

#include <string>
#include <utility>
#include <vector>

class BusCapture : public ICmdMsgHandler {
public:
    static const UINT kPumpMessage = WM_APP + 77;

    BusCapture();
    void OnCmdMsg(std::wstring name, Json::Value* param) override;

    // Pumps the calling thread's messages until a command of that name arrived.
    bool WaitFor(const std::wstring& name, DWORD timeoutMs);
    size_t Count(const std::wstring& name) const;
    // The argument of the last command of that name (null when none).
    Json::Value Last(const std::wstring& name) const;
    const std::vector<std::pair<std::wstring, Json::Value>>& All() const { return received_; }
    void Clear() { received_.clear(); }

private:
    std::vector<std::pair<std::wstring, Json::Value>> received_;
};
