/*
 * Answers display queries from a list of rectangles and puts the shared key settings, current
 * device and recorded bus into a known state around each test. The fake display methods all derive
 * names and handles from a screen's position in the list, so a result of one can be passed to
 * another. SetUp must succeed before MakeCurrent, which writes a model's section into the shared
 * settings and then selects a device record. StoredSection reads that memory back, while
 * SavedSection parses the settings file anew.
 */
#include "PenPagesFixture.h"

#include "settings/core/DeviceRecords.h"

#include "common/BrandConfig.h"
#include "common/DataArchive.h"
#include "common/KeyLayout.h"
#include "common/Util.h"
#include "support/DriverHarness.h"
#include "support/KitSkin.h"
#include "support/Wait.h"

// ---- screens ------------------------------------------------------------------------------------

int FakeDisplays::IndexOf(const std::wstring& adapterName) const
{
    for (size_t i = 0; i < screens_.size(); ++i)
        if (adapterName == L"\\\\.\\DISPLAY" + std::to_wstring(i + 1))
            return static_cast<int>(i);
    return -1;
}

bool FakeDisplays::GetAdapterName(DWORD index, std::wstring& adapterName)
{
    if (index >= screens_.size())
        return false;
    adapterName = L"\\\\.\\DISPLAY" + std::to_wstring(index + 1);
    return true;
}

bool FakeDisplays::GetAdapterSettings(const std::wstring& adapterName, DisplayAdapterSettings& settings)
{
    const int i = IndexOf(adapterName);
    if (i < 0)
        return false;
    // Turns edges into origin and size: {1920, 0, 3200, 1024} becomes 1920, 0, 1280, 1024.
    const RECT& r = screens_[i];
    settings = DisplayAdapterSettings{r.left, r.top, r.right - r.left, r.bottom - r.top};
    return true;
}

bool FakeDisplays::GetMonitorDevice(const std::wstring& adapterName, DWORD index, DisplayMonitorDevice& monitor)
{
    // Each adapter has exactly one monitor, so an enumeration ends at index 1.
    if (IndexOf(adapterName) < 0 || index != 0)
        return false;
    monitor.deviceName = adapterName + L"\\Monitor0";
    return true;
}

std::vector<MonitorHandleEntry> FakeDisplays::ListMonitorHandles()
{
    std::vector<MonitorHandleEntry> handles;
    // Handles are the index plus one, which keeps the first screen's handle from being null.
    for (size_t i = 0; i < screens_.size(); ++i)
        handles.push_back(MonitorHandleEntry{reinterpret_cast<HMONITOR>(i + 1), screens_[i]});
    return handles;
}

bool FakeDisplays::GetMonitorDetails(HMONITOR monitor, MonitorDetails& details)
{
    // Undoes the plus one; a null handle wraps to the largest size_t and fails the range check
    // below.
    const size_t i = reinterpret_cast<size_t>(monitor) - 1;
    if (i >= screens_.size())
        return false;
    details.deviceName = L"\\\\.\\DISPLAY" + std::to_wstring(i + 1);
    details.monitorRect = screens_[i];
    details.workRect = screens_[i];
    details.primary = i == 0;
    return true;
}

// ---- the fixture ----------------------------------------------------------------------------------

void PenPagesTest::SetUp()
{
    ASSERT_TRUE(gdiplus_.Started());
    ASSERT_TRUE(UseSkinResource(L"ZIP", 137, L"Images1\\"));
    ASSERT_FALSE(dir_.Path().empty());
    SetUserDataDir(dir_.Path());
    // Being static, the load runs once per process, and its result, even a failure, holds for
    // every later test.
    static bool layoutsLoaded = LoadTabletLayout(GetDataRsPath());
    ASSERT_TRUE(layoutsLoaded);
    UserKeySettings() = Json::Value(Json::objectValue);
    ClearCurrentDevice();
    // Messages still queued are handled before the recorder is cleared, so they don't count in the
    // test.
    PumpPending();
    bus_.Clear();
}

void PenPagesTest::TearDown()
{
    PumpPending();
    UserKeySettings() = Json::Value();
    ClearCurrentDevice();
}

Json::Value PenPagesTest::Section(int c0x, int c0y, int c1x, int c1y)
{
    Json::Value s = WholeTabletSection(0);
    s["GameMode"] = false;
    s["DisablePenKey0"] = false;
    s["MouseSpeed"] = 12;
    s["Ctr0X"] = c0x;
    s["Ctr0Y"] = c0y;
    s["Ctr1X"] = c1x;
    s["Ctr1Y"] = c1y;
    return s;
}

KeyAction PenPagesTest::CtrlZ()
{
    KeyAction action;
    action.flags = 1;  // a key combination
    action.modifiers = KeyModCtrl;
    action.keys = {'Z'};
    return action;
}

DeviceRecord PenPagesTest::MakeCurrent(const std::wstring& model, const Json::Value& section, int maxP, int maxX,
                                       int maxY)
{
    // Replaces any earlier section of this model, and does so before the record becomes current.
    UserKeySettings()[WideToUtf8(model)] = section;
    DeviceRecord record;
    record.deviceType = model;
    record.penType = L"PN06";
    record.uuid = L"\\\\?\\hid#pen_" + model;
    record.maxP = maxP;
    record.maxX = maxX;
    record.maxY = maxY;
    if (model == kPenDisplay)
        record.capabilityFlags |= DevCapMonitor;
    SetCurrentDeviceRecord(record);
    return record;
}

Json::Value PenPagesTest::StoredSection(const std::wstring& model)
{
    // Indexing a model that has no section adds a null member to the shared settings.
    return UserKeySettings()[WideToUtf8(model)];
}

Json::Value PenPagesTest::SavedDocument()
{
    Json::Value document;
    const std::string bytes = ReadWholeFile(GetKeySettingsPath());
    // A missing or empty file leaves the document null, and SavedSection then returns null too.
    if (!bytes.empty())
        ParseJsonText(bytes.c_str(), document, 1);
    return document;
}

Json::Value PenPagesTest::SavedSection(const std::wstring& model)
{
    return SavedDocument()[WideToUtf8(model)];
}
