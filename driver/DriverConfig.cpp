/*
 * Answers the driver's questions about a tablet model from three JSON documents: the user's key
 * settings, the model capabilities and the tablet layouts. Loaders and setters replace a document
 * and drop the values cached from it under one lock, so a reader never sees old cached values
 * beside a new document. Lookups go from the model's section to the matching "Apps" entry, or stay
 * at the section when no entry matches. The writers change the settings document in place and save
 * it at once. ReadTabletSettings gathers everything for one model into a single copy that needs no
 * lock afterwards.
 */
#include "driver/DriverConfig.h"

#include "common/Display.h"
#include "common/JsonRead.h"
#include "common/KeyLayout.h"
#include "common/KeySettingsFile.h"
#include "common/Util.h"
#include "driver/road/DisplayHelpers.h"

#include <cstdio>
#include <cstring>

namespace {

// "Multimedia"."KeyCount" comes from a data file; more media keys than this are not
// looked at (a bogus count must not turn into billions of lookups).
const int kMaxMultimediaKeys = 1024;
// Keys of a key group that a tablet can name (express and touch keys by a 32-bit mask).
const int kKeyIndexCount = 32;

// Multi has no name here because its keys lie deeper, under an "MKey" and a group; ReadMKeyMap
// reads those. A caller must expect null.
const char* KeyGroupName(KeyGroup kind)
{
    switch (kind) {
    case KeyGroup::Hard: return "HKeys";
    case KeyGroup::Soft: return "SKeys";
    case KeyGroup::Pen: return "PenKeys";
    case KeyGroup::Touch: return "TouchHKeys";
    default: return nullptr;
    }
}

// Builds the numbered member names of the documents: "MKey" and 0 give "MKey0". snprintf cuts a
// longer result to the buffer and still ends it with a NUL.
std::string IndexedName(const char* prefix, long n)
{
    char name[48];
    snprintf(name, sizeof(name), "%s%ld", prefix, n);
    return name;
}

// Member `key` of `obj` when it is an object, else null.
const Json::Value* ObjectMember(const Json::Value& obj, const char* key)
{
    // The result points into the document and owns nothing, so it may be used only while the
    // document stays unchanged, which for the settings means under the lock.
    const Json::Value& v = JsonMember(obj, key);
    return v.isObject() ? &v : nullptr;
}

const Json::Value* ObjectMember(const Json::Value& obj, const std::string& key)
{
    return ObjectMember(obj, key.c_str());
}

AreaFractions ReadFractions(const Json::Value& section, const char* left, const char* top, const char* right,
                            const char* bottom)
{
    // The defaults describe the whole area. A section that holds only a left value of 0.25 gives
    // 0.25, 0, 1, 1.
    AreaFractions f;
    f.left = JsonFloat(section, left, 0.0f);
    f.top = JsonFloat(section, top, 0.0f);
    f.right = JsonFloat(section, right, 1.0f);
    f.bottom = JsonFloat(section, bottom, 1.0f);
    return f;
}

// The key functions of a key group, by index: its "key%d" members that are objects.
void ReadKeys(const Json::Value& profile, const char* groupName, std::map<int, KeyAction>& out)
{
    // Cleared before the group is looked up, so a missing group leaves an empty map and not the
    // keys of an earlier read.
    out.clear();
    const Json::Value* group = ObjectMember(profile, groupName);
    if (!group)
        return;
    // Goes through fixed indexes and not through the members present, so gaps do no harm: a group
    // with "key0" and "key5" gives entries 0 and 5. Names beyond "key31" are not read.
    for (int n = 0; n < kKeyIndexCount; ++n) {
        const Json::Value* key = ObjectMember(*group, IndexedName("key", n));
        KeyAction action;
        if (key && ReadKeyAction(*key, action))
            out[n] = action;
    }
}

// The key functions of one profile (the device section or an "Apps" entry).
void ReadProfile(const Json::Value& profile, KeyProfile& out)
{
    // The touch keys are not part of a profile; ReadKeyBindings reads them from the device section
    // alone.
    ReadKeys(profile, "HKeys", out.hardKeys);
    ReadKeys(profile, "SKeys", out.softKeys);
    ReadKeys(profile, "PenKeys", out.penKeys);
    const Json::Value* mkeys = ObjectMember(profile, "MKeys");
    // Only the first multi-function key is read. A missing level gives null, which the following
    // lines carry on, so the wheel group falls back to 0 and the wheel keys stay empty.
    const Json::Value* first = mkeys ? ObjectMember(*mkeys, "MKey0") : nullptr;
    out.hasWheelKey = first != nullptr;
    out.wheelGroup = first ? JsonInt(*first, "CurGroupIndex", 0) : 0;
    out.wheelKeys.clear();
    // Only the current group's two keys are kept: with a CurGroupIndex of 2 they are
    // "group2"."key0" and "group2"."key1". After a group change the profile has to be read again.
    if (const Json::Value* group = first ? ObjectMember(*first, IndexedName("group", out.wheelGroup)) : nullptr) {
        for (int key : {0, 1}) {
            const Json::Value* value = ObjectMember(*group, IndexedName("key", key));
            KeyAction action;
            if (value && ReadKeyAction(*value, action))
                out.wheelKeys[key] = action;
        }
    }
}

}  // namespace

