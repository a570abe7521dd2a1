#pragma once
// The user's key settings file "EKeySetting.dt" as the settings program keeps it:
// one process-wide JSON document (UserKeySettings) whose members are model keys and
// whose values are device sections, changed through the accessors below and written
// back after every completed change.
//
// File: GetUserDataDir() + "\EKeySetting.dt", in the form of common/KeySettingsFile.h
// (the one reader and writer of its bytes, shared with the driver).
//
// Profiles: a profile index selects where the profile-level members ("Ctr0X", "Ctr0Y",
// "Ctr1X", "Ctr1Y", "HKeys", "SKeys", "PenKeys", "MKeys") are read and written.
// Index i (0-based) is the i-th entry of the model's "Apps" array that has a
// non-empty "AppPath" (the numbering of ListAppPaths); -1, or any index without such
// an entry, selects the device section itself. An application profile never inherits
// a member from the device section. Device-level members always live in the device
// section. Programs are matched to profiles by their trimmed paths, ignoring letter
// case (AppPathMatches), as the driver matches them.
//
// A model is present when the document has an object member of that name. Reads of
// an absent model return false and leave their out record untouched; writes do
// nothing. Only SetDeviceSettingsJson and AddApp create a section.
//
// User-interface thread only; no lock.
#include <json/json.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/KeyAction.h"
#include "common/KeySettingsFile.h"

// ---- in-memory views of one device section ---------------------------------------------

// DeviceKeySettings::enableFlags
enum : uint32_t {
    KeyEnableHKey = 0x01,          // "EnableHKey"
    KeyEnableSKey = 0x02,          // "EnableSKey"
    KeyEnableMKey = 0x04,          // "EnableMKey"
    KeyEnableMultimedia = 0x10,    // "EnableMultimedia"
    KeyEnableHKeyTouch = 0x20,     // "EnableHKeyTouch"
    KeyEnableTouchMonitor = 0x40,  // "EnableTouchMonitor"
};

struct DeviceKeySettings {
    uint32_t enableFlags = 0;
    KeyMap hardKeys;                              // "HKeys"
    KeyMap softKeys;                              // "SKeys"
    std::map<std::string, MKeyConfig> multiKeys;  // "MKey%d" -> key

    // hardKeys entry "key%ld".
    bool GetKeyByIndex(long n, KeyAction& out) const;
    // "HKey<n>" reads hardKeys, "SKey<n>" softKeys, both under "key<n>"; other names give false.
    bool GetKeyByName(const std::string& name, KeyAction& out) const;
    bool GetKeyByName(const std::wstring& name, KeyAction& out) const;
    // The same mapping; adds or overwrites the entry. Other names are ignored.
    void SetKeyByName(const std::string& name, const KeyAction& action);
    void SetKeyByName(const std::wstring& name, const KeyAction& action);
    bool GetMKey(const std::string& name, MKeyConfig& out) const;
    bool GetMKey(const std::wstring& name, MKeyConfig& out) const;
    bool GetMKeyByIndex(long n, MKeyConfig& out) const;  // "MKey%ld"
    // Overwrites an existing entry only.
    void SetMKey(const std::string& name, const MKeyConfig& config);
    void SetMKey(const std::wstring& name, const MKeyConfig& config);
};

struct PenSettings {
    bool winInk = false;                             // "WinInk"
    bool relativeMode = true;                        // not "AbsoluteMode"
    bool gameMode = false;                           // "GameMode"
    bool disablePenKey0 = false;                     // "DisablePenKey0"
    int ctr0X = 0, ctr0Y = 0, ctr1X = 0, ctr1Y = 0;  // curve control points (profile level)
    int mouseSpeed = 10;                             // "MouseSpeed"; below 1 reads as 10
    KeyMap penKeys;                                  // "PenKeys" (profile level)

    // The name's "HKey" prefix replaced by "key" ("HKey1" -> "key1"), looked up in penKeys.
    bool GetPenKey(const std::string& name, KeyAction& out) const;
    bool GetPenKey(const std::wstring& name, KeyAction& out) const;
    // The same mapping; adds or overwrites.
    void SetPenKey(const std::string& name, const KeyAction& action);
    void SetPenKey(const std::wstring& name, const KeyAction& action);
};

