// The WinTab server in-process: requests travel as real WM_COPYDATA from the test thread
// to a server window on a thread of its own, answers are read from the real named
// shared-memory block, and WinTab messages arrive at a real window of the client.
#include "WinTabTestSupport.h"

#include "AllocationCounter.h"

#include "driver/wintab/WinTabFeed.h"
#include "driver/wintab/WinTabInfo.h"
#include "driver/wintab/WinTabMapMode.h"

#include "support/TempDir.h"
#include "support/Wait.h"

#include "common/JsonRead.h"
#include "common/Util.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace wintab;

namespace {

// The feed is handed over by the monitor's own sender: waits (pumping) until `count`
// messages have arrived.
bool WaitFeed(RecordingWindow& monitor, size_t count)
{
    return PumpUntil([&] { return monitor.feed.size() >= count; }, 5000);
}

class WinTabServerTest : public ::testing::Test {
protected:
    ServerThread server;
    RecordingWindow client;
    BlockView block{TestBlockName()};
    const DWORD pid = GetCurrentProcessId();

    IWinTabPenSink& Sink() { return server.Server(); }
    LRESULT Req(const std::vector<uint8_t>& r) { return server.Send(r.data(), static_cast<DWORD>(r.size())); }
    LRESULT Req(int32_t type, std::initializer_list<int32_t> fields, size_t size = 0)
    {
        return Req(Record(type, pid, fields, size));
    }
    // ReleaseWT answers before it runs: a request after it returns once the release is done.
    LRESULT Release()
    {
        const LRESULT result = Req(REQ_ReleaseWT, {});
        Req(REQ_WTInfoW, {0, 0, 0});
        return result;
    }
    void Open(uint32_t hCtx, bool enable = true, LOGCONTEXTW ctx = TestContext())
    {
        ASSERT_EQ(REQ_WTOpenW, Req(OpenRecord(pid, client.Handle(), hCtx, enable, ctx)));
    }
    void Produce(const WinTabSample& s, DWORD step = 5)
    {
        server.clock.now += step;
        Sink().ProducePackets(pid, s);
    }
    // The packets of a WTPacketsPeek (106 for Get) answer.
    std::vector<WinTabPacket> Packets(uint32_t hCtx, int32_t max = 200, int32_t type = REQ_WTPacketsPeek)
    {
        EXPECT_EQ(type, Req(type, {static_cast<int32_t>(hCtx), max}));
        std::vector<WinTabPacket> out(block.U(packets::cPkts));
        EXPECT_EQ(out.size() * kPacketSize, block.U(packets::nDataSize));
        if (!out.empty())
            memcpy(out.data(), block.data + packets::vData, out.size() * kPacketSize);
        return out;
    }
    std::vector<uint32_t> Serials(uint32_t hCtx)
    {
        std::vector<uint32_t> s;
        for (const WinTabPacket& p : Packets(hCtx))
            s.push_back(p.pkSerialNumber);
        return s;
    }
    LOGCONTEXTW Get(uint32_t hCtx)
    {
        LOGCONTEXTW c = {};
        Req(REQ_WTGetW, {static_cast<int32_t>(hCtx)}, getset::LogCtx + kLogContextSize);
        memcpy(&c, block.data + getset::LogCtx, sizeof(c));
        return c;
    }
    size_t CountMessages(const std::vector<WinTabMessage>& m, UINT relative)
    {
        size_t n = 0;
        for (const WinTabMessage& e : m)
            n += e.message == relative;
        return n;
    }
};

std::wstring WideAt(const uint8_t* p)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(p));
}

}  // namespace

