#include "settings/pages/MKeyFunctionItems.h"

#include "common/JsonRead.h"
#include "common/Util.h"

#include <json/json.h>

std::vector<MKeyFunctionItem> BuildMKeyFunctionItems(const MKeyConfig& config)
{
    std::vector<MKeyFunctionItem> items;
    const long groupCount = static_cast<long>(config.groups.size());
    for (long i = 0; i < groupCount; ++i) {
        KeyMap group;
        if (!config.CopyGroup(i, group))
            continue;
        const long keyCount = static_cast<long>(group.size());
        for (long j = 0; j < keyCount; ++j) {
            KeyAction action;
            if (!group.GetKey(j, action))
                continue;
            MKeyFunctionItem item;
            item.group = static_cast<int>(i);
            item.gesture = static_cast<int>(j);
            const std::wstring function = GetGestureName(config.keyType, item.gesture) + L" " + action.GetDisplayText();
            item.text = groupCount == 1 ? function : std::to_wstring(i) + L" " + function;
            item.userData = MakeMKeyItemUserData(item.gesture, item.group);
            items.push_back(std::move(item));
        }
    }
    return items;
}

std::wstring MakeMKeyItemUserData(int gesture, int group)
{
    Json::Value data;
    data["EKIndex"] = gesture;
    data["FuncIndex"] = group;
    return Utf8ToWide(Json::StyledWriter().write(data));
}

bool ParseMKeyItemUserData(const std::wstring& userData, int& gesture, int& group)
{
    Json::Value data;
    if (!Json::Reader().parse(WideToUtf8(userData), data, false) || !data.isObject())
        return false;
    const Json::Value& ek = JsonMember(data, "EKIndex");
    const Json::Value& func = JsonMember(data, "FuncIndex");
    if (!ek.isIntegral() || !func.isIntegral())
        return false;
    gesture = JsonAsInt(ek);
    group = JsonAsInt(func);
    return true;
}

int FirstItemOfGroup(const std::vector<std::wstring>& itemUserData, int group)
{
    for (size_t i = 0; i < itemUserData.size(); ++i) {
        int gesture = 0;
        int itemGroup = 0;
        if (ParseMKeyItemUserData(itemUserData[i], gesture, itemGroup) && itemGroup == group)
            return static_cast<int>(i);
    }
    return -1;
}

int FirstItemOfGroup(const std::vector<MKeyFunctionItem>& items, int group)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].group == group)
            return static_cast<int>(i);
    return -1;
}

std::vector<std::wstring> MKeyGroupRowTexts(const MKeyConfig& config)
{
    std::vector<std::wstring> rows;
    const long groupCount = static_cast<long>(config.groups.size());
    for (long i = 0; i < groupCount; ++i) {
        std::wstring row;
        KeyMap group;
        if (config.CopyGroup(i, group)) {
            const long keyCount = static_cast<long>(group.size());
            for (long j = 0; j < keyCount; ++j) {
                KeyAction action;
                group.GetKey(j, action);
                if (j > 0)
                    row += L"/";
                row += action.GetDisplayText();
            }
        }
        rows.push_back(row);
    }
    return rows;
}
