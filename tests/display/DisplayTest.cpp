/*
 * Checks how display and monitor lists are built from what an IDisplaySource reports, and how a
 * monitor's physical size is taken from its EDID. Most tests fill a FakeDisplaySource first and
 * then pass it to EnumDisplays or EnumMonitors, which query it by index, name, handle or registry
 * path. EdidKey and InterfacePath build the two spellings of the same monitor, so an EDID stored
 * under one is found through the other. The tests at the end use the real Win32 source; those with
 * an EDID also write under HKEY_LOCAL_MACHINE and need the right to do so.
 */
#include <gtest/gtest.h>

#include "common/Display.h"

#include <map>
#include <string>
#include <vector>

namespace {

// Builds a block that is zero except for the EDID header and the image size in centimetres. No
// checksum is filled in, so the tests rely on the size being read without one being verified.
std::vector<uint8_t> MakeEdid(uint8_t widthCm, uint8_t heightCm, size_t size = 128)
{
    std::vector<uint8_t> edid(size, 0);
    static const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    for (size_t i = 0; i < 8 && i < size; ++i)
        edid[i] = header[i];
    // Byte 22 is the last one written, so at least 23 bytes are needed; a shorter block is
    // returned without a size.
    if (size > 22) {
        edid[21] = widthCm;
        edid[22] = heightCm;
    }
    return edid;
}

std::wstring EdidKey(const std::wstring& hardwareId, const std::wstring& instanceId)
{
    return L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\" + hardwareId + L"\\" + instanceId + L"\\Device Parameters";
}

// The parts are separated by '#': the second is the hardware id and the third the instance id, the
// two that EdidKey puts into the registry path. The GUID at the end plays no part in the key.
std::wstring InterfacePath(const std::wstring& hardwareId, const std::wstring& instanceId)
{
    return L"\\\\?\\DISPLAY#" + hardwareId + L"#" + instanceId + L"#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
}

RECT Rect(LONG l, LONG t, LONG r, LONG b)
{
    RECT rc = {l, t, r, b};
    return rc;
}

// RECT has no comparison operator of its own, so the four edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A scripted display configuration.
class FakeDisplaySource : public IDisplaySource {
public:
    // With settingsReadable off, the adapter still answers to its index but its settings cannot be
    // fetched, which separates a broken adapter from the end of the list.
    struct Adapter {
        std::wstring name;
        bool settingsReadable = true;
        DisplayAdapterSettings settings;
        std::vector<DisplayMonitorDevice> monitors;
    };
    // With readable off, the handle is still listed but asking for its details fails.
    struct Monitor {
        MonitorHandleEntry handle;
        bool readable = true;
        MonitorDetails details;
    };

    // The reference points into the vector, so it is good only until the next AddAdapter, which
    // may move the elements. Finish adding monitors to one adapter before adding another.
    Adapter& AddAdapter(const std::wstring& name, int x, int y, int w, int h)
    {
        Adapter a;
        a.name = name;
        a.settings.x = x;
        a.settings.y = y;
        a.settings.width = w;
        a.settings.height = h;
        adapters.push_back(a);
        return adapters.back();
    }

    void AddMonitor(const std::wstring& name, bool primary, RECT rc, bool readable = true)
    {
        Monitor m;
        // A made-up handle, distinct and non-null: the third monitor gets 0x1002. It serves only
        // for comparison and must not be passed to Windows.
        m.handle.monitor = reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(0x1000 + monitors.size()));
        m.handle.enumRect = rc;
        m.readable = readable;
        m.details.deviceName = name;
        m.details.monitorRect = rc;
        // The work area ends 40 pixels above the monitor's bottom edge, so a mix-up of the two
        // rectangles shows in the checks.
        m.details.workRect = Rect(rc.left, rc.top, rc.right, rc.bottom - 40);
        m.details.primary = primary;
        monitors.push_back(m);
    }