TEST_F(WinTabServerTest, InformationIsAnsweredInPlaceInTheBlock)
{
    ASSERT_EQ(REQ_WTInfoW, Req(REQ_WTInfoW, {1, 0, 77}));
    ASSERT_TRUE(block.Open()) << "the first answering request creates the block";

    struct Case {
        int32_t category, index;
        uint32_t size;
        int32_t respond;  // bRespond after the answer (77 is what the client wrote)
    };
    const Case cases[] = {
        {1, 0, 112, 77}, {1, 5, 112, 77},   {0, 0, 2048, 77},  {100, 12, 808, 77}, {3, 1, 212, 77},
        {4, 0, 212, 77}, {400, 0, 212, 77}, {500, 0, 212, 77}, {401, 0, 0, 77},    {101, 12, 0, 77},
        {2, 1, 0, 77},   {300, 1, 0, 77},   {201, 1, 32, 1},   {202, 6, 14, 1},    {200, 6, 304, 1},
        {201, 21, 0, 1}, {201, 0, 0, 1},    {201, 11, 1, 1},   {202, 15, 4, 1},    {7, 0, 0, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.category) + "/" + std::to_string(c.index));
        memset(block.data, 0xCD, 4096);
        EXPECT_EQ(REQ_WTInfoW, Req(REQ_WTInfoW, {c.category, c.index, 77, 0}));
        EXPECT_EQ(REQ_WTInfoW, block.I(0));
        EXPECT_EQ(static_cast<int32_t>(pid), block.I(4));
        EXPECT_EQ(c.size, block.U(info::nDataSize));
        EXPECT_EQ(c.respond, block.I(info::bRespond));
    }

    const uint8_t* v = block.data + info::vData;
    Req(REQ_WTInfoW, {1, 5, 0, 0});
    EXPECT_EQ(L"Norvex PenCore", WideAt(v));
    EXPECT_EQ(0x0104, v[80] | (v[81] << 8));
    EXPECT_EQ(3, ReadI32(v, 88));
    EXPECT_EQ(212, ReadI32(v, 100));

    Req(REQ_WTInfoW, {100, 12, 0, 0});
    EXPECT_EQ(L"NorvexTablet", WideAt(v));
    EXPECT_EQ(0, ReadI32(v, 120));
    EXPECT_EQ(50800, ReadI32(v, 124));
    EXPECT_EQ(1, ReadI32(v, 128));
    EXPECT_EQ(2000u << 16, ReadU32(v, 132));
    EXPECT_EQ(31750, ReadI32(v, 140));
    EXPECT_EQ(8191, ReadI32(v, 172));
    EXPECT_EQ(2u, ReadU32(v, 196));
    EXPECT_EQ(-900, ReadI32(v, 216));
    EXPECT_EQ(0, ReadI32(v, 248));

    Req(REQ_WTInfoW, {400, 0, 0, 0});
    LOGCONTEXTW c;
    memcpy(&c, v, sizeof(c));
    EXPECT_EQ(L"Norvex_DDCTXS", std::wstring(c.lcName));
    EXPECT_EQ(12u, c.lcOptions);
    EXPECT_EQ(0x7FF0u, c.lcMsgBase);
    EXPECT_EQ(0xFFFFFFFFu, c.lcBtnDnMask);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), c.lcOutExtX);
    EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), c.lcSysOrgY);
    EXPECT_EQ(0x10000u, c.lcSysSensY);

    Req(REQ_WTInfoW, {201, 1, 0, 0});
    EXPECT_EQ(L"Pressure Stylus", WideAt(v));
    Req(REQ_WTInfoW, {202, 6, 0, 0});
    EXPECT_EQ(0, memcmp(v, L"eraser", 12));
    Req(REQ_WTInfoW, {200, 6, 0, 0});
    EXPECT_EQ(L"button 1", WideAt(v));
    EXPECT_EQ(0, v[302] | v[303]);
    Req(REQ_WTInfoW, {201, 8, 0, 0});
    EXPECT_EQ(1, v[0]);
    EXPECT_EQ(4, v[1]);
    EXPECT_EQ(7, v[2]);
    Req(REQ_WTInfoW, {201, 20, 0, 0});
    EXPECT_EQ(0x0822, ReadI32(v, 0));
}

TEST_F(WinTabServerTest, ContextsOpenEnableOverlapAndClose)
{
    ASSERT_EQ(REQ_WTInfoW, Req(REQ_WTInfoW, {1, 0, 0}));
    ASSERT_TRUE(block.Open());
    // WTOpenW writes nothing into the block.
    memset(block.data, 0x5A, 64);
    Open(7);
    EXPECT_EQ(0x5A5A5A5A, block.I(0));
    std::vector<WinTabMessage> m = client.Take();
    ASSERT_EQ(1u, m.size());
    EXPECT_EQ(WT_CTXOPEN, m[0].message);
    EXPECT_EQ(7u, m[0].wParam);
    EXPECT_EQ(4, m[0].lParam);
    // The same handle again: nothing at all.
    Open(7, false);
    EXPECT_TRUE(client.Take().empty());
    EXPECT_EQ(CXS_ONTOP, Get(7).lcStatus);
    EXPECT_EQ(1, block.I(getset::bRet));
    EXPECT_EQ(212, block.I(getset::nDataSize));

    // Disabled: CXS_DISABLED, no packets until enabled again.
    Req(REQ_WTEnable, {7, 0, 55});
    EXPECT_EQ(1, block.I(enable::bRet));
    EXPECT_EQ(CXS_ONTOP | CXS_DISABLED, Get(7).lcStatus);
    Produce(Sample(100, 1, 1));
    EXPECT_TRUE(Packets(7).empty());
    Req(REQ_WTEnable, {7, 1, 55});
    Produce(Sample(100, 1, 1));
    EXPECT_EQ(1u, Packets(7).size());

    // Overlap without bToTop: the client has no top context and gets no packets.
    Req(REQ_WTOverlap, {7, 0, 55});
    EXPECT_EQ(1, block.I(overlap::bRet));
    EXPECT_EQ(CXS_OBSCURED, Get(7).lcStatus);
    WinTabTopContext top;
    EXPECT_FALSE(Sink().GetTopContextInfo(pid, top));
    Produce(Sample(100, 1, 1));
    EXPECT_EQ(1u, Packets(7).size());
    // Back to the top: the queue is emptied, packets flow again.
    Req(REQ_WTOverlap, {7, 1, 55});
    EXPECT_EQ(CXS_ONTOP, Get(7).lcStatus);
    EXPECT_TRUE(Packets(7).empty());
    ASSERT_TRUE(Sink().GetTopContextInfo(pid, top));
    EXPECT_EQ(static_cast<UINT>(CXO_MESSAGES), top.options);

    // WTSetW replaces the record; WTGetW gives it back.
    LOGCONTEXTW changed = TestContext();
    changed.lcOutExtX = 777;
    changed.lcStatus = CXS_ONTOP;
    std::vector<uint8_t> set = Record(REQ_WTSetW, pid, {7, 0, 0}, getset::LogCtx + kLogContextSize);
    memcpy(set.data() + getset::LogCtx, &changed, sizeof(changed));
    EXPECT_EQ(REQ_WTSetW, Req(set));
    EXPECT_EQ(1, block.I(getset::bRet));
    EXPECT_EQ(777, Get(7).lcOutExtX);

    // A second context becomes top; the bus command brings the top one to the front.
    client.Take();
    Open(8);
    server.Server().BringTopContextToFront(pid);
    m = client.Take();
    ASSERT_EQ(2u, m.size());
    EXPECT_EQ(WT_CTXOVERLAP, m[1].message);
    EXPECT_EQ(8u, m[1].wParam);
    EXPECT_EQ(static_cast<LPARAM>(CXS_ONTOP), m[1].lParam);

    // WTClose: WT_CTXCLOSE arrives while the close request is under way.
    EXPECT_EQ(REQ_WTClose, Req(REQ_WTClose, {8, 99}));
    ASSERT_EQ(1u, client.messages.size());
    EXPECT_EQ(WT_CTXCLOSE, client.messages[0].message);
    EXPECT_EQ(8u, client.messages[0].wParam);
    EXPECT_EQ(99, block.I(closew::bRet));
    client.messages.clear();
    // The top handle still names the closed context: no packets for anyone.
    EXPECT_FALSE(Sink().GetTopContextInfo(pid, top));
    // WTGetW of the closed context leaves the record as sent.
    Req(REQ_WTGetW, {8, 31, 32});
    EXPECT_EQ(31, block.I(getset::bRet));
    EXPECT_EQ(32, block.I(getset::nDataSize));

    // ReleaseWT answers 0 and drops the client with its contexts, without messages.
    EXPECT_EQ(1u, server.Server().ClientCount());
    EXPECT_EQ(0, Release());
    // The release is answered before it runs.
    EXPECT_TRUE(PumpUntil([&] { return server.Server().ClientCount() == 0u; }, 5000));
    EXPECT_TRUE(client.Take().empty());
    EXPECT_EQ(0, Release());  // a process without contexts: nothing
}

