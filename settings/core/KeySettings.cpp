#include "settings/core/KeySettings.h"

#include "common/BrandConfig.h"
#include "common/DataArchive.h"
#include "common/JsonRead.h"
#include "common/Util.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A file that exists but does not read may be in the middle of being written by the
// driver: it is read again this many times, this far apart, before it counts as damaged.
const int kReadAttempts = 10;
const DWORD kReadRetryDelayMs = 100;

const int kMaxMKeys = 10;

const char* const kGroupMembers[] = {"HKeys", "SKeys", "PenKeys"};

// Makes v an object when it is anything else (a mistyped container holds nothing usable).
Json::Value& AsObject(Json::Value& v)
{
    if (!v.isObject())
        v = Json::Value(Json::objectValue);
    return v;
}

Json::Value* MutableMember(Json::Value& obj, const std::string& key)
{
    if (!obj.isObject())
        return nullptr;
    const Json::Value* found = obj.find(key.data(), key.data() + key.size());
    return const_cast<Json::Value*>(found);
}

Json::Value* DeviceSection(const std::string& model)
{
    Json::Value* section = MutableMember(UserKeySettings(), model);
    return (section != nullptr && section->isObject()) ? section : nullptr;
}

// The profile of a device section: the index-th "Apps" entry with a path, or the section.
Json::Value* SelectProfile(Json::Value& section, int index)
{
    if (index < 0)
        return &section;
    Json::Value* apps = MutableMember(section, "Apps");
    if (apps == nullptr || !apps->isArray())
        return &section;
    int n = 0;
    for (Json::ArrayIndex i = 0; i < apps->size(); ++i) {
        Json::Value& entry = (*apps)[i];
        if (AppEntryPath(entry).empty())
            continue;
        if (n == index)
            return &entry;
        ++n;
    }
    return &section;
}

// The file when it reads as a settings document; anything else counts as damaged.
bool ReadSettingsFile(const std::wstring& path, Json::Value& out)
{
    Json::Value doc;
    if (!ReadKeySettingsFile(path, doc) || !IsKeySettingsDocument(doc))
        return false;
    out.swap(doc);
    return true;
}

bool PathExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FileSize(const std::wstring& path, ULONGLONG& size)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return false;
    size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

// Copies a damaged settings file aside before it is replaced.
bool BackUpDamagedFile(const std::wstring& path)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t stamp[32];
    _snwprintf(stamp, 32, L"%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
               now.wSecond);
    stamp[31] = 0;
    std::wstring backup = path + L"." + stamp + L".bak";
    return CopyFileW(path.c_str(), backup.c_str(), FALSE) != FALSE;
}

// Each section that is neither an object nor null is replaced by the default document's
// section of that model, or removed when the defaults have no object of that name.
void ReplaceMistypedSections(Json::Value& document, const Json::Value& defaults)
{
    for (const std::string& model : document.getMemberNames()) {
        const Json::Value& section = document[model];
        if (section.isObject() || section.isNull())
            continue;
        const Json::Value& fallback = JsonMember(defaults, model.c_str());
        if (fallback.isObject())
            document[model] = fallback;
        else
            document.removeMember(model);
    }
}

// "group<n>" with n written as "%d" writes it (no sign, no leading zero) and below limit.
bool ParseGroupName(const std::string& name, int limit)
{
    static const char prefix[] = "group";
    const size_t prefixLength = sizeof(prefix) - 1;
    if (name.size() <= prefixLength || name.compare(0, prefixLength, prefix) != 0)
        return false;
    std::string digits = name.substr(prefixLength);
    if (digits.size() > 9)
        return false;
    if (digits.size() > 1 && digits[0] == '0')
        return false;
    long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value < limit;
}

// "HKey3" -> "key3" (prefix given); false when the name lacks the prefix.
bool RenameKey(const std::string& name, const char* prefix, std::string& key)
{
    size_t length = std::strlen(prefix);
    if (name.compare(0, length, prefix) != 0)
        return false;
    key = "key" + name.substr(length);
    return true;
}

}  // namespace

// ---- records ------------------------------------------------------------------------------

bool DeviceKeySettings::GetKeyByIndex(long n, KeyAction& out) const
{
    return hardKeys.GetKey(n, out);
}

