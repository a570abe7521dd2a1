#include <gtest/gtest.h>

#include "monitorctl/DarvoMonitorControl.h"
#include "monitorctl/FakeMonitorApi.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

const wchar_t* const kClassGuid = L"{4d36e96e-e325-11ce-bfc1-08002be10318}";

std::wstring MonitorId(const std::wstring& hardwareId)
{
    return L"MONITOR\\" + hardwareId + L"\\" + kClassGuid + L"\\0001";
}

FakeMonitor Monitor(const std::wstring& hardwareId, DWORD ecValue = 0)
{
    FakeMonitor m;
    m.deviceId = MonitorId(hardwareId);
    if (ecValue)
        m.vcp[0xEC] = ecValue;
    return m;
}

struct ResultText {
    char* text = nullptr;
    ~ResultText() { std::free(text); }
};

class MonitorSelection : public ::testing::Test {
protected:
    FakeMonitorApi api;
    CDarvoMonitorControl control{api};

    // Runs a selection and returns its text ("<null>" for a null result).
    std::string Select()
    {
        ResultText result;
        result.text = control.SelectScreen();
        EXPECT_TRUE(api.liveHandles.empty()) << "physical monitors were not released";
        if (!result.text)
            return "<null>";
        EXPECT_LT(strnlen(result.text, CDarvoMonitorControl::kResultSize), CDarvoMonitorControl::kResultSize);
        return result.text;
    }
};

TEST(DarvoHardwareId, ExtractsTheTextBetweenTheFirstTwoBackslashes)
{
    struct Case {
        const wchar_t* deviceId;
        bool found;
        const wchar_t* id;
    } cases[] = {
        {L"MONITOR\\QRZ1234\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001", true, L"QRZ1234"},
        {L"MONITOR\\VDK12\\x", true, L"VDK12"},          // shorter ids are taken whole
        {L"MONITOR\\QRZ12345678\\x", true, L"QRZ1234"},  // at most 7 characters
        {L"MONITOR\\\\x", true, L""},
        {L"MONITOR\\QRZ1234", false, L""},  // one backslash only
        {L"QRZ1234", false, L""},
        {L"", false, L""},
    };
    for (const Case& c : cases) {
        std::wstring id = L"stale";
        EXPECT_EQ(c.found, ExtractDarvoHardwareId(c.deviceId, 128, id)) << c.deviceId;
        EXPECT_EQ(c.id, id) << c.deviceId;
    }
    std::wstring id;
    EXPECT_FALSE(ExtractDarvoHardwareId(nullptr, 128, id));

    // A device id filling its whole field without a terminating NUL is read only up to the
    // field's end.
    wchar_t unterminated[12];
    std::wmemcpy(unterminated, L"MONITOR\\QRZ1", 12);
    EXPECT_FALSE(ExtractDarvoHardwareId(unterminated, 12, id));
}

TEST(DarvoHardwareId, PenDisplaysAreQrzAndVdkInCapitals)
{
    EXPECT_TRUE(IsDarvoPenDisplayId(L"QRZ1234"));
    EXPECT_TRUE(IsDarvoPenDisplayId(L"VDK0A1F"));
    EXPECT_TRUE(IsDarvoPenDisplayId(L"QRZ"));
    EXPECT_FALSE(IsDarvoPenDisplayId(L"qrz1234"));
    EXPECT_FALSE(IsDarvoPenDisplayId(L"Vdk1234"));
    EXPECT_FALSE(IsDarvoPenDisplayId(L"QR"));
    EXPECT_FALSE(IsDarvoPenDisplayId(L"XQRZ123"));
    EXPECT_FALSE(IsDarvoPenDisplayId(L""));
}