// ---- construction and lock ------------------------------------------------------------------

DriverConfig::DriverConfig(const std::wstring& dataFolder, const std::wstring& archivePath, IScreenSource& screens)
    : dataFolder_(dataFolder), archivePath_(archivePath), screens_(screens)
{
}

DriverConfig::~DriverConfig() = default;

void DriverConfig::Lock()
{
    // Methods that hold the lock call others that take it again (ReadKeyMap calls
    // GetDeviceSettings, ReadTabletSettings most of the getters), so the lock must let its owning
    // thread enter more than once.
    lock_.lock();
}

void DriverConfig::Unlock()
{
    lock_.unlock();
}

std::wstring DriverConfig::GetSettingsPath() const
{
    return dataFolder_ + L"\\" + kKeySettingsFileName;
}

// ---- loading and saving -------------------------------------------------------------------------

bool DriverConfig::LoadTabletCfg()
{
    Json::Value document;
    ByteBuffer buffer;
    // Reading and parsing happen before the lock is taken, so readers do not wait for the archive.
    bool ok =
        ReadDataRsMember(archivePath_, std::string("TabletCfg.dt"), buffer) && ParseJsonText(buffer.data, document, 1);
    // A failed load installs an empty document: the earlier capabilities are gone as well.
    // LoadTabletLayout differs and keeps the earlier layouts when it fails.
    if (!ok)
        document = Json::Value();
    DriverConfigLock lock(*this);
    capabilities_.swap(document);
    // Must go together with the swap, under the same lock; otherwise ReadModelCaps would keep
    // answering from the old document.
    capsCache_.clear();
    return ok;
}

bool DriverConfig::LoadTabletLayout()
{
    ByteBuffer buffer;
    Json::Value document;
    if (!ReadDataRsMember(archivePath_, std::string("TabletLayout.dt"), buffer) ||
        !ParseJsonText(buffer.data, document, 1))
        return false;
    SetLayoutDocument(document);
    return true;
}

void DriverConfig::SetLayoutDocument(const Json::Value& document)
{
    DriverConfigLock lock(*this);
    layouts_ = document;
    // Only the layout part of each model's cache is reset. The other cached values come from the
    // settings document, which has not changed here.
    for (auto& entry : caches_) {
        entry.second.hasLayout = false;
        entry.second.layout = LayoutGeometry();
    }
}

bool DriverConfig::LoadKeySettings()
{
    const std::wstring path = GetSettingsPath();
    DriverConfigLock lock(*this);
    // The caches and the old settings go before the file is read, so they are lost even when the
    // read fails. The app lists hold array indexes into the old document and would point at the
    // wrong entries in a new one.
    ClearCaches();
    settings_ = Json::Value();
    return ReadKeySettingsFile(path, settings_);
}