    bool GetAdapterName(DWORD index, std::wstring& adapterName) override
    {
        // False past the last adapter is what ends the enumeration.
        if (index >= adapters.size())
            return false;
        adapterName = adapters[index].name;
        return true;
    }
    bool GetAdapterSettings(const std::wstring& adapterName, DisplayAdapterSettings& settings) override
    {
        // Fails both for an unknown name and for an adapter marked unreadable; settings is left
        // untouched in either case.
        const Adapter* a = Find(adapterName);
        if (!a || !a->settingsReadable)
            return false;
        settings = a->settings;
        return true;
    }
    bool GetMonitorDevice(const std::wstring& adapterName, DWORD index, DisplayMonitorDevice& monitor) override
    {
        const Adapter* a = Find(adapterName);
        if (!a || index >= a->monitors.size())
            return false;
        monitor = a->monitors[index];
        return true;
    }
    bool ReadEdid(const std::wstring& keyPath, std::vector<uint8_t>& edid) override
    {
        // Recorded before the lookup, so attempts that find nothing are counted too. Tests use
        // this to see which keys were asked for and in what order.
        edidReads.push_back(keyPath);
        auto found = edids.find(keyPath);
        if (found == edids.end())
            return false;
        edid = found->second;
        return true;
    }
    std::vector<MonitorHandleEntry> ListMonitorHandles() override
    {
        std::vector<MonitorHandleEntry> list;
        // Handles come in the order they were added, unreadable monitors included; sorting and
        // leaving out are the job of the code under test.
        for (const Monitor& m : monitors)
            list.push_back(m.handle);
        return list;
    }
    bool GetMonitorDetails(HMONITOR monitor, MonitorDetails& details) override
    {
        for (const Monitor& m : monitors) {
            if (m.handle.monitor == monitor && m.readable) {
                details = m.details;
                return true;
            }
        }
        return false;
    }

    std::vector<Adapter> adapters;
    std::vector<Monitor> monitors;
    std::map<std::wstring, std::vector<uint8_t>> edids;
    std::vector<std::wstring> edidReads;

private:
    // Returns the first adapter of that name, or null. The pointer goes into the vector and is
    // meant for immediate use.
    const Adapter* Find(const std::wstring& name) const
    {
        for (const Adapter& a : adapters)
            if (a.name == name)
                return &a;
        return nullptr;
    }
};

}  // namespace

// Three adapters listed out of order: DISPLAY2 (EDID 52 x 29 cm), DISPLAY1 with two
// monitors and no EDID value, DISPLAY3 without a monitor.
TEST(EnumDisplays, ListsFirstMonitorOfEachAdapterSortedWithEdidSize)
{
    FakeDisplaySource source;
    source.AddAdapter(L"\\\\.\\DISPLAY2", 1920, -200, 2560, 1440)
        .monitors.push_back({L"\\\\.\\DISPLAY2\\Monitor0", InterfacePath(L"NVX1560", L"5&2a&0&UID4352")});
    FakeDisplaySource::Adapter& first = source.AddAdapter(L"\\\\.\\DISPLAY1", 0, 0, 1920, 1080);
    first.monitors.push_back({L"\\\\.\\DISPLAY1\\Monitor0", InterfacePath(L"GSM5B09", L"5&1b&0&UID256")});
    // The second monitor points at the one path that has an EDID. If it were taken into the list
    // or used for the size, the count or the zero size expected for DISPLAY1 would be wrong.
    first.monitors.push_back({L"\\\\.\\DISPLAY1\\Monitor1", InterfacePath(L"NVX1560", L"5&2a&0&UID4352")});
    source.AddAdapter(L"\\\\.\\DISPLAY3", 0, 0, 800, 600);
    source.edids[EdidKey(L"NVX1560", L"5&2a&0&UID4352")] = MakeEdid(52, 29);

    std::vector<DisplayInfo> list;
    // The return value is the number of entries. DISPLAY3 has no monitor and adds none, which
    // leaves two of the three adapters.
    ASSERT_EQ(2, EnumDisplays(source, list));
    ASSERT_EQ(2u, list.size());

    EXPECT_EQ(L"\\\\.\\DISPLAY1\\Monitor0", list[0].deviceName);
    EXPECT_EQ(0, list[0].x);
    EXPECT_EQ(0, list[0].y);
    EXPECT_EQ(1920, list[0].width);
    EXPECT_EQ(1080, list[0].height);
    // A missing EDID value does not drop the display; its physical size is simply zero.
    EXPECT_EQ(0, list[0].widthMm);
    EXPECT_EQ(0, list[0].heightMm);

    EXPECT_EQ(L"\\\\.\\DISPLAY2\\Monitor0", list[1].deviceName);
    EXPECT_EQ(1920, list[1].x);
    EXPECT_EQ(-200, list[1].y);
    EXPECT_EQ(2560, list[1].width);
    EXPECT_EQ(1440, list[1].height);
    // The EDID holds centimetres, so 52 and 29 become 520 and 290 millimetres.
    EXPECT_EQ(520, list[1].widthMm);
    EXPECT_EQ(290, list[1].heightMm);

    // The EDID is looked up under the monitor's hardware and instance id.
    ASSERT_EQ(2u, source.edidReads.size());
    // The reads follow the adapter order, DISPLAY2 first, although the list comes out the other
    // way round: sizes are looked up before sorting. Two reads also mean that the second monitor
    // of DISPLAY1 was not looked up.
    EXPECT_EQ(EdidKey(L"NVX1560", L"5&2a&0&UID4352"), source.edidReads[0]);
    EXPECT_EQ(EdidKey(L"GSM5B09", L"5&1b&0&UID256"), source.edidReads[1]);

    // A second call replaces the list instead of appending to it.
    EXPECT_EQ(2, EnumDisplays(source, list));
    EXPECT_EQ(2u, list.size());

    ClearDisplayList(list);
    EXPECT_TRUE(list.empty());
}

