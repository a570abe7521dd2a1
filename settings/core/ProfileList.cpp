#include "settings/core/ProfileList.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/DriverProtocol.h"
#include "settings/core/PageController.h"

#include "common/CmdMsg.h"
#include "common/KeySettingsFile.h"
#include "common/Util.h"

std::wstring AppDisplayName(const std::wstring& path)
{
    std::wstring name = GetFileNameOfPath(path);
    const std::wstring exe = L".exe";
    for (size_t at = name.find(exe); at != std::wstring::npos; at = name.find(exe, at))
        name.erase(at, exe.size());
    return name;
}

ProfileListModel BuildProfileList()
{
    ProfileListModel list;
    list.rows.push_back({ProfileRowKind::AllPrograms, kAllProgramsText, kAllProgramsText});
    const std::wstring current = GetCurrentAppPath(GetCurrentAppIndex());
    const std::vector<std::wstring> paths = ListCurrentAppPaths();
    int matched = -1;
    for (size_t i = 0; i < paths.size(); ++i) {
        list.rows.push_back({ProfileRowKind::Application, paths[i], AppDisplayName(paths[i])});
        if (!current.empty() && paths[i] == current)
            matched = static_cast<int>(i);
    }
    if (paths.size() < kMaxProfileApps)
        list.rows.push_back({ProfileRowKind::AddApplication, std::wstring(), std::wstring()});
    list.selected = matched + 1;
    return list;
}

void SelectProfileRow(const ProfileListModel& list, int row)
{
    if (row < 0 || row >= static_cast<int>(list.rows.size()))
        return;
    const ProfileRow& chosen = list.rows[static_cast<size_t>(row)];
    SetCurrentAppIndex(chosen.kind == ProfileRowKind::Application ? FindCurrentAppIndex(chosen.userData) : -1);
    PostCmdMsg(BusEvent::kConfigIndexChanged, Json::Value());
}

int FindProfileRow(const ProfileListModel& list, const std::wstring& path)
{
    for (size_t i = 0; i < list.rows.size(); ++i) {
        if (list.rows[i].kind == ProfileRowKind::Application && AppPathMatches(list.rows[i].userData, path))
            return static_cast<int>(i);
    }
    return -1;
}

bool AddProfileForApp(const std::wstring& path)
{
    if (path.empty() || !IsFile(path))
        return false;
    if (AddCurrentApp(path) < 0)
        return false;
    Json::Value event(Json::objectValue);
    event["app"] = WideToUtf8(path);
    PostCmdMsg(BusEvent::kAddOneNewApp, event);
    return true;
}

void DeleteProfile(const std::wstring& path)
{
    const std::wstring selected = GetCurrentAppPath(GetCurrentAppIndex());
    RemoveCurrentApp(path);
    if (selected.empty() || AppPathMatches(selected, path))
        SetCurrentAppIndex(-1);
    else
        SetCurrentAppIndex(FindCurrentAppIndex(selected));
    PostCmdMsg(BusEvent::kConfigIndexChanged, Json::Value());
    SendCommandForCurrentDevice(static_cast<int>(DriverCmd::CmdReloadSettings));
}

bool ProfileIconIsAllPrograms(const std::wstring& userData)
{
    return FindCurrentAppIndex(userData) == -1;
}