bool DriverConfig::SaveKeySettings()
{
    const std::wstring path = GetSettingsPath();
    // The whole save runs under the lock: two saves must not share the temporary file.
    DriverConfigLock lock(*this);
    return WriteKeySettingsFile(path, settings_);
}

Json::Value DriverConfig::GetSettingsDocument()
{
    DriverConfigLock lock(*this);
    // Returns a full copy made under the lock; changing it has no effect until it is handed to
    // SetSettingsDocument.
    return settings_;
}

void DriverConfig::SetSettingsDocument(const Json::Value& document)
{
    DriverConfigLock lock(*this);
    ClearCaches();
    settings_ = document;
}

void DriverConfig::SetCapabilitiesDocument(const Json::Value& document)
{
    DriverConfigLock lock(*this);
    capabilities_ = document;
    capsCache_.clear();
}

void DriverConfig::ClearCaches()
{
    // Expects the lock to be held. It drops the cached layouts too, which is harmless: Layout
    // builds them again from the layout document.
    caches_.clear();
}

// ---- sections -------------------------------------------------------------------------------------

const Json::Value* DriverConfig::FindSection(const std::wstring& modelKey)
{
    // Expects the lock to be held for as long as the result is used. An empty settings document is
    // not an object, so every model is then without a section.
    if (!settings_.isObject() || modelKey.empty())
        return nullptr;
    return ObjectMember(settings_, WideToUtf8(modelKey));
}

Json::Value* DriverConfig::FindSectionMutable(const std::wstring& modelKey)
{
    // The read-only lookup comes first because the non-const operator[] of Json::Value adds a
    // missing member. Without the test, asking for an unknown model would put an empty section
    // into the document, and the next save would write it.
    if (!FindSection(modelKey))
        return nullptr;
    return &settings_[WideToUtf8(modelKey)];
}

DriverConfig::ModelCache& DriverConfig::Cache(const std::wstring& modelKey)
{
    // Creates an empty entry for a model seen for the first time. Its flags tell which values have
    // been filled in, since a value of 0 can be a real setting.
    auto it = caches_.find(modelKey);
    if (it == caches_.end())
        it = caches_.emplace(modelKey, ModelCache()).first;
    return it->second;
}

const std::vector<DriverConfig::AppEntry>& DriverConfig::AppEntries(const std::wstring& modelKey)
{
    ModelCache& cache = Cache(modelKey);
    if (cache.hasApps)
        return cache.apps;
    cache.apps.clear();
    if (const Json::Value* section = FindSection(modelKey)) {
        const Json::Value& apps = JsonMember(*section, "Apps");
        if (apps.isArray()) {
            for (Json::ArrayIndex i = 0; i < apps.size(); ++i) {
                // An entry without a path is left out, but the others keep their index in the JSON
                // array. If the second of three entries has no path, the list holds indexes 0 and
                // 2.
                std::wstring path = AppEntryPath(apps[i]);
                if (!path.empty())
                    cache.apps.push_back(AppEntry{path, i});
            }
        }
    }
    // The list changes only with the document, and every replacement of the document
    // empties the caches, so an absent section may be remembered too.
    cache.hasApps = true;
    return cache.apps;
}

int DriverConfig::FindAppIndex(const std::wstring& modelKey, const std::wstring& appPath)
{
    // An empty application path means no application, and -1 leads the callers to the device
    // section.
    if (appPath.empty())
        return -1;
    const std::vector<AppEntry>& apps = AppEntries(modelKey);
    // The first match in array order wins. The result is the index in the JSON array, not the
    // position in this list, which can differ when entries were left out.
    for (const AppEntry& app : apps) {
        if (AppPathMatches(app.path, appPath))
            return static_cast<int>(app.index);
    }
    return -1;
}

