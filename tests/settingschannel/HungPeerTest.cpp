// Windows of other processes that stop answering, or answer too eagerly, must not hold
// up the driver: PenCoreSim runs as a separate process, a marker-window peer plays the
// settings window, the calibration window or the diagnostic monitor and stops pumping
// on command (--hang), and peer_answer_echo answers every answer with a new command.
#include "ChannelHarness.h"

#include "common/JsonRead.h"

#include "sim/SimTablet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const ULONG_PTR kProtocol = 20200707;
const ULONG_PTR kCalibrationCode = 202009012;
const ULONG_PTR kDeviceFeedCode = 20200805;

size_t CountAnswers(const CopyDataWindow& window, int cmd)
{
    size_t n = 0;
    for (const ReceivedCopy& r : window.With(kProtocol))
        n += JsonInt(ParseChannelText(r.bytes), "cmd") == cmd ? 1 : 0;
    return n;
}

size_t CountRecords(const MarkerWindowPeer& peer, ULONG_PTR code)
{
    const std::vector<CopyDataRecord> records = peer.Records();
    return static_cast<size_t>(
        std::count_if(records.begin(), records.end(), [code](const CopyDataRecord& r) { return r.dwData == code; }));
}

// A peer window that stops handling messages once `hang` is set (it stays a window).
class HangingPeer {
public:
    HangingPeer(TempDir& dir, const wchar_t* role, const wchar_t* prop = L"NorvexHangPeer", INT_PTR value = 1)
        : hang(UniqueName(L"nvx_hang")), prop_(prop), value_(value), record_(dir.File(std::wstring(role) + L".txt"))
    {
    }
    bool Start() { return peer.Start(prop_, value_, false, record_, L"--hang " + Quote(hang.Name())); }
    int64_t Value() const { return static_cast<int64_t>(reinterpret_cast<intptr_t>(peer.Window())); }

    NamedEvent hang;
    MarkerWindowPeer peer;

private:
    std::wstring prop_;
    INT_PTR value_;
    std::wstring record_;
};

Json::Value Tablets(std::initializer_list<const char*> ids)
{
    Json::Value list(Json::arrayValue);
    for (const char* id : ids)
        list.append(SimTabletEntry(id));
    return list;
}

bool PenMoves(ChannelDriver& driver, const char* id)
{
    if (!driver.Report(id, sim::SimPenReport(0x80, 2000, 2000, 0)))
        return false;
    return JsonMember(driver.Drain(id), "mouse").size() > 0;
}

}  // namespace

TEST(HungPeer, SettingsWindowThatStopsPumpingHoldsUpNoOneElse)
{
    ChannelDriver driver;
    ASSERT_TRUE(driver.Start(Json::Value(), Tablets({"A"})));
    const std::vector<std::string> paths = driver.WaitDevices(1);
    ASSERT_EQ(1u, paths.size());
    ASSERT_TRUE(driver.WaitOpen(paths[0]));

    HangingPeer settings(driver.data, L"settings");
    ASSERT_TRUE(settings.Start());
    ASSERT_TRUE(driver.SendCommand(2, ChannelDriver::Param(settings.Value())));
    ASSERT_TRUE(PumpUntil([&] { return CountRecords(settings.peer, kProtocol) == 1; }));

    // The settings window hangs; notifications and answers for it pile up.
    settings.hang.Set();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(driver.Report("A", sim::SimKeyReport(0xE2, 0)));
    ASSERT_TRUE(driver.SendCommand(3, ChannelDriver::Param(settings.Value(), paths[0])));
    ASSERT_TRUE(driver.WaitMark("A"));

    // Another window registers and gets its answers and the readers' notifications.
    CopyDataWindow second;
    ASSERT_TRUE(driver.SendCommand(2, ChannelDriver::Param(second.Value())));
    ASSERT_TRUE(PumpUntil([&] { return CountAnswers(second, 257) == 1; }));
    ASSERT_TRUE(driver.Report("A", sim::SimKeyReport(0xE2, 0)));
    // (Notifications queued for the hung window may reach the window registered after it.)
    EXPECT_TRUE(PumpUntil([&] { return CountAnswers(second, 267) >= 1; }, 20000));

    // Hot-plug still works.
    Json::Value add = SimTabletEntry("B");
    add["notify"] = true;
    ASSERT_TRUE(driver.Control(add, "add"));
    EXPECT_EQ(2u, driver.WaitDevices(2).size());

    // The watchdog still ticks: the command line's window goes, and so does the driver.
    driver.cfg.Destroy();
    EXPECT_TRUE(driver.run.WaitExit(10000));
    // Nothing reached the hung window after it stopped.
    EXPECT_EQ(1u, CountRecords(settings.peer, kProtocol));
}