TEST_F(MonitorSelection, PenDisplayBesideOtherMonitorsIsReturnedAndSelected)
{
    FakeMonitor office = Monitor(L"DEL40F2");
    office.rect = {0, 0, 2560, 1440};
    api.Add(office);
    FakeMonitor pen = Monitor(L"QRZ1560", 50);
    pen.rect = {2560, 0, 4480, 1080};
    pen.physicalCount = 2;
    pen.vcp[0x10] = 70;
    pen.maximum = 100;
    api.Add(pen);
    api.Add(Monitor(L"SAM0C7A"));

    EXPECT_EQ("QRZ1560", Select());
    EXPECT_EQ(1u, control.SelectedIndex());
    ASSERT_EQ(3u, control.TableCount());
    EXPECT_EQ(sizeof(MONITORINFO), control.Entry(1).info.cbSize);
    EXPECT_EQ(40u, control.Entry(1).info.cbSize);
    EXPECT_EQ(2560, control.Entry(1).info.rcMonitor.left);
    EXPECT_EQ(FakeMonitorApi::MonitorHandle(1), control.Entry(1).monitor);

    DWORD current = 0, maximum = 0;
    EXPECT_TRUE(control.GetVCPFeature(0x10, &current, &maximum));
    EXPECT_EQ(70u, current);
    EXPECT_EQ(100u, maximum);

    EXPECT_TRUE(control.SetVCPFeature(0x12, 33));
    ASSERT_EQ(1u, api.sets.size());
    EXPECT_EQ(FakeMonitorApi::PhysicalHandle(1, 0), api.sets[0].physical);  // the first physical monitor
    EXPECT_EQ(0x12, api.sets[0].code);
    EXPECT_EQ(33u, api.sets[0].value);
    EXPECT_TRUE(api.liveHandles.empty());
}

TEST_F(MonitorSelection, ReturnedIdIsTheFirstPenDisplayOfTheActiveListWhileSelectionFollowsVcp)
{
    // The id comes from the active monitor list, the selected monitor from VCP 0xEC: the
    // two need not be the same monitor. The last monitor answering non-zero wins.
    api.Add(Monitor(L"ACR0001", 1));
    api.Add(Monitor(L"VDK22", 0));
    api.Add(Monitor(L"QRZ9999", 7));
    api.Add(Monitor(L"LEN0002", 0));

    EXPECT_EQ("VDK22", Select());
    EXPECT_EQ(2u, control.SelectedIndex());
}

TEST_F(MonitorSelection, LowerCaseManufacturerIsNoPenDisplay)
{
    api.Add(Monitor(L"qrz1234", 5));
    api.Add(Monitor(L"DEL40F2"));
    EXPECT_EQ("<null>", Select());
    // The table grew and the selection moved all the same.
    EXPECT_EQ(2u, control.TableCount());
    EXPECT_EQ(0u, control.SelectedIndex());
}

TEST_F(MonitorSelection, OnlyActiveAttachedMonitorsCount)
{
    FakeMonitor detached = Monitor(L"QRZ0001", 9);
    detached.stateFlags = 0x1;  // active only
    FakeMonitor inactive = Monitor(L"VDK0002", 9);
    inactive.stateFlags = 0x2;  // attached only
    api.Add(detached);
    api.Add(inactive);
    EXPECT_EQ("<null>", Select());
    EXPECT_EQ(2u, control.TableCount());
    EXPECT_EQ(0, api.countCalls) << "no active monitor: nothing is asked over DDC/CI";

    // Monitors on a second adapter are listed too.
    FakeMonitor second = Monitor(L"VDK0003");
    second.adapter = 1;
    second.stateFlags = 0x3 | 0x20000;
    api.Add(second);
    EXPECT_EQ("VDK0003", Select());
}

TEST_F(MonitorSelection, SelectionKeepsItsEarlierValueWhenNoMonitorAnswers)
{
    api.Add(Monitor(L"DEL0001"));
    api.Add(Monitor(L"QRZ0002", 3));
    EXPECT_EQ("QRZ0002", Select());
    EXPECT_EQ(1u, control.SelectedIndex());

    api.monitors[1].vcp.clear();  // the pen display stops answering (value 0)
    api.monitors[0].vcpFails = true;
    EXPECT_EQ("QRZ0002", Select());
    EXPECT_EQ(1u, control.SelectedIndex());
    EXPECT_EQ(4u, control.TableCount());  // every selection appends the current monitors
}

