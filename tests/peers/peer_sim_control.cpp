// peer_sim_control: sends one command to the control window of a running PenCoreSim (the
// driver's test build), for scripts that drive a simulated tablet from outside, such as
// scripts/run.sh plugging a tablet in for the demonstration.
//
// Command line:
//   peer_sim_control.exe [--folder DIR] [--wait MS] <cmd> [name=value ...]
//     --folder DIR  only a PenCoreSim running as DIR\PenCore.exe (default: any)
//     --wait MS     wait up to MS milliseconds for the control window (default 10000)
//     <cmd>         the command ("add", "plug", "unplug", ...; see tests/pencoresim/SimControl.h)
//     name=value    members of the command: true/false are booleans, whole numbers are
//                   integers, anything else is text
//   e.g. peer_sim_control.exe add id=A customerCode=NVX rdCode=P106 plugged=true notify=true
//
// Exit code: 0 when the command was carried out, 1 when it was refused or no control window
// was found, 2 on bad arguments.
#include "pencoresim/SimControl.h"

#include "common/Util.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <string>

namespace {

bool IsWholeNumber(const std::wstring& text)
{
    if (text.empty() || text.size() > 9)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (!std::iswdigit(text[i]) && !(i == 0 && text[i] == L'-' && text.size() > 1))
            return false;
    return true;
}

HWND FindControlWindow(const std::wstring& folder)
{
    const std::wstring wanted = folder.empty() ? std::wstring() : folder + L"\\PenCore.exe";
    for (HWND w : ListMessageOnlyWindows()) {
        if (reinterpret_cast<INT_PTR>(GetPropW(w, kSimControlProp)) != kSimControlMarker)
            continue;
        if (wanted.empty())
            return w;
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (_wcsicmp(GetProcessImagePath(pid).c_str(), wanted.c_str()) == 0)
            return w;
    }
    return nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::wstring folder;
    DWORD wait = 10000;
    Json::Value command(Json::objectValue);
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == L"--folder" && hasValue) {
            folder = argv[++i];
        } else if (a == L"--wait" && hasValue) {
            wait = static_cast<DWORD>(wcstoul(argv[++i], nullptr, 10));
        } else if (!command.isMember("cmd")) {
            command["cmd"] = WideToUtf8(a);
        } else {
            const size_t eq = a.find(L'=');
            if (eq == std::wstring::npos || eq == 0)
                return 2;
            const std::string name = WideToUtf8(a.substr(0, eq));
            const std::wstring value = a.substr(eq + 1);
            if (value == L"true" || value == L"false")
                command[name] = value == L"true";
            else if (IsWholeNumber(value))
                command[name] = static_cast<int>(wcstol(value.c_str(), nullptr, 10));
            else
                command[name] = WideToUtf8(value);
        }
    }
    if (!command.isMember("cmd"))
        return 2;

    const DWORD start = GetTickCount();
    HWND control = FindControlWindow(folder);
    while (!control && GetTickCount() - start < wait) {
        Sleep(50);
        control = FindControlWindow(folder);
    }
    if (!control)
        return 1;
    const std::string text = Json::FastWriter().write(command);
    COPYDATASTRUCT data = {};
    data.dwData = kSimControlCode;
    data.cbData = static_cast<DWORD>(text.size());
    data.lpData = const_cast<char*>(text.data());
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(control, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 15000, &result))
        return 1;
    return result == 1 ? 0 : 1;
}