// An adapter whose registry settings cannot be read is left out, and the adapters
// after it are still listed.
TEST(EnumDisplays, UnreadableAdapterDoesNotEndTheList)
{
    FakeDisplaySource source;
    source.AddAdapter(L"\\\\.\\DISPLAY1", 0, 0, 1920, 1080)
        .monitors.push_back({L"\\\\.\\DISPLAY1\\Monitor0", InterfacePath(L"AAA0001", L"1")});
    FakeDisplaySource::Adapter& broken = source.AddAdapter(L"\\\\.\\DISPLAY2", 1920, 0, 1280, 1024);
    // The name is still returned for its index, so the enumeration has to step over this adapter
    // instead of taking the failure for the end.
    broken.settingsReadable = false;
    broken.monitors.push_back({L"\\\\.\\DISPLAY2\\Monitor0", InterfacePath(L"BBB0002", L"2")});
    source.AddAdapter(L"\\\\.\\DISPLAY3", -1600, 0, 1600, 900)
        .monitors.push_back({L"\\\\.\\DISPLAY3\\Monitor0", InterfacePath(L"CCC0003", L"3")});

    std::vector<DisplayInfo> list;
    ASSERT_EQ(2, EnumDisplays(source, list));
    EXPECT_EQ(L"\\\\.\\DISPLAY1\\Monitor0", list[0].deviceName);
    EXPECT_EQ(L"\\\\.\\DISPLAY3\\Monitor0", list[1].deviceName);
    // A display left of the primary one has a negative x, which must be kept as it is.
    EXPECT_EQ(-1600, list[1].x);
    EXPECT_EQ(1600, list[1].width);
}

