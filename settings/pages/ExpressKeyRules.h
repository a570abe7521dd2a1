#pragma once
// The rules of the express-key and keypad pages that need no window: which of the six
// key switches show, which are enabled, which key buttons exist and are enabled, which
// device-feature commands go to the driver and in which order, and where the key pop-up
// goes beside a key.
#include "common/KeyAction.h"
#include "common/KeyLayout.h"
#include "common/VirtualKeys.h"
#include "settings/core/DriverProtocol.h"
#include "settings/core/KeySettings.h"

#include <windows.h>

#include <string>
#include <vector>

// "MKeyType" of a dial.
constexpr uint32_t kDialKeyType = 4;

// The six switches of the express-key page, in the order of the switch bar.
enum class ExpressKeySwitch {
    HardShortcutKey,
    HKeyTouch,
    UsingComplexKey,
    SoftShortcutKey,
    Multimedia,
    UsingTouchMonitor,
};

struct ExpressKeySwitchInfo {
    ExpressKeySwitch id;
    const wchar_t* optionName;
    const wchar_t* text;  // UsingComplexKey: see ComplexKeySwitchText
    uint32_t flag;        // bit of DeviceKeySettings::enableFlags
};

const std::vector<ExpressKeySwitchInfo>& ExpressKeySwitches();
const ExpressKeySwitchInfo& GetExpressKeySwitch(ExpressKeySwitch id);

// "启用轮盘" when the device's first multi-function key is a dial, else "启用触摸".
std::wstring ComplexKeySwitchText(const DeviceRecord& device);

// Whether a switch is shown for this device and layout (HKeyTouch never is).
bool IsExpressKeySwitchVisible(ExpressKeySwitch id, const DeviceRecord& device, const TabletLayout& layout);
// Whether a switch can be changed under these enable flags (UsingComplexKey and
// HKeyTouch only while the hard keys are enabled).
bool IsExpressKeySwitchEnabled(ExpressKeySwitch id, uint32_t enableFlags);

// The "MKeyType" of MKey0 of the settings (0 without one).
uint32_t FirstMultiKeyType(const DeviceKeySettings& settings);

// The commands that put the device's features in line with the settings, in sending
// order: for a dial, 26 (hard and multi-function keys on) or 27; then 25 or 24
// (multimedia); then 28 or 29 (touch monitor).
std::vector<int> DeviceFeatureCommands(const DeviceKeySettings& settings);
// The commands after one switch was changed to the given settings.
std::vector<int> SwitchChangeCommands(ExpressKeySwitch id, const DeviceKeySettings& settings);

// Kinds of key buttons on a device picture.
enum class KeyButtonKind { Hard, Soft, Multi };

// The number n of a layout key name "HKey<n>", "SKey<n>" or "MKey<n>" (-1 when the name
// has no number).
int LayoutKeyNumber(const std::wstring& name);

// Whether the express-key page puts a button on a hard key with this function: a key
// that does nothing (0x40000000) or switches groups (0x80000000) has none.
bool HardKeyGetsButton(const KeyAction& action);

// Whether a key button of the express-key page is enabled: soft keys follow the soft
// keys' switch; hard keys are off while they act as the device's multimedia keys
// (multimedia on and the key's number is a "KeyCode" of the device's multimedia keys),
// else follow the hard keys' switch; a dial's button only while the hard keys are on and
// the multi-function keys are off, other multi-function keys only while both are on.
bool IsKeyButtonEnabled(KeyButtonKind kind, const std::wstring& layoutName, const DeviceKeySettings& settings,
                        const DeviceRecord& device);

// Where the key pop-up goes beside a key, in the coordinates of the row that holds it:
// `gapRight` right of the key; when it would then reach past the row's width less
// `rightMargin`, its right edge goes `gapLeft` left of the key. Vertically centred on
// the key.
struct KeyPopupRule {
    int gapRight;
    int rightMargin;
    int gapLeft;
};
constexpr KeyPopupRule kExpressKeyPopupRule{15, 5, 10};
constexpr KeyPopupRule kKeypadPopupRule{15, 0, 15};

POINT PlaceKeyPopup(const RECT& keyInRow, int rowWidth, SIZE popup, const KeyPopupRule& rule);
