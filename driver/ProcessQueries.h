#pragma once
// Questions the driver asks Windows about processes and services, and its
// relaunch with administrator rights (settings command 22).
#include <windows.h>

#include <functional>
#include <string>

// Settings command 22. Does nothing when the process has administrator rights.
// Otherwise runs `beforeStart` (the driver releases its instance lock there, so the
// elevated copy can take it), starts the driver's own file again with the verb "runas",
// passing on the original command-line arguments (the settings window and data folder
// travel with them), and ends this process at once with exit code 0, whether the start
// succeeded or not.
void RestartAsAdmin(const std::function<void()>& beforeStart);

// Everything of a command line after the program name (argv[0] by the Windows
// rules: a quoted name up to its closing quote, else up to the first blank),
// without the blanks that follow the name.
std::wstring GetCommandLineArguments(const std::wstring& commandLine);

// Image path of the process that owns the foreground window; empty when there is no
// foreground window or the path cannot be read. Safe on any thread.
std::wstring GetForegroundProcessPath();

// Whether the named Windows service is running; false when the service manager or
// the service cannot be opened or its status cannot be read.
bool IsServiceRunning(const std::wstring& serviceName);
