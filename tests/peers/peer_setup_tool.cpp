// peer_setup_tool: stands in for the driver-package tools (devcon.exe, DIFxCmd.exe,
// dpinst.exe) and the settings program in the setup tests' payloads. Tests copy it under
// those names; it records how it was started and ends.
//
// Environment:
//   NORVEX_TOOL_LOG       file to append one record to (nothing is recorded without it)
//   NORVEX_TOOL_DELAY_MS  wait this long before recording and ending (default 0)
//   NORVEX_TOOL_HOLD      an exe file name (e.g. "devcon.exe"): the tool of that name never
//                         records and never ends on its own (it runs until it is ended)
//
// Record: one line, fields separated by a tab, "\n" at the end:
//   <exe file name> <arguments> <current folder> <own start> <parent exe name> <parent start> <end> <exe path>
// <arguments> is the command line after the program name and the blanks that follow it;
// the three times are FILETIME values in decimal (start = process creation time, end =
// the time of recording). The line is written after the delay, so a record shows that the
// tool has finished.
//
// Exit code: 0.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

unsigned long long ToNumber(const FILETIME& t)
{
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

unsigned long long StartTime(HANDLE process)
{
    FILETIME created = {}, exited = {}, kernel = {}, user = {};
    if (!process || !GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return ToNumber(created);
}

std::wstring Arguments()
{
    const wchar_t* line = GetCommandLineW();
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"')
            ++line;
        if (*line == L'"')
            ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t')
            ++line;
    }
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}

void Parent(std::wstring& name, unsigned long long& start)
{
    DWORD self = GetCurrentProcessId();
    DWORD parent = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self)
            parent = entry.th32ParentProcessID;
    }
    entry.dwSize = sizeof(entry);
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok && parent; ok = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == parent) {
            name = entry.szExeFile;
            HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parent);
            start = StartTime(process);
            if (process)
                CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
}

std::string Utf8(const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

}  // namespace

int wmain()
{
    wchar_t log[MAX_PATH * 2] = {};
    if (!GetEnvironmentVariableW(L"NORVEX_TOOL_LOG", log, MAX_PATH * 2))
        return 0;
    wchar_t self[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    std::wstring exe = self;
    exe = exe.substr(exe.find_last_of(L'\\') + 1);
    wchar_t hold[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"NORVEX_TOOL_HOLD", hold, MAX_PATH) && _wcsicmp(hold, exe.c_str()) == 0)
        Sleep(INFINITE);

    wchar_t delay[32] = {};
    if (GetEnvironmentVariableW(L"NORVEX_TOOL_DELAY_MS", delay, 32))
        Sleep(static_cast<DWORD>(wcstoul(delay, nullptr, 10)));
    wchar_t folder[MAX_PATH * 2] = {};
    GetCurrentDirectoryW(MAX_PATH * 2, folder);
    std::wstring parentName;
    unsigned long long parentStart = 0;
    Parent(parentName, parentStart);
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);

    char times[128];
    std::string line = Utf8(exe) + "\t" + Utf8(Arguments()) + "\t" + Utf8(folder) + "\t";
    snprintf(times, sizeof(times), "%llu", StartTime(GetCurrentProcess()));
    line += std::string(times) + "\t" + Utf8(parentName) + "\t";
    snprintf(times, sizeof(times), "%llu\t%llu\t", parentStart, ToNumber(now));
    line += times + Utf8(self) + "\n";

    HANDLE file = INVALID_HANDLE_VALUE;
    for (int i = 0; i < 100 && file == INVALID_HANDLE_VALUE; ++i) {
        file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            Sleep(10);
    }
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD put = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &put, nullptr);
    CloseHandle(file);
    return 0;
}
