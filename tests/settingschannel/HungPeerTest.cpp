// Windows of other processes that stop answering, or answer too eagerly, must not hold
// up the driver: PenCoreSim runs as a separate process, a marker-window peer plays the
// settings window, the calibration window, the diagnostic monitor or a WinTab client's
// window and stops pumping on command (--hang), and peer_answer_echo answers every
// answer with a new command.
#include "ChannelHarness.h"
#include "WinTabTestSupport.h"

#include "common/JsonRead.h"
#include "common/Util.h"
#include "driver/wintab/WinTabSample.h"

#include "sim/SimTablet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

const ULONG_PTR kProtocol = 20200707;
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
    // (It outlives any test; the test ends it.)
    bool Start()
    {
        return peer.Start(prop_, value_, false, record_, L"--timeout 300000 --hang " + Quote(hang.Name()));
    }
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

// The peer registers as the settings window and gets its device list; then it hangs
// while key notifications of `tablet` and the answer to a command pile up for it.
void RegisterAndHang(ChannelDriver& driver, HangingPeer& settings, const char* tablet, const std::string& path)
{
    ASSERT_TRUE(settings.Start());
    ASSERT_TRUE(driver.SendCommand(2, ChannelDriver::Param(settings.Value())));
    ASSERT_TRUE(PumpUntil([&] { return CountRecords(settings.peer, kProtocol) == 1; }));
    settings.hang.Set();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(driver.Report(tablet, sim::SimKeyReport(0xE2, 0)));
    ASSERT_TRUE(driver.SendCommand(3, ChannelDriver::Param(settings.Value(), path)));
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
    ASSERT_NO_FATAL_FAILURE(RegisterAndHang(driver, settings, "A", paths[0]));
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

// A window that answers every message just under the hand-over's time-out, as one may to
// hold the driver up: the answers queued for it wait for it alone, and the settings
// window's key notifications go past them, every one, in order.
TEST(HungPeer, AWindowThatAnswersSlowlyHoldsUpNoOtherWindowsMessages)
{
    ChannelDriver driver;
    ASSERT_TRUE(driver.Start(KeyNoticeSettings(), Tablets({"A"})));
    const std::vector<std::string> paths = driver.WaitDevices(1);
    ASSERT_EQ(1u, paths.size());
    ASSERT_TRUE(driver.WaitOpen(paths[0]));
    ASSERT_TRUE(driver.SendCommand(2, ChannelDriver::Param(driver.cfg.Value())));
    ASSERT_TRUE(PumpUntil([&] { return CountAnswers(driver.cfg, 257) == 1; }));

    // Ten descriptions for the slow window: nine seconds of its time.
    MarkerWindowPeer slow;
    ASSERT_TRUE(slow.Start(L"NorvexSlowPeer", 1, false, driver.data.File(L"slow.txt"), L"--timeout 120000 --delay 900"));
    const int64_t slowValue = static_cast<int64_t>(reinterpret_cast<intptr_t>(slow.Window()));
    const size_t asked = 10;
    for (size_t i = 0; i < asked; ++i)
        ASSERT_TRUE(driver.SendCommand(3, ChannelDriver::Param(slowValue, paths[0])));

    // Then two rounds of key notifications for the settings window.
    std::vector<std::string> expected;
    for (int round = 0; round < 2; ++round) {
        for (uint32_t mask : {kNoticeGroupKey, 0u, kNoticeShowKey, 0u})
            ASSERT_TRUE(driver.Report("A", sim::SimKeyReport(0xE0, mask)));
        ASSERT_TRUE(driver.Report("A", sim::SimKeyReport(0xE2, 0)));
        expected.insert(expected.end(), {"263 g" + std::to_string(round + 1), "264", "267"});
    }
    std::vector<std::string> notices;
    auto heard = [&] {
        notices.clear();
        for (const ReceivedCopy& r : driver.cfg.With(kProtocol)) {
            const std::string notice = KeyNoticeText(ParseChannelText(r.bytes));
            if (!notice.empty())
                notices.push_back(notice);
        }
        return notices.size() >= expected.size();
    };
    ASSERT_TRUE(PumpUntil(heard, 30000)) << notices.size() << " of " << expected.size();
    const size_t slowHad = CountRecords(slow, kProtocol);
    EXPECT_EQ(expected, notices);
    EXPECT_LT(slowHad, asked) << "the notifications waited behind the slow window's answers";

    // The slow window gets all its answers all the same.
    EXPECT_TRUE(PumpUntil([&] { return CountRecords(slow, kProtocol) == asked; }, 30000));
    slow.Stop();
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

TEST(HungPeer, CalibrationPointsKeepReachingTheirWindowWhileTheSettingsWindowHangs)
{
    ChannelDriver driver;
    ASSERT_TRUE(driver.Start(PenSettings(), Tablets({"A"}), OneScreenExtra()));
    const std::vector<std::string> paths = driver.WaitDevices(1);
    ASSERT_EQ(1u, paths.size());
    ASSERT_TRUE(driver.WaitOpen(paths[0]));

    HangingPeer settings(driver.data, L"settings");
    ASSERT_NO_FATAL_FAILURE(RegisterAndHang(driver, settings, "A", paths[0]));

    // The calibration window of this process asks for the stream; every touch-down
    // reaches it, in order.
    CopyDataWindow calibration;
    ASSERT_TRUE(driver.SendCommand(6, ChannelDriver::Param(calibration.Value(), paths[0])));
    const int32_t xs[] = {1000, 2500, 4000};
    for (int32_t x : xs) {
        ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x81, x, x + 7, 600)));
        ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x80, x, x + 7, 0)));
    }
    ASSERT_TRUE(PumpUntil([&] { return CalibrationPoints(calibration).size() >= 3; }, 20000));
    ASSERT_TRUE(driver.WaitMark("A"));
    const std::vector<CalibrationPoint> points = CalibrationPoints(calibration);
    ASSERT_EQ(3u, points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(xs[i], points[i].x);
        EXPECT_EQ(xs[i] + 7, points[i].y);
    }
    EXPECT_EQ(1u, CountRecords(settings.peer, kProtocol));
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