TEST_F(WinTabServerTest, AContextStillExistsWhileItsWindowHandlesTheClose)
{
    Open(6);
    Open(5);
    ASSERT_TRUE(block.Open() || (Req(REQ_WTInfoW, {0, 0, 0}), block.Open()));
    Produce(Sample(10, 1, 1));
    Produce(Sample(20, 2, 2));
    client.Take();

    // The close handler reads the context, drains its queue, closes it again, closes
    // another context and releases the whole client, as a program tidying up may do.
    // The other context's close lets nothing in: requests of its handler wait until
    // that close is given up on, and then find the context gone. After the release the
    // pen makes no packet for the client.
    struct Seen {
        int32_t getRet = -1;
        uint32_t drained = 0;
        LRESULT nestedClose = 0;
        LRESULT otherClose = 0;
        int32_t otherGetRet = -1;
        LRESULT release = -1;
    } seen;
    client.onMessage = [&](const WinTabMessage& m) {
        if (m.message != WT_CTXCLOSE)
            return;
        if (m.wParam == 6) {
            seen.otherGetRet = (Req(REQ_WTGetW, {6, 31, 32}, getset::LogCtx + kLogContextSize), block.I(getset::bRet));
            return;
        }
        seen.getRet = (Req(REQ_WTGetW, {5, 0, 0}, getset::LogCtx + kLogContextSize), block.I(getset::bRet));
        seen.drained = static_cast<uint32_t>(Packets(5, 200, REQ_WTPacketsGet).size());
        seen.nestedClose = Req(REQ_WTClose, {5, 0});
        seen.otherClose = Req(REQ_WTClose, {6, 0});
        seen.release = Release();
        Produce(Sample(30, 3, 3));
    };
    EXPECT_EQ(REQ_WTClose, Req(REQ_WTClose, {5, 0}));
    client.onMessage = nullptr;

    EXPECT_EQ(1, seen.getRet);
    EXPECT_EQ(2u, seen.drained);
    EXPECT_EQ(REQ_WTClose, seen.nestedClose);
    EXPECT_EQ(REQ_WTClose, seen.otherClose);
    EXPECT_EQ(31, seen.otherGetRet);
    EXPECT_EQ(0, seen.release);
    // One WT_CTXCLOSE each (the nested close of 5 sent none) and no packet after the
    // release; once the close has returned, the contexts and the client are gone.
    const std::vector<WinTabMessage> messages = client.Take();
    EXPECT_EQ(2u, CountMessages(messages, WT_CTXCLOSE));
    EXPECT_EQ(0u, CountMessages(messages, WT_PACKET));
    Req(REQ_WTGetW, {5, 31, 32});
    EXPECT_EQ(31, block.I(getset::bRet));
    EXPECT_EQ(0u, server.Server().ClientCount());
    // A context of the same handle can be opened again; a release now drops the client.
    Open(5);
    EXPECT_EQ(1u, server.Server().ClientCount());
    EXPECT_EQ(0, Release());
    EXPECT_TRUE(PumpUntil([&] { return server.Server().ClientCount() == 0u; }, 5000));
}

