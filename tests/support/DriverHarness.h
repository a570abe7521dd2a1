#pragma once
// Running PenCore / PenCoreSim as a real second process under test: message windows of
// the test process (the settings window's stand-in, the receiver of PenCoreSim's
// documents), the driver's command line, finding its windows by their markers, the
// simulated-tablet control channel with its captured output, and the driver's log files.
#include "support/PeerProcess.h"
#include "support/TempDir.h"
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

// A message-only window of this thread that records every WM_COPYDATA it receives
// (result 1): the "CfgWnd" stand-in, a second settings window, the receiver of
// PenCoreSim's status and capture documents.
class CopyDataWindow {
public:
    CopyDataWindow();
    ~CopyDataWindow();
    CopyDataWindow(const CopyDataWindow&) = delete;
    CopyDataWindow& operator=(const CopyDataWindow&) = delete;

    HWND Handle() const { return hwnd_; }
    int64_t Value() const { return static_cast<int64_t>(reinterpret_cast<intptr_t>(hwnd_)); }
    void Destroy();

    std::vector<ReceivedCopy> received;
    // Received messages with this dwData.
    std::vector<ReceivedCopy> With(ULONG_PTR dwData) const;
    // The last PenCoreSim document received (dwData kSimStatusCode).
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
Json::Value RequestSimDocument(HWND control, const char* cmd, CopyDataWindow& reply,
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
    Json::Value Status(CopyDataWindow& reply);
    // PenCoreSim: polls the status until `done` accepts it; returns the last status.
    template <typename Pred>
    Json::Value WaitStatus(CopyDataWindow& reply, Pred done, DWORD timeoutMs = 8000)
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
// One injected key as a short text: "+5A" down, "-5A" up, "*" appended for
// KEYEVENTF_EXTENDEDKEY.
std::string KeyEventText(unsigned vk, unsigned flags);
// The same for a key record the simulator captured ({"vk", "flags", ...}).
std::string CapturedKeyText(const Json::Value& record);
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
// The same with a straight pressure curve (the control points on the diagonal), so the
// pressure a program receives rises and falls with the pen's.
Json::Value StraightCurveSection();

// The screens list ("SimScreens") of one 1920 x 1080 screen at the origin.
Json::Value OneScreenList();

// "EKeySetting.dt" as data.rs has it, with the fixture model's express keys set up for
// the driver's key notifications: key 5 (mask kNoticeGroupKey) switches to the next key
// group (263, "groupNum" going round the three groups from 1), key 7 (kNoticeShowKey)
// shows the key functions (264); releasing the touch keys gives 267.
constexpr uint32_t kNoticeGroupKey = 1u << 5;
constexpr uint32_t kNoticeShowKey = 1u << 7;
Json::Value KeyNoticeSettings();
// A key notification of the settings channel as a short text: "263 g1", "264", "267";
// empty for any other document.
std::string KeyNoticeText(const Json::Value& document);

// A simulated tablet of PenCoreSim's start-up list ("SimTablets"), with an instance of
// its own.
Json::Value SimTabletEntry(const char* id, const char* rdCode = "P106");

// PenCoreSim with a settings-window stand-in ("CfgWnd" of its command line), a data
// folder of its own and simulated tablets, driven through its control channel.
class SimDriver {
public:
    explicit SimDriver(const wchar_t* dataName = L"simdrv") : data(dataName) {}
    // Destroys the settings-window stand-in, with which the driver ends.
    virtual ~SimDriver();

    TempDir data;
    CopyDataWindow cfg;
    CopyDataWindow reply;
    DriverRun run{L"PenCoreSim"};
    HWND main = nullptr;

    // Writes "EKeySetting.dt" (compact JSON and one NUL, as the driver saves it).
    bool WriteSettings(const Json::Value& settings);
    // Writes the settings (unless null) and starts the driver with these tablets present
    // from the first scan; `extra` members join the command line's JSON. Waits for the
    // main and the control window.
    bool Start(const Json::Value& settings = Json::Value(), const Json::Value& tablets = Json::Value(),
               const Json::Value& extra = Json::Value());

    bool Control(Json::Value command, const char* cmd);
    Json::Value Status();
    // Waits until the driver's device map holds `count` tablets; returns the paths.
    std::vector<std::string> WaitDevices(size_t count);
    // Waits until the tablet's device is open for reading (its first report can be read).
    bool WaitOpen(const std::string& path);
    bool Report(const char* id, const std::vector<uint8_t>& bytes);
    bool SetForeground(DWORD pid, const std::string& path);
    // The captured pen and key output; `clear` empties it.
    Json::Value Captured(bool clear);
    // Queues a mark behind the tablet's reports and waits until it is recorded: by then
    // every report before it went all the way down the road and whatever it posted to
    // the driver's window was handled, so nothing of them arrives later. (The first
    // report of a tablet is read about 1000 ms after the tablet was found.)
    bool WaitMark(const char* id, DWORD timeoutMs = 8000);
    // WaitMark, then everything captured, emptied.
    Json::Value Drain(const char* id);

private:
    int marks_ = 0;
};
