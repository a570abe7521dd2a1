#include "common/KeyAction.h"

#include "common/JsonRead.h"
#include "common/Language.h"
#include "common/Util.h"
#include "common/VirtualKeys.h"

#include <cstdio>

namespace {

const wchar_t* const kUndefinedText = L"未定义";

void RemoveAll(std::wstring& text, const std::wstring& what)
{
    if (what.empty())
        return;
    size_t pos = 0;
    while ((pos = text.find(what, pos)) != std::wstring::npos)
        text.erase(pos, what.size());
}

std::wstring TrimSemicolons(const std::wstring& text)
{
    size_t first = text.find_first_not_of(L';');
    if (first == std::wstring::npos)
        return std::wstring();
    size_t last = text.find_last_not_of(L';');
    return text.substr(first, last - first + 1);
}

const wchar_t* ShowText(int showFunction)
{
    switch (showFunction) {
    case ShowFuncKeyValueView: return L"显示键值视图";
    case ShowFuncSettingsWindow: return L"显示驱动界面";
    case ShowFuncKeyFunctions: return L"显示硬快捷键功能";
    default: return nullptr;
    }
}

const wchar_t* MouseText(int mouseFunction)
{
    static const wchar_t* const texts[] = {L"鼠标左键", L"鼠标中键", L"鼠标右键",
                                           L"向前滚轮", L"向后滚轮", L"左键双击"};
    if (mouseFunction < 0 || mouseFunction >= 6)
        return nullptr;
    return texts[mouseFunction];
}

const wchar_t* SwitchText(int switchFunction)
{
    switch (switchFunction) {
    case SwitchFuncScreen: return L"切换屏幕";
    case SwitchFuncBrush: return L"切换笔刷";
    default: return nullptr;
    }
}

const wchar_t* MediaText(int mediaFunction)
{
    static const wchar_t* const texts[] = {L"静音", L"音量增大", L"音量减小", L"上一首", L"暂停/播放", L"下一首"};
    if (mediaFunction < 0 || mediaFunction >= 6)
        return nullptr;
    return texts[mediaFunction];
}

void AppendTranslated(std::wstring& out, const wchar_t* source)
{
    if (source != nullptr)
        out += Translate(source);
}

// The display text for a record whose custom name is already trimmed.
std::wstring BuildDisplayText(const KeyAction& a, const std::wstring& trimmedName)
{
    if (a.flags & KeyFuncNextGroup)
        return std::wstring();

    std::wstring text;
    if (a.flags & KeyFuncShow) {
        AppendTranslated(text, ShowText(a.showFunction));
        text += L';';
    }
    if (a.flags & KeyFuncCombination) {
        std::wstring combo = a.GetComboText();
        RemoveAll(combo, L" ");
        text += combo;
        text += L';';
    }
    if (a.flags & KeyFuncMouse) {
        AppendTranslated(text, MouseText(a.mouseFunction));
        text += L';';
    }
    if (a.flags & KeyFuncSwitch) {
        AppendTranslated(text, SwitchText(a.switchFunction));
        text += L';';
    }
    if (a.flags & KeyFuncOpenFile) {
        text += GetFileTitleOfPath(a.programPath);
    }
    if (a.flags & KeyFuncMedia) {
        AppendTranslated(text, MediaText(a.mediaFunction));
        text += L';';
    }

    text = TrimSemicolons(text);
    if (text.empty())
        text = Translate(kUndefinedText);
    if (!trimmedName.empty())
        text = L"(" + trimmedName + L")" + text;
    return text;
}

std::string FormatName(const char* prefix, long n)
{
    char buffer[48];
    std::snprintf(buffer, sizeof(buffer), "%s%ld", prefix, n);
    return buffer;
}

}  // namespace

// ---- KeyAction ------------------------------------------------------------------------

std::wstring KeyAction::GetComboText() const
{
    std::wstring text;
    if (modifiers & KeyModCtrl)
        text += L"Ctrl+";
    if (modifiers & KeyModShift)
        text += L"Shift+";
    if (modifiers & KeyModAlt)
        text += L"Alt+";
    if (modifiers & KeyModWin)
        text += L"Win+";
    for (uint8_t code : keys) {
        if (!IsCapturableKey(code))
            continue;
        text += GetVirtualKeyName(code).GetName();
        text += L' ';
    }
    RemoveAll(text, L"Numpad");
    return text;
}

std::wstring KeyAction::GetDisplayText()
{
    customName = TrimWhiteSpace(customName);
    return BuildDisplayText(*this, customName);
}

std::wstring KeyAction::GetDisplayText() const
{
    return BuildDisplayText(*this, TrimWhiteSpace(customName));
}

bool KeyAction::operator==(const KeyAction& o) const
{
    return flags == o.flags && mouseFunction == o.mouseFunction && switchFunction == o.switchFunction &&
           mediaFunction == o.mediaFunction && showFunction == o.showFunction && mekIndex == o.mekIndex &&
           modifiers == o.modifiers && keys == o.keys && programPath == o.programPath && customName == o.customName;
}