// Edges as fractions 0 .. 1.
struct MappingArea {
    float left = 0.0f;
    float right = 1.0f;
    float top = 0.0f;
    float bottom = 1.0f;
};

struct ScreenMapping {
    int screenNum = 0;       // "ScreenNum"
    MappingArea screenArea;  // "ScreenMapAreaLeft", "...Right", "...Top", "...Bottom"
    MappingArea tabletArea;  // "Left", "Right", "Top", "Bottom"
    int rotateAngle = 0;     // "RotateAngle"
};

// Key group kinds of ReadKeyGroups / WriteKeyGroups.
enum {
    KeyGroupHard = 0,  // "HKeys"
    KeyGroupSoft = 1,  // "SKeys"
    KeyGroupPen = 2,   // "PenKeys"
};

// ---- the document and its file -------------------------------------------------------------

// The process-wide document (the whole file).
Json::Value& UserKeySettings();

// GetUserDataDir() + "\EKeySetting.dt".
std::wstring GetKeySettingsPath();

// Loads the user file. When it is missing, or still does not read as a JSON object
// after a short series of retries (the driver may be writing it), the default
// "EKeySetting.dt" of the archive (GetDataRsPath(), or the given archive) is written
// over it, byte for byte, and loaded. An object some of whose sections are neither
// objects nor null loses only those: each becomes the archive's default section of its
// model, or is removed when the archive has none; every other section is kept, and the
// result is written back. A file that exists but does not parse, or that loses a
// section, is first copied aside as "EKeySetting.dt.<yyyymmdd-hhmmss>.bak" in the same
// folder; when that copy fails, the file is left alone and the result is false.
bool LoadKeySettings();
bool LoadKeySettings(const std::wstring& archivePath);
// The pause between two reads of a file that does not read yet (`attempt`: the number of
// reads so far). LoadKeySettings waits 100 ms there; a caller may act instead.
using KeySettingsRetryWait = std::function<void(int attempt)>;
bool LoadKeySettings(const std::wstring& archivePath, const KeySettingsRetryWait& wait);

// The archive's default key settings document; null when the archive or its member
// cannot be read or does not parse.
Json::Value ReadDefaultKeySettings(const std::wstring& archivePath);

// Replaces the whole document by the file when it parses as a settings document (a
// JSON object whose members are objects or null); otherwise nothing changes and the
// result is false. A UTF-8 byte-order mark is skipped; parsing stops at the first NUL.
bool ImportKeySettings(const std::wstring& path);

// Writes the document to the user file: a temporary file in the same folder, then
// MoveFileReplace, so the file is either the old or the new one. Creates the folder
// when needed. False when the file could not be written; the document keeps its
// state, and the next save tries again.
bool SaveKeySettings();
// The same bytes to another path (the export of the system page); the write's result.
bool ExportKeySettings(const std::wstring& path);

// ---- application profiles (every change saves) -------------------------------------------

// "AppPath" of each "Apps" entry in order, trimmed, empty ones left out.
std::vector<std::wstring> ListAppPaths(const std::string& model);
// Entry i of ListAppPaths, or empty.
std::wstring GetAppPathAt(const std::string& model, int i);
// Position of the path in ListAppPaths (AppPathMatches: trimmed, ignoring case), or -1.
int FindAppIndex(const std::string& model, const std::wstring& path);
// Appends a profile with copies of the device section's "HKeys", "MKeys", "PenKeys",
// "SKeys" and "AppPath": path (creating "Apps", and a section holding only "Apps"
// when the model has none), saves, and returns the new profile's index. A path that
// is empty after trimming is refused (-1, nothing changes). `saved` (optional)
// receives the result of the save.
int AddApp(const std::string& model, const std::wstring& path, bool* saved = nullptr);
// When the model and "Apps" exist: removes the first entry whose "AppPath" matches the
// path (AppPathMatches), saves (also when nothing matched) and returns its former
// index (FindAppIndex), else -1. Otherwise -1 without saving.
int RemoveApp(const std::string& model, const std::wstring& path, bool* saved = nullptr);
// The selected profile (see above), or null when the model is absent. The pointer is
// valid until the document changes.
Json::Value* GetAppSection(const std::string& model, int index);
const Json::Value* FindDeviceSection(const std::string& model);
// {"HKeys", "MKeys", "PenKeys", "SKeys"} copied from the selected profile (absent ones
// as null); null when the model is absent.
Json::Value GetKeySettingsJson(const std::string& model, int index);

