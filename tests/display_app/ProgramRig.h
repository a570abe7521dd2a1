#pragma once
// The real settings program beside the driver's test build, as separate processes on the
// virtual display: a program folder of the test's own holding NorvexTablet.exe (carrying a
// brand document of the test's own in place of its built-in one: its own instance, window
// marker and user data folder), PenCoreSim as PenCore.exe
// (which NorvexTablet starts; "SimStartup.json" gives it an instance of its own and one
// screen), data.rs and the advertisement pictures. Simulated tablets are plugged through
// the driver's control window; what the program did is read from its log, its settings
// file, the driver's journal and the screen; the user's input comes from xdotool.
#include "support/Image32.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <windows.h>

#include <json/json.h>

#include <string>
#include <vector>

class ProgramRig {
public:
    ProgramRig();
    // Ends the program (closing its window) and waits for it and its driver; removes the
    // brand's user data folder.
    ~ProgramRig();
    ProgramRig(const ProgramRig&) = delete;
    ProgramRig& operator=(const ProgramRig&) = delete;

    // Fills the program folder; `keySettings` (when not null) is the user's "EKeySetting.dt"
    // from the start; `withDriver` false leaves PenCore.exe out.
    bool Prepare(const Json::Value& keySettings = Json::Value(), bool withDriver = true);
    // Puts the notice program (PromoView.exe) beside the settings program.
    bool AddNoticeProgram();
    // Starts the program and waits for its main window; with `waitDriver` also for the driver
    // it starts.
    bool Start(bool waitDriver = true);
    // Closes the main window (the program's normal end) and waits for both processes.
    bool Stop();

    const std::wstring& Brand() const { return brand_; }
    std::wstring MarkName() const { return brand_ + L"WndMark"; }
    INT_PTR MarkValue() const { return markValue_; }
    std::wstring ProgramPath() const { return program.File(L"NorvexTablet.exe"); }
    std::wstring UserDataDir() const { return userData_; }
    std::wstring SettingsFile() const { return userData_ + L"\\Setting.json"; }
    HWND MainWindow() const { return main_; }
    PeerProcess& Program() { return process_; }

    // ---- the driver (PenCoreSim) -------------------------------------------------------------
    DWORD DriverPid() const;
    bool Control(Json::Value command, const char* cmd);
    Json::Value Status();
    // The status without the request, event and WinTab journals, and only the settings
    // commands from entry `settingsFrom` of the journal on ("settingsCount": all so far).
    Json::Value BriefStatus(size_t settingsFrom);
    // Settings commands the driver received, in order.
    std::vector<int> DriverCommands();
    size_t DriverCommandCount(int cmd);
    // Plugs in a simulated tablet (e.g. "A", "NVX", "P106") with the arrival notification.
    bool Plug(const char* id, const char* customerCode, const char* rdCode);
    bool Unplug(const char* id);

    // ---- what the program wrote -----------------------------------------------------------------
    std::vector<std::string> LogLines() const;
    // Waits (pumping) until the log has had `count` lines containing `text`.
    bool WaitLog(const std::string& text, size_t count = 1, DWORD timeoutMs = 20000) const;
    size_t LogCount(const std::string& text) const;
    Json::Value KeySettingsOnDisk() const;

    // ---- the window on the screen --------------------------------------------------------------
    // Shows it (message 1064, as a second start does) and waits until it is visible and painted.
    bool Show();
    RECT WindowRect() const;
    POINT ScreenPoint(POINT client) const;
    Image32 CaptureWindow() const;

    TempDir program{L"e2eprog"};

private:
    std::wstring brand_;
    INT_PTR markValue_ = 0;
    std::wstring userData_;
    std::wstring simInstance_;
    PeerProcess process_;
    HWND main_ = nullptr;
};

// ---- where things are in the main window --------------------------------------------------------
struct MainFrameMetrics;
MainFrameMetrics ProgramMetrics();
// The device pages' area (client coordinates).
RECT PagesArea();
// The device button: the text run in the device bar, found on the screen.
POINT DeviceButton(ProgramRig& rig);
// Entry i of the open device list (n entries).
POINT DeviceListEntry(ProgramRig& rig, int i, int n);
// Whether the device list of n entries is open, as the screen shows it.
bool DeviceListOpen(ProgramRig& rig, int n);
POINT ProfileCombo(ProgramRig& rig);
RECT ScreenRect(HWND window);
// Opens the profile list; its drop-down window.
HWND OpenProfileList(ProgramRig& rig);
// Row i of the open profile list, and its delete button.
POINT ProfileRow(HWND drop, int i);
POINT ProfileRowDelete(HWND drop, int i);
// Opens the application chooser from the profile list's add row (the last of `rows`).
HWND OpenChooser(ProgramRig& rig, int rows);

// The first top-level window carrying the marker property with that value, or null.
HWND FindMarkedWindow(const std::wstring& markName, INT_PTR value);
// A top-level window of that class belonging to the process, or null after the time-out.
HWND WaitForProcessWindow(DWORD pid, const wchar_t* className, DWORD timeoutMs, bool visibleOnly = true);

// Whether xdotool is there to give input from outside the program.
bool HaveXdotool();
#define REQUIRE_XDOTOOL()                                                                                              \
    if (!HaveXdotool())                                                                                                \
    GTEST_SKIP() << "xdotool is not installed on this host: no input from outside"

// Real input from outside the program (xdotool on the virtual display), at screen points.
bool XClick(POINT screen, int button = 1, int repeat = 1);
bool XMove(POINT screen);
// A key or combination typed on the virtual display's keyboard (xdotool names: "ctrl+shift+j").
bool XKey(const std::string& keys);

// The tray's first icon slot (the program's icon is the only one in the test prefix), and
// whether it shows the "tablet connected" (orange) or the "no tablet" (grey) picture.
constexpr POINT kTrayIconPoint = {12, 32};
enum class TrayPicture { None, Connected, NoTablet };
TrayPicture ReadTrayPicture();
