#pragma once
// How the driver link reaches the driver program: finding its running main window and
// starting the program. The system's way is the driver's window marker and
// CreateProcess; tests put their own driver build and bookkeeping behind the same seam.
// Both operations may be called from the link's worker thread.
#include <windows.h>

#include <memory>
#include <string>

class IDriverHost {
public:
    virtual ~IDriverHost() = default;
    // The main window of the running driver, or null when none runs.
    virtual HWND FindDriverWindow() = 0;
    // Starts the driver program with exactly this command line (no program name in
    // front); false with the system's error number when the process was not created.
    virtual bool LaunchDriver(const std::wstring& programPath, const std::wstring& commandLine, DWORD& error) = 0;
};

// The message-only window with the driver's marker; CreateProcess without handle
// inheritance and without creation flags.
class SystemDriverHost : public IDriverHost {
public:
    HWND FindDriverWindow() override;
    bool LaunchDriver(const std::wstring& programPath, const std::wstring& commandLine, DWORD& error) override;
};

std::shared_ptr<IDriverHost> MakeSystemDriverHost();
