#pragma once
// One key function (KeyAction), the key functions of a key group by "key%d" (KeyMap),
// one multi-function key with its function groups (MKeyConfig), and the names of the
// multi-function gestures.
//
// In "EKeySetting.dt" a key function is one JSON object with the members
//   "AppPath", "CombKeyMask", "CustomName", "EKFunc", "KeyValue", "MouseKeyFun",
//   "Multimedia", "ShowFunc", "SwitchFun", "mekIndex"
// (jsoncpp writes them in this sorted order). Other members ("ekType", ...) are ignored.
#include <json/json.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Bits of KeyAction::flags ("EKFunc"). Several may be set; the driver performs each.
enum : uint32_t {
    KeyFuncCombination = 0x01,      // press modifiers + keys
    KeyFuncMouse = 0x02,            // mouseFunction
    KeyFuncSwitch = 0x04,           // switchFunction
    KeyFuncOpenFile = 0x08,         // open programPath
    KeyFuncMedia = 0x10,            // mediaFunction
    KeyFuncShow = 0x20,             // showFunction
    KeyFuncNone = 0x40000000,       // the key does nothing; key views leave it out
    KeyFuncNextGroup = 0x80000000,  // next function group of a multi-function key (used alone)
};

// KeyAction::modifiers ("CombKeyMask").
enum : uint16_t {
    KeyModCtrl = 1,
    KeyModShift = 2,
    KeyModAlt = 4,
    KeyModWin = 8,
};

// mouseFunction ("MouseKeyFun")
enum {
    MouseFuncLeft = 0,
    MouseFuncMiddle = 1,
    MouseFuncRight = 2,
    MouseFuncWheelForward = 3,
    MouseFuncWheelBack = 4,
    MouseFuncLeftDoubleClick = 5,
};

// switchFunction ("SwitchFun")
enum {
    SwitchFuncScreen = 0,
    SwitchFuncBrush = 1,
};

// mediaFunction ("Multimedia")
enum {
    MediaFuncMute = 0,
    MediaFuncVolumeUp = 1,
    MediaFuncVolumeDown = 2,
    MediaFuncPrevious = 3,
    MediaFuncPlayPause = 4,
    MediaFuncNext = 5,
};

// showFunction ("ShowFunc")
enum {
    ShowFuncSettingsWindow = 0,
    ShowFuncKeyFunctions = 1,
    ShowFuncKeyValueView = 2,
};

struct KeyAction {
    uint32_t flags = 0;                       // "EKFunc" (written as an unsigned number)
    int mouseFunction = 0;                    // "MouseKeyFun"
    int switchFunction = 0;                   // "SwitchFun"
    int mediaFunction = 0;                    // "Multimedia"
    int showFunction = ShowFuncKeyValueView;  // "ShowFunc"
    int mekIndex = 0;                         // "mekIndex", carried and written back unchanged
    uint16_t modifiers = 0;                   // "CombKeyMask"
    std::vector<uint8_t> keys;                // "KeyValue": JSON holds the first code (0 when empty)
    std::wstring programPath;                 // "AppPath"
    std::wstring customName;                  // "CustomName"

    // Modifier texts ("Ctrl+", "Shift+", "Alt+", "Win+"), then the name of every
    // capturable key followed by one blank, with every "Numpad" removed.
    std::wstring GetComboText() const;

    // The text the settings program shows for the action, e.g. "Ctrl+Z",
    // "显示驱动界面;A", or the translation of "未定义" when there is nothing to show;
    // a custom name comes first in parentheses. Trims customName in place.
    // Empty for the group switch value (bit 31).
    std::wstring GetDisplayText();
    // The same text without touching the record.
    std::wstring GetDisplayText() const;

    bool operator==(const KeyAction& o) const;
    bool operator!=(const KeyAction& o) const { return !(*this == o); }
};

// Reads a key-function object. Never fails: absent or mistyped members read as 0
// or empty (a present "KeyValue" gives the one-element list of its low byte).
bool ReadKeyAction(const Json::Value& json, KeyAction& out);
// All ten members; "EKFunc" as an unsigned number, texts as UTF-8.
Json::Value WriteKeyAction(const KeyAction& action);

// Maximum number of keys in one key group ("key0" .. "key49").
const int kMaxGroupKeys = 50;

// Key functions of one key group by key name ("key%d"), ordered by name.
class KeyMap : public std::map<std::string, KeyAction> {
public:
    static std::string KeyName(long n);  // "key%ld"

    // Copies entry "key%d" out when present.
    bool GetKey(long n, KeyAction& out) const;
    // Overwrites entry "key%d" only when it is present (never adds one).
    bool SetKey(long n, const KeyAction& action);
    // Display text of "key0", or the translation of "未定义" when there is none.
    std::wstring GetFirstKeyText() const;
};

// One multi-function key ("MKey%d") with its function groups ("group%d").
struct MKeyConfig {
    int number = 0;                        // n of "MKey%d" ("Number")
    int currentGroup = 0;                  // "CurGroupIndex"
    uint32_t keyType = 0;                  // "MKeyType": 1 slid, 2/4 turned, 32 touch surface
    std::map<std::string, KeyMap> groups;  // "group%d" -> key group

    static std::string GroupName(long n);  // "group%ld"
    static std::string MKeyName(long n);   // "MKey%ld"

    // The key group "group%d", or null when there is none.
    const KeyMap* GetGroup(long n) const;
    KeyMap* GetGroup(long n);
    bool CopyGroup(long n, KeyMap& out) const;
    // Key "key%d" of group "group%d" (both must exist).
    bool GetKey(long group, long key, KeyAction& out) const;
    // First key text of the current group; empty when that group does not exist.
    std::wstring GetGroupText() const;
};

// Translated gesture name of a multi-function key kind and direction/gesture index:
// kind 1: 0 "上划", 1 "下划"; kinds 2 and 4: 0 "左旋", 1 "右旋";
// kind 32: 0 .. 12 the touch gestures. Empty for any other pair.
std::wstring GetGestureName(uint32_t keyType, int index);
