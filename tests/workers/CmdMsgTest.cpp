// Command bus: delivery on the user-interface thread through a real message-only
// pump window, copies, trimming, handler removal during delivery, ids.
//
// The pump is set once per process. The behaviour before the pump exists is
// checked in a fresh copy of this program (CmdBusFreshProcess), started as a
// real second process.
#include "common/CmdMsg.h"
#include "WorkersTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using workers_test::PumpUntil;

namespace {

const UINT kBusMessage = WM_USER + 39;
const wchar_t kChildMarker[] = L"--workers-bus-child";

LRESULT CALLBACK PumpProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == kBusMessage && msg == CmdMsgPumpMessage())
        return DispatchCmdMsg(wp);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND CreatePumpWindow()
{
    static ATOM cls = 0;
    if (!cls) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = PumpProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"NorvexWorkersBusPump";
        cls = RegisterClassExW(&wc);
    }
    return CreateWindowExW(0, L"NorvexWorkersBusPump", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// The process's pump window, created on the thread that runs the tests (this
// program's user-interface thread) on first use.
DWORD g_uiThread = 0;
HWND EnsurePump()
{
    static HWND pump = nullptr;
    if (!pump) {
        pump = CreatePumpWindow();
        g_uiThread = GetCurrentThreadId();
        SetCmdMsgPump(pump, kBusMessage);
    }
    return pump;
}

struct Received {
    const void* handler;
    std::wstring name;
    Json::Value param;
    const Json::Value* paramAddress;
    DWORD thread;
};

// Records every command it receives into a shared list; an optional action runs
// inside OnCmdMsg.
class RecordingHandler : public ICmdMsgHandler {
public:
    explicit RecordingHandler(std::vector<Received>& out) : m_out(out) {}
    void OnCmdMsg(std::wstring name, Json::Value* param) override
    {
        m_out.push_back({this, name, param ? *param : Json::Value(), param, GetCurrentThreadId()});
        if (action)
            action(this, name);
    }
    std::function<void(RecordingHandler*, const std::wstring&)> action;

private:
    std::vector<Received>& m_out;
};

int CountFor(const std::vector<Received>& got, const void* h, const std::wstring& name)
{
    return static_cast<int>(
        std::count_if(got.begin(), got.end(), [&](const Received& r) { return r.handler == h && r.name == name; }));
}

const wchar_t kEndMarker[] = L"EndMarker";

// Posts a marker command and runs the loop until `got` holds it, then takes the marker's
// records out again. Commands arrive in posting order, so whatever was posted before the
// marker has arrived by then: a late stray command is seen.
bool DrainWithMarker(std::vector<Received>& got)
{
    auto isMarker = [](const Received& r) { return r.name == kEndMarker; };
    PostCmdMsg(kEndMarker);
    const bool seen = PumpUntil([&] { return std::any_of(got.begin(), got.end(), isMarker); }, 5000);
    got.erase(std::remove_if(got.begin(), got.end(), isMarker), got.end());
    return seen;
}

class CmdBus : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(nullptr, EnsurePump()); }
    // Nothing of one test spills into the next.
    void TearDown() override
    {
        std::vector<Received> got;
        RecordingHandler h(got);
        EXPECT_TRUE(DrainWithMarker(got));
    }
};

TEST_F(CmdBus, CommandFromWorkerArrivesOnUiThreadWithEqualCopy)
{
    std::vector<Received> got;
    RecordingHandler h(got);

    Json::Value sent;
    sent["cmd"] = 261;
    sent["text"] = "Gr\xC3\xBC\xC3\x9F"
                   "e";
    sent["list"].append(1.5);
    sent["list"].append(Json::Value());
    sent["nested"]["flag"] = true;
    const Json::Value original = sent;

    std::thread sender([&] {
        PostCmdMsg(L"DevConfigChanged", sent);
        sent["text"] = "changed by the sender after posting";
        sent["nested"]["flag"] = false;
    });
    sender.join();
    EXPECT_TRUE(got.empty());  // nothing arrives outside the message loop

    ASSERT_TRUE(PumpUntil([&] { return !got.empty(); }, 5000));
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(L"DevConfigChanged", got[0].name);
    EXPECT_EQ(g_uiThread, got[0].thread);
    EXPECT_EQ(GetCurrentThreadId(), got[0].thread);
    EXPECT_EQ(original, got[0].param);
    EXPECT_NE(&sent, got[0].paramAddress);
}