TEST_F(WinTabServerTest, PacketsFromSamplesAndThePacketRequests)
{
    LOGCONTEXTW ctx = TestContext();
    ctx.lcOutExtY = -1000;  // y grows downwards for this context
    Open(5, true, ctx);
    ASSERT_TRUE(block.Open() || (Req(REQ_WTInfoW, {0, 0, 0}), block.Open()));
    client.Take();

    // The first sample: entering proximity, then the packet.
    Produce(Sample(0, 250, 100, 1000, 1000, 0, 0));
    std::vector<WinTabMessage> m = client.Take();
    ASSERT_EQ(2u, m.size());
    EXPECT_EQ(WT_PROXIMITY, m[0].message);
    EXPECT_EQ(5u, m[0].wParam);
    EXPECT_EQ(0x10001, m[0].lParam);
    EXPECT_EQ(WT_PACKET, m[1].message);
    EXPECT_EQ(0u, m[1].wParam);
    EXPECT_EQ(5, m[1].lParam);

    Produce(Sample(1, 250, 100, 1000, 1000, 10, 0));
    Produce(Sample(8191, 1000, 0, 1000, 1000, 0, -10));
    Produce(Sample(500, 300, 300, 0, -1000, 3, 4));
    EXPECT_EQ(3u, CountMessages(client.Take(), WT_PACKET));

    std::vector<WinTabPacket> p = Packets(5);
    EXPECT_EQ(ctx.lcPktData, block.U(packets::dwPktData));
    EXPECT_EQ(ctx.lcPktMode, block.U(packets::dwPktMode));
    ASSERT_EQ(4u, p.size());
    struct Expect {
        uint32_t buttons;
        int32_t x, y, azimuth, altitude;
    };
    const Expect expect[] = {
        {0, 10 + 500, 20 + 900, 0, 900},  // scale 2 on x; y flipped (extents' signs differ)
        {1, 10 + 500, 20 + 900, 899, 800},
        {1, 10 + 2000, 20 + 1000, 1800, 800},
        {1, 10 + 0, 20 + 300, 368, 850},  // source width 0: the origin; both y extents negative
    };
    for (size_t i = 0; i < p.size(); ++i) {
        SCOPED_TRACE("packet " + std::to_string(i));
        EXPECT_EQ(5u, p[i].pkContext);
        EXPECT_EQ(0u, p[i].pkStatus);
        EXPECT_EQ(4242u, p[i].pkTime);
        EXPECT_EQ(0x15D4u, p[i].pkChanged);
        EXPECT_EQ(i, p[i].pkSerialNumber);
        EXPECT_EQ(1u, p[i].pkCursor);
        EXPECT_EQ(expect[i].buttons, p[i].pkButtons);
        EXPECT_EQ(expect[i].x, p[i].pkX);
        EXPECT_EQ(expect[i].y, p[i].pkY);
        EXPECT_EQ(p[i].pkNormalPressure, static_cast<uint32_t>(p[i].pkTangentPressure));
        EXPECT_EQ(expect[i].azimuth, p[i].orAzimuth);
        EXPECT_EQ(expect[i].altitude, p[i].orAltitude);
        EXPECT_EQ(0, p[i].orTwist);
    }

    // WTQueuePacketsEx: oldest and newest serial numbers.
    Req(REQ_WTQueuePacketsEx, {5, 9, 9, 9});
    EXPECT_EQ(1, block.I(qpex::bRet));
    EXPECT_EQ(0, block.I(qpex::nOldNumber));
    EXPECT_EQ(3, block.I(qpex::nNewNumber));
    // WTPacket takes the one packet of that serial number; an unknown one answers 0.
    Req(REQ_WTPacket, {5, 2});
    EXPECT_EQ(72, block.I(packet::nDataSize));
    EXPECT_EQ(2u, ReadU32(block.data + packet::vData, 16));
    Req(REQ_WTPacket, {5, 2});
    EXPECT_EQ(0, block.I(packet::nDataSize));
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 3}), Serials(5));
    // WTDataPeek / WTDataGet over a serial range; cMaxPkts 0 still takes one.
    Req(REQ_WTDataPeek, {5, 1, 3, 10});
    EXPECT_EQ(2, block.I(data::cPkts));
    EXPECT_EQ(144, block.I(data::nDataSize));
    Req(REQ_WTDataGet, {5, 1, 3, 0});
    EXPECT_EQ(1, block.I(data::cPkts));
    EXPECT_EQ(1u, ReadU32(block.data + data::vData, 16));
    EXPECT_EQ((std::vector<uint32_t>{0, 3}), Serials(5));
    // WTPacketsGet with a negative count takes everything.
    EXPECT_EQ(2u, Packets(5, -1, REQ_WTPacketsGet).size());
    EXPECT_TRUE(Packets(5).empty());
    Req(REQ_WTQueuePacketsEx, {5, 9, 9, 9});
    EXPECT_EQ(4, block.I(qpex::nOldNumber));
    EXPECT_EQ(4, block.I(qpex::nNewNumber));

    // A held middle button gives 4, a held right button 2, whatever the pressure.
    WinTabSample held = Sample(0, 1, 1);
    held.heldButtons = 2 | 4;
    Produce(held);
    held.heldButtons = 4;
    Produce(held);
    p = Packets(5);
    ASSERT_EQ(2u, p.size());
    EXPECT_EQ(4u, p[0].pkButtons);
    EXPECT_EQ(2u, p[1].pkButtons);

    // The pen leaves the tablet: every context leaves proximity once.
    client.Take();
    Sink().LeaveProximityAll();
    Sink().LeaveProximityAll();
    m = client.Take();
    ASSERT_EQ(1u, m.size());
    EXPECT_EQ(WT_PROXIMITY, m[0].message);
    EXPECT_EQ(0, m[0].lParam);
}

