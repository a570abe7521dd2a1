#pragma once
// The settings program's driver link against the driver's test build: PenCoreSim copied
// as PenCore.exe into a program folder of the test's own (with data.rs beside it), started
// by the link itself as a separate process on simulated tablets; a message-only window of
// this thread plays the settings window; the bus is recorded.
#include "support/DriverHarness.h"

#include "settings/core/DriverHost.h"
#include "settings/core/DriverLink.h"

#include "support/BusRecorder.h"
#include "support/Wait.h"
#include "support/TempDir.h"

#include <windows.h>

#include <json/json.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The settings window stand-in: every WM_COPYDATA goes to the process's driver link.
class SettingsWindowStandIn {
public:
    SettingsWindowStandIn();
    ~SettingsWindowStandIn();
    SettingsWindowStandIn(const SettingsWindowStandIn&) = delete;
    SettingsWindowStandIn& operator=(const SettingsWindowStandIn&) = delete;
    HWND Handle() const { return hwnd_; }
    int64_t Value() const { return static_cast<int64_t>(reinterpret_cast<intptr_t>(hwnd_)); }
    // WM_COPYDATA messages that were not the driver's.
    int refused = 0;
    // What the driver told, one line a message: its number and the tablets it names.
    std::string heard;
    // The key notifications among it, in the order they came (KeyNoticeText).
    std::vector<std::string> notices;
    void Note(const COPYDATASTRUCT* data);

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = nullptr;
};

// Starts the driver program the link names, with the simulated machine's start-up members
// added to the command line the link composed, through the system's own launch; finds
// only drivers running from the rig's program folder, keeping the window found as the
// system's host does, and counts the searches over all windows.
class SimDriverHost : public IDriverHost {
public:
    // `startup`: members added to every launch ("SimTablets", "SimScreens", ...).
    SimDriverHost(const std::wstring& programFolder, const Json::Value& startup);

    HWND FindDriverWindow() override { return system_.FindDriverWindow(); }
    bool LaunchDriver(const std::wstring& programPath, const std::wstring& commandLine, DWORD& error) override;
    // Searches over all windows so far.
    long Searches() const { return searches_.load(); }

    // The command lines the link asked for, decoded (before the additions).
    std::vector<Json::Value> Launches();
    std::vector<std::wstring> RawLaunches();

private:
    std::mutex lock_;
    std::wstring programFolder_;
    Json::Value startup_;
    std::wstring instance_;
    std::vector<Json::Value> launches_;
    std::vector<std::wstring> raw_;
    std::atomic<long> searches_{0};
    SystemDriverHost system_;
};

class LinkRig {
public:
    LinkRig();
    ~LinkRig();  // the link stops (exit command 21); waits for the driver to end

    // Copies the driver and data.rs into the program folder, points the user data folder
    // at the rig's own and loads the layouts; writes `settings` as "EKeySetting.dt" when
    // given, else the archive's defaults come in as usual.
    bool Prepare(const Json::Value& startup = Json::Value(), const Json::Value& settings = Json::Value());
    // Creates and starts the link (its tick shortened for the tests).
    bool Start(UINT tickMs = 300);

    // The running driver: its window, process id, control window and documents.
    HWND DriverWindow() { return host->FindDriverWindow(); }
    DWORD DriverPid();
    bool Control(Json::Value command, const char* cmd);
    Json::Value Status();
    Json::Value Captured(bool clear);
    // Pumps until the driver's status satisfies `done`.
    template <typename Pred>
    Json::Value WaitStatus(Pred done, DWORD timeoutMs = 15000);
    // Settings commands the driver received, in order (the "settings" journal).
    std::vector<int> DriverCommands();
    // The same journal as text, command and tablet per line, for failure messages.
    std::string DriverJournal();
    // Pumps until the running driver was registered with our settings window.
    bool WaitRegistered(DWORD timeoutMs = 15000);
    // Pumps until the driver process `pid` ended.
    bool WaitDriverExit(DWORD pid, DWORD timeoutMs = 15000);
    // A simulated tablet's interface path (status "tablets").
    std::string TabletPath(const char* id);

    TempDir program{L"lnkprog"};
    TempDir data{L"lnkdata"};
    BusRecorder bus;
    SettingsWindowStandIn window;
    CopyDataWindow reply;
    std::shared_ptr<SimDriverHost> host;
    std::unique_ptr<ZVirtualDevice> link;
    DriverLinkEnv env;
};

// A simulated tablet for "add" or "SimTablets".
Json::Value SimTabletJson(const char* id, const char* customerCode, const char* rdCode);

template <typename Pred>
Json::Value LinkRig::WaitStatus(Pred done, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    Json::Value status;
    for (;;) {
        status = Status();
        if (done(status) || GetTickCount() - start > timeoutMs)
            return status;
        PumpFor(50);
    }
}
