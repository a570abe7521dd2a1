#pragma once
// A scripted desktop for the monitor selection logic: monitors with their device ids,
// state flags, physical monitors, VCP values and injected failures.
#include "monitorctl/MonitorApi.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct FakeMonitor {
    std::wstring deviceId;   // "MONITOR\QRZ1234\{...}\0001"
    DWORD stateFlags = 0x3;  // active | attached
    DWORD adapter = 0;       // the display adapter listing it
    bool enumerated = true;  // reported by EnumDisplayMonitors
    RECT rect = {0, 0, 1920, 1080};
    bool countFails = false;
    DWORD physicalCount = 1;
    bool getPhysicalFails = false;
    bool vcpFails = false;
    std::map<BYTE, DWORD> vcp;  // current values; a missing code reads 0
    DWORD maximum = 100;
};

struct FakeVcpSet {
    HANDLE physical;
    BYTE code;
    DWORD value;
};

class FakeMonitorApi : public IMonitorApi {
public:
    std::vector<FakeMonitor> monitors;
    // Calls seen.
    int countCalls = 0;
    int getPhysicalCalls = 0;
    int vcpReadCalls = 0;
    std::vector<FakeVcpSet> sets;
    std::set<HANDLE> liveHandles;  // physical monitors handed out and not destroyed

    size_t Add(const FakeMonitor& monitor)
    {
        monitors.push_back(monitor);
        return monitors.size() - 1;
    }
    static HMONITOR MonitorHandle(size_t index) { return reinterpret_cast<HMONITOR>(0x10000 + index * 0x100); }
    static HANDLE PhysicalHandle(size_t index, DWORD k)
    {
        return reinterpret_cast<HANDLE>(0x50000 + index * 0x100 + k + 1);
    }
    // Index of the fake monitor a physical handle belongs to, or -1.
    static int MonitorOfPhysical(HANDLE physical)
    {
        uintptr_t value = reinterpret_cast<uintptr_t>(physical);
        if (value <= 0x50000)
            return -1;
        return static_cast<int>((value - 0x50000) / 0x100);
    }

    void EnumMonitors(std::vector<HMONITOR>& out) override
    {
        for (size_t i = 0; i < monitors.size(); ++i)
            if (monitors[i].enumerated)
                out.push_back(MonitorHandle(i));
    }
    bool QueryMonitorInfo(HMONITOR monitor, MONITORINFO* info) override
    {
        FakeMonitor* m = Find(monitor);
        if (!m || info->cbSize != sizeof(MONITORINFO))
            return false;
        info->rcMonitor = m->rect;
        info->rcWork = m->rect;
        return true;
    }
    bool EnumDisplayDevice(const wchar_t* deviceName, DWORD index, DISPLAY_DEVICEW* device) override
    {
        if (device->cb != sizeof(DISPLAY_DEVICEW))
            return false;
        DWORD adapters = 0;
        for (const FakeMonitor& m : monitors)
            adapters = m.adapter + 1 > adapters ? m.adapter + 1 : adapters;
        if (!deviceName) {
            if (index >= adapters)
                return false;
            swprintf(device->DeviceName, 32, L"\\\\.\\DISPLAY%u", index + 1);
            device->StateFlags = 0x1;
            return true;
        }
        unsigned adapter = 0;
        if (swscanf(deviceName, L"\\\\.\\DISPLAY%u", &adapter) != 1 || adapter == 0)
            return false;
        DWORD seen = 0;
        for (const FakeMonitor& m : monitors) {
            if (m.adapter != adapter - 1)
                continue;
            if (seen++ == index) {
                swprintf(device->DeviceName, 32, L"%ls\\Monitor%u", deviceName, index);
                wcsncpy(device->DeviceID, m.deviceId.c_str(), 127);
                device->StateFlags = m.stateFlags;
                return true;
            }
        }
        return false;
    }
    bool GetNumberOfPhysicalMonitors(HMONITOR monitor, DWORD* count) override
    {
        ++countCalls;
        FakeMonitor* m = Find(monitor);
        if (!m || m->countFails)
            return false;
        *count = m->physicalCount;
        return true;
    }
    bool GetPhysicalMonitors(HMONITOR monitor, DWORD count, PHYSICAL_MONITOR* array) override
    {
        ++getPhysicalCalls;
        FakeMonitor* m = Find(monitor);
        if (!m || m->getPhysicalFails || count != m->physicalCount || !array)
            return false;
        size_t index = static_cast<size_t>(m - monitors.data());
        for (DWORD k = 0; k < count; ++k) {
            array[k].hPhysicalMonitor = PhysicalHandle(index, k);
            liveHandles.insert(array[k].hPhysicalMonitor);
        }
        return true;
    }
    bool DestroyPhysicalMonitors(DWORD count, PHYSICAL_MONITOR* array) override
    {
        for (DWORD k = 0; k < count; ++k)
            if (liveHandles.erase(array[k].hPhysicalMonitor) == 0)
                return false;
        return true;
    }
    bool GetVCPFeatureAndVCPFeatureReply(HANDLE physical, BYTE code, DWORD* current, DWORD* maximum) override
    {
        ++vcpReadCalls;
        FakeMonitor* m = Physical(physical);
        if (!m || m->vcpFails)
            return false;
        auto it = m->vcp.find(code);
        *current = it == m->vcp.end() ? 0 : it->second;
        *maximum = m->maximum;
        return true;
    }
    bool SetVCPFeature(HANDLE physical, BYTE code, DWORD value) override
    {
        FakeMonitor* m = Physical(physical);
        if (!m || m->vcpFails)
            return false;
        sets.push_back({physical, code, value});
        m->vcp[code] = value;
        return true;
    }

private:
    FakeMonitor* Find(HMONITOR monitor)
    {
        for (size_t i = 0; i < monitors.size(); ++i)
            if (MonitorHandle(i) == monitor)
                return &monitors[i];
        return nullptr;
    }
    // Only the first physical monitor of a monitor talks DDC/CI in this fake, and only
    // while its handle is live.
    FakeMonitor* Physical(HANDLE physical)
    {
        if (!liveHandles.count(physical))
            return nullptr;
        int index = MonitorOfPhysical(physical);
        if (index < 0 || static_cast<size_t>(index) >= monitors.size())
            return nullptr;
        return &monitors[index];
    }
};
