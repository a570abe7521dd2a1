#pragma once
// The key action engine: carries out one configured key function (KeyAction) for the
// tablet whose key, button, soft key, touch key or wheel produced it. It synthesises
// keyboard and mouse input, presses media keys, switches the mapped screen or the
// brush mode, asks the settings program to show its window or the key-function
// overlay, advances the multi-function key group and opens a file or program.
//
// Everything runs on the reader thread of the tablet whose key fired; two tablets may
// run actions at the same time. The notifications for the settings window are posted
// on the command bus as "SendCmdToCfgWnd" with the whole document {"cmd", "param"};
// the driver's settings link sends them on from the user-interface thread.
//
// Key states: Press, Release, Click (press and release at once).
#include <windows.h>

#include <json/json.h>

#include "common/KeyAction.h"
#include "driver/road/PenRoad.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class BrushModes;
class DriverConfig;
class IInputInjector;

// ---- notifications for the settings window -----------------------------------------------

// The bus command whose argument is a document for the settings window.
extern const wchar_t kSendCmdToCfgWnd[];  // "SendCmdToCfgWnd"

const int kNotifyMonitorChanged = 256;  // {"DevName"}
const int kNotifyMuxKeyDown = 263;      // {"UUID", "appPath", "mkeyNum", "groupNum"}
const int kNotifyShowEKeysValue = 264;  // {"UUID", "appPath"}
const int kNotifyShowCfgWnd = 265;      // no "param"
const int kNotifyHKeyDown = 266;        // {"UUID", "appPath", "HKeyIndex"}
const int kNotifyTouchHKeyUp = 267;     // {"UUID"}

// Wheel step of the wheel functions (mouse data; not the system's 120).
const int kKeyWheelStep = 80;

// ---- virtual keys ------------------------------------------------------------------------------

const WORD kVkCtrl = 0x11;
const WORD kVkShift = 0x10;
const WORD kVkAlt = 0x12;
const WORD kVkLeftWin = 0x5B;
const WORD kVkSpace = 0x20;
const WORD kVkLockKey = 0x4C;  // "L": Windows+L locks the workstation

// A keyboard INPUT: the virtual key, its scan code (MapVirtualKeyW, MAPVK_VK_TO_VSC),
// the flags, time 0 and GetMessageExtraInfo as extra information.
INPUT MakeInput(WORD virtualKey, DWORD flags);

// The media key of a "Multimedia" value (0 mute, 1 volume up, 2 volume down, 3 previous
// track, 4 play or pause, 5 next track); 0 for any other value.
WORD MultimediaVirtualKey(int code);

// The keyboard events of a key combination for a state (see SendKeyCombo), without the
// workstation lock; `out` is emptied first. True when the combination is Windows+L.
bool BuildKeyComboInputs(const KeyAction& action, KeyState state, std::vector<INPUT>& out);
// The mouse events of a mouse function for a state; `out` is emptied first. Changes
// nothing of the held buttons.
void BuildMouseInputs(const KeyAction& action, KeyState state, std::vector<INPUT>& out);

// Whether a model's multi-function keys (wheels, group switches) run: a first
// multi-function key of "MKeyType" 4 runs when "EnableMKey" is off, any other when on.
bool MKeyTypeAllows(int mkeyType, bool enableMKey);

// ---- the system under the engine -------------------------------------------------------------

class IKeyActionSystem {
public:
    virtual ~IKeyActionSystem() = default;
    // LockWorkStation.
    virtual void LockWorkStation() = 0;
    // ShellExecuteW(no window, "open", path, no parameters, no directory, SW_SHOWNORMAL):
    // the path goes to the shell as one argument, never through a command line.
    virtual void OpenFile(const std::wstring& path) = 0;
    // PostCmdMsg("SendCmdToCfgWnd", document); never waits.
    virtual void PostCmdToCfgWnd(const Json::Value& document) = 0;
};
// The real one: LockWorkStation, ShellExecuteW and the command bus.
class Win32KeyActionSystem final : public IKeyActionSystem {
public:
    void LockWorkStation() override;
    void OpenFile(const std::wstring& path) override;
    void PostCmdToCfgWnd(const Json::Value& document) override;
};

// What the engine works with; all of it outlives the engine.
struct KeyActionParts {
    DriverConfig& config;        // the two writers (screen switch, group switch)
    IInputInjector& input;       // SendInput, one call per event sequence
    IForegroundApp& foreground;  // the foreground program's path
    IKeyActionSystem& system;
    BrushModes& brushes;
    HeldMouseButtons& heldButtons;
};

class ZKeyActionEngine {
public:
    explicit ZKeyActionEngine(const KeyActionParts& parts);

    // Runs every part of the action whose flag is set, in the order combination,
    // mouse, switch, show, multimedia, group switch, open. A release runs only the
    // combination and mouse parts (the key follows the key); everything else runs
    // once, at the press or click.
    void ExecuteKeyAction(const KeyAction& action, const TabletKeyContext& tablet, KeyState state);

    // Flag 0x01. Simple combinations (at most one modifier, no main key or space)
    // follow the key: modifiers and main key down at the press, up at the release.
    // A click, or the press of any other combination, sends the whole sequence (main
    // key extended); the release of such a combination sends nothing. Windows+L calls
    // LockWorkStation instead. Sent with one SendInput.
    void SendKeyCombo(const KeyAction& action, KeyState state);
    // Flag 0x02: buttons follow the state (and the held-button bits); wheel steps and
    // the double click ignore it.
    void SendMouseButton(const KeyAction& action, KeyState state);
    // Flag 0x04: "SwitchFun" 0 next screen (saved, the tablet's settings applied again,
    // 256 posted); 1 pen and eraser swap for the foreground program.
    void DoSwitchFunction(const TabletKeyContext& tablet, const KeyAction& action);
    // "EKFunc" exactly 0x20: "ShowFunc" 2 posts 264, 0 posts 265.
    void DoShowFunction(const TabletKeyContext& tablet, const KeyAction& action);
    // Flag 0x10: the media key down and up (both extended) in one SendInput.
    void SendMultimediaKey(int code);
    // "EKFunc" exactly 0x80000000: the group advances when the model lists a
    // multi-function key and its "EnableMKey" rule holds.
    void DoGroupSwitch(const TabletKeyContext& tablet, const KeyAction& action);

    // ---- notifications ------------------------------------------------------------------
    void NotifyTouchKeyUp(const TabletKeyContext& tablet);                                        // 267
    void NotifyShowEKeysValue(const TabletKeyContext& tablet, const std::wstring& appPath);       // 264
    void NotifyShowCfgWnd();                                                                      // 265
    void NotifyHKeyDown(const TabletKeyContext& tablet, const std::wstring& appPath, int index);  // 266
    // Advances "CurGroupIndex" of the first multi-function key in the foreground
    // program's section (0 -> 1 -> 2 -> 0, saved), applies the tablet's settings again
    // and posts 263 with the new group; false (nothing posted) when the section has no
    // "MKeys" -> "MKey0".
    bool NotifyMuxKeyDown(const TabletKeyContext& tablet);

    // The image path of the foreground program (empty when there is none).
    std::wstring ForegroundPath();

private:
    void SendInputs(std::vector<INPUT>& inputs);

    const KeyActionParts parts_;
};