// Device names sort by code unit ("DISPLAY10" before "DISPLAY2"); equal names keep
// their order; a path with fewer than three parts gives no EDID lookup at all.
TEST(EnumDisplays, OrdinalStableSortAndShortInterfacePath)
{
    FakeDisplaySource source;
    // The x values 1 to 4 mark the order of insertion, so entries with the same name can be told
    // apart after sorting.
    source.AddAdapter(L"\\\\.\\DISPLAY2", 1, 0, 100, 100)
        .monitors.push_back({L"\\\\.\\DISPLAY2\\Monitor0", L"\\\\?\\DISPLAY#ONLYHW"});
    source.AddAdapter(L"\\\\.\\DISPLAY10", 2, 0, 100, 100).monitors.push_back({L"\\\\.\\DISPLAY10\\Monitor0", L""});
    source.AddAdapter(L"\\\\.\\DISPLAYX", 3, 0, 100, 100).monitors.push_back({L"\\\\.\\SAME", L"nohash"});
    // Two parts are still one short: the hardware id is there, but the instance id is missing.
    source.AddAdapter(L"\\\\.\\DISPLAYY", 4, 0, 100, 100).monitors.push_back({L"\\\\.\\SAME", L"x#y"});

    std::vector<DisplayInfo> list;
    ASSERT_EQ(4, EnumDisplays(source, list));
    // The comparison meets '1' against '2' at the first differing character and never weighs 10
    // against 2 as numbers.
    EXPECT_EQ(L"\\\\.\\DISPLAY10\\Monitor0", list[0].deviceName);
    EXPECT_EQ(L"\\\\.\\DISPLAY2\\Monitor0", list[1].deviceName);
    EXPECT_EQ(L"\\\\.\\SAME", list[2].deviceName);
    // Both entries are called SAME, so only a stable sort is sure to keep x = 3 ahead of x = 4.
    EXPECT_EQ(3, list[2].x);
    EXPECT_EQ(4, list[3].x);
    EXPECT_TRUE(source.edidReads.empty());
}

