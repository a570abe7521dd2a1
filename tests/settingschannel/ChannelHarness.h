#pragma once
// The settings program's side of the channel, played by the test process: windows that
// record every WM_COPYDATA they receive, sending commands to PenCoreSim's main window,
// and pumping this thread's messages while the driver sends back (its answers are
// blocking sends that wait for this thread).
#include "DriverHarness.h"

#include "support/Wait.h"

#include <windows.h>

#include <json/json.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ReceivedCopy {
    WPARAM wParam = 0;
    ULONG_PTR dwData = 0;
    std::string bytes;  // exactly cbData bytes
};

// A message-only window of this thread that records every WM_COPYDATA (result 1).
class RecorderWindow {
public:
    RecorderWindow();
    ~RecorderWindow();
    RecorderWindow(const RecorderWindow&) = delete;
    RecorderWindow& operator=(const RecorderWindow&) = delete;

    HWND Handle() const { return hwnd_; }
    int64_t Value() const { return static_cast<int64_t>(reinterpret_cast<intptr_t>(hwnd_)); }
    void Destroy();

    std::vector<ReceivedCopy> received;
    // Received messages with this dwData.
    std::vector<ReceivedCopy> With(ULONG_PTR dwData) const;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = nullptr;
};

// The document of a settings message (exactly its bytes parsed; null when they do not).
Json::Value ParseChannelText(const std::string& bytes);

// A simulated tablet of PenCoreSim's start-up list.
Json::Value SimTablet(const char* id, const char* rdCode = "P106");

// PenCoreSim with a settings-window stand-in ("CfgWnd" of its command line) and a data
// folder of its own.
class ChannelDriver {
public:
    TempDir data{L"setch"};
    RecorderWindow cfg;
    TestWindow reply;
    DriverRun run{L"PenCoreSim"};
    HWND main = nullptr;

    ChannelDriver() = default;
    // Ends the driver with command 21 (pumping messages while it ends).
    ~ChannelDriver();

    // Writes "EKeySetting.dt" (when `settings` is not null) and starts the driver with
    // these tablets present; `extra` members are added to the command line JSON.
    bool Start(const Json::Value& settings = Json::Value(), const Json::Value& tablets = Json::Value(),
               const Json::Value& extra = Json::Value());
    bool WriteSettings(const Json::Value& settings);

    // One WM_COPYDATA to the main window; true when the send went through.
    bool SendRaw(const void* bytes, DWORD size, WPARAM wParam, ULONG_PTR dwData);
    // {"cmd", "param"} in the styled layout, dwData 20200707, wParam = the "hwnd" given.
    bool SendCommand(int cmd, const Json::Value& param);
    // A command's usual parameters: "pid", "hwnd", "UUID".
    static Json::Value Param(int64_t hwnd, const std::string& uuid = std::string());

    // Control channel helpers.
    bool Control(Json::Value command, const char* cmd);
    Json::Value Status();
    // Waits until the driver's device map holds `count` tablets; returns the paths.
    std::vector<std::string> WaitDevices(size_t count);
    // Waits until the tablet's device is open for reading (its first report can be read).
    bool WaitOpen(const std::string& path);
    bool Report(const char* id, const std::vector<uint8_t>& bytes);
    // Waits until every queued report of the tablet was read, then a little longer.
    bool WaitDrained(const char* id);
    // The captured pen output (mouse records, virtual pen reports).
    Json::Value Captured(bool clear);
};

// Vendor string requests of one path in the status (string requests only).
std::vector<int> StringsOf(const Json::Value& status, const std::string& path);