bool DeviceKeySettings::GetKeyByName(const std::string& name, KeyAction& out) const
{
    std::string key;
    const KeyMap* map = nullptr;
    if (RenameKey(name, "HKey", key))
        map = &hardKeys;
    else if (RenameKey(name, "SKey", key))
        map = &softKeys;
    else
        return false;
    auto found = map->find(key);
    if (found == map->end())
        return false;
    out = found->second;
    return true;
}

bool DeviceKeySettings::GetKeyByName(const std::wstring& name, KeyAction& out) const
{
    return GetKeyByName(WideToUtf8(name), out);
}

void DeviceKeySettings::SetKeyByName(const std::string& name, const KeyAction& action)
{
    std::string key;
    if (RenameKey(name, "HKey", key))
        hardKeys[key] = action;
    else if (RenameKey(name, "SKey", key))
        softKeys[key] = action;
}

void DeviceKeySettings::SetKeyByName(const std::wstring& name, const KeyAction& action)
{
    SetKeyByName(WideToUtf8(name), action);
}

bool DeviceKeySettings::GetMKey(const std::string& name, MKeyConfig& out) const
{
    auto found = multiKeys.find(name);
    if (found == multiKeys.end())
        return false;
    out = found->second;
    return true;
}

bool DeviceKeySettings::GetMKey(const std::wstring& name, MKeyConfig& out) const
{
    return GetMKey(WideToUtf8(name), out);
}

bool DeviceKeySettings::GetMKeyByIndex(long n, MKeyConfig& out) const
{
    return GetMKey(MKeyConfig::MKeyName(n), out);
}

void DeviceKeySettings::SetMKey(const std::string& name, const MKeyConfig& config)
{
    auto found = multiKeys.find(name);
    if (found != multiKeys.end())
        found->second = config;
}

void DeviceKeySettings::SetMKey(const std::wstring& name, const MKeyConfig& config)
{
    SetMKey(WideToUtf8(name), config);
}

bool PenSettings::GetPenKey(const std::string& name, KeyAction& out) const
{
    std::string key = name;
    RenameKey(name, "HKey", key);
    auto found = penKeys.find(key);
    if (found == penKeys.end())
        return false;
    out = found->second;
    return true;
}

bool PenSettings::GetPenKey(const std::wstring& name, KeyAction& out) const
{
    return GetPenKey(WideToUtf8(name), out);
}

void PenSettings::SetPenKey(const std::string& name, const KeyAction& action)
{
    std::string key = name;
    RenameKey(name, "HKey", key);
    penKeys[key] = action;
}

void PenSettings::SetPenKey(const std::wstring& name, const KeyAction& action)
{
    SetPenKey(WideToUtf8(name), action);
}

// ---- the document and its file ----------------------------------------------------------------

Json::Value& UserKeySettings()
{
    static Json::Value document;
    return document;
}

std::wstring GetKeySettingsPath()
{
    return GetUserDataDir() + L"\\" + kKeySettingsFileName;
}

bool ImportKeySettings(const std::wstring& path)
{
    Json::Value doc;
    if (!ReadSettingsFile(path, doc))
        return false;
    UserKeySettings().swap(doc);
    return true;
}

Json::Value ReadDefaultKeySettings(const std::wstring& archivePath)
{
    ByteBuffer bytes;
    Json::Value document;
    if (!ReadDataRsMember(archivePath, std::string(kKeySettingsMemberName), bytes) ||
        !ParseJsonText(bytes.data, document, 1))
        return Json::Value();
    return document;
}

bool LoadKeySettings()
{
    return LoadKeySettings(GetDataRsPath());
}

bool LoadKeySettings(const std::wstring& archivePath)
{
    return LoadKeySettings(archivePath, [](int) { Sleep(kReadRetryDelayMs); });
}