TEST_F(CmdBus, PostOnUiThreadIsDeliveredOnlyFromTheMessageLoop)
{
    std::vector<Received> got;
    RecordingHandler h(got);
    PostCmdMsg(L"UIConfigChanged");
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(PumpUntil([&] { return !got.empty(); }, 5000));
    EXPECT_EQ(Json::Value(0), got[0].param);  // default argument: the integer 0
}

TEST_F(CmdBus, NamesAreTrimmedAndBlankNamesReachNobody)
{
    struct Case {
        const wchar_t* posted;
        const wchar_t* delivered;  // null: reaches nobody
    };
    const Case cases[] = {
        {L"  MuxKeyDown  ", L"MuxKeyDown"},
        {L"\tShowEKeysValue\r\n", L"ShowEKeysValue"},
        {L"Touch HKeyUP ", L"Touch HKeyUP"},  // inner blanks stay
        {L"", nullptr},
        {L"   ", nullptr},
        {L" \t\r\n", nullptr},
    };
    for (const Case& c : cases) {
        std::vector<Received> got;
        RecordingHandler h(got);
        const size_t storedBefore = CmdMsgStore::Count();
        PostCmdMsg(c.posted, Json::Value("arg"));
        if (c.delivered) {
            ASSERT_TRUE(PumpUntil([&] { return !got.empty(); }, 5000)) << "case " << (&c - cases);
            EXPECT_EQ(std::wstring(c.delivered), got[0].name);
        } else {
            ASSERT_TRUE(DrainWithMarker(got));
            EXPECT_TRUE(got.empty());
        }
        EXPECT_EQ(storedBefore, CmdMsgStore::Count());  // the delivered or ignored copy is gone
    }
}

TEST_F(CmdBus, EveryHandlerGetsEachCommandOnceInAddressOrderWithTheSameParam)
{
    std::vector<Received> got;
    // Registered in one order on the heap, the other order on the stack.
    auto* h1 = new RecordingHandler(got);
    auto* h2 = new RecordingHandler(got);
    RecordingHandler s1(got);
    std::vector<RecordingHandler*> all = {h1, h2, &s1};
    {
        RecordingHandler s2(got);
        all.push_back(&s2);
        PostCmdMsg(L"ConfigIndexChanged", Json::Value(3));
        ASSERT_TRUE(PumpUntil([&] { return got.size() >= 4; }, 5000));
        ASSERT_TRUE(DrainWithMarker(got));
    }
    ASSERT_EQ(4u, got.size());
    for (RecordingHandler* h : all)
        EXPECT_EQ(1, CountFor(got, h, L"ConfigIndexChanged"));
    for (size_t i = 1; i < got.size(); ++i) {
        EXPECT_LT(got[i - 1].handler, got[i].handler);        // ordered by identity
        EXPECT_EQ(got[0].paramAddress, got[i].paramAddress);  // one param object for all
    }
    delete h2;
    delete h1;

    // Unregistered handlers (deleted above, s2 out of scope) get nothing more.
    got.clear();
    PostCmdMsg(L"Again");
    ASSERT_TRUE(PumpUntil([&] { return !got.empty(); }, 5000));
    ASSERT_TRUE(DrainWithMarker(got));
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(&s1, got[0].handler);
}

