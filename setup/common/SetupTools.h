#pragma once
// Starting the driver-package tools and batch files elevated ("runas"), each with its
// own folder as working folder, and waiting for the ones started so far to end.
#include <windows.h>

#include <string>
#include <vector>

#include "setup/common/ScopedHandles.h"

namespace SetupUtil {

class ToolRunner {
public:
    // ShellExecuteExW "runas" of file (a full path) with its parameters, in workingFolder.
    // False only when the start failed because the user refused or the file is missing,
    // like the shared ShellExecuteRunAs; the process is kept for WaitForAll.
    bool RunElevated(const std::wstring& file, const std::wstring& parameters, const std::wstring& workingFolder,
                     int showCommand);
    // Waits until every process started so far has ended, at most timeoutMs in all;
    // true when they all ended. The waited-for processes are forgotten.
    bool WaitForAll(DWORD timeoutMs);

private:
    std::vector<UniqueHandle> started_;
};

}  // namespace SetupUtil