TEST_F(WinTabServerTest, QueueBoundsPausesAndAnswerLimits)
{
    Open(3);
    ASSERT_TRUE(block.Open() || (Req(REQ_WTInfoW, {0, 0, 0}), block.Open()));
    for (int i = 0; i < 101; ++i)
        Produce(Sample(10, i, i));
    // The 101st packet dropped the oldest; serial numbers keep counting.
    std::vector<uint32_t> s = Serials(3);
    ASSERT_EQ(100u, s.size());
    EXPECT_EQ(1u, s.front());
    EXPECT_EQ(100u, s.back());
    // At most 141 packets fit into one answer.
    Req(REQ_WTQueueSizeSet, {3, 1000, 0});
    EXPECT_EQ(1, block.I(qsizeset::bRet));
    for (int i = 0; i < 100; ++i)
        Produce(Sample(10, i, i));
    EXPECT_EQ(141u, Packets(3, 500, REQ_WTPacketsGet).size());
    EXPECT_EQ(59u, Packets(3).size());
    Req(REQ_WTDataGet, {3, 0, -1, 1000});
    EXPECT_EQ(59, block.I(data::cPkts));

    // A smaller size keeps what is queued; the queue shrinks only as packets are taken.
    for (int i = 0; i < 5; ++i)
        Produce(Sample(10, i, i));
    Req(REQ_WTQueueSizeSet, {3, 2, 0});
    Req(REQ_WTQueueSizeGet, {3, 0});
    EXPECT_EQ(2, block.I(qsizeget::dwRet));
    EXPECT_EQ(5u, Packets(3).size());
    Produce(Sample(10, 1, 1));
    EXPECT_EQ(5u, Packets(3).size());

    // A size the queue cannot hold is refused and never reported: the queue keeps the
    // size it had, and holds what WTQueueSizeGet says.
    struct SizeCase {
        int32_t asked;
        int32_t bRet;
        int32_t reported;
    } sizes[] = {{kMaxWinTabQueueSize, 1, kMaxWinTabQueueSize},
                 {kMaxWinTabQueueSize + 1, 0, kMaxWinTabQueueSize},
                 {0x7FFFFFFF, 0, kMaxWinTabQueueSize},
                 {0, 0, kMaxWinTabQueueSize},
                 {-5, 0, kMaxWinTabQueueSize},
                 {1, 1, 1}};
    for (const SizeCase& c : sizes) {
        Req(REQ_WTQueueSizeSet, {3, c.asked, 77});
        EXPECT_EQ(c.bRet, block.I(qsizeset::bRet)) << c.asked;
        Req(REQ_WTQueueSizeGet, {3, 0});
        EXPECT_EQ(c.reported, block.I(qsizeget::dwRet)) << c.asked;
    }
    Req(REQ_WTQueueSizeSet, {3, kMaxWinTabQueueSize, 0});
    for (int i = 0; i < kMaxWinTabQueueSize + 10; ++i)
        Produce(Sample(10, 1, 1), 1);
    WinTabContext* context = nullptr;
    {
        WinTabLockGuard guard(server.Server());
        context = server.Server().FindContext(pid, 3);
        ASSERT_NE(nullptr, context);
        EXPECT_EQ(static_cast<size_t>(kMaxWinTabQueueSize), context->QueuedCount());
    }

    // A pause of 49 ms changes nothing; 50 ms leaves and enters proximity and empties
    // the queue before the new packet.
    Req(REQ_WTQueueSizeSet, {3, 100, 0});
    Req(REQ_WTEnable, {3, 0});  // disabling empties the queue
    EXPECT_TRUE(Packets(3).empty());
    Req(REQ_WTEnable, {3, 1});
    Produce(Sample(10, 1, 1), 1);
    client.Take();
    Produce(Sample(10, 1, 1), 49);
    EXPECT_EQ(0u, CountMessages(client.Take(), WT_PROXIMITY));
    EXPECT_EQ(2u, Packets(3).size());
    Produce(Sample(10, 1, 1), 50);
    std::vector<WinTabMessage> m = client.Take();
    ASSERT_EQ(3u, m.size());
    EXPECT_EQ(WT_PROXIMITY, m[0].message);
    EXPECT_EQ(0, m[0].lParam);
    EXPECT_EQ(WT_PROXIMITY, m[1].message);
    EXPECT_EQ(0x10001, m[1].lParam);
    EXPECT_EQ(WT_PACKET, m[2].message);
    EXPECT_EQ(1u, Packets(3).size());
}