const Json::Value* DriverConfig::GetDeviceSettings(const std::wstring& modelKey, const std::wstring& appPath)
{
    // The result points into the settings document, and this lock ends with the return. A caller
    // therefore holds the lock itself around the call and the use of the pointer, as ReadKeyMap
    // does.
    DriverConfigLock lock(*this);
    const Json::Value* section = FindSection(modelKey);
    if (!section)
        return nullptr;
    const int index = FindAppIndex(modelKey, appPath);
    // An application's entry replaces the device section as a whole. A key missing from the entry
    // is not looked up in the section afterwards; the two are never merged.
    if (index < 0)
        return section;
    return &JsonElement(JsonMember(*section, "Apps"), static_cast<Json::ArrayIndex>(index));
}

Json::Value* DriverConfig::SectionForAppMutable(const std::wstring& modelKey, const std::wstring& appPath)
{
    Json::Value* section = FindSectionMutable(modelKey);
    if (!section)
        return nullptr;
    const int index = FindAppIndex(modelKey, appPath);
    if (index < 0)
        return section;
    Json::Value& apps = (*section)["Apps"];
    // The index comes from the cached list, so it is checked against the array itself: the
    // non-const operator[] would lengthen the array with null elements up to a larger index.
    if (!apps.isArray() || static_cast<Json::ArrayIndex>(index) >= apps.size())
        return section;
    return &apps[static_cast<Json::ArrayIndex>(index)];
}

// ---- device-level reads -----------------------------------------------------------------------------

bool DriverConfig::HasDeviceSection(const std::wstring& modelKey)
{
    DriverConfigLock lock(*this);
    return FindSection(modelKey) != nullptr;
}

bool DriverConfig::GetKeyEnable(const std::wstring& modelKey, KeyGroup kind)
{
    const char* member = nullptr;
    switch (kind) {
    case KeyGroup::Hard: member = "EnableHKey"; break;
    case KeyGroup::Soft: member = "EnableSKey"; break;
    case KeyGroup::Multi: member = "EnableMKey"; break;
    // Pen and touch keys have no enable switch here and always read as off.
    default: return false;
    }
    DriverConfigLock lock(*this);
    const Json::Value* section = FindSection(modelKey);
    return section ? JsonBool(*section, member, false) : false;
}

bool DriverConfig::GetEnableMultimedia(const std::wstring& modelKey)
{
    DriverConfigLock lock(*this);
    const Json::Value* section = FindSection(modelKey);
    return section ? JsonBool(*section, "EnableMultimedia", false) : false;
}

bool DriverConfig::GetEnableHKeyTouch(const std::wstring& modelKey)
{
    DriverConfigLock lock(*this);
    const Json::Value* section = FindSection(modelKey);
    return section ? JsonBool(*section, "EnableHKeyTouch", false) : false;
}

bool DriverConfig::GetWinInk(const std::wstring& modelKey)
{
    DriverConfigLock lock(*this);
    const Json::Value* section = FindSection(modelKey);
    return section ? JsonBool(*section, "WinInk", false) : false;
}

bool DriverConfig::IsRelativeMode(const std::wstring& modelKey)
{
    DriverConfigLock lock(*this);
    const Json::Value* section = FindSection(modelKey);
    // The two missing cases differ: without a section the mode is not relative, but a section
    // without "AbsoluteMode" counts as relative, since the member defaults to false and is
    // negated.
    if (!section)
        return false;
    return !JsonBool(*section, "AbsoluteMode", false);
}

bool DriverConfig::GetDisablePenKey0(const std::wstring& modelKey)
{
    DriverConfigLock lock(*this);
    const Json::Value* section = FindSection(modelKey);
    return section ? JsonBool(*section, "DisablePenKey0", false) : false;
}

int DriverConfig::GetScreenNum(const std::wstring& modelKey)
{
    DriverConfigLock lock(*this);
    const Json::Value* section = FindSection(modelKey);
    return section ? JsonInt(*section, "ScreenNum", 0) : 0;
}