TEST(HungPeer, WinTabClientWhoseWindowStopsPumpingWhileItsContextClosesHoldsUpNoOneElse)
{
    using namespace wintab;
    ChannelDriver driver;
    ASSERT_TRUE(driver.Start(PenSettings(), Tablets({"A", "B"}), OneScreenExtra()));
    ASSERT_EQ(2u, driver.WaitDevices(2).size());
    ASSERT_TRUE(driver.WaitOpen(StatusTabletPath(driver.Status(), "A")));
    ASSERT_TRUE(driver.WaitOpen(StatusTabletPath(driver.Status(), "B")));

    // A client in another process: the peer's window gets its context's messages. (Its
    // requests are made from here with its process id, as its wintab32.dll would.)
    HangingPeer hung(driver.data, L"wintab");
    ASSERT_TRUE(hung.Start());
    const DWORD hungPid = hung.peer.Process().Pid();
    ASSERT_EQ(REQ_WTOpenW, SendWinTabRequest(driver.main, OpenRecord(hungPid, hung.peer.Window(), 5, true,
                                                                     TestContext())));

    // Another client, this process, in the foreground with a context of its own that
    // also moves the system cursor.
    const DWORD pid = GetCurrentProcessId();
    ASSERT_TRUE(driver.SetForeground(pid, WideToUtf8(GetModulePath())));
    RecordingWindow client;
    ASSERT_EQ(REQ_WTOpenW, SendWinTabRequest(driver.main, OpenRecord(pid, client.Handle(), 11, true,
                                                                     TestContext(0x7FF0, CXO_MESSAGES |
                                                                                             kWinTabOptionSystem))));
    auto packets = [&client] {
        return std::count_if(client.messages.begin(), client.messages.end(),
                             [](const WinTabMessage& m) { return m.message == WT_PACKET; });
    };

    // The peer hangs, and its context is closed: the driver sends WT_CTXCLOSE to the
    // hung window from its user-interface thread.
    hung.hang.Set();
    std::atomic<LRESULT> closed{0};
    std::thread closer([&] {
        closed = SendWinTabRequest(driver.main, Record(REQ_WTClose, hungPid, {5}), 60000);
    });

    // Meanwhile (and after) settings commands are answered, the pen moves the pointer
    // with the other tablet and the other client gets its packets.
    ASSERT_TRUE(driver.SendCommand(2, ChannelDriver::Param(driver.cfg.Value())));
    EXPECT_TRUE(PumpUntil([&] { return CountAnswers(driver.cfg, 257) >= 1; }, 20000));
    EXPECT_TRUE(PenMoves(driver, "B"));
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x81, 3000, 3000, 700)));
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x80, 3000, 3000, 0)));
    EXPECT_TRUE(PumpUntil([&] { return packets() >= 2; }, 20000));

    // The close request comes back; the driver answers as before.
    PumpUntil([&] { return closed.load() != 0; }, 60000);
    closer.join();
    EXPECT_EQ(REQ_WTClose, closed.load());
    ASSERT_TRUE(driver.SendCommand(2, ChannelDriver::Param(driver.cfg.Value())));
    EXPECT_TRUE(PumpUntil([&] { return CountAnswers(driver.cfg, 257) >= 2; }, 20000));
    EXPECT_TRUE(PenMoves(driver, "B"));
    const auto before = packets();
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x81, 3100, 3100, 700)));
    EXPECT_TRUE(PumpUntil([&] { return packets() > before; }, 20000));
    // The hung client's context is gone: closing it again asks nothing of its window.
    EXPECT_EQ(REQ_WTClose, SendWinTabRequest(driver.main, Record(REQ_WTClose, hungPid, {5}), 60000));
    EXPECT_TRUE(driver.run.Running());
}