TEST_F(MonitorSelection, TableStopsAtEightEntriesAndOnlyFilledEntriesAreProbed)
{
    for (int i = 0; i < 3; ++i)
        api.Add(Monitor(L"DEL000" + std::to_wstring(i)));
    for (int call = 0; call < 4; ++call)
        Select();
    EXPECT_EQ(CDarvoMonitorControl::kTableSize, control.TableCount());
    // The first entries stay those of the first selection.
    EXPECT_EQ(FakeMonitorApi::MonitorHandle(0), control.Entry(0).monitor);
    EXPECT_EQ(FakeMonitorApi::MonitorHandle(1), control.Entry(7).monitor);

    // More active display devices than monitors in the table: only the filled entries are
    // asked, nothing beyond them is touched.
    FakeMonitorApi wide;
    for (int i = 0; i < 12; ++i) {
        FakeMonitor m = Monitor(L"QRZ00" + std::to_wstring(10 + i), 1);
        m.enumerated = i < 2;
        wide.Add(m);
    }
    CDarvoMonitorControl fresh(wide);
    ResultText result;
    result.text = fresh.SelectScreen();
    ASSERT_NE(nullptr, result.text);
    EXPECT_STREQ("QRZ0010", result.text);
    EXPECT_EQ(2u, fresh.TableCount());
    EXPECT_EQ(2, wide.countCalls);
    EXPECT_EQ(1u, fresh.SelectedIndex());
}

TEST_F(MonitorSelection, VcpFunctionsBeforeAnySelectionFail)
{
    api.Add(Monitor(L"QRZ0001", 1));
    DWORD current = 11, maximum = 22;
    EXPECT_FALSE(control.GetVCPFeature(0x10, &current, &maximum));
    EXPECT_FALSE(control.SetVCPFeature(0x10, 5));
    EXPECT_EQ(11u, current);
    EXPECT_EQ(22u, maximum);
    EXPECT_EQ(0, api.countCalls);
    EXPECT_TRUE(api.sets.empty());
}

TEST_F(MonitorSelection, VcpFailuresAreReportedAndReleaseThePhysicalMonitors)
{
    struct Case {
        const char* name;
        void (*breakIt)(FakeMonitor&);
        int getPhysicalCalls;
    } cases[] = {
        {"count fails", [](FakeMonitor& m) { m.countFails = true; }, 0},
        {"no physical monitor", [](FakeMonitor& m) { m.physicalCount = 0; }, 0},
        {"physical monitors not given", [](FakeMonitor& m) { m.getPhysicalFails = true; }, 1},
        {"no DDC/CI answer", [](FakeMonitor& m) { m.vcpFails = true; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMonitorApi desk;
        desk.Add(Monitor(L"QRZ0001", 4));
        CDarvoMonitorControl ctl(desk);
        ResultText result;
        result.text = ctl.SelectScreen();
        ASSERT_NE(nullptr, result.text);

        c.breakIt(desk.monitors[0]);
        desk.getPhysicalCalls = 0;
        DWORD current = 11, maximum = 22;
        EXPECT_FALSE(ctl.GetVCPFeature(0x10, &current, &maximum));
        EXPECT_EQ(11u, current) << "outputs are left alone on failure";
        EXPECT_EQ(22u, maximum);
        EXPECT_FALSE(ctl.SetVCPFeature(0x10, 5));
        EXPECT_EQ(2 * c.getPhysicalCalls, desk.getPhysicalCalls);
        EXPECT_TRUE(desk.sets.empty());
        EXPECT_TRUE(desk.liveHandles.empty());
    }
}

TEST_F(MonitorSelection, NullOutputsAndAnyCodeArePassedSafely)
{
    FakeMonitor pen = Monitor(L"VDK0001", 2);
    pen.vcp[0xFF] = 9;
    pen.maximum = 255;
    api.Add(pen);
    EXPECT_EQ("VDK0001", Select());

    DWORD value = 0;
    EXPECT_TRUE(control.GetVCPFeature(0xFF, nullptr, nullptr));
    EXPECT_TRUE(control.GetVCPFeature(0xFF, &value, nullptr));
    EXPECT_EQ(9u, value);
    EXPECT_TRUE(control.GetVCPFeature(0x00, nullptr, &value));
    EXPECT_EQ(255u, value);
    EXPECT_TRUE(control.SetVCPFeature(0x00, 0xFFFFFFFFu));
    ASSERT_EQ(1u, api.sets.size());
    EXPECT_EQ(0xFFFFFFFFu, api.sets[0].value);
    EXPECT_TRUE(api.liveHandles.empty());
}

}  // namespace