int DriverConfig::GetRotateAngle(const std::wstring& modelKey)
{
    DriverConfigLock lock(*this);
    // Uses find and not Cache, so asking about a model without a section adds no cache entry.
    auto it = caches_.find(modelKey);
    if (it != caches_.end() && it->second.hasRotate)
        return it->second.rotate;
    const Json::Value* section = FindSection(modelKey);
    // The fallback is not cached; only a value taken from a real section is remembered.
    if (!section)
        return 0;
    ModelCache& cache = Cache(modelKey);
    cache.rotate = JsonInt(*section, "RotateAngle", 0);
    cache.hasRotate = true;
    return cache.rotate;
}

int DriverConfig::GetMouseSpeed(const std::wstring& modelKey)
{
    DriverConfigLock lock(*this);
    auto it = caches_.find(modelKey);
    if (it != caches_.end() && it->second.hasSpeed)
        return it->second.speed;
    // A missing section gives the named default speed, while a section without "MouseSpeed" gives
    // 0.
    const Json::Value* section = FindSection(modelKey);
    if (!section)
        return kDefaultMouseSpeedNoSection;
    ModelCache& cache = Cache(modelKey);
    cache.speed = JsonInt(*section, "MouseSpeed", 0);
    cache.hasSpeed = true;
    return cache.speed;
}

std::vector<int> DriverConfig::GetCalibrateParam(const std::wstring& modelKey)
{
    std::vector<int> values;
    DriverConfigLock lock(*this);
    const Json::Value* section = FindSection(modelKey);
    if (!section)
        return values;
    const Json::Value& params = JsonMember(*section, "CalibrateParam");
    if (!params.isArray())
        return values;
    // Each element gives exactly one value, with 0 as its fallback, so the numbers keep their
    // positions in the list.
    values.reserve(params.size());
    for (Json::ArrayIndex i = 0; i < params.size(); ++i)
        values.push_back(JsonAsInt(params[i], 0));
    return values;
}

bool DriverConfig::GetTabletArea(const std::wstring& modelKey, AreaFractions& out)
{
    DriverConfigLock lock(*this);
    auto it = caches_.find(modelKey);
    if (it != caches_.end() && it->second.hasTabletArea) {
        out = it->second.tabletArea;
        return true;
    }
    // On false `out` is left as it was. ReadTabletSettings relies on this and keeps the defaults
    // of a fresh TabletSettings.
    const Json::Value* section = FindSection(modelKey);
    if (!section)
        return false;
    ModelCache& cache = Cache(modelKey);
    cache.tabletArea = ReadFractions(*section, "Left", "Top", "Right", "Bottom");
    cache.hasTabletArea = true;
    out = cache.tabletArea;
    return true;
}

bool DriverConfig::GetScreenMapArea(const std::wstring& modelKey, AreaFractions& out)
{
    DriverConfigLock lock(*this);
    auto it = caches_.find(modelKey);
    if (it != caches_.end() && it->second.hasScreenMapArea) {
        out = it->second.screenMapArea;
        return true;
    }
    const Json::Value* section = FindSection(modelKey);
    if (!section)
        return false;
    ModelCache& cache = Cache(modelKey);
    // Cached apart from the tablet area, with its own flag, because either may be asked for first.
    cache.screenMapArea =
        ReadFractions(*section, "ScreenMapAreaLeft", "ScreenMapAreaTop", "ScreenMapAreaRight", "ScreenMapAreaBottom");
    cache.hasScreenMapArea = true;
    out = cache.screenMapArea;
    return true;
}

std::vector<std::wstring> DriverConfig::ListAppPaths(const std::wstring& modelKey)
{
    std::vector<std::wstring> paths;
    DriverConfigLock lock(*this);
    for (const AppEntry& app : AppEntries(modelKey))
        paths.push_back(app.path);
    return paths;
}

bool DriverConfig::GetAppSettings(const std::wstring& modelKey, const std::wstring& appPath)
{
    DriverConfigLock lock(*this);
    // Tells only whether the application has an entry of its own; an empty path gives false.
    return FindAppIndex(modelKey, appPath) >= 0;
}

