#pragma once
// Programs the settings program starts for the user and ends when it ends itself: the
// monitor-settings program of a pen display (ScreenTune), started from the system page.
// Each copy is started through the shell and its process handle kept, so that the end of
// the program ends exactly those copies and never another process of the same name (a copy
// the user started on their own may hold unsaved work). User-interface thread only.
#include "common/Handles.h"

#include <windows.h>

#include <string>
#include <vector>

// Starts a program file for the user (verb "open").
class IProgramStarter {
public:
    virtual ~IProgramStarter() = default;
    // showCommand: SW_SHOWNORMAL, ...; true when it started.
    virtual bool Start(const std::wstring& programFile, int showCommand) = 0;
};

class StartedPrograms : public IProgramStarter {
public:
    StartedPrograms() = default;
    StartedPrograms(const StartedPrograms&) = delete;
    StartedPrograms& operator=(const StartedPrograms&) = delete;

    bool Start(const std::wstring& programFile, int showCommand) override;
    // Ends every copy started here that still runs, with that exit code, and forgets them.
    void EndAll(UINT exitCode);
    // Copies started here that still run.
    size_t RunningCount() const;

private:
    std::vector<UniqueHandle> processes_;
};

// The exit code the settings program ends the monitor-settings program with.
constexpr UINT kScreenTuneExitCode = 1981;
