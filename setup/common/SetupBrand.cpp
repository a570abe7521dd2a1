#include "setup/common/SetupBrand.h"

#include "common/Util.h"
#include "setup/common/SetupFiles.h"

namespace SetupUtil {

bool SetupBrand::LoadText(const char* utf8Json)
{
    Json::Value doc;
    if (!ParseJsonText(utf8Json, doc, 1))
        return false;
    doc_ = std::move(doc);
    return true;
}

bool LoadEmbeddedOrFileJson(HMODULE module, int resourceId, const std::wstring& fallbackFile, Json::Value& out)
{
    ResourceBytes resource;
    Json::Value doc;
    if (!(LoadResourceToBuffer(module, resourceId, kJsonResourceType, resource) &&
          ParseJsonText(resource.Text(), doc, 1)) &&
        !LoadJsonFile(fallbackFile, doc, 1))
        return false;
    out = std::move(doc);
    return true;
}

bool SetupBrand::Load(HMODULE module, int resourceId, const std::wstring& programFolder)
{
    return LoadEmbeddedOrFileJson(module, resourceId, programFolder + L"\\ProjectController.json", doc_);
}

std::wstring SetupBrand::Member(const char* name) const
{
    if (!doc_.isObject())
        return std::wstring();
    const Json::Value& v = doc_[name];
    return v.isString() ? Utf8ToWide(v.asString()) : std::wstring();
}

bool SetupBrand::HasUsableNames() const
{
    return IsSinglePathComponent(GetProjectName()) && IsSinglePathComponent(GetDisplayName());
}

bool LoadSetupBrandConfig(HMODULE module, int resourceId, SetupBrand& brand)
{
    return brand.Load(module, resourceId, GetModuleDir());
}

bool IsSinglePathComponent(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (wchar_t c : name) {
        if (c < 32 || wcschr(L"\\/:*?\"<>|", c))
            return false;
    }
    return true;
}

}  // namespace SetupUtil
