#pragma once
// The multi-function key's function list on the key pop-up of the express-key and keypad
// pages: a combo box with one entry per (function group, gesture); picking an entry posts
// "MKeyItemClick" and the page opens the key-function editor on that one function.
#include "settings/pages/MKeyFunctionItems.h"

#include "settings/core/KeySettings.h"
#include "uikit/UICombo.h"

#include <string>

// Empties the list and fills it with the key's entries (25-pixel items with a label that
// posts "MKeyItemClick" when the mouse button is released on it); the first entry of the
// key's current group is selected without a notification.
void FillMKeyFunctionList(uikit::CComboUI* list, const MKeyConfig& config);

// Selects, without a notification, the first entry of a function group (nothing when the
// list holds no entry of it).
void SelectMKeyFunctionGroup(uikit::CComboUI* list, int group);

// The group and gesture of the selected entry; false when nothing is selected or the
// entry carries no such pair.
bool GetSelectedMKeyFunction(uikit::CComboUI* list, int& group, int& gesture);

// Writes one function into a multi-function key of the settings: only an existing key,
// group and gesture are changed.
void StoreMKeyFunction(DeviceKeySettings& settings, const std::wstring& keyName, int group, int gesture,
                       const KeyAction& action);
