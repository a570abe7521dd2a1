#include "settings/core/StartedPrograms.h"

#include <shellapi.h>

#include <algorithm>

namespace {

bool StillRuns(const UniqueHandle& process)
{
    return process && WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT;
}

}  // namespace

bool StartedPrograms::Start(const std::wstring& programFile, int showCommand)
{
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"open";
    info.lpFile = programFile.c_str();
    info.nShow = showCommand;
    if (!ShellExecuteExW(&info))
        return false;
    // Copies that ended meanwhile are forgotten; a start that gave no process (handed to a
    // program already running) leaves nothing to end.
    processes_.erase(std::remove_if(processes_.begin(), processes_.end(),
                                    [](const UniqueHandle& process) { return !StillRuns(process); }),
                     processes_.end());
    if (info.hProcess)
        processes_.emplace_back(info.hProcess);
    return true;
}

void StartedPrograms::EndAll(UINT exitCode)
{
    for (const UniqueHandle& process : processes_) {
        if (StillRuns(process))
            TerminateProcess(process.Get(), exitCode);
    }
    processes_.clear();
}

size_t StartedPrograms::RunningCount() const
{
    return static_cast<size_t>(std::count_if(processes_.begin(), processes_.end(), StillRuns));
}
