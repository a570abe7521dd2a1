#pragma once
// Running PenCore / PenCoreSim as a real second process under test: a settings-window
// stand-in in the test process, the driver's command line, finding its windows by their
// markers, the simulated-tablet control channel and the driver's log files.
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <windows.h>

#include <json/json.h>

#include <string>
#include <vector>

// A message-only window of the test process: the "CfgWnd" stand-in, and the receiver
// of PenCoreSim's status documents.
class TestWindow {
public:
    TestWindow();
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return hwnd_; }
    void Destroy();
    // The last status document received (WM_COPYDATA, dwData kSimStatusCode).
    std::string lastStatus;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = nullptr;
};

// Message-only windows whose property `prop` equals `value` and that belong to `pid`.
std::vector<HWND> FindMessageOnlyWindows(const wchar_t* prop, INT_PTR value, DWORD pid);

// PenCoreSim's control window (SimControl.h): one command, true when it was carried out;
// and a command that answers with a document ("status", "captured"), which arrives at
// `reply` while this thread waits; null on failure.
bool SendSimControl(HWND control, const Json::Value& command);
Json::Value RequestSimDocument(HWND control, const char* cmd, TestWindow& reply,
                               const Json::Value& extra = Json::Value());

// The command line (after the program path) carrying `json` as the settings program
// writes it.
std::wstring DriverArgs(const Json::Value& json);

class DriverRun {
public:
    // Program name without ".exe" in the test's bin folder ("PenCore", "PenCoreSim").
    explicit DriverRun(const std::wstring& program) : program_(program) {}
    ~DriverRun() { process_.Kill(); }

    bool Start(const std::wstring& args);
    bool Start(const Json::Value& json) { return Start(DriverArgs(json)); }
    // Waits for the driver's main window (marker "PenCoreAppWnd" of this process).
    HWND WaitMainWindow(DWORD timeoutMs = 10000);
    // PenCoreSim: waits for the control window.
    HWND WaitControlWindow(DWORD timeoutMs = 10000);
    // PenCoreSim: one control command; true when the driver carried it out.
    bool Control(const Json::Value& command);
    // PenCoreSim: the status document (null on failure).
    Json::Value Status(TestWindow& reply);
    // PenCoreSim: polls the status until `done` accepts it; returns the last status.
    template <typename Pred>
    Json::Value WaitStatus(TestWindow& reply, Pred done, DWORD timeoutMs = 8000)
    {
        DWORD start = GetTickCount();
        Json::Value status;
        for (;;) {
            status = Status(reply);
            if (done(status) || GetTickCount() - start > timeoutMs)
                return status;
            Sleep(50);
        }
    }
    bool WaitExit(DWORD ms, DWORD* code = nullptr) { return process_.WaitExit(ms, code); }
    bool Running() const { return process_.Running(); }
    DWORD Pid() const { return process_.Pid(); }
    PeerProcess& Process() { return process_; }

private:
    std::wstring program_;
    PeerProcess process_;
    HWND control_ = nullptr;
};

// Lines of every log file in <dataPath>\Log\Driver, decoded from the ANSI code page
// (the driver processes share the test program's locale).
std::vector<std::wstring> ReadDriverLogs(const std::wstring& dataPath);
// Log files in <dataPath>\Log\Driver (names only).
std::vector<std::wstring> ListDriverLogs(const std::wstring& dataPath);
bool LogsContain(const std::vector<std::wstring>& lines, const std::wstring& text);

// A text as it reads back from a driver log: through the ANSI code page and back. The
// test run sets a Chinese locale (LC_ALL), under which Chinese texts survive exactly.
std::wstring AsLogged(const std::wstring& text);

// The driver's paths in the device map (status "devices"), and helpers on the status.
std::vector<std::string> StatusDevicePaths(const Json::Value& status);
// Events ("create", "start", "destroy") of one path.
std::vector<std::string> StatusEvents(const Json::Value& status, const std::string& path, const char* event = nullptr);
// The vendor string indexes requested on one path, in order (string requests only).
std::vector<int> StatusStrings(const Json::Value& status, const std::string& path);
// Kinds of the requests on one path ("open", "close", "string:205", ...).
// Opens with read/write access (a data handle, not an attribute probe) read "open:data".
std::vector<std::string> StatusRequestKinds(const Json::Value& status, const std::string& path);
// Handles of the path left open (opens minus closes).
int StatusOpenHandles(const Json::Value& status, const std::string& path);
std::string StatusTabletPath(const Json::Value& status, const std::string& id, const char* which = "path");

// Lines of one log file, decoded as ReadDriverLogs does.
std::vector<std::wstring> ReadDriverLogFile(const std::wstring& path);

// A device section of "EKeySetting.dt" that maps the whole tablet in absolute mode onto
// the whole of screen 0, turned by `rotate`, with WinInk and the soft keys off.
Json::Value WholeTabletSection(int rotate = 0);
