#pragma once
// The entries of a multi-function key's function list, without a window: one entry per
// (function group, gesture) of the key, its text, and the item data that carries the two
// indexes back when the user picks the entry.
#include "common/KeyAction.h"

#include <string>
#include <vector>

struct MKeyFunctionItem {
    int group = 0;          // "FuncIndex": the function group
    int gesture = 0;        // "EKIndex": the gesture (key of the group)
    std::wstring text;      // "<group> <gesture> <function>", or "<gesture> <function>" for one group
    std::wstring userData;  // MakeMKeyItemUserData(gesture, group)
};

// The entries of a key: groups 0 .. count-1 and, in each, keys 0 .. count-1; missing
// groups and keys are left out.
std::vector<MKeyFunctionItem> BuildMKeyFunctionItems(const MKeyConfig& config);

// {"EKIndex": gesture, "FuncIndex": group} as jsoncpp's styled writer writes it.
std::wstring MakeMKeyItemUserData(int gesture, int group);
// The two indexes of an item's data; false when it is not such a document.
bool ParseMKeyItemUserData(const std::wstring& userData, int& gesture, int& group);

// The first entry of a function group among the items' data (-1 when the group has none).
// Groups may hold any number of entries (two for a wheel, thirteen for a touch pad).
int FirstItemOfGroup(const std::vector<std::wstring>& itemUserData, int group);
int FirstItemOfGroup(const std::vector<MKeyFunctionItem>& items, int group);

// The rows of the multi-function key window: per group 0 .. count-1 the display texts of
// its keys 0 .. count-1 joined by "/" (a missing key shows the text of an empty
// function, a missing group an empty row).
std::vector<std::wstring> MKeyGroupRowTexts(const MKeyConfig& config);
