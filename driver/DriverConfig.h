#pragma once
// The driver's access to its configuration documents:
//   - the user's settings "EKeySetting.dt" in the data folder (top-level members are
//     model keys, each a device section with an optional "Apps" array of
//     per-application sections);
//   - the model capabilities "TabletCfg.dt" inside "data.rs" (read once at start);
//   - the key layouts "TabletLayout.dt" (through KeyLayout.h).
//
// Several reader threads and the user-interface thread use the documents at once.
// Every accessor takes the configuration lock, a re-entrant lock: a caller that needs
// several reads to agree, or that keeps a pointer into the document
// (GetDeviceSettings), holds a DriverConfigLock around them. Lock order: the device
// lock first, then the configuration lock. Tablets read everything they need in one go
// when their settings are applied (ReadTabletSettings), key functions included, and
// keep it as plain data.
//
// Defaults (device section unless stated):
//   member                     missing member     missing section
//   "EnableHKey"/"EnableSKey"/"EnableMKey", "EnableMultimedia", "EnableHKeyTouch",
//   "WinInk", "DisablePenKey0" false              false
//   relative mode              true               false     (not "AbsoluteMode")
//   "ScreenNum", "RotateAngle" 0                  0
//   "MouseSpeed"               0                  10
//   "CalibrateParam"           empty              empty     (only when an array)
//   tablet / screen-map area   0, 0, 1, 1         not found (caller's values kept)
// A device section that is not a JSON object counts as missing; members of the wrong
// type read as missing.
//
// The section for an application is the "Apps" element whose "AppPath" names it
// (AppPathMatches: trimmed, ignoring case); without one (or for an empty path) it is
// the device section. There is no member-wise fallback: an
// application entry without "PenKeys" has no pen-button functions.
#include <windows.h>

#include <json/json.h>

#include "common/DataArchive.h"
#include "common/Handles.h"
#include "common/KeyAction.h"
#include "driver/road/PenRoad.h"

#include <map>
#include <string>
#include <vector>

// Key-group kinds of DriverConfig::ReadKeyMap and DriverConfig::GetKeyEnable.
enum class KeyGroup : int {
    Hard = 0,   // "HKeys" / "EnableHKey"
    Soft = 1,   // "SKeys" / "EnableSKey"
    Pen = 2,    // "PenKeys"
    Multi = 3,  // "EnableMKey"
    Touch = 4,  // "TouchHKeys"
};

// "MouseSpeed" of a device without a settings section.
const int kDefaultMouseSpeedNoSection = 10;
// "CurGroupIndex" wraps to 0 when it reaches this.
const int kMKeyGroupCount = 3;

class DriverConfig : public ITabletSettingsSource {
public:
    // dataFolder: the folder of "EKeySetting.dt"; archivePath: "data.rs"; screens: where
    // SwitchScreenNum counts the monitors.
    DriverConfig(const std::wstring& dataFolder, const std::wstring& archivePath, IScreenSource& screens);
    ~DriverConfig() override;
    DriverConfig(const DriverConfig&) = delete;
    DriverConfig& operator=(const DriverConfig&) = delete;

    // The configuration lock (re-entrant for its owner).
    void Lock();
    void Unlock();

    const std::wstring& GetDataFolder() const { return dataFolder_; }
    // Data folder + "\EKeySetting.dt".
    std::wstring GetSettingsPath() const;

    // ---- loading and saving -----------------------------------------------------------
    // Reads "TabletCfg.dt" of the archive into the capabilities document (UTF-8); a
    // failure leaves an empty document. Empties the capabilities cache.
    bool LoadTabletCfg();
    // Reads "TabletLayout.dt" of the archive into the layout document; a failure leaves
    // the document as it was. Empties the layout cache.
    bool LoadTabletLayout();
    // Empties the caches and the settings document, then reads the data folder's
    // "EKeySetting.dt" (a byte-order mark is skipped, parsing stops at the first NUL).
    // A missing, unreadable or unparsable file leaves the document empty (there is
    // no fallback to the copy inside "data.rs"). Returns whether parsing succeeded.
    bool LoadKeySettings();
    // Writes the whole document (compact JSON, then one NUL byte) over the data
    // folder's "EKeySetting.dt": a temporary file in the folder replaces the old file
    // in one step, so a failed write leaves the old file. False when it failed; the
    // document keeps its state either way.
    [[nodiscard]] bool SaveKeySettings();

    // ---- device-level reads ----------------------------------------------------------------
    bool HasDeviceSection(const std::wstring& modelKey);
    // Hard "EnableHKey", Soft "EnableSKey", Multi "EnableMKey"; other kinds false.
    bool GetKeyEnable(const std::wstring& modelKey, KeyGroup kind);
    bool GetEnableMultimedia(const std::wstring& modelKey);
    bool GetEnableHKeyTouch(const std::wstring& modelKey);
    bool GetWinInk(const std::wstring& modelKey);
    bool IsRelativeMode(const std::wstring& modelKey);
    bool GetDisablePenKey0(const std::wstring& modelKey);
    int GetScreenNum(const std::wstring& modelKey);
    int GetRotateAngle(const std::wstring& modelKey);  // cached
    int GetMouseSpeed(const std::wstring& modelKey);   // cached
    std::vector<int> GetCalibrateParam(const std::wstring& modelKey);
    // "Left", "Top", "Right", "Bottom" (cached). False without a section; `out` is then
    // left as the caller set it.
    bool GetTabletArea(const std::wstring& modelKey, AreaFractions& out);
    // "ScreenMapAreaLeft", "...Top", "...Right", "...Bottom" (cached); as above.
    bool GetScreenMapArea(const std::wstring& modelKey, AreaFractions& out);
    // "Apps"[i]."AppPath", trimmed, in list order; entries without a path are left out.
    std::vector<std::wstring> ListAppPaths(const std::wstring& modelKey);
    // Whether the device's "Apps" has an entry for the application (trimmed,
    // ignoring case). Allocation-free once the model's list is cached.
    bool GetAppSettings(const std::wstring& modelKey, const std::wstring& appPath);

