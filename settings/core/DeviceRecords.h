#pragma once
// The settings program's records of described tablets and the current tablet.
//
// DeviceMap: the driver link's map UUID -> DeviceRecord of every tablet the driver has
// described and still lists. CurrentDevice: the one record every page shows and
// configures (an empty record when there is none), with CurrentAppIndex, the selected
// per-application profile of its model (-1: the device settings, all programs).
// The current device changes only through the driver link (ZVirtualDevice).
// User-interface thread only.
#include "common/VirtualKeys.h"

#include <map>
#include <string>
#include <vector>

class DeviceMap {
public:
    // Stores a copy under the trimmed UUID; false (nothing stored) when that is empty or
    // already present.
    bool Add(const DeviceRecord& record);
    // Copies the record of the trimmed UUID out; false when empty or absent.
    bool Find(const std::wstring& uuid, DeviceRecord& out) const;
    bool Contains(const std::wstring& uuid) const;
    bool Erase(const std::wstring& uuid);
    // UUIDs in map order (ordinary text order).
    std::vector<std::wstring> List() const;
    size_t Size() const { return records_.size(); }
    bool Empty() const { return records_.empty(); }

private:
    std::map<std::wstring, DeviceRecord> records_;
};

// ---- the current tablet (process-wide) ----------------------------------------------------------
// A copy of CurrentDevice.
DeviceRecord GetCurrentDevice();
// CurrentDevice := the record, CurrentAppIndex := -1 (used by the driver link).
void SetCurrentDeviceRecord(const DeviceRecord& record);
// CurrentDevice := empty record, CurrentAppIndex := -1.
void ClearCurrentDevice();
int GetCurrentAppIndex();
void SetCurrentAppIndex(int index);
// The current model key ("sDevType") as UTF-8, the key of the settings sections.
std::string GetCurrentModelKey();
std::wstring GetCurrentUuid();

// Model keys of keypads: they have no pen, only keys ("DARVO_K...", "NORVEX_K...").
bool IsKeypadModel(const std::wstring& modelKey);