TEST(EdidHelpers, RegistryKeyFromInterfacePath)
{
    // The second and third parts form the key, and what follows them is ignored. In "a#b#" the
    // third part is empty but present, which is enough and leaves two backslashes in a row. "a#"
    // has only two parts and is refused.
    struct Case {
        const wchar_t* path;
        bool ok;
        const wchar_t* key;
    } cases[] = {
        {L"\\\\?\\DISPLAY#Default_Monitor#0000&0000#{E6F07B5F-EE97-4A90-B076-33F57BF4EAA7}", true,
         L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\Default_Monitor\\0000&0000\\Device Parameters"},
        {L"a#b#c", true, L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\b\\c\\Device Parameters"},
        {L"a#b#", true, L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\b\\\\Device Parameters"},
        {L"\\\\?\\DISPLAY#GSM5B09", false, nullptr},
        {L"a#", false, nullptr},
        {L"", false, nullptr},
    };
    for (const Case& c : cases) {
        std::wstring key;
        EXPECT_EQ(c.ok, EdidRegistryKeyPath(c.path, key)) << c.path;
        // Rows that fail carry a null key, which must not be compared with a string; the output
        // after a failure is left open.
        if (c.ok) {
            EXPECT_EQ(c.key, key) << c.path;
        }
    }
}

TEST(EdidHelpers, ImageSizeFromBytes21And22)
{
    // Bytes 21 and 22 are multiplied by ten, and extension blocks after the first 128 bytes change
    // nothing. The 22-byte row ends at index 21: its width byte of 7 is present, yet both sizes
    // must be 0 rather than 70 and 0.
    struct Case {
        std::vector<uint8_t> edid;
        int widthMm;
        int heightMm;
    } cases[] = {
        {MakeEdid(52, 29), 520, 290},        {MakeEdid(0, 0), 0, 0},             // projector: no size
        {MakeEdid(255, 255), 2550, 2550},    {MakeEdid(60, 34, 256), 600, 340},  // one extension block
        {MakeEdid(70, 39, 384), 700, 390},                                       // two extension blocks
        {std::vector<uint8_t>(22, 7), 0, 0},                                     // too short to hold the size
        {std::vector<uint8_t>(), 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that both outputs are written even when the data is too short or
        // empty.
        int w = -1, h = -1;
        EdidImageSizeMm(c.edid, w, h);
        EXPECT_EQ(c.widthMm, w) << c.edid.size();
        EXPECT_EQ(c.heightMm, h) << c.edid.size();
    }
}

TEST(EnumMonitors, SortedByNameWithPrimaryAndUnreadableMonitorLeftOut)
{
    FakeDisplaySource source;
    source.AddMonitor(L"\\\\.\\DISPLAY2", true, Rect(0, 0, 2560, 1440));
    // Lies between the other two in the source, so the loop has to carry on after the failure to
    // reach DISPLAY1.
    source.AddMonitor(L"\\\\.\\DISPLAY3", false, Rect(-1024, 0, 0, 768), false);
    source.AddMonitor(L"\\\\.\\DISPLAY1", false, Rect(2560, 0, 4480, 1080));

    std::vector<MonitorInfo> list(3);  // stale content is replaced
    ASSERT_EQ(2, EnumMonitors(source, list));
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(L"\\\\.\\DISPLAY1", list[0].deviceName);
    EXPECT_FALSE(list[0].primary);
    EXPECT_TRUE(SameRect(Rect(2560, 0, 4480, 1080), list[0].monitorRect));
    // The bottom is 1080 - 40 = 1040, the work area and not the full monitor.
    EXPECT_TRUE(SameRect(Rect(2560, 0, 4480, 1040), list[0].workRect));
    EXPECT_TRUE(SameRect(Rect(2560, 0, 4480, 1080), list[0].enumRect));
    // The monitor added third is now first in the list, and its handle must have moved with it.
    EXPECT_EQ(source.monitors[2].handle.monitor, list[0].monitor);
    EXPECT_EQ(L"\\\\.\\DISPLAY2", list[1].deviceName);

    MonitorInfo primary;
    ASSERT_TRUE(GetPrimaryMonitor(list, primary));
    EXPECT_EQ(L"\\\\.\\DISPLAY2", primary.deviceName);
    EXPECT_EQ(source.monitors[0].handle.monitor, primary.monitor);

    MonitorInfo m;
    EXPECT_TRUE(GetMonitorByIndex(list, 1, m));
    EXPECT_EQ(L"\\\\.\\DISPLAY2", m.deviceName);
    // The valid range is 0 to size - 1; a negative index and one equal to the size are both
    // refused.
    EXPECT_FALSE(GetMonitorByIndex(list, -1, m));
    EXPECT_FALSE(GetMonitorByIndex(list, 2, m));

    // Without a flagged entry there is no primary monitor; the first in the list is not used in
    // its place.
    list[1].primary = false;
    EXPECT_FALSE(GetPrimaryMonitor(list, m));
    std::vector<MonitorInfo> none;
    EXPECT_FALSE(GetPrimaryMonitor(none, m));
    EXPECT_FALSE(GetMonitorByIndex(none, 0, m));
}

// ---- the real Win32 source (under Wine: one 1024 x 768 display) ------------------------

TEST(Win32DisplaySource, MonitorsAndDisplaysAgree)
{
    std::vector<MonitorInfo> monitors;
    ASSERT_GE(EnumMonitors(monitors), 1);
    MonitorInfo primary;
    ASSERT_TRUE(GetPrimaryMonitor(monitors, primary));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), primary.monitorRect.right - primary.monitorRect.left);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), primary.monitorRect.bottom - primary.monitorRect.top);
    // In Windows the primary monitor is the one that contains the origin of the desktop.
    EXPECT_EQ(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), primary.monitor);

    std::vector<DisplayInfo> displays;
    ASSERT_GE(EnumDisplays(displays), 1);
    // Each display's monitor name starts with its adapter's name, which is a monitor's name.
    for (const DisplayInfo& d : displays) {
        bool matched = false;
        for (const MonitorInfo& m : monitors) {
            // The backslash is part of the comparison, so that monitor DISPLAY1 does not match a
            // display called DISPLAY10\Monitor0.
            if (d.deviceName.compare(0, m.deviceName.size() + 1, m.deviceName + L"\\") == 0) {
                matched = true;
                EXPECT_EQ(m.monitorRect.left, d.x);
                EXPECT_EQ(m.monitorRect.top, d.y);
                EXPECT_EQ(m.monitorRect.right - m.monitorRect.left, d.width);
                EXPECT_EQ(m.monitorRect.bottom - m.monitorRect.top, d.height);
            }
        }
        EXPECT_TRUE(matched) << std::string(d.deviceName.begin(), d.deviceName.end());
    }
}

