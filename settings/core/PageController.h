#pragma once
// What the pages and dialogs of the settings program call instead of touching the
// settings file or the driver themselves. Everything works on the current tablet's model
// (GetCurrentModelKey) and the selected profile (GetCurrentAppIndex, -1: the device
// settings for all programs).
//
// Stores: every store writes through the key settings model (settings/core/KeySettings.h),
// which saves "EKeySetting.dt", and then posts "UIConfigChanged" (null), on which the
// driver link sends the reload command, so the driver applies the change. A store without
// a current tablet changes nothing but still saves and posts.
//
// Commands: sent through the process's driver link with the current tablet's UUID; lost
// when there is no link or no driver.
//
// User-interface thread only.
#include "settings/core/KeySettings.h"
#include "common/VirtualKeys.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// ---- driver commands ------------------------------------------------------------------------------
// The command with the current UUID and the settings window: 4 (after a profile was
// deleted), 17, 24 .. 29 (express-key page). True when the driver took it.
bool SendCommandForCurrentDevice(int cmd);
// 6 with the current UUID and the calibration window as "hwnd", and 7.
bool StartCalibrationFeed(HWND calibrationWindow);
bool StopCalibrationFeed();
// 22: the driver relaunches itself with administrator rights.
bool RequestDriverElevation();

// ---- stores ---------------------------------------------------------------------------------------
void CommitKeySettings(const DeviceKeySettings& settings);
void SavePenSettings(const PenSettings& settings);
// Device level: the mapping belongs to the tablet, not to a profile.
void SaveMappingSettings(const ScreenMapping& mapping);

// ---- readers (false without a current tablet or its section) --------------------------------------
bool LoadCurrentKeySettings(DeviceKeySettings& out);
bool LoadCurrentPenSettings(PenSettings& out);
bool LoadCurrentScreenMapping(ScreenMapping& out);

// ---- resets and whole-file operations -------------------------------------------------------------
// The default curve's control points for a full pressure m, truncated: (m / 10, m / 10),
// (0.89 m, 0.9 m); (819, 819), (7289, 7371) for 8191. The other pen settings stay.
void SetDefaultPressureCurve(int maxP, PenSettings& pen);
// Stores the default curve for the tablet's "maxP" in the current profile.
void ResetPressureCurve();
// Empties "CalibrateParam"; posts "UIConfigChanged" when the model had a section.
bool ResetCalibration();
// Reloads "EKeySetting.dt"; posts "UIConfigChanged" when it loaded.
bool ReloadKeySettings();
// Replaces the settings by a settings file (the system page's import): a file that is
// not a settings document (not a JSON object of model sections) is refused and the
// current settings stay. The profile selection returns to -1 in every case; on success
// the settings are saved and "UIConfigChanged" is posted.
bool ImportConfig(const std::wstring& path);
// Writes the archive's default "EKeySetting.dt" over the user's (creating the user data
// folder), reloads it and posts "UIConfigChanged". False, changing no file, when the
// archive member cannot be read.
bool RestoreDefaultConfig();

// ---- profiles of the current model ---------------------------------------------------------------
std::vector<std::wstring> ListCurrentAppPaths();
int FindCurrentAppIndex(const std::wstring& path);
// The profile's index; a path that already has a profile is not added twice. Without a
// current tablet nothing is added or saved (-1).
int AddCurrentApp(const std::wstring& path);
std::wstring GetCurrentAppPath(int index);
// False when nothing was removed; the selection returns to -1 when it was the removed one.
bool RemoveCurrentApp(const std::wstring& path);

// ---- devices and models ------------------------------------------------------------------------------
// Makes sure the user's settings have a section for the model: true when they have one
// already, or the archive's default file has one, which is then stored (and
// "UIConfigChanged" posted). False for a model without a key layout or without any
// settings section.
bool SwitchDeviceConfig(const std::wstring& modelKey);
// The described tablet of that UUID, from the process's driver link.
bool FindDevice(const std::wstring& uuid, DeviceRecord& out);

// ---- the WinTab pressure test -------------------------------------------------------------------------
// The settings window's WinTab packet (the fields buttons, x, y, normal pressure).
struct WintabPenPacket {
    DWORD buttons = 0;
    LONG x = 0;
    LONG y = 0;
    UINT pressure = 0;
};

// Reads one packet of the program's WinTab context.
class IWintabPacketReader {
public:
    virtual ~IWintabPacketReader() = default;
    virtual bool ReadPacket(LPARAM context, WPARAM serial, WintabPenPacket& out) = 0;
};

constexpr UINT kWintabPacketMessage = 0x7FF0;  // WT_PACKET

// For message 0x7FF0: reads the packet and, when its pressure differs from the last one
// posted, posts "PenPreesureChanged" {"Preesure": pressure}. Always 1.
LRESULT OnWintabPacket(IWintabPacketReader& reader, UINT message, WPARAM wParam, LPARAM lParam);
// The last pressure posted (0 at start).
UINT LastPostedPressure();
void ResetLastPostedPressure();
