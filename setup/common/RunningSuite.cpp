#include "setup/common/RunningSuite.h"

#include "common/Util.h"
#include "setup/common/SetupBrand.h"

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