bool ReadKeyAction(const Json::Value& json, KeyAction& out)
{
    out.keys.clear();
    out.programPath.clear();
    out.customName.clear();

    out.flags = JsonUInt(json, "EKFunc", 0);
    out.mekIndex = JsonInt(json, "mekIndex", 0);
    out.modifiers = static_cast<uint16_t>(JsonUInt(json, "CombKeyMask", 0) & 0xFFFFu);
    if (const std::optional<uint64_t> keyValue = JsonToUInt64(JsonMember(json, "KeyValue")))
        out.keys.push_back(static_cast<uint8_t>(*keyValue & 0xFFu));
    out.mouseFunction = JsonInt(json, "MouseKeyFun", 0);
    out.switchFunction = JsonInt(json, "SwitchFun", 0);
    out.mediaFunction = JsonInt(json, "Multimedia", 0);
    out.showFunction = JsonInt(json, "ShowFunc", 0);
    out.programPath = Utf8ToWide(JsonString(json, "AppPath"));
    out.customName = Utf8ToWide(JsonString(json, "CustomName"));
    return true;
}

Json::Value WriteKeyAction(const KeyAction& a)
{
    Json::Value json(Json::objectValue);
    json["AppPath"] = WideToUtf8(a.programPath);
    json["CombKeyMask"] = static_cast<int>(a.modifiers);
    json["CustomName"] = WideToUtf8(a.customName);
    json["EKFunc"] = Json::Value(static_cast<Json::UInt>(a.flags));
    json["KeyValue"] = a.keys.empty() ? 0 : static_cast<int>(a.keys.front());
    json["MouseKeyFun"] = a.mouseFunction;
    json["Multimedia"] = a.mediaFunction;
    json["ShowFunc"] = a.showFunction;
    json["SwitchFun"] = a.switchFunction;
    json["mekIndex"] = a.mekIndex;
    return json;
}

// ---- KeyMap ------------------------------------------------------------------------------

std::string KeyMap::KeyName(long n)
{
    return FormatName("key", n);
}

bool KeyMap::GetKey(long n, KeyAction& out) const
{
    auto found = find(KeyName(n));
    if (found == end())
        return false;
    out = found->second;
    return true;
}

bool KeyMap::SetKey(long n, const KeyAction& action)
{
    auto found = find(KeyName(n));
    if (found == end())
        return false;
    found->second = action;
    return true;
}

std::wstring KeyMap::GetFirstKeyText() const
{
    auto found = find("key0");
    if (found == end())
        return Translate(kUndefinedText);
    return found->second.GetDisplayText();
}

// ---- MKeyConfig ------------------------------------------------------------------------------

std::string MKeyConfig::GroupName(long n)
{
    return FormatName("group", n);
}

std::string MKeyConfig::MKeyName(long n)
{
    return FormatName("MKey", n);
}

const KeyMap* MKeyConfig::GetGroup(long n) const
{
    auto found = groups.find(GroupName(n));
    return found == groups.end() ? nullptr : &found->second;
}

KeyMap* MKeyConfig::GetGroup(long n)
{
    auto found = groups.find(GroupName(n));
    return found == groups.end() ? nullptr : &found->second;
}

bool MKeyConfig::CopyGroup(long n, KeyMap& out) const
{
    const KeyMap* group = GetGroup(n);
    if (group == nullptr)
        return false;
    out = *group;
    return true;
}

bool MKeyConfig::GetKey(long group, long key, KeyAction& out) const
{
    const KeyMap* map = GetGroup(group);
    return map != nullptr && map->GetKey(key, out);
}

std::wstring MKeyConfig::GetGroupText() const
{
    const KeyMap* group = GetGroup(currentGroup);
    if (group == nullptr)
        return std::wstring();
    return group->GetFirstKeyText();
}

// ---- gestures --------------------------------------------------------------------------------

std::wstring GetGestureName(uint32_t keyType, int index)
{
    static const wchar_t* const slide[] = {L"上划", L"下划"};
    static const wchar_t* const turn[] = {L"左旋", L"右旋"};
    static const wchar_t* const touch[] = {
        L"单指单击",   L"双指单击",       L"双指左划",       L"双指右划", L"双指上划", L"双指下划", L"双指向外划",
        L"双指向内划", L"双指顺时针旋转", L"双指逆时针旋转", L"三指左划", L"三指右划", L"四指单击"};

    const wchar_t* const* names = nullptr;
    int count = 0;
    switch (keyType) {
    case 1:
        names = slide;
        count = 2;
        break;
    case 2:
    case 4:
        names = turn;
        count = 2;
        break;
    case 32:
        names = touch;
        count = 13;
        break;
    default: return std::wstring();
    }
    if (index < 0 || index >= count)
        return std::wstring();
    return Translate(names[index]);
}
