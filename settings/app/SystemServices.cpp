#include "settings/app/SystemServices.h"

#include "settings/app/StartupSupport.h"

#include "common/LogFile.h"
#include "common/Util.h"

#include <shellapi.h>

#include <cwctype>

bool IsWebAddress(const std::wstring& url)
{
    std::wstring head;
    for (wchar_t c : url) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    const size_t colon = url.find(L"://");
    if (colon == std::wstring::npos || colon + 3 >= url.size())
        return false;
    for (size_t i = 0; i < colon; ++i)
        head.push_back(static_cast<wchar_t>(std::towlower(url[i])));
    return head == L"http" || head == L"https";
}

bool ShellWebPageOpener::OpenWebPage(const std::wstring& url)
{
    if (!IsWebAddress(url)) {
        g_LogFile.WriteLine(L"Not a web address, not opened: " + url);
        return false;
    }
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool SystemSelfRelaunch::IsElevated()
{
    return IsUserAdmin();
}

bool SystemSelfRelaunch::StartElevatedCopy()
{
    return ShellExecuteRunAs(GetModulePath(), kRelaunchMarker, SW_SHOWNORMAL);
}

void SystemSelfRelaunch::EndProcessNow()
{
    ExitProcess(0);
}
