// peer_self_delete: stands in for the uninstaller's private copy at its end. A test copies it
// as "Uninstall.exe" into a private folder below a temporary folder; it ends the way the
// uninstaller ends (SetupUtil::DeleteSelf), which has the system's command interpreter
// delete it and its folder once its process has ended.
//
// Command line:
//   Uninstall.exe --temp FOLDER [--ready EVENT]
//     --temp FOLDER  the temporary folder its private folder lies in
//     --ready EVENT  named event set when the peer is up
//
// Exit code: 0 (2 on bad arguments).
#include "setup/uninstall/Relaunch.h"

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv)
{
    std::wstring temp, ready;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == L"--temp" && hasValue)
            temp = argv[++i];
        else if (a == L"--ready" && hasValue)
            ready = argv[++i];
        else
            return 2;
    }
    if (temp.empty())
        return 2;
    if (!ready.empty()) {
        HANDLE e = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
        if (e) {
            SetEvent(e);
            CloseHandle(e);
        }
    }
    SetupUtil::DeleteSelf(temp, false);
}