// ---- reads in the section for an application ---------------------------------------------------------

bool DriverConfig::ReadKeyMap(const std::wstring& modelKey, KeyGroup kind, int index, const std::wstring& appPath,
                              KeyAction& out)
{
    // A group kind without a name is refused before the lock is taken. On each early return below,
    // `out` is left untouched.
    const char* groupName = KeyGroupName(kind);
    if (!groupName)
        return false;
    DriverConfigLock lock(*this);
    const Json::Value* section = GetDeviceSettings(modelKey, appPath);
    if (!section)
        return false;
    const Json::Value* group = ObjectMember(*section, groupName);
    if (!group)
        return false;
    const Json::Value* key = ObjectMember(*group, IndexedName("key", index));
    if (!key)
        return false;
    return ReadKeyAction(*key, out);
}

bool DriverConfig::ReadMKeyMap(const std::wstring& modelKey, int n, const std::wstring& appPath, int group, int key,
                               KeyAction& out)
{
    DriverConfigLock lock(*this);
    const Json::Value* section = GetDeviceSettings(modelKey, appPath);
    if (!section)
        return false;
    // Walks down one level at a time and gives up at the first that is missing. For n = 0, group 1
    // and key 1 the way is "MKeys", "MKey0", "group1", "key1".
    const Json::Value* mkeys = ObjectMember(*section, "MKeys");
    if (!mkeys)
        return false;
    const Json::Value* mkey = ObjectMember(*mkeys, IndexedName("MKey", n));
    if (!mkey)
        return false;
    const Json::Value* groupValue = ObjectMember(*mkey, IndexedName("group", group));
    if (!groupValue)
        return false;
    const Json::Value* keyValue = ObjectMember(*groupValue, IndexedName("key", key));
    if (!keyValue)
        return false;
    return ReadKeyAction(*keyValue, out);
}

int DriverConfig::GetCurGroupIndex(const std::wstring& modelKey, int n, const std::wstring& appPath)
{
    DriverConfigLock lock(*this);
    const Json::Value* section = GetDeviceSettings(modelKey, appPath);
    // Each missing level gives group 0, the same as a key whose index was never stored.
    if (!section)
        return 0;
    const Json::Value* mkeys = ObjectMember(*section, "MKeys");
    if (!mkeys)
        return 0;
    const Json::Value* mkey = ObjectMember(*mkeys, IndexedName("MKey", n));
    if (!mkey)
        return 0;
    return JsonInt(*mkey, "CurGroupIndex", 0);
}

bool DriverConfig::GetPressureCurve(const std::wstring& modelKey, const std::wstring& appPath, PressureCurvePoints& out)
{
    DriverConfigLock lock(*this);
    const Json::Value* section = GetDeviceSettings(modelKey, appPath);
    if (!section)
        return false;
    // A missing coordinate reads as 0. The return value tells only that a section was found, not
    // that it holds a curve.
    out.ctr0x = JsonInt(*section, "Ctr0X", 0);
    out.ctr0y = JsonInt(*section, "Ctr0Y", 0);
    out.ctr1x = JsonInt(*section, "Ctr1X", 0);
    out.ctr1y = JsonInt(*section, "Ctr1Y", 0);
    return true;
}

// ---- capabilities -----------------------------------------------------------------------------------------

bool DriverConfig::ReadModelCaps(const std::wstring& modelKey, ModelCaps& out)
{
    DriverConfigLock lock(*this);
    auto it = capsCache_.find(modelKey);
    if (it != capsCache_.end()) {
        out = it->second;
        return true;
    }
    // Only a successful lookup is remembered; an unknown model is searched for again on each call.
    if (!FindModelCaps(capabilities_, WideToUtf8(modelKey), out))
        return false;
    capsCache_[modelKey] = out;
    return true;
}

