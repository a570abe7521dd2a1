#include "settings/core/DriverHost.h"

#include "common/PenCoreWnd.h"
#include "common/Util.h"

#include <utility>
#include <vector>

namespace {

bool IsDriverWindow(HWND window)
{
    return window && IsWindow(window) &&
           reinterpret_cast<INT_PTR>(GetPropW(window, kPenCoreWndProp)) == kPenCoreMarkerValue;
}

}  // namespace

SystemDriverHost::SystemDriverHost(std::function<HWND()> search) : search_(std::move(search))
{
    if (!search_)
        search_ = [] { return FindWindowByProp(kPenCoreWndProp, kPenCoreMarkerValue); };
}

HWND SystemDriverHost::FindDriverWindow()
{
    HWND kept = kept_.load();
    if (IsDriverWindow(kept))
        return kept;
    HWND found = search_();
    kept_ = found;
    return found;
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