// ---- device sections ------------------------------------------------------------------------

// Replaces (or creates) the model's whole section and saves. A section that is not
// a JSON object is refused (false, nothing changes). Otherwise the save's result.
bool SetDeviceSettingsJson(const std::string& model, const Json::Value& section);
// False (out untouched) when the model is absent.
bool GetKeySettings(const std::string& model, int index, DeviceKeySettings& out);
// The six enable switches to the device section, the hard and soft key groups and
// the multi-function keys to the selected profile, then saves. False when the model
// is absent or the save failed.
bool SetKeySettings(const std::string& model, int index, const DeviceKeySettings& settings);
bool GetPenSettings(const std::string& model, int index, PenSettings& out);
bool SetPenSettings(const std::string& model, int index, const PenSettings& settings);
bool GetScreenMapping(const std::string& model, ScreenMapping& out);
bool SetScreenMapping(const std::string& model, const ScreenMapping& mapping);
// Sets "CurGroupIndex" of "MKey<mkeyNumber>" in the selected profile's "MKeys",
// creating the members on the way; memory only (the driver has written the file).
// False when the model is absent.
bool SetCurGroupIndex(int index, int mkeyNumber, const std::string& model, int group);
// "CalibrateParam" := the values as integers; saves. False when the model is absent
// or the save failed.
bool SetCalibrateParam(const std::vector<int>& values, const std::string& model);
// Empties "CalibrateParam" (an absent one becomes null); saves. False when the model
// is absent or the save failed.
bool ClearCalibrateParam(const std::string& model);

// ---- key groups --------------------------------------------------------------------------------

// Every present "key0" .. "key49" of the group read into out under its name; true.
bool ReadKeyMapJson(const Json::Value& group, KeyMap& out);
// Empties out; reads "HKeys" / "SKeys" / "PenKeys" (kind 0 / 1 / 2) of the selected
// profile. False when the model is absent or the kind unknown.
bool ReadKeyGroups(const std::string& model, int index, int kind, KeyMap& out);
// Empties out; reads "MKey0" .. "MKey9" of the selected profile's "MKeys" with their
// groups "group0" .. "group<FuncGroupCount - 1>" (10 when the count is absent or
// below 1). False when the model is absent.
bool ReadMKeys(std::map<std::string, MKeyConfig>& out, int index, const std::string& model);
// Every entry written under its name; null for an empty map.
Json::Value KeyMapToJson(const KeyMap& map);
// Replaces the kind's group of the selected profile; does not save.
bool WriteKeyGroups(int kind, int index, const std::string& model, const KeyMap& map);
// Replaces the selected profile's "MKeys" by the records ({"MKeyType" unsigned,
// "CurGroupIndex", "Number", "group%d"...}); does not save. False when the model is absent.
bool WriteMKeys(const std::map<std::string, MKeyConfig>& map, int index, const std::string& model);

// Wide-text forms of the model key (converted to UTF-8).
std::vector<std::wstring> ListAppPaths(const std::wstring& model);
int FindAppIndex(const std::wstring& model, const std::wstring& path);
int AddApp(const std::wstring& model, const std::wstring& path, bool* saved = nullptr);
int RemoveApp(const std::wstring& model, const std::wstring& path, bool* saved = nullptr);
bool GetKeySettings(const std::wstring& model, int index, DeviceKeySettings& out);
bool SetKeySettings(const std::wstring& model, int index, const DeviceKeySettings& settings);
bool GetPenSettings(const std::wstring& model, int index, PenSettings& out);
bool SetPenSettings(const std::wstring& model, int index, const PenSettings& settings);
bool GetScreenMapping(const std::wstring& model, ScreenMapping& out);
bool SetScreenMapping(const std::wstring& model, const ScreenMapping& mapping);