bool LoadKeySettings(const std::wstring& archivePath, const KeySettingsRetryWait& wait)
{
    const std::wstring path = GetKeySettingsPath();

    // 1. The user's own file; a file that exists is given a moment to become readable.
    Json::Value document;
    bool read = false;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        read = ReadKeySettingsFile(path, document) && document.isObject();
        if (read || !PathExists(path))
            break;
        if (attempt + 1 < kReadAttempts && wait)
            wait(attempt + 1);
    }
    if (read) {
        if (!IsKeySettingsDocument(document)) {
            // Sections of a wrong type cost only themselves: the file is kept aside, each
            // such section becomes its model's default (or goes, for a model without
            // one), and every other section stays as it was.
            if (!BackUpDamagedFile(path))
                return false;
            ReplaceMistypedSections(document, ReadDefaultKeySettings(archivePath));
            WriteKeySettingsFile(path, document);  // a failed write: the next save tries again
        }
        UserKeySettings().swap(document);
        return true;
    }

    // A file that still does not read is kept aside before it is replaced.
    ULONGLONG size = 0;
    if (FileSize(path, size) && size > 0 && !BackUpDamagedFile(path))
        return false;

    // 2. The default document of the archive (none: an empty file, an empty document).
    ByteBuffer defaults;
    ReadDataRsMember(archivePath, std::string(kKeySettingsMemberName), defaults);

    // 3. Its bytes replace the user file.
    const std::wstring folder = GetParentDir(path);
    CreateDirectoryChain(folder);
    if (IsDirectory(folder))
        WriteFileReplacing(path, defaults.data, static_cast<size_t>(defaults.size));

    // 4. And are loaded.
    return ImportKeySettings(path);
}

bool SaveKeySettings()
{
    const std::wstring path = GetKeySettingsPath();
    const std::wstring folder = GetParentDir(path);
    if (!folder.empty() && !IsDirectory(folder))
        CreateDirectoryChain(folder);
    return WriteKeySettingsFile(path, UserKeySettings());
}

bool ExportKeySettings(const std::wstring& path)
{
    return WriteKeySettingsFile(path, UserKeySettings());
}

// ---- application profiles --------------------------------------------------------------------

std::vector<std::wstring> ListAppPaths(const std::string& model)
{
    std::vector<std::wstring> paths;
    const Json::Value* section = FindDeviceSection(model);
    if (section == nullptr)
        return paths;
    const Json::Value& apps = JsonMember(*section, "Apps");
    if (!apps.isArray())
        return paths;
    for (Json::ArrayIndex i = 0; i < apps.size(); ++i) {
        std::wstring path = AppEntryPath(apps[i]);
        if (!path.empty())
            paths.push_back(path);
    }
    return paths;
}

std::wstring GetAppPathAt(const std::string& model, int i)
{
    std::vector<std::wstring> paths = ListAppPaths(model);
    if (i < 0 || static_cast<size_t>(i) >= paths.size())
        return std::wstring();
    return paths[static_cast<size_t>(i)];
}

int FindAppIndex(const std::string& model, const std::wstring& path)
{
    std::vector<std::wstring> paths = ListAppPaths(model);
    for (size_t i = 0; i < paths.size(); ++i) {
        if (AppPathMatches(paths[i], path))
            return static_cast<int>(i);
    }
    return -1;
}

int AddApp(const std::string& model, const std::wstring& path, bool* saved)
{
    if (saved != nullptr)
        *saved = false;
    if (TrimWhiteSpace(path).empty())
        return -1;

    Json::Value entry(Json::objectValue);
    const Json::Value* device = FindDeviceSection(model);
    const Json::Value empty;
    for (const char* name : {"HKeys", "MKeys", "PenKeys", "SKeys"}) {
        entry[name] = device != nullptr ? JsonMember(*device, name) : empty;
    }
    entry["AppPath"] = WideToUtf8(path);

    Json::Value& doc = AsObject(UserKeySettings());
    Json::Value& section = AsObject(doc[model]);
    Json::Value& apps = section["Apps"];
    if (!apps.isArray())
        apps = Json::Value(Json::arrayValue);
    apps.append(entry);

    bool ok = SaveKeySettings();
    if (saved != nullptr)
        *saved = ok;
    return static_cast<int>(ListAppPaths(model).size()) - 1;
}

int RemoveApp(const std::string& model, const std::wstring& path, bool* saved)
{
    if (saved != nullptr)
        *saved = false;
    Json::Value* section = DeviceSection(model);
    if (section == nullptr)
        return -1;
    Json::Value* apps = MutableMember(*section, "Apps");
    if (apps == nullptr)
        return -1;

    int index = FindAppIndex(model, path);
    if (apps->isArray()) {
        for (Json::ArrayIndex i = 0; i < apps->size(); ++i) {
            if (AppPathMatches(AppEntryPath((*apps)[i]), path)) {
                Json::Value removed;
                apps->removeIndex(i, &removed);
                break;
            }
        }
    }
    bool ok = SaveKeySettings();
    if (saved != nullptr)
        *saved = ok;
    return index;
}

const Json::Value* FindDeviceSection(const std::string& model)
{
    return DeviceSection(model);
}

