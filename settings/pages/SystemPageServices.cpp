#include "settings/pages/SystemPageServices.h"

#include "common/BrandConfig.h"
#include "common/Language.h"
#include "common/Util.h"

#include <commdlg.h>
#include <shellapi.h>

#include <vector>

namespace {

// "(*.ek)|*.ek||" in the common dialog's form.
const wchar_t kSettingsFileFilter[] = L"(*.ek)\0*.ek\0\0";

bool ChooseFile(HWND owner, bool save, std::wstring& path)
{
    std::vector<wchar_t> buffer(32768, L'\0');
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kSettingsFileFilter;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.Flags =
        OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    if (!chosen)
        return false;
    buffer.back() = L'\0';
    path = buffer.data();
    return true;
}

}  // namespace

bool WindowsSystemPageServices::IsUserAdmin()
{
    return ::IsUserAdmin();
}

bool WindowsSystemPageServices::ChooseExportPath(HWND owner, std::wstring& path)
{
    return ChooseFile(owner, true, path);
}

bool WindowsSystemPageServices::ChooseImportPath(HWND owner, std::wstring& path)
{
    return ChooseFile(owner, false, path);
}

void WindowsSystemPageServices::ShowMessage(HWND owner, const std::wstring& text)
{
    MessageBoxW(owner, text.c_str(), GetWndTitle().c_str(), MB_OK);
}

bool WindowsSystemPageServices::Open(const std::wstring& target, int showCommand)
{
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, showCommand);
    return reinterpret_cast<INT_PTR>(result) > 32;
}
