#include "settings/pages/MKeyFunctionList.h"

#include "settings/core/BusEvents.h"

#include "common/CmdMsg.h"
#include "uikit/UILabel.h"

using namespace uikit;

void FillMKeyFunctionList(CComboUI* list, const MKeyConfig& config)
{
    if (!list)
        return;
    list->RemoveAll();
    const std::vector<MKeyFunctionItem> items = BuildMKeyFunctionItems(config);
    for (const MKeyFunctionItem& item : items) {
        auto* element = new CListContainerElementUI;
        element->SetFixedHeight(25);
        element->SetText_NoHook(item.text);
        element->SetUserData(item.userData);
        auto* label = new CLabelUI;
        label->SetText_NoHook(item.text);
        label->SetTextColor(0xFF000000);
        label->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        label->SetTextPadding(MakeRect(10, 0, 0, 0));
        label->OnEvent += [](TEventUI& event) {
            if (event.Type == UiEvent::ButtonUp)
                PostCmdMsg(BusEvent::kMKeyItemClick, Json::Value(0));
            return true;
        };
        element->Add(label);
        list->Add(element);
    }
    const int first = FirstItemOfGroup(items, config.currentGroup);
    if (first >= 0)
        list->SelectItem(first, false, false);
}

void SelectMKeyFunctionGroup(CComboUI* list, int group)
{
    if (!list)
        return;
    std::vector<std::wstring> data;
    for (int i = 0; i < list->GetCount(); ++i)
        data.push_back(list->GetItemAt(i)->GetUserData());
    const int first = FirstItemOfGroup(data, group);
    if (first >= 0)
        list->SelectItem(first, false, false);
}

bool GetSelectedMKeyFunction(CComboUI* list, int& group, int& gesture)
{
    if (!list)
        return false;
    const int selected = list->GetCurSel();
    if (selected < 0 || selected >= list->GetCount())
        return false;
    return ParseMKeyItemUserData(list->GetItemAt(selected)->GetUserData(), gesture, group);
}

void StoreMKeyFunction(DeviceKeySettings& settings, const std::wstring& keyName, int group, int gesture,
                       const KeyAction& action)
{
    MKeyConfig config;
    if (!settings.GetMKey(keyName, config))
        return;
    if (KeyMap* map = config.GetGroup(group))
        map->SetKey(gesture, action);
    settings.SetMKey(keyName, config);
}
