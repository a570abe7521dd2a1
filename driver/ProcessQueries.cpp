#include "driver/ProcessQueries.h"

#include "common/Handles.h"
#include "common/Util.h"

std::wstring GetCommandLineArguments(const std::wstring& commandLine)
{
    size_t i = 0;
    const size_t n = commandLine.size();
    if (n > 0 && commandLine[0] == L'"') {
        i = commandLine.find(L'"', 1);
        i = (i == std::wstring::npos) ? n : i + 1;
    } else {
        while (i < n && commandLine[i] != L' ' && commandLine[i] != L'\t')
            ++i;
    }
    while (i < n && (commandLine[i] == L' ' || commandLine[i] == L'\t'))
        ++i;
    return commandLine.substr(i);
}

void RestartAsAdmin(const std::function<void()>& beforeStart)
{
    if (IsUserAdmin())
        return;
    const wchar_t* line = GetCommandLineW();
    std::wstring arguments = GetCommandLineArguments(line ? line : L"");
    if (beforeStart)
        beforeStart();
    ShellExecuteRunAs(GetModulePath(), arguments, SW_SHOWNORMAL);
    ExitProcess(0);
}

std::wstring GetForegroundProcessPath()
{
    HWND foreground = GetForegroundWindow();
    if (!foreground)
        return std::wstring();
    DWORD pid = 0;
    GetWindowThreadProcessId(foreground, &pid);
    if (!pid)
        return std::wstring();
    return GetProcessImagePath(pid);
}

bool IsServiceRunning(const std::wstring& serviceName)
{
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE));
    if (!manager)
        return false;
    ServiceHandle service(OpenServiceW(manager.Get(), serviceName.c_str(), SERVICE_QUERY_STATUS));
    if (!service)
        return false;
    SERVICE_STATUS status = {};
    return QueryServiceStatus(service.Get(), &status) && status.dwCurrentState == SERVICE_RUNNING;
}
