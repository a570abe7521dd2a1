#include "settings/core/UpdateCheck.h"

#include "common/BrandConfig.h"
#include "common/HttpClient.h"
#include "common/LogFile.h"
#include "common/Util.h"

UpdateCheckSources ProcessUpdateCheckSources(HANDLE cancel)
{
    UpdateCheckSources sources;
    sources.httpGet = [cancel](const std::wstring& url) { return HttpGetWithFallback(url, cancel); };
    sources.descriptionUrl = GetUpdateDescUrl();
    sources.programPath = GetModulePath();
    return sources;
}

bool FetchUpdateInfo(const UpdateCheckSources& sources, UpdateInfoRecord& record)
{
    g_LogFile.WriteLine(L"获取最新版本信息:" + sources.descriptionUrl);
    const HttpAnswer answer = sources.httpGet ? sources.httpGet(sources.descriptionUrl) : HttpAnswer();
    if (!answer.ok) {
        g_LogFile.WriteLine(L"获取最新版本信息Json:" + answer.failure);
        return false;
    }
    const std::wstring text = Utf8ToWide(answer.body);
    g_LogFile.WriteLine(L"获取最新版本信息Json:" + text);
    if (text.empty())
        return false;
    return ParseUpdateInfo(text, record);
}

UpdateType CheckUpdate(const UpdateCheckSources& sources, UpdateInfoRecord& record, std::wstring& currentVersion)
{
    currentVersion.clear();
    if (!FetchUpdateInfo(sources, record))
        return UpdateType::None;

    g_LogFile.WriteLine(L"获取当前版本：" + sources.programPath);
    DWORD ignored = 0;
    if (GetFileVersionInfoSizeW(sources.programPath.c_str(), &ignored) == 0) {
        wchar_t line[64];
        swprintf(line, 64, L"GetFileVersionInfoSize失败：%ld", static_cast<long>(GetLastError()));
        g_LogFile.WriteLine(line);
    } else {
        currentVersion = GetFileVersionString(sources.programPath, true);
    }
    g_LogFile.WriteLine(L"当前版本：" + currentVersion);

    const UpdateType type = CompareUpdateVersions(currentVersion, record.version, record.lowestVersion);
    g_LogFile.WriteLine(L"更新类型：" + std::to_wstring(static_cast<int>(type)));
    return type;
}