namespace {

// The real system source with the monitors' interface paths pointed at a test key.
class RedirectedMonitorSource : public Win32DisplaySource {
public:
    explicit RedirectedMonitorSource(std::wstring path) : path_(std::move(path)) {}
    bool GetMonitorDevice(const std::wstring& adapterName, DWORD index, DisplayMonitorDevice& monitor) override
    {
        // The real source still decides whether a monitor exists at this index, so the enumeration
        // ends where it normally would. Only the path used for the EDID lookup is replaced.
        if (!Win32DisplaySource::GetMonitorDevice(adapterName, index, monitor))
            return false;
        monitor.interfacePath = path_;
        return true;
    }

private:
    std::wstring path_;
};

// A display's device key under HKLM\SYSTEM\CurrentControlSet\Enum\DISPLAY with a
// per-process hardware id; deleted again at the end.
class EdidRegistryFixture : public testing::Test {
protected:
    // The process id keeps test runs going on at the same time from writing to or deleting each
    // other's keys.
    void SetUp() override { hardwareId_ = L"NVXTEST" + std::to_wstring(GetCurrentProcessId()); }
    void TearDown() override
    {
        // Removes the hardware id with all instances below it. GoogleTest calls TearDown after a
        // failed assertion as well, so the keys do not outlast a failed test.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\" + hardwareId_).c_str());
    }
    bool WriteEdid(const std::wstring& instanceId, const std::vector<uint8_t>& edid)
    {
        HKEY key = nullptr;
        // Creates the missing keys along the path. Without write access to this part of the
        // registry it fails, and the tests stop at their ASSERT_TRUE.
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, EdidKey(hardwareId_, instanceId).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        LONG rc = RegSetValueExW(key, L"EDID", 0, REG_BINARY, edid.data(), static_cast<DWORD>(edid.size()));
        // Closed before the result is looked at, so a failed write does not leak the key.
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }
    std::wstring hardwareId_;
};

}  // namespace

TEST_F(EdidRegistryFixture, ReadsEdidValuesOfAnySize)
{
    ASSERT_TRUE(WriteEdid(L"1&short", MakeEdid(52, 29)));
    // 512 bytes is four times the base block, so a read into a buffer of fixed 128 bytes would
    // fail or cut the value.
    ASSERT_TRUE(WriteEdid(L"2&long", MakeEdid(34, 19, 512)));

    Win32DisplaySource source;
    std::vector<uint8_t> edid;
    ASSERT_TRUE(source.ReadEdid(EdidKey(hardwareId_, L"1&short"), edid));
    EXPECT_EQ(MakeEdid(52, 29), edid);
    ASSERT_TRUE(source.ReadEdid(EdidKey(hardwareId_, L"2&long"), edid));
    EXPECT_EQ(MakeEdid(34, 19, 512), edid);
    // The vector still holds the 512 bytes of the previous read; a failed read must empty it so
    // that old data is not taken for this monitor's.
    EXPECT_FALSE(source.ReadEdid(EdidKey(hardwareId_, L"3&absent"), edid));
    EXPECT_TRUE(edid.empty());
}

TEST_F(EdidRegistryFixture, RealDisplaysTakeTheirSizeFromTheRegistry)
{
    ASSERT_TRUE(WriteEdid(L"4&a&0&UID1", MakeEdid(52, 29)));

    // Each real monitor now reports the same path, so all displays listed must show the one size
    // stored in the test key.
    RedirectedMonitorSource withEdid(InterfacePath(hardwareId_, L"4&a&0&UID1"));
    std::vector<DisplayInfo> list;
    ASSERT_GE(EnumDisplays(withEdid, list), 1);
    for (const DisplayInfo& d : list) {
        EXPECT_EQ(520, d.widthMm);
        EXPECT_EQ(290, d.heightMm);
        // Position and pixel size still come from the real adapter; only the physical size depends
        // on the redirected path.
        EXPECT_GT(d.width, 0);
    }

    // Nothing was written under this instance id. The list is reused, so zeros also show that the
    // 520 x 290 of the first call has not stayed behind.
    RedirectedMonitorSource withoutEdid(InterfacePath(hardwareId_, L"5&missing"));
    ASSERT_GE(EnumDisplays(withoutEdid, list), 1);
    for (const DisplayInfo& d : list) {
        EXPECT_EQ(0, d.widthMm);
        EXPECT_EQ(0, d.heightMm);
    }
}
