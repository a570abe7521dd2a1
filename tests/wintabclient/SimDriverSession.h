#pragma once
// A running PenCoreSim for the settings program's tests: a data folder with the user's
// "EKeySetting.dt", a settings-window stand-in (the driver ends with it), simulated
// tablets present from the first scan, and the control commands the pen tests need.
// The process id of the driver is published to this process's copy of the tests'
// wintab32.dll (NORVEX_TEST_DRIVER_PID), so WinTab calls reach this driver even while
// other tests run theirs.
#include "DriverHarness.h"

#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

class SimDriverSession {
public:
    explicit SimDriverSession(const wchar_t* name);
    ~SimDriverSession();
    SimDriverSession(const SimDriverSession&) = delete;
    SimDriverSession& operator=(const SimDriverSession&) = delete;

    // Writes the settings document and starts the driver with `tablets` ("add" objects)
    // and, when given, its screens ("screens" list). True once the control and main
    // windows exist.
    bool Start(const Json::Value& settings, const Json::Value& tablets, const Json::Value& screens = Json::Value());

    const std::wstring& DataPath() const { return data_.Path(); }
    HWND MainWindow() const { return main_; }
    DWORD Pid() { return run_.Pid(); }

    bool Command(Json::Value command, const char* cmd);
    bool Report(const char* id, const std::vector<uint8_t>& bytes);
    // The pen road's foreground program: this process.
    bool ForegroundIsThisProcess();
    // Mouse records captured since the last call that cleared them (flags, dx, dy, extra).
    Json::Value Captured(bool clear);

private:
    TempDir data_;
    TestWindow cfg_;
    TestWindow reply_;
    DriverRun run_{L"PenCoreSim"};
    HWND main_ = nullptr;
};

// A tablet of the simulator ("add" object) with the given RD code.
Json::Value SimTabletJson(const char* id, const char* rdCode);
