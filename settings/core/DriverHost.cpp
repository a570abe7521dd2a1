#include "settings/core/DriverHost.h"

#include "common/PenCoreWnd.h"
#include "common/Util.h"

#include <vector>

HWND SystemDriverHost::FindDriverWindow()
{
    return FindWindowByProp(kPenCoreWndProp, kPenCoreMarkerValue);
}

bool SystemDriverHost::LaunchDriver(const std::wstring& programPath, const std::wstring& commandLine, DWORD& error)
{
    // CreateProcessW may write into the command line: give it a copy of its own.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(programPath.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        error = GetLastError();
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    error = 0;
    return true;
}

std::shared_ptr<IDriverHost> MakeSystemDriverHost()
{
    return std::make_shared<SystemDriverHost>();
}
