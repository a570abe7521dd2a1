#include "driver/ProcessQueries.h"

#include "common/Util.h"

#include <atomic>

namespace {
std::atomic<RelaunchPreparation> g_relaunchPreparation{nullptr};
}  // namespace

void SetRelaunchPreparation(RelaunchPreparation preparation)
{
    g_relaunchPreparation = preparation;
}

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

void RestartAsAdmin()
{
    if (IsUserAdmin())
        return;
    const wchar_t* line = GetCommandLineW();
    std::wstring arguments = GetCommandLineArguments(line ? line : L"");
    if (RelaunchPreparation prepare = g_relaunchPreparation.load())
        prepare();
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
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE);
    if (!manager)
        return false;
    bool running = false;
    SC_HANDLE service = OpenServiceW(manager, serviceName.c_str(), SERVICE_QUERY_STATUS);
    if (service) {
        SERVICE_STATUS status = {};
        if (QueryServiceStatus(service, &status))
            running = status.dwCurrentState == SERVICE_RUNNING;
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return running;
}
