#include "driver/wintab/WinTabMapMode.h"

#include "driver/wintab/WinTabContext.h"
#include "driver/wintab/WinTabFeed.h"

#include "common/JsonRead.h"
#include "common/Util.h"

#include <json/json.h>

#include <algorithm>
#include <cwctype>
#include <mutex>

namespace {

struct MapModeLists {
    std::mutex lock;
    std::vector<std::wstring> monitor;  // mode 1
    std::vector<std::wstring> dpi;      // mode 2
};

MapModeLists& Lists()
{
    static MapModeLists* lists = new MapModeLists;
    return *lists;
}

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(towlower(c)); });
    return text;
}

// An ordered set of names from a JSON array of strings (other elements are skipped).
void FillSet(const Json::Value& member, std::vector<std::wstring>& out)
{
    out.clear();
    if (!member.isArray())
        return;
    for (Json::ArrayIndex i = 0; i < member.size(); ++i) {
        const Json::Value& e = JsonElement(member, i);
        if (!e.isString())
            continue;
        std::wstring name = TrimWhiteSpace(Utf8ToWide(JsonAsString(e)));
        if (std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
    }
    std::sort(out.begin(), out.end());
}

bool BeginsWithAny(const std::wstring& lowerText, const std::vector<std::wstring>& names)
{
    for (const std::wstring& name : names) {
        const std::wstring lowerName = Lower(name);
        if (lowerText.compare(0, lowerName.size(), lowerName) == 0)
            return true;
    }
    return false;
}

}  // namespace

void LoadWintabMapModeFile(const std::wstring& path)
{
    MapModeLists& lists = Lists();
    std::lock_guard<std::mutex> guard(lists.lock);
    lists.monitor.clear();
    lists.dpi.clear();
    Json::Value root;
    if (!LoadJsonFile(path, root, 1) || root.isNull() || !root.isObject())
        return;
    FillSet(JsonMember(root, "PtInCurDisplayMonExtrSize"), lists.monitor);
    FillSet(JsonMember(root, "VPtAndPrimaryScreenDPI"), lists.dpi);
}

void LoadWintabMapMode()
{
    LoadWintabMapModeFile(GetModuleDir() + L"\\" + kWintabMapModeFile);
}

std::vector<std::wstring> WintabMapModeNames(int mode)
{
    MapModeLists& lists = Lists();
    std::lock_guard<std::mutex> guard(lists.lock);
    return mode == 1 ? lists.monitor : (mode == 2 ? lists.dpi : std::vector<std::wstring>());
}

int MatchWintabMapMode(const std::wstring& text)
{
    const std::wstring lower = Lower(text);
    MapModeLists& lists = Lists();
    std::lock_guard<std::mutex> guard(lists.lock);
    if (BeginsWithAny(lower, lists.monitor))
        return 1;
    if (BeginsWithAny(lower, lists.dpi))
        return 2;
    return 0;
}

int GetWindowMapMode(const WinTabContext& context, HWND window)
{
    wchar_t title[1024] = {};
    if (window && IsWindow(window))
        GetWindowTextW(window, title, 1024);
    std::wstring text = TrimWhiteSpace(title);
    if (text.empty() || Lower(text) == L"opencanvas") {
        std::wstring name = GetFileNameOfPath(context.appPath);
        const size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos)
            name.erase(dot);
        text = name;
    }
    SendFeedText(context.pid, L"WindowText=" + text);
    return MatchWintabMapMode(text);
}