TEST_F(WinTabServerTest, MalformedRequestsDoNothing)
{
    Open(4);
    ASSERT_TRUE(block.Open() || (Req(REQ_WTInfoW, {0, 0, 0}), block.Open()));
    Produce(Sample(10, 1, 1));
    client.Take();

    // Records too short for their request's fields, or longer than the block.
    const int32_t types[] = {REQ_WTInfoW,          REQ_WTOpenW,   REQ_WTClose,  REQ_WTPacket, REQ_WTPacketsGet,
                             REQ_WTEnable,         REQ_WTOverlap, REQ_WTGetW,   REQ_WTSetW,   REQ_WTQueueSizeSet,
                             REQ_WTQueuePacketsEx, REQ_WTDataGet, REQ_ReleaseWT};
    for (int32_t type : types) {
        SCOPED_TRACE(type);
        const size_t need = WinTabRequestMinSize(type);
        std::vector<uint8_t> r = Record(type, pid, {4, 0, 0, 0, 0, 0}, 300);
        memset(block.data, 0x11, 64);
        EXPECT_EQ(0, server.Send(r.data(), static_cast<DWORD>(need - 1)));
        EXPECT_EQ(0x11111111, block.I(0));
        std::vector<uint8_t> big = Record(type, pid, {4, 0, 0, 0}, kSharedMemorySize + 1);
        EXPECT_EQ(0, server.Send(big.data(), static_cast<DWORD>(big.size())));
        EXPECT_EQ(0x11111111, block.I(0));
    }
    EXPECT_EQ(0, server.Send(nullptr, 0));
    EXPECT_EQ(0, server.Send(nullptr, 64));
    int32_t two = REQ_WTInfoW;
    EXPECT_EQ(0, server.Send(&two, 2));
    // The context survived all of it.
    EXPECT_EQ(1u, Packets(4).size());
    EXPECT_EQ(1u, server.Server().ClientCount());

    // Bogus handles and process ids: zeroed out fields, nothing changes.
    const DWORD stranger = pid + 4;
    EXPECT_EQ(REQ_WTEnable, Req(Record(REQ_WTEnable, stranger, {4, 0, 7})));
    EXPECT_EQ(0, block.I(enable::bRet));
    EXPECT_EQ(REQ_WTEnable, Req(REQ_WTEnable, {12345, 0, 7}));
    EXPECT_EQ(0, block.I(enable::bRet));
    EXPECT_EQ(REQ_WTOverlap, Req(Record(REQ_WTOverlap, stranger, {4, 0, 7})));
    EXPECT_EQ(7, block.I(overlap::bRet));  // no client: left as written
    EXPECT_EQ(REQ_WTOverlap, Req(REQ_WTOverlap, {-1, 0, 7}));
    EXPECT_EQ(0, block.I(overlap::bRet));
    Req(REQ_WTQueueSizeGet, {99, 5});
    EXPECT_EQ(0, block.I(qsizeget::dwRet));
    Req(REQ_WTPacketsGet, {99, 10, 1, 1, 1, 1});
    EXPECT_EQ(0, block.I(packets::cPkts));
    EXPECT_EQ(0, block.I(packets::dwPktData));
    Req(REQ_WTClose, {99});
    Req(Record(REQ_WTClose, stranger, {4}));
    EXPECT_EQ(1u, Packets(4).size());
    // An unassigned number is answered with itself and touches nothing.
    EXPECT_EQ(115, Req(115, {4}));
    EXPECT_EQ(7, Req(7, {}));
    EXPECT_EQ(1u, Packets(4).size());

    // A window that is no window, and a message base below the applications' range:
    // the contexts open, but nothing is posted.
    Open(20, true, TestContext(WM_CLOSE - 1));
    std::vector<uint8_t> ghost =
        OpenRecord(pid, reinterpret_cast<HWND>(static_cast<intptr_t>(0x7FFF1234)), 21, true, TestContext());
    EXPECT_EQ(REQ_WTOpenW, Req(ghost));
    Produce(Sample(10, 1, 1));
    EXPECT_EQ(1u, Packets(21).size());
    EXPECT_EQ(REQ_WTClose, Req(REQ_WTClose, {21}));
    EXPECT_EQ(REQ_WTClose, Req(REQ_WTClose, {20}));
    client.Pump();
    EXPECT_TRUE(IsWindow(client.Handle()));
    EXPECT_TRUE(client.messages.empty());

    // A record that claims another process but names this window: that client gets its
    // context and packets, but this window hears nothing of them.
    EXPECT_EQ(REQ_WTOpenW, Req(OpenRecord(stranger, client.Handle(), 22, true, TestContext())));
    ASSERT_NE(nullptr, server.Server().FindClient(stranger));
    server.clock.now += 5;
    Sink().ProducePackets(stranger, Sample(10, 1, 1));
    Req(Record(REQ_WTPacketsPeek, stranger, {22, 10}));
    EXPECT_EQ(1, block.I(packets::cPkts));
    Req(Record(REQ_WTClose, stranger, {22}));
    EXPECT_EQ(0, Req(Record(REQ_ReleaseWT, stranger, {})));
    client.Pump();
    EXPECT_TRUE(client.messages.empty());
}

