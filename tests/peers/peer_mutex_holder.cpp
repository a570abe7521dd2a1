// peer_mutex_holder: owns a named mutex and exits without releasing it, so that the mutex
// becomes abandoned.
//
// Command line:
//   peer_mutex_holder.exe --mutex NAME [--ready EVENT] [--wait EVENT] [--timeout MS]
//     --mutex NAME    the mutex to create (or open) and own
//     --ready EVENT   named event set once the mutex is owned
//     --wait EVENT    keep owning until this named event is set (or --timeout passes)
//     --timeout MS    longest hold with --wait, and longest wait for the mutex (default 30000)
// Without --wait the peer exits right after signalling ready.
//
// Exit code: 0 when it owned the mutex, 3 when it could not own it in time, 2 on bad arguments.
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    std::wstring name, ready, waitName;
    DWORD timeout = 30000;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == L"--mutex" && hasValue)
            name = argv[++i];
        else if (a == L"--ready" && hasValue)
            ready = argv[++i];
        else if (a == L"--wait" && hasValue)
            waitName = argv[++i];
        else if (a == L"--timeout" && hasValue)
            timeout = static_cast<DWORD>(wcstoul(argv[++i], nullptr, 10));
        else
            return 2;
    }
    if (name.empty())
        return 2;

    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    if (!mutex)
        return 3;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        DWORD w = WaitForSingleObject(mutex, timeout);
        if (w != WAIT_OBJECT_0 && w != WAIT_ABANDONED)
            return 3;
    }
    HANDLE waitEvent = waitName.empty() ? nullptr : CreateEventW(nullptr, TRUE, FALSE, waitName.c_str());
    if (!ready.empty()) {
        HANDLE e = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
        if (e) {
            SetEvent(e);
            CloseHandle(e);
        }
    }
    if (waitEvent)
        WaitForSingleObject(waitEvent, timeout);
    // Leave without ReleaseMutex: the system marks the mutex abandoned.
    ExitProcess(0);
}
