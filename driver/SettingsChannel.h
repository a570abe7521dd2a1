#pragma once
// The driver's end of the settings command channel. The main window receives every
// WM_COPYDATA whose wParam is not 32, copies exactly cbData bytes, answers the sender
// (ReplyMessage), checks dwData 20200707, parses the text and hands "cmd" and "param"
// to ZSettingsChannel on the user-interface thread:
//
//   2  CmdRegisterCfgWnd   "hwnd": kept as the settings window; answer 257 to it
//   3  CmdGetDevInfo       "hwnd", "UUID": answer 258 (DeviceDescription) to "hwnd"
//   4  CmdReloadSettings   rereads "EKeySetting.dt", re-applies it to every tablet
//   5, 21 CmdExitDriver    WM_CLOSE to the driver's main window
//   6  CmdStartCalibrate   "UUID", "hwnd": the tablet streams its touch-down points
//   7  CmdStopCalibrate    "UUID": the stream ends
//   22 CmdRestartAsAdmin   elevated relaunch
//   24, 25 CmdSetMultimedia     multimedia mode off / on (device request)
//   26, 27 CmdSetDialKeys       dial keys on / off
//   28, 29 CmdSetTouchMonitor   touch screen on / off
// Every other number is ignored (among them 8, 17 and 23, which the settings program
// sends too).
//
// Every command comes from whatever local process sent it: "hwnd" is a 64-bit integer
// whose low 32 bits are a window handle; a value that names no window (IsWindow) makes
// commands 2, 3 and 6 do nothing. "UUID" is only ever looked up in the device map.
// Members of the wrong type read as missing.
//
// Answers and notifications travel as JSON in the styled layout, without a NUL, with
// wParam and dwData 20200707; they are queued for the registry's outbox
// (DeviceRegistry::SendDocument) and never waited on. The device list and descriptions are
// mirrored to the diagnostic monitor window (MonitorWindow.h) when one is known.
#include "driver/DeviceDescription.h"
#include "driver/devices/DeviceInfo.h"

#include <windows.h>

#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

class DeviceRegistry;
class DriverConfig;
class MonitorWindow;

// Command numbers to the driver.
enum SettingsCmd : int {
    CmdRegisterCfgWnd = 2,
    CmdGetDevInfo = 3,
    CmdReloadSettings = 4,
    CmdExitDriver = 5,
    CmdStartCalibrate = 6,
    CmdStopCalibrate = 7,
    CmdSelectDevice = 8,
    CmdQueryPower = 17,
    CmdExitDriverOnStop = 21,  // the settings program's link stops
    CmdRestartAsAdmin = 22,
    CmdSwitchDevice = 23,
    CmdSetMultimediaOff = 24,
    CmdSetMultimediaOn = 25,
    CmdSetDialKeysOn = 26,
    CmdSetDialKeysOff = 27,
    CmdSetTouchMonitorOn = 28,
    CmdSetTouchMonitorOff = 29,
};

// Answer and notification numbers from the driver.
enum SettingsAnswer : int {
    CmdMonitorChanged = 256,
    CmdDevList = 257,
    CmdDevInfo = 258,
    CmdMuxKeyDown = 263,
    CmdShowEKeysValue = 264,
    CmdShowCfgWnd = 265,
    CmdHKeyDown = 266,
    CmdTouchHKeyUp = 267,
};

// What the channel works with; all of it outlives the channel.
struct SettingsChannelParts {
    DeviceRegistry& devices;
    DriverConfig& config;
    MonitorWindow& monitor;
    // Run just before an elevated copy of the driver is started (command 22): releases
    // the driver's single-instance lock.
    std::function<void()> beforeRelaunch;
};

class ZSettingsChannel {
public:
    explicit ZSettingsChannel(const SettingsChannelParts& parts) : parts_(parts), descriptions_(parts.config) {}

    // One command of the settings program, already answered (ReplyMessage) and parsed:
    // wParam of the message, "cmd" read as an integer (0 when missing or mistyped) and
    // "param" (an object, or null when missing or not an object).
    void OnSettingsCommand(HWND mainWindow, WPARAM wParam, int cmd, const Json::Value& param);

    void OnRegisterCfgWnd(const Json::Value& param);
    void OnGetDevInfo(const Json::Value& param);
    void OnReloadSettings(const Json::Value& param);
    void OnStartCalibrate(const Json::Value& param);
    void OnStopCalibrate(const Json::Value& param);
    void OnDeviceCommand(int cmd, const Json::Value& param);

private:
    // The document as it went to the settings side, once more to the monitor window.
    void MirrorToMonitor(const Json::Value& document);

    const SettingsChannelParts parts_;
    DeviceDescriptions descriptions_;
};

// The window a command names as its "hwnd": the low 32 bits of the 64-bit integer,
// as a handle; null when the member is missing or mistyped, or names no window.
HWND SettingsCommandWindow(const Json::Value& param);
// "UUID" as a UTF-16 device path (empty when missing or mistyped).
std::wstring SettingsCommandPath(const Json::Value& param);

// The answer 257 for a device list: {"cmd": 257, "param": {"devs": [{"UUID",
// "sDevType"}, ...]}}, or {"cmd": 257} alone when the list is empty.
Json::Value BuildDeviceListAnswer(const std::vector<DeviceEntry>& devices);
