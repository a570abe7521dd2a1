#include "setup/common/SetupTools.h"

#include <shellapi.h>

namespace SetupUtil {

bool ToolRunner::RunElevated(const std::wstring& file, const std::wstring& parameters,
                             const std::wstring& workingFolder, int showCommand)
{
    SHELLEXECUTEINFOW sei = {};
    sei.cbSize = sizeof(sei);
    sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    sei.lpVerb = L"runas";
    sei.lpFile = file.c_str();
    sei.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    sei.lpDirectory = workingFolder.empty() ? nullptr : workingFolder.c_str();
    sei.nShow = showCommand;
    if (!ShellExecuteExW(&sei)) {
        DWORD error = GetLastError();
        return !(error == ERROR_CANCELLED || error == ERROR_FILE_NOT_FOUND);
    }
    if (sei.hProcess)
        started_.emplace_back(sei.hProcess);
    return true;
}

bool ToolRunner::WaitForAll(DWORD timeoutMs)
{
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    bool allEnded = true;
    for (UniqueHandle& process : started_) {
        ULONGLONG now = GetTickCount64();
        DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        if (WaitForSingleObject(process.Get(), left) != WAIT_OBJECT_0)
            allEnded = false;
    }
    started_.clear();
    return allEnded;
}

}  // namespace SetupUtil