// Searches the media keys "Key0", "Key1" and so on for the one whose "KeyCode" equals the express
// key's index; the first match wins. A missing or negative "KeyCount" makes the loop run zero
// times, and a count of 5000 is cut to 1024.
bool FindMultimediaKey(const ModelCaps& caps, int expressKeyIndex, KeyAction& out)
{
    if (!caps.multimedia.isObject())
        return false;
    int count = JsonInt(caps.multimedia, "KeyCount", 0);
    if (count > kMaxMultimediaKeys)
        count = kMaxMultimediaKeys;
    for (int i = 0; i < count; ++i) {
        const Json::Value& key = JsonMember(caps.multimedia, IndexedName("Key", i).c_str());
        if (!key.isObject())
            continue;
        const Json::Value& code = JsonMember(key, "KeyCode");
        // The type test keeps an entry without a whole-number code from matching, whatever index
        // is asked for.
        if (!code.isIntegral() || JsonAsInt(code, -1) != expressKeyIndex)
            continue;
        ReadKeyAction(JsonMember(key, "EKInfo"), out);
        return true;
    }
    return false;
}

// ---- writers -------------------------------------------------------------------------------------------------

bool DriverConfig::SwitchScreenNum(const std::wstring& modelKey)
{
    // The monitors are counted before the lock is taken: the display query may be
    // slow and needs nothing of the configuration.
    std::vector<MonitorInfo> monitors;
    screens_.ListMonitors(monitors);
    const int count = static_cast<int>(monitors.size());

    DriverConfigLock lock(*this);
    Json::Value* section = FindSectionMutable(modelKey);
    if (!section)
        return false;
    // "ScreenNum" is read from the document on every call and not cached, so no cache has to be
    // reset here. A writer of a cached value such as "RotateAngle" would have to reset it.
    const int next = NextScreenIndex(JsonInt(*section, "ScreenNum", 0), count);
    (*section)["ScreenNum"] = next;
    // A failed write is not reported: the document keeps the change.
    (void)SaveKeySettings();
    return true;
}

bool DriverConfig::AdvanceCurGroupIndex(int n, int& group, const std::wstring& modelKey, const std::wstring& appPath)
{
    DriverConfigLock lock(*this);
    // Changes the application's own entry when there is one, else the device section, so
    // applications without an entry share one current group.
    Json::Value* section = SectionForAppMutable(modelKey, appPath);
    if (!section)
        return false;
    // Tested through the read-only lookup, because operator[] below would add a missing "MKeys" to
    // the document. The same holds for the numbered key further down.
    if (!JsonMember(*section, "MKeys").isObject())
        return false;
    Json::Value& mkeys = (*section)["MKeys"];
    const std::string name = IndexedName("MKey", n);
    if (!JsonMember(mkeys, name.c_str()).isObject())
        return false;
    Json::Value& mkey = mkeys[name];
    // Steps to the next group and wraps: from kMKeyGroupCount - 1 it goes to 0. A bad stored value
    // is mended as well: -5 gives -4, which becomes 0.
    int next = JsonInt(mkey, "CurGroupIndex", 0) + 1;
    if (next >= kMKeyGroupCount || next < 0)
        next = 0;
    mkey["CurGroupIndex"] = next;
    // Set only on success, so after false the caller's variable still holds its old value.
    group = next;
    (void)SaveKeySettings();
    return true;
}

// ---- the pen road's view --------------------------------------------------------------------------------------

const LayoutGeometry& DriverConfig::Layout(const std::wstring& modelKey)
{
    // Takes no lock and returns a reference into the cache, so the caller holds the lock and
    // copies the result before releasing it.
    ModelCache& cache = Cache(modelKey);
    if (cache.hasLayout)
        return cache.layout;
    cache.layout = LayoutGeometry();
    TabletLayout layout;
    // A model without a layout gets a geometry that is not valid, and hasLayout stays false, so
    // the next call searches again.
    if (FindTabletLayout(layouts_, modelKey, layout)) {
        cache.layout.valid = true;
        cache.layout.workArea = layout.workArea;
        cache.layout.softKeys.reserve(layout.softKeys.size());
        for (const LayoutKey& key : layout.softKeys)
            cache.layout.softKeys.push_back(key.rect);
        cache.hasLayout = true;
    }
    return cache.layout;
}