TEST(HungPeer, CalibrationWindowThatStopsPumpingHoldsUpNoReaderAndNoUnplug)
{
    ChannelDriver driver;
    ASSERT_TRUE(driver.Start(PenSettings(), Tablets({"A", "B"}), OneScreenExtra()));
    const std::vector<std::string> paths = driver.WaitDevices(2);
    ASSERT_EQ(2u, paths.size());
    const std::string pathA = StatusTabletPath(driver.Status(), "A");
    ASSERT_TRUE(driver.WaitOpen(pathA));
    ASSERT_TRUE(driver.WaitOpen(StatusTabletPath(driver.Status(), "B")));

    HangingPeer calibration(driver.data, L"calibration");
    ASSERT_TRUE(calibration.Start());
    ASSERT_TRUE(driver.SendCommand(6, ChannelDriver::Param(calibration.Value(), pathA)));
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x81, 100, 100, 500)));
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x80, 100, 100, 0)));
    ASSERT_TRUE(PumpUntil([&] { return CountRecords(calibration.peer, kCalibrationCode) == 1; }));

    // The calibration window hangs while the pen keeps touching down on tablet A.
    calibration.hang.Set();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x81, 200 + i, 200, 500)));
        ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x80, 200 + i, 200, 0)));
    }
    // A's reader is not stuck, and B's pen moves the pointer.
    ASSERT_TRUE(driver.WaitMark("A"));
    EXPECT_TRUE(PenMoves(driver, "B"));

    // Unplugging A stops its reader; the driver answers afterwards.
    Json::Value unplug;
    unplug["id"] = "A";
    ASSERT_TRUE(driver.Control(unplug, "unplug"));
    const std::vector<std::string> left = driver.WaitDevices(1);
    ASSERT_EQ(1u, left.size());
    EXPECT_NE(pathA, left[0]);
    ASSERT_TRUE(driver.SendCommand(2, ChannelDriver::Param(driver.cfg.Value())));
    EXPECT_TRUE(PumpUntil([&] { return CountAnswers(driver.cfg, 257) == 1; }));
    EXPECT_TRUE(PenMoves(driver, "B"));
    EXPECT_EQ(1u, CountRecords(calibration.peer, kCalibrationCode));
}

TEST(HungPeer, DiagnosticMonitorThatStopsPumpingHoldsUpNeitherHotPlugNorAnswers)
{
    ChannelDriver driver;
    const INT_PTR marker = static_cast<INT_PTR>(0x20000000 + (GetCurrentProcessId() & 0xFFFFF));
    HangingPeer monitor(driver.data, L"monitor", L"WinTabMonitor", marker);
    ASSERT_TRUE(monitor.Start());
    Json::Value extra = OneScreenExtra();
    extra["SimMonitorMarker"] = static_cast<Json::Int64>(marker);
    ASSERT_TRUE(driver.Start(PenSettings(), Tablets({"A"}), extra));
    ASSERT_EQ(1u, driver.WaitDevices(1).size());
    // The first scan's texts reached the monitor.
    ASSERT_TRUE(PumpUntil([&] { return CountRecords(monitor.peer, kDeviceFeedCode) > 0; }));
    ASSERT_TRUE(driver.WaitOpen(StatusTabletPath(driver.Status(), "A")));

    monitor.hang.Set();
    // Each plug scans on the user-interface thread and feeds the monitor.
    for (const char* id : {"B", "C"}) {
        Json::Value add = SimTabletEntry(id);
        add["notify"] = true;
        ASSERT_TRUE(driver.Control(add, "add"));
    }
    EXPECT_EQ(3u, driver.WaitDevices(3).size());
    // Answers (also mirrored to the monitor) still arrive, and the pen moves.
    ASSERT_TRUE(driver.SendCommand(2, ChannelDriver::Param(driver.cfg.Value())));
    EXPECT_TRUE(PumpUntil([&] { return CountAnswers(driver.cfg, 257) == 1; }));
    EXPECT_TRUE(PenMoves(driver, "A"));
}

TEST(HungPeer, ASenderThatAnswersEveryAnswerNeverNestsCommands)
{
    ChannelDriver driver;
    ASSERT_TRUE(driver.Start());

    // Forty rounds of 1 MB commands, each sent from inside the handler of the answer to
    // the one before. Run nested, they would overflow the driver's stack.
    NamedEvent done(UniqueName(L"nvx_echo_done"));
    PeerProcess echo;
    const std::wstring args = L"--driver " +
                              std::to_wstring(static_cast<long long>(reinterpret_cast<intptr_t>(driver.main))) +
                              L" --rounds 40 --pad 1000000 --done " + Quote(done.Name()) + L" --timeout 60000";
    ASSERT_TRUE(echo.Start(PeerExePath(L"peer_answer_echo"), args, UniqueName(L"nvx_echo_ready")));
    // This thread keeps pumping meanwhile, as a live settings window does.
    EXPECT_TRUE(PumpUntil([&] { return done.Wait(0); }, 45000));

    // The driver lives on with its window and answers as before.
    EXPECT_TRUE(driver.run.Running());
    EXPECT_TRUE(IsWindow(driver.main));
    ASSERT_TRUE(driver.SendCommand(2, ChannelDriver::Param(driver.cfg.Value())));
    EXPECT_TRUE(PumpUntil([&] { return CountAnswers(driver.cfg, 257) == 1; }));
    echo.Kill();
}
