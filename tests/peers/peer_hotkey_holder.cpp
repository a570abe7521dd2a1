// peer_hotkey_holder: another program that registers a system-wide hot key, for tests of
// what a conflict does and of whether a combination is free again.
//
// Command line:
//   peer_hotkey_holder.exe --modifiers N --key VK [--ready EVENT] [--wait EVENT] [--timeout MS]
//     --modifiers N   RegisterHotKey modifier flags (1 Alt, 2 Ctrl, 4 Shift, 8 Win)
//     --key VK        the virtual key
//     --ready EVENT   named event set once the hot key is registered
//     --wait EVENT    keep the hot key until this named event is set (or --timeout passes)
//     --timeout MS    longest hold with --wait (default 30000)
// Without --wait the peer unregisters and exits right after registering.
//
// Exit code: 0 when it registered the hot key, 3 when the system refused it (another
// program holds it), 2 on bad arguments.
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    std::wstring ready, waitName;
    UINT modifiers = 0, key = 0;
    DWORD timeout = 30000;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == L"--modifiers" && hasValue)
            modifiers = static_cast<UINT>(wcstoul(argv[++i], nullptr, 10));
        else if (a == L"--key" && hasValue)
            key = static_cast<UINT>(wcstoul(argv[++i], nullptr, 10));
        else if (a == L"--ready" && hasValue)
            ready = argv[++i];
        else if (a == L"--wait" && hasValue)
            waitName = argv[++i];
        else if (a == L"--timeout" && hasValue)
            timeout = static_cast<DWORD>(wcstoul(argv[++i], nullptr, 10));
        else
            return 2;
    }
    if (key == 0)
        return 2;

    // A hot key of the thread (no window): WM_HOTKEY would go to the thread's queue.
    if (!RegisterHotKey(nullptr, 1, modifiers, key))
        return 3;
    HANDLE waitEvent = waitName.empty() ? nullptr : CreateEventW(nullptr, TRUE, FALSE, waitName.c_str());
    if (!ready.empty()) {
        HANDLE e = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
        if (e) {
            SetEvent(e);
            CloseHandle(e);
        }
    }
    if (waitEvent) {
        WaitForSingleObject(waitEvent, timeout);
        CloseHandle(waitEvent);
    }
    UnregisterHotKey(nullptr, 1);
    return 0;
}