void DriverConfig::ReadTabletSettings(const std::wstring& modelKey, TabletSettings& out)
{
    out = TabletSettings();
    // One lock spans all the reads, so the values belong to the same state of the documents even
    // if another thread is waiting to replace one.
    DriverConfigLock lock(*this);
    out.hasSection = FindSection(modelKey) != nullptr;
    out.screenNum = GetScreenNum(modelKey);
    GetScreenMapArea(modelKey, out.screenMapArea);
    GetTabletArea(modelKey, out.tabletArea);
    out.rotateAngle = GetRotateAngle(modelKey);
    out.mouseSpeed = GetMouseSpeed(modelKey);
    out.relativeMode = IsRelativeMode(modelKey);
    out.winInk = GetWinInk(modelKey);
    out.disablePenKey0 = GetDisablePenKey0(modelKey);
    out.enableSKey = GetKeyEnable(modelKey, KeyGroup::Soft);
    out.calibrateParam = GetCalibrateParam(modelKey);
    // Read even without a section, since the layout comes from a document of its own.
    out.layout = Layout(modelKey);
    // Without a section the keys and curves stay empty, but the mouse speed has already been set
    // to its default for that case.
    if (!out.hasSection)
        return;
    ReadKeyBindings(modelKey, *FindSection(modelKey), out.keys);
    // The general curve comes first, followed by one per listed application, so two applications
    // give three curves. "AllApp" is looked up like a path and falls back to the device section
    // when no entry matches it.
    AppPressureCurve all;
    all.appPath = L"AllApp";
    GetPressureCurve(modelKey, all.appPath, all.curve);
    out.curves.push_back(all);
    // GetPressureCurve asks for the same list inside this loop. That does not disturb the
    // iteration, because the list is already cached and is returned without being rebuilt.
    for (const AppEntry& app : AppEntries(modelKey)) {
        AppPressureCurve curve;
        curve.appPath = app.path;
        GetPressureCurve(modelKey, app.path, curve.curve);
        out.curves.push_back(curve);
    }
}

void DriverConfig::ReadKeyBindings(const std::wstring& modelKey, const Json::Value& section, KeyBindings& out)
{
    out = KeyBindings();
    out.enableHKey = JsonBool(section, "EnableHKey", false);
    out.enableMKey = JsonBool(section, "EnableMKey", false);
    out.enableMultimedia = JsonBool(section, "EnableMultimedia", false);
    out.enableHKeyTouch = JsonBool(section, "EnableHKeyTouch", false);
    ModelCaps caps;
    // For a model without capabilities the multi-function flag and the media keys keep the values
    // of the fresh KeyBindings above.
    if (ReadModelCaps(modelKey, caps)) {
        out.hasMultiFunctionKey = !caps.mkeys.empty();
        // The first key's type stands for the tablet; the test for an empty list must come before
        // the access to element 0.
        out.mkeyType = out.hasMultiFunctionKey ? caps.mkeys[0].mkeyType : 0;
        // Turns the search around into a map by express key index: an entry with a "KeyCode" of 3
        // ends up under 3. Codes from 32 upwards are not asked for.
        for (int index = 0; index < kKeyIndexCount; ++index) {
            KeyAction media;
            if (FindMultimediaKey(caps, index, media))
                out.multimediaKeys[index] = media;
        }
    }
    ReadKeys(section, "TouchHKeys", out.touchKeys);
    ReadProfile(section, out.device);
    const Json::Value& apps = JsonMember(section, "Apps");
    for (const AppEntry& app : AppEntries(modelKey)) {
        KeyProfile profile;
        // The entry is reached by its stored array index, not by its position in the list, since
        // entries without a path were left out.
        ReadProfile(JsonElement(apps, app.index), profile);
        out.apps.emplace_back(app.path, profile);
    }
}
