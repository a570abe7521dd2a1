#pragma once
// A tablet's key functions as plain data, built from the user's settings and the
// model's capabilities whenever the tablet's settings are applied, so that a key event
// looks nothing up in the settings document.
//
// Where each key's function comes from ("profile" = the foreground program's "Apps"
// entry when there is one, else the device's own section):
//   barrel buttons 1, 2    "PenKeys" -> "key%d" (button number)        profile
//   express key i          "HKeys" -> "key%d"                          profile
//   soft key i             "SKeys" -> "key%d"                          profile
//   wheels                 "MKeys" -> "MKey0" -> "group%d" of its       profile
//                          "CurGroupIndex" -> "key0" forward / "key1" backward
//   touch key i            "TouchHKeys" -> "key%d"                     device section
//   multimedia key         the model's "Multimedia" -> "Key%ld" whose "KeyCode" is the
//                          express key's index -> "EKInfo"             capabilities
// Keys are read only where they are objects; a missing member or key has no function.
#include "common/KeyAction.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// The key functions of one profile.
struct KeyProfile {
    std::map<int, KeyAction> hardKeys;  // "HKeys"
    std::map<int, KeyAction> softKeys;  // "SKeys"
    std::map<int, KeyAction> penKeys;   // "PenKeys"
    // The first multi-function key ("MKeys" -> "MKey0").
    bool hasWheelKey = false;
    int wheelGroup = 0;                  // its "CurGroupIndex" (0 when missing)
    std::map<int, KeyAction> wheelKeys;  // the keys of that group: 0 forward, 1 backward

    // The function of a key, or null when it has none.
    static const KeyAction* Find(const std::map<int, KeyAction>& keys, int index);
};

struct KeyBindings {
    // Switches of the device section.
    bool enableHKey = false;
    bool enableMKey = false;
    bool enableMultimedia = false;
    bool enableHKeyTouch = false;
    // The model's capabilities: its first multi-function key's "MKeyType", when it has
    // one, and its multimedia keys by express-key index.
    bool hasMultiFunctionKey = false;
    int mkeyType = 0;
    std::map<int, KeyAction> multimediaKeys;

    std::map<int, KeyAction> touchKeys;  // "TouchHKeys" of the device section
    KeyProfile device;
    // The application profiles with their trimmed "AppPath", in "Apps" order.
    std::vector<std::pair<std::wstring, KeyProfile>> apps;

    // The profile of a program (AppPathMatches: trimmed, ignoring case; the first entry
    // that matches), else the device's own. Allocates nothing.
    const KeyProfile& ProfileFor(const std::wstring& appPath) const;
};

// What each held key of a tablet was pressed with: its release runs the same function,
// even when the foreground program or the settings changed in between. Kept per tablet,
// used on its reader thread only.
struct HeldKeyActions {
    std::map<int, KeyAction> penButtons;
    std::map<int, KeyAction> expressKeys;
};