Json::Value* GetAppSection(const std::string& model, int index)
{
    Json::Value* section = DeviceSection(model);
    if (section == nullptr)
        return nullptr;
    return SelectProfile(*section, index);
}

Json::Value GetKeySettingsJson(const std::string& model, int index)
{
    const Json::Value* profile = GetAppSection(model, index);
    if (profile == nullptr)
        return Json::Value();
    Json::Value result(Json::objectValue);
    for (const char* name : {"HKeys", "MKeys", "PenKeys", "SKeys"})
        result[name] = JsonMember(*profile, name);
    return result;
}

// ---- device sections -----------------------------------------------------------------------------

bool SetDeviceSettingsJson(const std::string& model, const Json::Value& section)
{
    if (!section.isObject())
        return false;
    AsObject(UserKeySettings())[model] = section;
    return SaveKeySettings();
}

bool GetKeySettings(const std::string& model, int index, DeviceKeySettings& out)
{
    const Json::Value* device = FindDeviceSection(model);
    if (device == nullptr)
        return false;
    uint32_t flags = 0;
    if (JsonBool(*device, "EnableHKey"))
        flags |= KeyEnableHKey;
    if (JsonBool(*device, "EnableSKey"))
        flags |= KeyEnableSKey;
    if (JsonBool(*device, "EnableMKey"))
        flags |= KeyEnableMKey;
    if (JsonBool(*device, "EnableMultimedia"))
        flags |= KeyEnableMultimedia;
    if (JsonBool(*device, "EnableHKeyTouch"))
        flags |= KeyEnableHKeyTouch;
    if (JsonBool(*device, "EnableTouchMonitor"))
        flags |= KeyEnableTouchMonitor;
    out.enableFlags = flags;
    ReadKeyGroups(model, index, KeyGroupHard, out.hardKeys);
    ReadKeyGroups(model, index, KeyGroupSoft, out.softKeys);
    ReadMKeys(out.multiKeys, index, model);
    return true;
}

bool SetKeySettings(const std::string& model, int index, const DeviceKeySettings& settings)
{
    Json::Value* device = DeviceSection(model);
    if (device == nullptr)
        return false;
    const uint32_t f = settings.enableFlags;
    (*device)["EnableHKey"] = (f & KeyEnableHKey) != 0;
    (*device)["EnableSKey"] = (f & KeyEnableSKey) != 0;
    (*device)["EnableMKey"] = (f & KeyEnableMKey) != 0;
    (*device)["EnableMultimedia"] = (f & KeyEnableMultimedia) != 0;
    (*device)["EnableHKeyTouch"] = (f & KeyEnableHKeyTouch) != 0;
    (*device)["EnableTouchMonitor"] = (f & KeyEnableTouchMonitor) != 0;
    WriteKeyGroups(KeyGroupHard, index, model, settings.hardKeys);
    WriteKeyGroups(KeyGroupSoft, index, model, settings.softKeys);
    WriteMKeys(settings.multiKeys, index, model);
    return SaveKeySettings();
}

bool GetPenSettings(const std::string& model, int index, PenSettings& out)
{
    const Json::Value* device = FindDeviceSection(model);
    if (device == nullptr)
        return false;
    out.disablePenKey0 = JsonBool(*device, "DisablePenKey0");
    out.winInk = JsonBool(*device, "WinInk");
    out.relativeMode = !JsonBool(*device, "AbsoluteMode");
    out.gameMode = JsonBool(*device, "GameMode");
    out.mouseSpeed = JsonInt(*device, "MouseSpeed", 10);
    if (out.mouseSpeed < 1)
        out.mouseSpeed = 10;
    const Json::Value* profile = GetAppSection(model, index);
    out.ctr0X = JsonInt(*profile, "Ctr0X");
    out.ctr0Y = JsonInt(*profile, "Ctr0Y");
    out.ctr1X = JsonInt(*profile, "Ctr1X");
    out.ctr1Y = JsonInt(*profile, "Ctr1Y");
    ReadKeyGroups(model, index, KeyGroupPen, out.penKeys);
    return true;
}

