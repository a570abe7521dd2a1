#include "setup/common/ui/SetupApp.h"

#include "common/Util.h"
#include "setup/common/SetupBrand.h"
#include "setup/common/SetupLanguage.h"

#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>

namespace SetupUI {

GdiplusSession::GdiplusSession()
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
}

GdiplusSession::~GdiplusSession()
{
    if (token_)
        Gdiplus::GdiplusShutdown(token_);
}

void InitCommonControlsForSetup()
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
}

bool LoadBrandAndLanguage(HMODULE module, int brandId, int tableId, SetupUtil::SetupBrand& brand,
                          SetupUtil::SetupLanguage& language)
{
    SetupUtil::LoadSetupBrandConfig(module, brandId, brand);
    language.InitLanguage(module, tableId, GetModuleDir(), GetUserDefaultUILanguage());
    if (brand.HasUsableNames())
        return true;
    MessageBoxW(nullptr, language.Translate(L"程序文件已损坏，无法继续。").c_str(), L"", MB_OK | MB_ICONERROR);
    return false;
}

bool SetupProgramParts::Load(HMODULE module, int brandId, int tableId)
{
    if (!LoadBrandAndLanguage(module, brandId, tableId, brand, language))
        return false;
    places = SetupUtil::QuerySystemPlaces();
    registry = SetupUtil::SetupRegistry::ForThisProcess();
    context = std::make_unique<SetupUtil::SetupContext>(SetupUtil::SetupContext{brand, registry, places, files});
    return true;
}

}  // namespace SetupUI
