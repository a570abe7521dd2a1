#pragma once
// The settings program's end of the settings command channel with the driver: the
// command numbers it sends, the numbers it accepts back, building a command's text and
// checking a received message.
//
// A message is WM_COPYDATA with dwData 20200707 and exactly cbData bytes of UTF-8 JSON
// {"cmd": number, "param": {...}} in the styled layout, without a terminating NUL.
// Commands to the driver carry "pid", "hwnd" and "UUID"; wParam is the "hwnd".
#include <windows.h>

#include <json/json.h>

#include <cstddef>
#include <string>

// Commands to the driver. 8, 17 and 23 are sent but not acted on by the driver.
enum class DriverCmd : int {
    CmdRegisterCfgWnd = 2,
    CmdGetDevInfo = 3,
    CmdReloadSettings = 4,
    CmdExitDriver = 5,
    CmdStartCalibrate = 6,
    CmdStopCalibrate = 7,
    CmdSelectDevice = 8,
    CmdQueryPower = 17,
    CmdExitDriverAtStop = 21,
    CmdRestartAsAdmin = 22,
    CmdSwitchDevice = 23,
    CmdSetMultimediaOff = 24,
    CmdSetMultimediaOn = 25,
    CmdSetDialKeysOn = 26,
    CmdSetDialKeysOff = 27,
    CmdSetTouchMonitorOn = 28,
    CmdSetTouchMonitorOff = 29,
};

// Answers and notifications from the driver: only 256 .. 267 are accepted.
enum class DriverNotice : int {
    MonitorChanged = 256,
    DevList = 257,
    DevInfo = 258,
    AdminState = 259,
    Unused260 = 260,
    PowerInfo = 261,
    DialState = 262,
    MuxKeyDown = 263,
    ShowEKeysValue = 264,
    ShowCfgWnd = 265,
    HKeyDown = 266,
    TouchHKeyUp = 267,
};

constexpr ULONG_PTR kSettingsChannelCode = 20200707;

// Bounds of a received message: anything larger, or nested deeper, is not a command.
// A device list of a few dozen tablets or one device description needs a few kilobytes.
constexpr size_t kMaxDriverMessageBytes = 256 * 1024;
constexpr unsigned kMaxDriverMessageDepth = 24;
// Longest "UUID" (a device interface path) taken from a message, in characters.
constexpr size_t kMaxDeviceUuidChars = 1024;
// Most tablets taken from one device list.
constexpr unsigned kMaxListedDevices = 64;

// The styled JSON text of a command: {"cmd": cmd, "param": {"pid": pid, "hwnd": window,
// "UUID": uuid}}; numbers are JSON integers, the UUID UTF-8.
std::string BuildDriverCommandText(int cmd, DWORD pid, HWND window, const std::wstring& uuid);

// A received message that passed every check: "cmd" in 256 .. 267 and "param" an object
// (an empty object when the message has none or it is not an object).
struct DriverMessage {
    DriverNotice cmd = DriverNotice::Unused260;
    Json::Value param{Json::objectValue};
};

// Parses exactly `size` bytes as one JSON object within the bounds above; never throws.
bool ParseDriverMessageText(const char* text, size_t size, DriverMessage& out);
// The whole check of a WM_COPYDATA block: present, dwData 20200707, text within bounds.
bool ReadDriverMessage(const COPYDATASTRUCT* data, DriverMessage& out);

// Members of a received "param", read with their types checked: a member of another
// type reads as missing. Texts are UTF-16 and trimmed of white space; a UUID longer than
// kMaxDeviceUuidChars reads as empty.
std::wstring MessageText(const Json::Value& param, const char* key);
std::wstring MessageUuid(const Json::Value& param);
int MessageInt(const Json::Value& param, const char* key);
bool MessageBool(const Json::Value& param, const char* key);

// Battery charge in percent from the driver's "batteryVal" bit pattern: 1 -> 20, 2..7 -> 40,
// 8..31 -> 60, 32..127 -> 80, 128 -> 100, anything else 0.
int PowerRateFromBatteryValue(int batteryVal);