TEST_F(WinTabServerTest, QueueingPacketsDoesNotAllocate)
{
    Open(30);
    ASSERT_TRUE(block.Open() || (Req(REQ_WTInfoW, {0, 0, 0}), block.Open()));
    client.Take();
    Produce(Sample(10, 1, 1));
    // A larger queue asked for makes its room when asked, not while packets arrive.
    ASSERT_EQ(REQ_WTQueueSizeSet, Req(REQ_WTQueueSizeSet, {30, 300, 0}));
    const long long before = AllocationCount();
    for (int i = 0; i < 400; ++i)
        Produce(Sample(10 + i, i, i), 1);
    EXPECT_EQ(0, AllocationCount() - before);
    Req(REQ_WTQueuePacketsEx, {30, 0, 0, 0});
    EXPECT_EQ(299, block.I(qpex::nNewNumber) - block.I(qpex::nOldNumber));
}

TEST_F(WinTabServerTest, MapModesFromTheFile)
{
    TempDir dir(L"wtmap");
    // Blanks around names; the first list wins over the second.
    ASSERT_TRUE(WriteWholeFile(dir.File(L"WintabMapMode.ini"),
                               "{\"PtInCurDisplayMonExtrSize\": [\"  Krita \", 5, \"Both\"],"
                               " \"VPtAndPrimaryScreenDPI\": [\"PaintTool\", \"both\", \"TEST_WIN\"]}"));
    server.Server().LoadMapModes(dir.File(L"WintabMapMode.ini"));
    EXPECT_EQ((std::vector<std::wstring>{L"Both", L"Krita"}), server.Server().MapModes().Names(WinTabMapMode::Monitor));

    struct Case {
        const wchar_t* title;
        WinTabMapMode mode;
    };
    // An empty title or "openCanvas" falls back on the program's name ("test_wintab").
    const WinTabMapMode desktop = WinTabMapMode::Desktop, monitor = WinTabMapMode::Monitor, dpi = WinTabMapMode::Dpi;
    const Case cases[] = {{L"krita - image.kra", monitor},
                          {L"My Krita", desktop},
                          {L"painttool SAI", dpi},
                          {L"both", monitor},
                          {L"", dpi},
                          {L"OPENCANVAS", dpi},
                          {L"Photo", desktop}};
    uint32_t handle = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.title));
        RecordingWindow window(0x7FF0, c.title);
        ASSERT_EQ(REQ_WTOpenW, Req(OpenRecord(pid, window.Handle(), ++handle, true, TestContext())));
        WinTabTopContext top;
        ASSERT_TRUE(Sink().GetTopContextInfo(pid, top));
        EXPECT_EQ(c.mode, top.mapMode);
        // Fixed at opening: a new title or a new file changes nothing.
        SetWindowTextW(window.Handle(), L"Krita");
        server.Server().LoadMapModes(dir.File(L"missing.ini"));
        ASSERT_TRUE(Sink().GetTopContextInfo(pid, top));
        EXPECT_EQ(c.mode, top.mapMode);
        server.Server().LoadMapModes(dir.File(L"WintabMapMode.ini"));
        window.Take();
    }

    // An empty (or blank) entry matches every window.
    ASSERT_TRUE(WriteWholeFile(dir.File(L"blank.ini"), "{\"VPtAndPrimaryScreenDPI\": [\"  \"]}"));
    server.Server().LoadMapModes(dir.File(L"blank.ini"));
    EXPECT_EQ(WinTabMapMode::Dpi, server.Server().MapModes().Match(L"anything"));
    // Unreadable, not JSON, or of another shape: every program has mode 0.
    for (const char* text : {"not json", "null", "[1,2]", "{\"PtInCurDisplayMonExtrSize\": \"Krita\"}"}) {
        ASSERT_TRUE(WriteWholeFile(dir.File(L"bad.ini"), text));
        server.Server().LoadMapModes(dir.File(L"bad.ini"));
        EXPECT_EQ(WinTabMapMode::Desktop, server.Server().MapModes().Match(L"Krita")) << text;
    }
    server.Server().LoadMapModes(dir.File(L"missing.ini"));
    EXPECT_EQ(WinTabMapMode::Desktop, server.Server().MapModes().Match(L"Krita"));
}