TEST_F(CmdBus, HandlerRemovedDuringDeliveryIsNotCalledAndTheRestStillAre)
{
    std::vector<Received> got;
    std::vector<RecordingHandler*> hs;
    for (int i = 0; i < 5; ++i)
        hs.push_back(new RecordingHandler(got));
    std::sort(hs.begin(), hs.end());  // delivery order
    RecordingHandler* first = hs[0];
    RecordingHandler* selfDeleting = hs[1];
    RecordingHandler* middle = hs[2];
    RecordingHandler* victim = hs[3];  // removed by `first` before its turn comes
    RecordingHandler* last = hs[4];

    // `first` takes the victim out of the registry (what its destructor does); the
    // object itself stays alive, so a wrong call to it shows up as a record
    // rather than as a call into freed memory.
    first->action = [&](RecordingHandler*, const std::wstring& name) {
        if (name == L"Go")
            UnregisterCmdMsgHandler(victim);
    };
    selfDeleting->action = [&](RecordingHandler* self, const std::wstring& name) {
        if (name == L"Go") {
            selfDeleting = nullptr;
            delete self;
        }
    };
    const void* victimId = hs[3];
    const void* selfId = hs[1];

    PostCmdMsg(L"Go");
    ASSERT_TRUE(PumpUntil([&] { return CountFor(got, last, L"Go") > 0; }, 5000));
    EXPECT_EQ(1, CountFor(got, first, L"Go"));
    EXPECT_EQ(1, CountFor(got, selfId, L"Go"));
    EXPECT_EQ(1, CountFor(got, middle, L"Go"));
    EXPECT_EQ(0, CountFor(got, victimId, L"Go"));
    EXPECT_EQ(1, CountFor(got, last, L"Go"));
    EXPECT_EQ(4u, got.size());

    PostCmdMsg(L"Next");
    ASSERT_TRUE(PumpUntil([&] { return CountFor(got, last, L"Next") > 0; }, 5000));
    ASSERT_TRUE(DrainWithMarker(got));
    EXPECT_EQ(0, CountFor(got, selfId, L"Next"));  // removed handlers are not called again
    EXPECT_EQ(0, CountFor(got, victimId, L"Next"));
    EXPECT_EQ(1, CountFor(got, first, L"Next"));
    EXPECT_EQ(1, CountFor(got, middle, L"Next"));
    delete first;
    delete middle;
    delete victim;
    delete last;
}

TEST_F(CmdBus, CommandPostedInsideAHandlerComesAfterTheCurrentDelivery)
{
    std::vector<Received> got;
    RecordingHandler a(got), b(got);
    a.action = [](RecordingHandler*, const std::wstring& name) {
        if (name == L"First")
            PostCmdMsg(L"Second");
    };
    b.action = a.action;
    PostCmdMsg(L"First");
    ASSERT_TRUE(PumpUntil([&] { return got.size() >= 6; }, 5000));
    ASSERT_TRUE(DrainWithMarker(got));
    ASSERT_EQ(6u, got.size());  // First x2, then Second x2 from each poster
    EXPECT_EQ(L"First", got[0].name);
    EXPECT_EQ(L"First", got[1].name);
    for (size_t i = 2; i < got.size(); ++i)
        EXPECT_EQ(L"Second", got[i].name);
}

TEST_F(CmdBus, CommandsOfEachPosterThreadKeepTheirOrder)
{
    const int kThreads = 4, kPerThread = 50;
    std::vector<Received> got;
    RecordingHandler h(got);
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) {
                Json::Value v;
                v["t"] = t;
                v["i"] = i;
                PostCmdMsg(L"Seq", v);
            }
        });
    }
    for (auto& p : posters)
        p.join();
    ASSERT_TRUE(PumpUntil([&] { return got.size() >= kThreads * kPerThread; }, 10000));
    std::vector<int> next(kThreads, 0);
    for (const Received& r : got) {
        EXPECT_EQ(g_uiThread, r.thread);
        int t = r.param["t"].asInt(), i = r.param["i"].asInt();
        ASSERT_EQ(next[t], i);
        next[t] = i + 1;
    }
}