    // ---- reads in the section for an application -----------------------------------------------
    // The section for the application (see above), or null without a device section.
    // The pointer is valid while the caller holds the configuration lock and no
    // reload happens.
    const Json::Value* GetDeviceSettings(const std::wstring& modelKey, const std::wstring& appPath);
    // Hard "HKeys", Soft "SKeys", Pen "PenKeys", Touch "TouchHKeys"; member "key%d".
    // False when anything on the way is missing (or not an object).
    bool ReadKeyMap(const std::wstring& modelKey, KeyGroup kind, int index, const std::wstring& appPath,
                    KeyAction& out);
    // "MKeys" -> "MKey%d" -> "group%d" -> "key%d".
    bool ReadMKeyMap(const std::wstring& modelKey, int n, const std::wstring& appPath, int group, int key,
                     KeyAction& out);
    // "MKeys" -> "MKey%d" -> "CurGroupIndex"; 0 when missing.
    int GetCurGroupIndex(const std::wstring& modelKey, int n, const std::wstring& appPath);
    // "Ctr0X", "Ctr0Y", "Ctr1X", "Ctr1Y" (missing members 0). False without a device section.
    bool GetPressureCurve(const std::wstring& modelKey, const std::wstring& appPath, PressureCurvePoints& out);

    // ---- capabilities ---------------------------------------------------------------------------
    // The model's capability record (cached for the process's life); false when the
    // capabilities document does not list the model (`out` then holds defaults).
    bool ReadModelCaps(const std::wstring& modelKey, ModelCaps& out);
    // Replaces the capabilities document (tests, or a document read elsewhere).
    void SetCapabilitiesDocument(const Json::Value& document);
    // Replaces the layout document (tests).
    void SetLayoutDocument(const Json::Value& document);

    // ---- writers (each saves the file) ------------------------------------------------------------
    // "ScreenNum" = ("ScreenNum" + 1) modulo the number of monitors (0 when there is no
    // monitor). False without a device section.
    bool SwitchScreenNum(const std::wstring& modelKey);
    // In the section for the application: "MKeys" -> "MKey%d" -> "CurGroupIndex" =
    // value + 1, or 0 when that reaches 3; the new value goes to `group`. False when
    // "MKeys" or "MKey%d" is missing.
    bool AdvanceCurGroupIndex(int n, int& group, const std::wstring& modelKey, const std::wstring& appPath);

    // ---- the tablets' view -----------------------------------------------------------------------
    // Everything a tablet reads when its settings are applied, in one go under the lock.
    void ReadTabletSettings(const std::wstring& modelKey, TabletSettings& out) override;

    // A copy of the settings document (tests and diagnostics).
    Json::Value GetSettingsDocument();
    // Replaces the settings document and empties the caches (tests).
    void SetSettingsDocument(const Json::Value& document);

private:
    struct AppEntry {
        std::wstring path;       // trimmed "AppPath"
        Json::ArrayIndex index;  // position in "Apps"
    };
    struct ModelCache {
        bool hasRotate = false;
        int rotate = 0;
        bool hasSpeed = false;
        int speed = 0;
        bool hasTabletArea = false;
        AreaFractions tabletArea;
        bool hasScreenMapArea = false;
        AreaFractions screenMapArea;
        bool hasApps = false;
        std::vector<AppEntry> apps;
        bool hasLayout = false;
        LayoutGeometry layout;
    };

    const Json::Value* FindSection(const std::wstring& modelKey);
    Json::Value* FindSectionMutable(const std::wstring& modelKey);
    ModelCache& Cache(const std::wstring& modelKey);
    const std::vector<AppEntry>& AppEntries(const std::wstring& modelKey);
    // Index of the application's "Apps" entry, or -1.
    int FindAppIndex(const std::wstring& modelKey, const std::wstring& appPath);
    Json::Value* SectionForAppMutable(const std::wstring& modelKey, const std::wstring& appPath);
    const LayoutGeometry& Layout(const std::wstring& modelKey);
    void ReadKeyBindings(const std::wstring& modelKey, const Json::Value& section, KeyBindings& out);
    void ClearCaches();

    CriticalSection lock_;
    const std::wstring dataFolder_;
    const std::wstring archivePath_;
    IScreenSource& screens_;

    Json::Value settings_;
    Json::Value capabilities_;
    Json::Value layouts_;
    std::map<std::wstring, ModelCache> caches_;
    std::map<std::wstring, ModelCaps> capsCache_;
};

// Holds the configuration lock for a scope.
class DriverConfigLock {
public:
    explicit DriverConfigLock(DriverConfig& config) : config_(config) { config_.Lock(); }
    ~DriverConfigLock() { config_.Unlock(); }
    DriverConfigLock(const DriverConfigLock&) = delete;
    DriverConfigLock& operator=(const DriverConfigLock&) = delete;

private:
    DriverConfig& config_;
};

// The media key of a capability record for an express key: when the record's
// "Multimedia" is an object, the first of "Key%ld" (0 .. "KeyCount" - 1) whose
// "KeyCode" equals the index, read from its "EKInfo". False when there is none.
bool FindMultimediaKey(const ModelCaps& caps, int expressKeyIndex, KeyAction& out);
