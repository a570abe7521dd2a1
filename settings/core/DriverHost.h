#pragma once
// How the driver link reaches the driver program: finding its running main window and
// starting the program. The system's way is the driver's window marker and
// CreateProcess; tests put their own driver build and bookkeeping behind the same seam.
// Both operations may be called from the link's worker thread.
#include <windows.h>

#include <atomic>
#include <functional>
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
//
// A search walks every message-only window, at a cost that grows with their number faster
// than the number itself, and every command to the driver needs its window. So the
// window found is kept: before each use it is checked to be a window that still carries
// the driver's marker, and the windows are searched again only when it is gone or no
// longer marked (a driver that ended, and perhaps started again).
class SystemDriverHost : public IDriverHost {
public:
    // `search` finds the driver's window among all windows (null: FindWindowByProp with
    // the driver's marker).
    explicit SystemDriverHost(std::function<HWND()> search = nullptr);

    HWND FindDriverWindow() override;
    bool LaunchDriver(const std::wstring& programPath, const std::wstring& commandLine, DWORD& error) override;

private:
    std::function<HWND()> search_;
    std::atomic<HWND> kept_{nullptr};  // the worker's thread and the window's thread share it
};

std::shared_ptr<IDriverHost> MakeSystemDriverHost();