TEST_F(CmdBus, IdsKeepGrowingAndATakenIdIsIgnored)
{
    std::vector<Received> got;
    RecordingHandler h(got);
    uint32_t previous = CmdMsgStore::LastId();
    for (int i = 0; i < 5; ++i) {
        PostCmdMsg(L"Tick", Json::Value(i));
        const uint32_t id = CmdMsgStore::LastId();
        EXPECT_EQ(previous + 1, id);
        previous = id;
    }
    ASSERT_TRUE(PumpUntil([&] { return got.size() >= 5; }, 5000));

    // The store: Put hands out the next id, Take removes, Clear keeps the counter.
    const uint32_t a = CmdMsgStore::Put({L"X", Json::Value(1)});
    const uint32_t b = CmdMsgStore::Put({L"Y", Json::Value(2)});
    EXPECT_EQ(previous + 1, a);
    EXPECT_EQ(a + 1, b);
    CmdMsg out;
    ASSERT_TRUE(CmdMsgStore::Take(a, out));
    EXPECT_EQ(L"X", out.name);
    EXPECT_EQ(Json::Value(1), out.param);
    EXPECT_FALSE(CmdMsgStore::Take(a, out));
    CmdMsgStore::Clear();
    EXPECT_EQ(0u, CmdMsgStore::Count());
    EXPECT_FALSE(CmdMsgStore::Take(b, out));
    const uint32_t c = CmdMsgStore::Put({L"Z", Json::Value()});
    EXPECT_EQ(b + 1, c);
    ASSERT_TRUE(CmdMsgStore::Take(c, out));

    // A bus message whose id was already taken (or never given) does nothing.
    got.clear();
    SendMessageW(EnsurePump(), kBusMessage, a, 0);
    SendMessageW(EnsurePump(), kBusMessage, c, 0);
    SendMessageW(EnsurePump(), kBusMessage, 0xFFFFFFF0u, 0);
    EXPECT_EQ(0, DispatchCmdMsg(previous));
    EXPECT_TRUE(got.empty());
}

// ---- a fresh process: the pump does not exist yet ----------------------------------------

bool IsBusChild()
{
    return wcsstr(GetCommandLineW(), kChildMarker) != nullptr;
}

void RunFreshProcessChecks()
{
    std::vector<Received> got;
    RecordingHandler h(got);

    // Before the pump: dropped without a trace.
    EXPECT_EQ(nullptr, CmdMsgPumpWindow());
    PostCmdMsg(L"DevConnected", Json::Value(1));
    EXPECT_EQ(0u, CmdMsgStore::LastId());
    EXPECT_EQ(0u, CmdMsgStore::Count());
    EXPECT_EQ(0, DispatchCmdMsg(1));

    HWND pump = CreatePumpWindow();
    ASSERT_NE(nullptr, pump);
    SetCmdMsgPump(pump, kBusMessage);
    HWND other = CreatePumpWindow();
    SetCmdMsgPump(other, kBusMessage + 1);  // the first window wins
    EXPECT_EQ(pump, CmdMsgPumpWindow());
    EXPECT_EQ(kBusMessage, CmdMsgPumpMessage());
    ASSERT_TRUE(DrainWithMarker(got));  // the marker takes id 1
    EXPECT_TRUE(got.empty());           // the early command stays lost

    // The same command after the pump exists is delivered.
    PostCmdMsg(L"DevConnected", Json::Value(1));
    ASSERT_TRUE(PumpUntil([&] { return !got.empty(); }, 5000));
    EXPECT_EQ(L"DevConnected", got[0].name);
    EXPECT_EQ(Json::Value(1), got[0].param);
    EXPECT_EQ(2u, CmdMsgStore::LastId());

    // When the message cannot be posted (pump window gone), the copy is not kept.
    DestroyWindow(pump);
    DestroyWindow(other);
    PostCmdMsg(L"Lost", Json::Value("x"));
    EXPECT_EQ(3u, CmdMsgStore::LastId());
    EXPECT_EQ(0u, CmdMsgStore::Count());
}

TEST(CmdBusFreshProcess, PostBeforePumpIsLostAndAfterIsDelivered)
{
    if (IsBusChild()) {
        RunFreshProcessChecks();
        return;
    }
    wchar_t exe[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
    std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --gtest_filter=CmdBusFreshProcess.* " + kChildMarker;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;  // the child's report shows up in this program's output
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(exe, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
    DWORD wait = WaitForSingleObject(pi.hProcess, 30000);
    if (wait != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 99);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_EQ(WAIT_OBJECT_0, wait);
    EXPECT_EQ(0u, code) << "the fresh process reported failures (see its output above)";
}

}  // namespace
