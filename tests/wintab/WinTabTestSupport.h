#pragma once
// A WinTab server on a thread of its own (a message-only window that hands WM_COPYDATA
// with wParam 32 to the server, as the driver's main window does), a client window on
// the test thread that records the WinTab messages it receives, request records, the
// answer block opened by name, and a monitor window that records the feed.
#include "driver/MonitorWindow.h"
#include "driver/road/PenRoad.h"
#include "driver/wintab/WinTabServer.h"
#include "driver/wintab/WinTabTypes.h"

#include <windows.h>

#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The block name of this test program (set before the first request).
const std::string& TestBlockName();

// A controllable clock for packet production: the tick count, and the 20 ms pause that
// only moves it on.
class FakeClock final : public IPenClock {
public:
    std::atomic<uint64_t> now{100000};
    uint64_t Now() override { return now; }
    bool Wait(HANDLE, DWORD ms) override
    {
        now += ms;
        return false;
    }
};

// The server with its clock and feed window, answering on a thread of its own.
class ServerThread {
public:
    ServerThread();
    ~ServerThread();
    HWND Window() const { return window_; }
    // Sends a record to the server window the way wintab32.dll does.
    LRESULT Send(const void* record, DWORD size);
    WinTabServer& Server() { return server_; }
    // The window the feed goes to (none at first).
    void SetMonitor(HWND window) { monitor_.SetWindow(window); }

    FakeClock clock;

private:
    MonitorWindow monitor_;
    WinTabServer server_;
    std::thread thread_;
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
};

struct WinTabMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A message-only window of the test thread; records every message from lcMsgBase up.
class RecordingWindow {
public:
    explicit RecordingWindow(UINT msgBase = 0x7FF0, const wchar_t* title = L"");
    ~RecordingWindow();
    HWND Handle() const { return hwnd_; }
    // Dispatches what is queued for the test thread.
    void Pump();
    std::vector<WinTabMessage> Take();
    // Received copies of the diagnostic feed (dwData 20200731): raw bytes.
    std::vector<std::string> feed;
    std::vector<WinTabMessage> messages;
    UINT base;
    // Called for each recorded WinTab message while the window handles it (the sender
    // waits meanwhile when the message was sent).
    std::function<void(const WinTabMessage&)> onMessage;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND hwnd_ = nullptr;
};

// The answer block, opened by name (null view when it does not exist).
class BlockView {
public:
    explicit BlockView(const std::string& name) : name_(name) {}
    bool Open();
    uint8_t* data = nullptr;
    int32_t I(size_t offset) const { return wintab::ReadI32(data, offset); }
    uint32_t U(size_t offset) const { return wintab::ReadU32(data, offset); }

private:
    std::string name_;
    UniqueHandle mapping_;
    MappedView view_;
};

// Sends a request record to a driver's main window from this process, as wintab32.dll
// does (this thread handles messages sent to it meanwhile); what the driver returned, or
// -1 when the send failed or took longer than `timeoutMs`.
LRESULT SendWinTabRequest(HWND driver, const std::vector<uint8_t>& record, DWORD timeoutMs = 10000);

// Request records.
std::vector<uint8_t> Record(int32_t type, DWORD pid, std::initializer_list<int32_t> fields, size_t size = 0);
LOGCONTEXTW TestContext(UINT msgBase = 0x7FF0, UINT options = wintab::CXO_MESSAGES);
std::vector<uint8_t> OpenRecord(DWORD pid, HWND window, uint32_t hCtx, bool enable, const LOGCONTEXTW& ctx);

WinTabSample Sample(int pressure, int x, int y, int extentX = 1000, int extentY = 1000, int8_t tiltX = 0,
                    int8_t tiltY = 0);
