#pragma once
// The update check: fetch the update description, read the running program's file
// version and decide what kind of update is due. Runs on a worker thread.
#include "settings/core/UpdateInfo.h"

#include "common/HttpClient.h"

#include <windows.h>

#include <functional>
#include <string>

// Where a check gets its inputs from.
struct UpdateCheckSources {
    // One GET: the body, or why there is none.
    std::function<HttpAnswer(const std::wstring& url)> httpGet;
    std::wstring descriptionUrl;
    std::wstring programPath;
};

// The program's own: HttpGetWithFallback (given up when `cancel` is set), the brand's
// "UpdateDescUrl", the running file.
UpdateCheckSources ProcessUpdateCheckSources(HANDLE cancel = nullptr);

// Fetches and parses the description; false when the request failed or the text is no
// valid description. Logs the address and the text received (or, when the request
// failed, why: the status or system error code of each path tried).
bool FetchUpdateInfo(const UpdateCheckSources& sources, UpdateInfoRecord& record);

// The whole check: None when the description cannot be had or the program file carries
// no version; currentVersion receives the running file's version text.
UpdateType CheckUpdate(const UpdateCheckSources& sources, UpdateInfoRecord& record, std::wstring& currentVersion);