bool SetPenSettings(const std::string& model, int index, const PenSettings& settings)
{
    Json::Value* device = DeviceSection(model);
    if (device == nullptr)
        return false;
    (*device)["DisablePenKey0"] = settings.disablePenKey0;
    (*device)["WinInk"] = settings.winInk;
    (*device)["AbsoluteMode"] = !settings.relativeMode;
    (*device)["GameMode"] = settings.gameMode;
    (*device)["MouseSpeed"] = settings.mouseSpeed;
    Json::Value& profile = *SelectProfile(*device, index);
    profile["Ctr0X"] = settings.ctr0X;
    profile["Ctr0Y"] = settings.ctr0Y;
    profile["Ctr1X"] = settings.ctr1X;
    profile["Ctr1Y"] = settings.ctr1Y;
    profile["PenKeys"] = KeyMapToJson(settings.penKeys);
    return SaveKeySettings();
}

bool GetScreenMapping(const std::string& model, ScreenMapping& out)
{
    const Json::Value* device = FindDeviceSection(model);
    if (device == nullptr)
        return false;
    const Json::Value& s = *device;
    out.screenNum = JsonInt(s, "ScreenNum", 0);
    out.rotateAngle = JsonInt(s, "RotateAngle", 0);
    out.screenArea.left = JsonFloat(s, "ScreenMapAreaLeft", 0.0f);
    out.screenArea.right = JsonFloat(s, "ScreenMapAreaRight", 1.0f);
    out.screenArea.top = JsonFloat(s, "ScreenMapAreaTop", 0.0f);
    out.screenArea.bottom = JsonFloat(s, "ScreenMapAreaBottom", 1.0f);
    out.tabletArea.left = JsonFloat(s, "Left", 0.0f);
    out.tabletArea.right = JsonFloat(s, "Right", 1.0f);
    out.tabletArea.top = JsonFloat(s, "Top", 0.0f);
    out.tabletArea.bottom = JsonFloat(s, "Bottom", 1.0f);
    return true;
}

bool SetScreenMapping(const std::string& model, const ScreenMapping& m)
{
    Json::Value* device = DeviceSection(model);
    if (device == nullptr)
        return false;
    Json::Value& s = *device;
    s["ScreenNum"] = m.screenNum;
    s["RotateAngle"] = m.rotateAngle;
    s["ScreenMapAreaLeft"] = static_cast<double>(m.screenArea.left);
    s["ScreenMapAreaRight"] = static_cast<double>(m.screenArea.right);
    s["ScreenMapAreaTop"] = static_cast<double>(m.screenArea.top);
    s["ScreenMapAreaBottom"] = static_cast<double>(m.screenArea.bottom);
    s["Left"] = static_cast<double>(m.tabletArea.left);
    s["Right"] = static_cast<double>(m.tabletArea.right);
    s["Top"] = static_cast<double>(m.tabletArea.top);
    s["Bottom"] = static_cast<double>(m.tabletArea.bottom);
    return SaveKeySettings();
}

bool SetCurGroupIndex(int index, int mkeyNumber, const std::string& model, int group)
{
    Json::Value* profile = GetAppSection(model, index);
    if (profile == nullptr)
        return false;
    Json::Value& mkeys = AsObject((*profile)["MKeys"]);
    Json::Value& key = AsObject(mkeys[MKeyConfig::MKeyName(mkeyNumber)]);
    key["CurGroupIndex"] = group;
    return true;
}

bool SetCalibrateParam(const std::vector<int>& values, const std::string& model)
{
    Json::Value* device = DeviceSection(model);
    if (device == nullptr)
        return false;
    Json::Value& param = (*device)["CalibrateParam"];
    if (param.isArray())
        param.clear();
    else
        param = Json::Value();
    for (int v : values)
        param.append(v);
    return SaveKeySettings();
}

bool ClearCalibrateParam(const std::string& model)
{
    Json::Value* device = DeviceSection(model);
    if (device == nullptr)
        return false;
    Json::Value& param = (*device)["CalibrateParam"];
    if (param.isArray())
        param.clear();
    else
        param = Json::Value();
    return SaveKeySettings();
}

// ---- key groups ------------------------------------------------------------------------------------

bool ReadKeyMapJson(const Json::Value& group, KeyMap& out)
{
    if (!group.isObject())
        return true;
    for (int n = 0; n < kMaxGroupKeys; ++n) {
        std::string name = KeyMap::KeyName(n);
        if (!group.isMember(name))
            continue;
        // A present entry of the wrong type reads as a key without settings.
        ReadKeyAction(group[name], out[name]);
    }
    return true;
}