TEST_F(WinTabServerTest, DiagnosticFeedToTheMonitorWindow)
{
    RecordingWindow monitor;
    // Without a monitor window nothing is sent.
    Open(6);
    Req(REQ_WTInfoW, {201, 1, 0, 0});
    monitor.Pump();
    EXPECT_TRUE(monitor.feed.empty());

    server.SetMonitor(monitor.Handle());
    Req(REQ_WTInfoW, {201, 1, 0, 0});
    ASSERT_TRUE(WaitFeed(monitor, 1));
    ASSERT_EQ(1u, monitor.feed.size());
    // A request mirror has no terminating NUL.
    const std::string& text = monitor.feed[0];
    ASSERT_FALSE(text.empty());
    EXPECT_NE('\0', text.back());
    Json::Value j;
    ASSERT_TRUE(Json::Reader().parse(text, j, false));
    EXPECT_EQ("REQ_WTInfoW", JsonString(j, "ReqType"));
    EXPECT_EQ(pid, JsonUInt(j, "PID"));
    EXPECT_EQ("WTI_CURSORS_1", JsonString(j, "wCategory"));
    EXPECT_EQ("CSR_NAME", JsonString(j, "nIndex"));
    EXPECT_EQ(32, JsonInt(j, "nDataSize"));
    EXPECT_EQ("Pressure Stylus", JsonString(JsonMember(j, "vData"), "CSR_NAME"));

    monitor.feed.clear();
    Req(REQ_WTInfoW, {100, 12, 0, 0});
    Req(REQ_WTInfoW, {3, 16, 0, 0});
    Req(REQ_WTInfoW, {77, 3, 0, 0});
    ASSERT_TRUE(WaitFeed(monitor, 3));
    ASSERT_EQ(3u, monitor.feed.size());
    ASSERT_TRUE(Json::Reader().parse(monitor.feed[0], j, false));
    EXPECT_EQ("WTI_DEVICES_0", JsonString(j, "wCategory"));
    EXPECT_EQ(50800, JsonInt(JsonMember(JsonMember(j, "vData"), "DVC_X"), "axMax"));
    ASSERT_TRUE(Json::Reader().parse(monitor.feed[1], j, false));
    EXPECT_EQ("WTI_DEFCONTEXT_0", JsonString(j, "wCategory"));
    EXPECT_EQ("CTX_INEXTX", JsonString(j, "nIndex"));
    EXPECT_EQ("Norvex_DEFCONTEXT", JsonString(JsonMember(j, "vData"), "Name"));
    ASSERT_TRUE(Json::Reader().parse(monitor.feed[2], j, false));
    EXPECT_EQ(77, JsonInt(j, "wCategory"));
    EXPECT_EQ(3, JsonInt(j, "nIndex"));
    EXPECT_FALSE(j.isMember("vData"));

    // A packet mirror shows only the fields dwPktData selects.
    LOGCONTEXTW set = TestContext();
    set.lcPktData = 0x0180;
    set.lcStatus = CXS_ONTOP;
    std::vector<uint8_t> r = Record(REQ_WTSetW, pid, {6, 0, 0}, getset::LogCtx + kLogContextSize);
    memcpy(r.data() + getset::LogCtx, &set, sizeof(set));
    monitor.feed.clear();
    Req(r);
    ASSERT_TRUE(WaitFeed(monitor, 1));
    monitor.feed.clear();
    // The proximity line is a text line: {"PID","text"} with its NUL.
    Produce(Sample(100, 500, 500));
    ASSERT_TRUE(WaitFeed(monitor, 1));
    ASSERT_EQ(1u, monitor.feed.size());
    EXPECT_EQ('\0', monitor.feed[0].back());
    ASSERT_TRUE(Json::Reader().parse(monitor.feed[0].c_str(), j, false));
    EXPECT_EQ(pid, JsonUInt(j, "PID"));
    EXPECT_EQ(WideToUtf8(L"光标进入板子"), JsonString(j, "text"));
    monitor.feed.clear();
    Req(REQ_WTPacket, {6, 0});
    ASSERT_TRUE(WaitFeed(monitor, 1));
    ASSERT_EQ(1u, monitor.feed.size());
    ASSERT_TRUE(Json::Reader().parse(monitor.feed[0], j, false));
    EXPECT_EQ("REQ_WTPacket", JsonString(j, "ReqType"));
    const Json::Value& v = JsonMember(j, "vData");
    EXPECT_EQ((std::vector<std::string>{"pkX", "pkY"}), v.getMemberNames());
    EXPECT_EQ(10 + 1000, JsonInt(v, "pkX"));

    // An unassigned number: "ReqType" "" and its PID. The mapping-mode line on opening.
    monitor.feed.clear();
    Req(7, {});
    ASSERT_TRUE(WaitFeed(monitor, 1));
    ASSERT_EQ(1u, monitor.feed.size());
    ASSERT_TRUE(Json::Reader().parse(monitor.feed[0], j, false));
    EXPECT_EQ("", JsonString(j, "ReqType", "x"));
    EXPECT_EQ(pid, JsonUInt(j, "PID"));
    monitor.feed.clear();
    RecordingWindow titled(0x7FF0, L"  Some Title ");
    Req(OpenRecord(pid, titled.Handle(), 60, true, TestContext()));
    ASSERT_TRUE(WaitFeed(monitor, 2));
    ASSERT_EQ(2u, monitor.feed.size());
    ASSERT_TRUE(Json::Reader().parse(monitor.feed[0].c_str(), j, false));
    EXPECT_EQ("WindowText=Some Title", JsonString(j, "text"));
    ASSERT_TRUE(Json::Reader().parse(monitor.feed[1], j, false));
    EXPECT_EQ("REQ_WTOpenW", JsonString(j, "ReqType"));
    EXPECT_EQ(60, JsonInt(j, "hCtx"));
    EXPECT_EQ("test context", JsonString(JsonMember(j, "LogCtx"), "Name"));
}
