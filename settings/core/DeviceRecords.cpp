#include "settings/core/DeviceRecords.h"

#include "common/Util.h"

bool DeviceMap::Add(const DeviceRecord& record)
{
    const std::wstring uuid = TrimWhiteSpace(record.uuid);
    if (uuid.empty() || records_.count(uuid))
        return false;
    records_.emplace(uuid, record);
    return true;
}

bool DeviceMap::Find(const std::wstring& uuid, DeviceRecord& out) const
{
    const std::wstring key = TrimWhiteSpace(uuid);
    if (key.empty())
        return false;
    auto it = records_.find(key);
    if (it == records_.end())
        return false;
    out = it->second;
    return true;
}

bool DeviceMap::Contains(const std::wstring& uuid) const
{
    return records_.count(TrimWhiteSpace(uuid)) != 0;
}

bool DeviceMap::Erase(const std::wstring& uuid)
{
    return records_.erase(TrimWhiteSpace(uuid)) != 0;
}

std::vector<std::wstring> DeviceMap::List() const
{
    std::vector<std::wstring> uuids;
    uuids.reserve(records_.size());
    for (const auto& entry : records_)
        uuids.push_back(entry.first);
    return uuids;
}

namespace {

struct CurrentTablet {
    DeviceRecord record;
    int appIndex = -1;
};

CurrentTablet& Current()
{
    static CurrentTablet current;
    return current;
}

}  // namespace

DeviceRecord GetCurrentDevice()
{
    return Current().record;
}

void SetCurrentDeviceRecord(const DeviceRecord& record)
{
    Current().record = record;
    Current().appIndex = -1;
}

void ClearCurrentDevice()
{
    SetCurrentDeviceRecord(DeviceRecord());
}

int GetCurrentAppIndex()
{
    return Current().appIndex;
}

void SetCurrentAppIndex(int index)
{
    Current().appIndex = index;
}

std::string GetCurrentModelKey()
{
    return WideToUtf8(Current().record.deviceType);
}

std::wstring GetCurrentUuid()
{
    return TrimWhiteSpace(Current().record.uuid);
}

bool IsKeypadModel(const std::wstring& modelKey)
{
    return modelKey.rfind(L"DARVO_K", 0) == 0 || modelKey.rfind(L"NORVEX_K", 0) == 0;
}
