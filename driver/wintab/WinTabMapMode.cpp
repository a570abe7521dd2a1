#include "driver/wintab/WinTabMapMode.h"

#include "driver/wintab/WinTabFeed.h"

#include "common/JsonRead.h"
#include "common/Util.h"

#include <json/json.h>

#include <algorithm>
#include <cwctype>
#include <mutex>

namespace {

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

void WinTabMapModes::Load(const std::wstring& path)
{
    std::lock_guard<std::mutex> guard(lock_);
    monitor_.clear();
    dpi_.clear();
    Json::Value root;
    if (!LoadJsonFile(path, root, 1) || root.isNull() || !root.isObject())
        return;
    FillSet(JsonMember(root, "PtInCurDisplayMonExtrSize"), monitor_);
    FillSet(JsonMember(root, "VPtAndPrimaryScreenDPI"), dpi_);
}

std::vector<std::wstring> WinTabMapModes::Names(WinTabMapMode mode)
{
    std::lock_guard<std::mutex> guard(lock_);
    switch (mode) {
    case WinTabMapMode::Monitor: return monitor_;
    case WinTabMapMode::Dpi: return dpi_;
    default: return std::vector<std::wstring>();
    }
}

WinTabMapMode WinTabMapModes::Match(const std::wstring& text)
{
    const std::wstring lower = Lower(text);
    std::lock_guard<std::mutex> guard(lock_);
    if (BeginsWithAny(lower, monitor_))
        return WinTabMapMode::Monitor;
    if (BeginsWithAny(lower, dpi_))
        return WinTabMapMode::Dpi;
    return WinTabMapMode::Desktop;
}

WinTabMapMode WinTabMapModes::ForWindow(HWND window, const std::wstring& appPath, DWORD pid, WinTabFeed& feed)
{
    wchar_t title[1024] = {};
    if (window && IsWindow(window))
        GetWindowTextW(window, title, 1024);
    std::wstring text = TrimWhiteSpace(title);
    if (text.empty() || Lower(text) == L"opencanvas") {
        std::wstring name = GetFileNameOfPath(appPath);
        const size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos)
            name.erase(dot);
        text = name;
    }
    feed.SendText(pid, L"WindowText=" + text);
    return Match(text);
}