bool ReadKeyGroups(const std::string& model, int index, int kind, KeyMap& out)
{
    out.clear();
    const Json::Value* profile = GetAppSection(model, index);
    if (profile == nullptr)
        return false;
    if (kind < KeyGroupHard || kind > KeyGroupPen)
        return false;
    return ReadKeyMapJson(JsonMember(*profile, kGroupMembers[kind]), out);
}

bool ReadMKeys(std::map<std::string, MKeyConfig>& out, int index, const std::string& model)
{
    out.clear();
    const Json::Value* profile = GetAppSection(model, index);
    if (profile == nullptr)
        return false;
    const Json::Value& mkeys = JsonMember(*profile, "MKeys");
    if (!mkeys.isObject())
        return true;

    for (int n = 0; n < kMaxMKeys; ++n) {
        const std::string name = MKeyConfig::MKeyName(n);
        if (!mkeys.isMember(name))
            continue;
        const Json::Value& key = mkeys[name];
        MKeyConfig config;
        config.number = n;
        config.currentGroup = JsonInt(key, "CurGroupIndex");
        config.keyType = JsonUInt(key, "MKeyType");
        int count = JsonInt(key, "FuncGroupCount", 0);
        if (count < 1)
            count = 10;
        // Only the key's own members are visited, so a huge count costs nothing.
        if (key.isObject()) {
            for (const std::string& member : key.getMemberNames()) {
                if (ParseGroupName(member, count))
                    ReadKeyMapJson(key[member], config.groups[member]);
            }
        }
        out[name] = config;
    }
    return true;
}

Json::Value KeyMapToJson(const KeyMap& map)
{
    if (map.empty())
        return Json::Value();
    Json::Value json(Json::objectValue);
    for (const auto& entry : map)
        json[entry.first] = WriteKeyAction(entry.second);
    return json;
}

bool WriteKeyGroups(int kind, int index, const std::string& model, const KeyMap& map)
{
    if (kind < KeyGroupHard || kind > KeyGroupPen)
        return false;
    Json::Value* profile = GetAppSection(model, index);
    if (profile == nullptr)
        return false;
    (*profile)[kGroupMembers[kind]] = KeyMapToJson(map);
    return true;
}

bool WriteMKeys(const std::map<std::string, MKeyConfig>& map, int index, const std::string& model)
{
    Json::Value* profile = GetAppSection(model, index);
    if (profile == nullptr)
        return false;
    Json::Value mkeys(Json::objectValue);
    for (const auto& record : map) {
        Json::Value key(Json::objectValue);
        key["MKeyType"] = Json::Value(static_cast<Json::UInt>(record.second.keyType));
        key["CurGroupIndex"] = record.second.currentGroup;
        key["Number"] = record.second.number;
        for (const auto& group : record.second.groups)
            key[group.first] = KeyMapToJson(group.second);
        mkeys[record.first] = key;
    }
    (*profile)["MKeys"] = mkeys;
    return true;
}

// ---- wide model keys ----------------------------------------------------------------------------------

std::vector<std::wstring> ListAppPaths(const std::wstring& model)
{
    return ListAppPaths(WideToUtf8(model));
}
int FindAppIndex(const std::wstring& model, const std::wstring& path)
{
    return FindAppIndex(WideToUtf8(model), path);
}
int AddApp(const std::wstring& model, const std::wstring& path, bool* saved)
{
    return AddApp(WideToUtf8(model), path, saved);
}
int RemoveApp(const std::wstring& model, const std::wstring& path, bool* saved)
{
    return RemoveApp(WideToUtf8(model), path, saved);
}
bool GetKeySettings(const std::wstring& model, int index, DeviceKeySettings& out)
{
    return GetKeySettings(WideToUtf8(model), index, out);
}
bool SetKeySettings(const std::wstring& model, int index, const DeviceKeySettings& s)
{
    return SetKeySettings(WideToUtf8(model), index, s);
}
bool GetPenSettings(const std::wstring& model, int index, PenSettings& out)
{
    return GetPenSettings(WideToUtf8(model), index, out);
}
bool SetPenSettings(const std::wstring& model, int index, const PenSettings& s)
{
    return SetPenSettings(WideToUtf8(model), index, s);
}
bool GetScreenMapping(const std::wstring& model, ScreenMapping& out)
{
    return GetScreenMapping(WideToUtf8(model), out);
}
bool SetScreenMapping(const std::wstring& model, const ScreenMapping& m)
{
    return SetScreenMapping(WideToUtf8(model), m);
}
