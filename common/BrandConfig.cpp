#include "common/BrandConfig.h"

#include "common/JsonRead.h"
#include "common/Language.h"
#include "common/Util.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

std::mutex g_brandLock;
Json::Value g_brand;  // the brand document, null until loaded

std::mutex g_dataDirLock;
std::wstring g_userDataDir;  // computed once

std::wstring BrandText(const char* member)
{
    std::lock_guard<std::mutex> hold(g_brandLock);
    return Utf8ToWide(JsonString(g_brand, member));
}

}  // namespace

bool LoadBrandConfigBytes(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return false;
    std::vector<char> text(size + 1, 0);
    std::memcpy(text.data(), data, size);
    Json::Value document;
    if (!ParseJsonText(text.data(), document, 0))
        return false;
    std::lock_guard<std::mutex> hold(g_brandLock);
    g_brand = document;
    return true;
}

bool LoadBrandConfigResource(HMODULE module)
{
    if (module == nullptr)
        module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(kBrandConfigResourceId), kBrandConfigResourceType);
    if (!found)
        return false;
    DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded || size == 0)
        return false;
    const void* bytes = LockResource(loaded);
    if (!bytes)
        return false;
    return LoadBrandConfigBytes(bytes, size);
}

bool LoadBrandConfigFromBytes(const void* embedded, size_t size, const std::wstring& fileFolder)
{
    if (LoadBrandConfigBytes(embedded, size))
        return true;
    Json::Value document;
    if (!LoadJsonFile(fileFolder + L"\\" + kBrandConfigFileName, document, 1))
        return false;
    std::lock_guard<std::mutex> hold(g_brandLock);
    g_brand = document;
    return true;
}

bool LoadBrandConfig(HMODULE module, const std::wstring& fileFolder)
{
    if (LoadBrandConfigResource(module))
        return true;
    return LoadBrandConfigFromBytes(nullptr, 0, fileFolder);
}

bool LoadBrandConfig()
{
    return LoadBrandConfig(nullptr, GetModuleDir());
}

Json::Value GetBrandConfig()
{
    std::lock_guard<std::mutex> hold(g_brandLock);
    return g_brand;
}

void SetBrandConfig(const Json::Value& document)
{
    std::lock_guard<std::mutex> hold(g_brandLock);
    g_brand = document;
}

std::wstring GetProjectName()
{
    return BrandText("ProjectName");
}
std::wstring GetUpdateDescUrl()
{
    return BrandText("UpdateDescUrl");
}
std::wstring GetWndTitle()
{
    return BrandText("WndTitle");
}
std::wstring GetCompanyName()
{
    return BrandText("CompanyName");
}
std::wstring GetDeclaration()
{
    return BrandText("Declaration");
}
std::wstring GetProblemFeedbackUrl()
{
    return BrandText("ProblemFeedbackUrl");
}
std::wstring GetLicenceUrl()
{
    return BrandText("LicenceUrl");
}
std::wstring GetAdUrl()
{
    return BrandText("AdUrl");
}

int GetWndMarkValue()
{
    std::lock_guard<std::mutex> hold(g_brandLock);
    return JsonInt(g_brand, "WndMarkValue");
}

std::wstring GetBrandName()
{
    std::wstring brand = BrandText("BrandName");
    if (brand.empty())
        brand = kDefaultBrandName;
    return TrimWhiteSpace(brand);
}

std::wstring GetWndMark()
{
    return GetBrandName() + kWndMarkSuffix;
}

std::wstring GetMallUrl(const std::wstring& currentLanguage)
{
    return BrandText(currentLanguage == L"CN" ? "MallUrl_CN" : "MallUrl");
}

std::wstring GetMallUrl()
{
    return GetMallUrl(GetCurrentLanguage());
}

std::wstring ComposeUserDataDir(const std::wstring& appDataDir, const std::wstring& documentsDir,
                                const std::wstring& programDir, const std::wstring& brandName)
{
    std::wstring base = appDataDir;
    if (base.empty())
        base = documentsDir;
    if (base.empty())
        base = programDir;
    return base + L"\\" + brandName + L"\\data";
}

std::wstring GetUserDataDir()
{
    std::lock_guard<std::mutex> hold(g_dataDirLock);
    if (!g_userDataDir.empty())
        return g_userDataDir;
    std::wstring appData;
    if (!GetAppDataDir(appData))
        appData.clear();
    std::wstring documents;
    if (appData.empty())
        documents = GetDocumentsDir();
    g_userDataDir = ComposeUserDataDir(appData, documents, GetModuleDir(), GetBrandName());
    return g_userDataDir;
}

void SetUserDataDir(const std::wstring& folder)
{
    std::lock_guard<std::mutex> hold(g_dataDirLock);
    g_userDataDir = folder;
}
