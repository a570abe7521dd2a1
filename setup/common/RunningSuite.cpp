#include "setup/common/RunningSuite.h"

#include "common/Util.h"
#include "setup/common/ScopedHandles.h"
#include "setup/common/SetupBrand.h"
#include "setup/common/SetupFiles.h"

#include <vector>

namespace SetupUtil {

HWND FindMarkedTopLevelWindow(const std::wstring& propertyName)
{
    if (propertyName.empty())
        return nullptr;
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w && IsWindow(w); w = GetWindow(w, GW_HWNDNEXT)) {
        if (GetPropW(w, propertyName.c_str()) != nullptr)
            return w;
    }
    return nullptr;
}

bool WaitForFolderProgramsToEnd(const std::wstring& folder, std::initializer_list<const wchar_t*> exeNames,
                                DWORD timeoutMs)
{
    if (folder.empty())
        return true;
    const std::wstring longFolder = GetLongPath(folder);
    std::vector<UniqueHandle> running;
    for (const ProcessEntry& p : ListProcesses()) {
        bool named = false;
        for (const wchar_t* name : exeNames)
            named = named || _wcsicmp(p.exeName.c_str(), name) == 0;
        if (!named)
            continue;
        std::wstring program = GetProcessImagePath(p.pid);
        if (program.empty() || !(IsBelowFolder(program, folder) || IsBelowFolder(GetLongPath(program), longFolder)))
            continue;
        UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, p.pid));
        if (process)
            running.push_back(std::move(process));
    }
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    bool allEnded = true;
    for (UniqueHandle& process : running) {
        ULONGLONG now = GetTickCount64();
        DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        allEnded = WaitForSingleObject(process.Get(), left) == WAIT_OBJECT_0 && allEnded;
    }
    return allEnded;
}

void CloseRunningSuite(const SetupBrand& brand, DWORD waitMs)
{
    if (HWND running = FindMarkedTopLevelWindow(brand.GetWndMark())) {
        PostMessageW(running, WM_CLOSE, 0, 0);
        Sleep(waitMs);
    }
    if (!brand.GetProjectName().empty())
        KillProcessesByName(brand.GetProjectName() + L".exe");
    Sleep(waitMs);
}

}  // namespace SetupUtil
