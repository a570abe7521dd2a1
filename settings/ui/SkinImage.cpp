#include "settings/ui/SkinImage.h"

#include "uikit/UIManager.h"

std::wstring SkinPicture(const std::wstring& name)
{
    return uikit::CPaintManagerUI::GetResourcePath() + name;
}

std::wstring SkinImage(const std::wstring& format, const std::wstring& name)
{
    std::wstring text = format;
    size_t at = text.find(L"%s");
    if (at != std::wstring::npos)
        text.replace(at, 2, SkinPicture(name));
    return text;
}
