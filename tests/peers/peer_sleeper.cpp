// peer_sleeper: does nothing but wait, until it is ended or its time-out passes. Tests copy it
// to a file with a name of their own to test ending processes by name.
//
// Command line:
//   peer_sleeper.exe [--timeout MS] [--exit-code N] [--kill-name EXE] [--ready EVENT]
//     --timeout MS     exit after MS milliseconds (default 30000; 0 = at once)
//     --exit-code N    exit code after the time-out (default 0)
//     --kill-name EXE  first call KillProcessesByName(EXE) (ends every other process of that
//                      executable name with exit code 1981, never this one)
//     --ready EVENT    named event set when the peer is up (after --kill-name)
//
// Exit code: N (or 0) after the time-out, 2 on bad arguments.
#include "common/Util.h"

#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    DWORD timeout = 30000;
    int exitCode = 0;
    std::wstring ready, killName;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == L"--timeout" && hasValue)
            timeout = static_cast<DWORD>(wcstoul(argv[++i], nullptr, 10));
        else if (a == L"--exit-code" && hasValue)
            exitCode = static_cast<int>(wcstol(argv[++i], nullptr, 0));
        else if (a == L"--kill-name" && hasValue)
            killName = argv[++i];
        else if (a == L"--ready" && hasValue)
            ready = argv[++i];
        else
            return 2;
    }
    if (!killName.empty())
        KillProcessesByName(killName);
    if (!ready.empty()) {
        HANDLE e = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
        if (e) {
            SetEvent(e);
            CloseHandle(e);
        }
    }
    Sleep(timeout);
    return exitCode;
}
