// Thread timers: real system timers without a window, ticks routed through the
// process-wide map to the right object on the right thread. Short periods and a
// message loop with a deadline keep these fast.
#include "common/ZTimer.h"
#include "WorkersTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using workers_test::PumpUntil;
using workers_test::RawTimerLog;
using workers_test::WaitForDueTick;
using workers_test::WitnessTimer;

namespace {

struct Tick {
    UINT_PTR id;
    DWORD time;
    DWORD thread;
};

class TickCounter : public ITimer {
public:
    TickCounter() : timer(this) {}
    void OnTimer(UINT_PTR id, DWORD time) override { ticks.push_back({id, time, GetCurrentThreadId()}); }
    int CountOf(UINT_PTR id) const
    {
        int n = 0;
        for (const Tick& t : ticks)
            n += t.id == id;
        return n;
    }
    std::vector<Tick> ticks;
    ZTimer timer;
};

TEST(ZTimer, TwoTimersOfTheSamePeriodGetOnlyTheirOwnTicks)
{
    TickCounter a, b;
    const UINT_PTR ida = a.timer.Start(15);
    const UINT_PTR idb = b.timer.Start(15);
    ASSERT_NE(0u, ida);
    ASSERT_NE(0u, idb);
    EXPECT_NE(ida, idb);
    EXPECT_EQ(ida, a.timer.id);
    EXPECT_EQ(&a.timer, GetTimerMap()[ida]);
    EXPECT_EQ(&b.timer, GetTimerMap()[idb]);

    RawTimerLog raw;
    ASSERT_TRUE(PumpUntil([&] { return a.ticks.size() >= 3 && b.ticks.size() >= 3; }, 3000, &raw));
    a.timer.Stop();
    b.timer.Stop();
    EXPECT_EQ(static_cast<int>(a.ticks.size()), a.CountOf(ida));
    EXPECT_EQ(static_cast<int>(b.ticks.size()), b.CountOf(idb));
    for (const Tick& t : a.ticks)
        EXPECT_EQ(GetCurrentThreadId(), t.thread);
    // The ids are the system's own thread-timer ids: the ticks came as WM_TIMER
    // without a window, and each delivered tick matches one of them.
    EXPECT_GE(raw.ticks[ida], static_cast<int>(a.ticks.size()));
    EXPECT_GE(raw.ticks[idb], static_cast<int>(b.ticks.size()));
    EXPECT_EQ(0u, GetTimerMap().count(ida));
    EXPECT_EQ(0u, GetTimerMap().count(idb));
}

TEST(ZTimer, TicksArriveOnTheThreadThatStartedTheTimer)
{
    std::atomic<DWORD> starterThread{0};
    std::vector<Tick> seen;
    std::atomic<bool> done{false};
    UINT_PTR id = 0;
    // The starter thread owns its record and runs its own message loop.
    std::thread starter([&] {
        starterThread = GetCurrentThreadId();
        TickCounter c;
        id = c.timer.Start(10);
        PumpUntil([&] { return c.ticks.size() >= 3; }, 3000);
        c.timer.Stop();
        seen = c.ticks;
        done = true;
    });
    // Meanwhile this thread's loop must see none of those ticks.
    RawTimerLog raw;
    PumpUntil([&] { return done.load(); }, 5000, &raw);
    starter.join();
    ASSERT_NE(0u, id);
    ASSERT_GE(seen.size(), 3u);
    for (const Tick& t : seen) {
        EXPECT_EQ(starterThread.load(), t.thread);
        EXPECT_EQ(id, t.id);
    }
    EXPECT_NE(GetCurrentThreadId(), starterThread.load());
    EXPECT_EQ(0, raw.Total());
}

TEST(ZTimer, RestartChangesThePeriodAndKeepsOneTimer)
{
    TickCounter c;
    const UINT_PTR id = c.timer.Start(1000);
    ASSERT_NE(0u, id);

    // A shorter period: the same id, and ticks come at once.
    EXPECT_EQ(id, c.timer.Start(10));
    EXPECT_EQ(id, c.timer.id);
    RawTimerLog raw;
    ASSERT_TRUE(PumpUntil([&] { return c.ticks.size() >= 4; }, 500, &raw));
    EXPECT_EQ(static_cast<int>(c.ticks.size()), c.CountOf(id));

    // A longer period again: no second timer keeps the short period alive. (A tick of
    // the short period that was already due may still come once.)
    WitnessTimer witness;
    EXPECT_EQ(id, c.timer.Start(2000));
    const size_t before = c.ticks.size();
    raw = RawTimerLog();
    ASSERT_TRUE(witness.PumpTicks(8, raw));
    EXPECT_LE(c.ticks.size(), before + 1);
    EXPECT_LE(raw.ticks[id], 1);
    EXPECT_EQ(1u, GetTimerMap().count(id));
    c.timer.Stop();
}

TEST(ZTimer, StoppedTimerNeverTicksAgainAndQueuedOldTicksAreIgnored)
{
    TickCounter c;
    const UINT_PTR id = c.timer.Start(10);
    ASSERT_NE(0u, id);
    ASSERT_TRUE(PumpUntil([&] { return !c.ticks.empty(); }, 2000));
    WitnessTimer witness;
    ASSERT_TRUE(WaitForDueTick());  // another tick falls due while nothing pumps
    c.timer.Stop();
    EXPECT_EQ(0u, c.timer.id);
    EXPECT_EQ(nullptr, c.timer.handler);
    EXPECT_EQ(0u, GetTimerMap().count(id));
    EXPECT_FALSE(KillTimer(nullptr, id));  // the system timer is gone too

    const size_t before = c.ticks.size();
    RawTimerLog raw;
    ASSERT_TRUE(witness.PumpTicks(5, raw));
    EXPECT_EQ(0, raw.ticks[id]);
    // A tick for the old id that still reaches the callback finds no record.
    ZTimer::TimerProc(nullptr, WM_TIMER, id, GetTickCount());
    EXPECT_EQ(before, c.ticks.size());

    // The owner sets its handler again and starts anew.
    c.timer.handler = &c;
    const UINT_PTR again = c.timer.Start(10);
    ASSERT_NE(0u, again);
    ASSERT_TRUE(PumpUntil([&] { return c.ticks.size() > before; }, 2000));
    EXPECT_EQ(again, c.ticks.back().id);
    c.timer.Stop();
}

TEST(ZTimer, CallbackRoutesOnlyTimerMessagesOfKnownIds)
{
    TickCounter c;
    const UINT_PTR id = c.timer.Start(60000);  // never ticks during the test
    ASSERT_NE(0u, id);
    struct Case {
        UINT message;
        UINT_PTR id;
        bool delivered;
    };
    const Case cases[] = {
        {WM_TIMER, id, true},         {WM_USER, id, false}, {0x0118 /* system timer */, id, false},
        {WM_TIMER, id + 1000, false}, {WM_TIMER, 0, false},
    };
    for (const Case& k : cases) {
        c.ticks.clear();
        ZTimer::TimerProc(nullptr, k.message, k.id, 12345);
        ASSERT_EQ(k.delivered ? 1u : 0u, c.ticks.size()) << "message " << k.message << " id " << k.id;
        if (k.delivered) {
            EXPECT_EQ(id, c.ticks[0].id);
            EXPECT_EQ(12345u, c.ticks[0].time);
        }
    }
    // A record whose handler was cleared receives nothing.
    c.timer.handler = nullptr;
    c.ticks.clear();
    ZTimer::TimerProc(nullptr, WM_TIMER, id, 1);
    EXPECT_TRUE(c.ticks.empty());
    c.timer.Stop();
}

TEST(ZTimer, DestroyedRunningRecordLeavesNoTimerBehind)
{
    UINT_PTR id = 0;
    WitnessTimer witness;
    {
        TickCounter c;
        id = c.timer.Start(10);
        ASSERT_NE(0u, id);
    }
    EXPECT_EQ(0u, GetTimerMap().count(id));
    RawTimerLog raw;
    ASSERT_TRUE(witness.PumpTicks(5, raw));
    EXPECT_EQ(0, raw.ticks[id]);
}

}  // namespace
