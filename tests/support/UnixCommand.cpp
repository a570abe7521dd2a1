#include "support/UnixCommand.h"

#include "support/PeerProcess.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <cstdlib>

namespace {

std::wstring Widen(const std::string& text)
{
    if (text.empty())
        return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += static_cast<char>(c);
    return out;
}

}  // namespace

bool RunUnixCommand(const std::string& shellCommand, DWORD timeoutMs, int* exitCode)
{
    if (shellCommand.find('"') != std::string::npos)
        return false;
    std::string status = "/tmp/" + Narrow(UniqueName(L"norvex-unixcmd")) + ".status";
    std::wstring statusWin = L"Z:" + Widen(status);
    for (wchar_t& c : statusWin)
        if (c == L'/')
            c = L'\\';
    DeleteFileW(statusWin.c_str());
    // The status is written under a temporary name and renamed, so a partly written file is
    // never read.
    std::string script = "(" + shellCommand + ") </dev/null >/dev/null 2>&1; echo $? > " + status + ".part; mv " +
                         status + ".part " + status;
    std::wstring commandLine = L"/bin/sh -c \"" + Widen(script) + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(L"Z:\\bin\\sh", &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    if (pi.hThread)
        CloseHandle(pi.hThread);
    if (pi.hProcess)
        CloseHandle(pi.hProcess);
    bool done = PumpUntil([&] { return GetFileAttributesW(statusWin.c_str()) != INVALID_FILE_ATTRIBUTES; }, timeoutMs);
    if (done && exitCode)
        *exitCode = std::atoi(ReadWholeFile(statusWin).c_str());
    DeleteFileW(statusWin.c_str());
    return done;
}

bool UnixProgramAvailable(const std::string& program)
{
    int code = -1;
    return RunUnixCommand("command -v " + program, 10000, &code) && code == 0;
}
