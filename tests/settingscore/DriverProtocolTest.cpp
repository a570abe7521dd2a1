// The settings side of the command channel in isolation: what a received message must be
// to count as the driver's, the command text, the battery table, the device map and the
// link's worker, whose stop never waits without limit.
#include "settings/core/DeviceRecords.h"
#include "settings/core/DriverProtocol.h"
#include "settings/core/LinkWorker.h"

#include "common/Handles.h"
#include "common/JsonRead.h"
#include "common/Util.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

TEST(DriverProtocol, OnlyBoundedWellFormedDriverMessagesPass)
{
    // A hundred arrays, all properly closed: the text is valid JSON, so only its depth can be the
    // reason for refusal.
    const std::string deep = "{\"cmd\":265,\"param\":{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}}";
    // Never closed, and deep enough that a parser recursing once per bracket could run out of
    // stack before it noticed the missing ends.
    const std::string veryDeep = "{\"cmd\":265,\"param\":" + std::string(200000, '[');
    std::string oversize = "{\"cmd\":265}";
    // Trailing blanks keep the JSON valid, so size alone must refuse it: 11 bytes of text plus the
    // limit is 11 too many.
    oversize.append(kMaxDriverMessageBytes, ' ');
    const struct Case {
        const char* what;
        std::string text;
        bool passes;
        int cmd;
    } cases[] = {
        {"device list", "{\"cmd\":257,\"param\":{\"devs\":[]}}", true, 257},
        {"without param", "{\"cmd\":257}", true, 257},
        {"lowest number", "{\"cmd\":256}", true, 256},
        {"highest number", "{\"cmd\":267}", true, 267},
        {"below the range", "{\"cmd\":255}", false, 0},
        {"above the range", "{\"cmd\":268}", false, 0},
        {"a settings command", "{\"cmd\":4}", false, 0},
        {"number as text", "{\"cmd\":\"265\"}", false, 0},
        {"fraction", "{\"cmd\":265.5}", false, 0},
        {"no cmd", "{\"param\":{}}", false, 0},
        {"array root", "[265]", false, 0},
        {"not JSON", "DevConnected", false, 0},
        {"two documents", "{\"cmd\":265}{\"cmd\":257}", false, 0},
        {"nested too deep", deep, false, 0},
        {"nesting that would exhaust the stack", veryDeep, false, 0},
        {"larger than any message", oversize, false, 0},
        {"empty", "", false, 0},
    };
    for (const Case& c : cases) {
        DriverMessage message;
        EXPECT_EQ(c.passes, ParseDriverMessageText(c.text.data(), c.text.size(), message)) << c.what;
        if (c.passes) {
            EXPECT_EQ(c.cmd, static_cast<int>(message.cmd)) << c.what;
        }
    }

    // Exactly cbData bytes: what follows them is never read; "param" is always an object.
    const std::string withTail = "{\"cmd\":258,\"param\":[1]}{garbage";
    // The 8 bytes cut off are "{garbage", which would spoil the parse if read. The array given as
    // "param" comes back as an empty object, so callers can look up members without checking its
    // type.
    DriverMessage message;
    ASSERT_TRUE(ParseDriverMessageText(withTail.data(), withTail.size() - 8, message));
    EXPECT_TRUE(message.param.isObject());
    EXPECT_EQ(0u, message.param.size());

    COPYDATASTRUCT data = {};
    const std::string text = "{\"cmd\":265}";
    data.cbData = static_cast<DWORD>(text.size());
    data.lpData = const_cast<char*>(text.data());
    // The text is already acceptable here, so the refusal can only come from the protocol number;
    // correcting that one field makes the same data pass.
    data.dwData = 20200708;
    EXPECT_FALSE(ReadDriverMessage(&data, message)) << "another protocol number";
    data.dwData = kSettingsChannelCode;
    EXPECT_TRUE(ReadDriverMessage(&data, message));
    // The byte count still says 11, so a missing buffer has to be noticed before anything is read
    // through it.
    data.lpData = nullptr;
    EXPECT_FALSE(ReadDriverMessage(&data, message));
    EXPECT_FALSE(ReadDriverMessage(nullptr, message));
}

TEST(DriverProtocol, MembersAreReadWithTheirTypesChecked)
{
    Json::Value param;
    // Escaped twice, for C++ and for JSON: eight backslashes in the source are four in the JSON
    // text and two in the value. The blanks around the UUID are there to be trimmed.
    Json::Reader().parse("{\"UUID\":\"  \\\\\\\\?\\\\hid#a \",\"n\":7,\"s\":\"7\",\"b\":true,\"t\":\"true\",\"x\":[1]}",
                         param);
    EXPECT_EQ(L"\\\\?\\hid#a", MessageUuid(param));
    EXPECT_EQ(7, MessageInt(param, "n"));
    // Text that looks like a number or a truth value is not converted; a member of the wrong type
    // reads as 0, false or empty text.
    EXPECT_EQ(0, MessageInt(param, "s"));
    EXPECT_TRUE(MessageBool(param, "b"));
    EXPECT_FALSE(MessageBool(param, "t"));
    EXPECT_EQ(L"", MessageText(param, "x"));
    EXPECT_EQ(L"", MessageText(param, "n"));
    Json::Value tooLong;
    // One character over the limit gives no UUID at all rather than a shortened one, which could
    // name a different device.
    tooLong["UUID"] = std::string(kMaxDeviceUuidChars + 1, 'a');
    EXPECT_EQ(L"", MessageUuid(tooLong));
}

TEST(DriverProtocol, CommandTextCarriesPidWindowAndUuid)
{
    // The window handle travels as a plain integer, and the non-ASCII end of the UUID shows that
    // the text is carried as UTF-8.
    const std::string text = BuildDriverCommandText(3, 4242, reinterpret_cast<HWND>(static_cast<INT_PTR>(0x10A2C)),
                                                    L"\\\\?\\hid#vid_3a91&pid_006e#设备");
    Json::Value document;
    ASSERT_TRUE(Json::Reader().parse(text, document, false));
    EXPECT_EQ('\n', text.back()) << "the styled layout";
    EXPECT_TRUE(document["cmd"].isInt());
    EXPECT_EQ(3, document["cmd"].asInt());
    EXPECT_EQ(4242u, document["param"]["pid"].asUInt());
    EXPECT_TRUE(document["param"]["hwnd"].isIntegral());
    EXPECT_EQ(0x10A2C, document["param"]["hwnd"].asInt64());
    EXPECT_EQ(WideToUtf8(L"\\\\?\\hid#vid_3a91&pid_006e#设备"), document["param"]["UUID"].asString());
}

TEST(DriverProtocol, BatteryValueToPercent)
{
    // Pairs of raw value and percent, chosen at the edges of the bands: 2 and 7 both give 40, 8
    // and 31 give 60, 32 and 127 give 80. 128 is still 100, but 129, like 0 and negative values,
    // gives 0.
    const int cases[][2] = {{1, 20},   {2, 40},    {7, 40}, {8, 60},  {12, 60}, {31, 60}, {32, 80},
                            {127, 80}, {128, 100}, {0, 0},  {129, 0}, {255, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], PowerRateFromBatteryValue(c[0])) << c[0];
}

TEST(DeviceMap, RecordsAreKeptByTheirTrimmedUuidOnce)
{
    DeviceMap map;
    DeviceRecord a;
    a.uuid = L" \\\\?\\hid#b ";
    a.maxX = 1;
    // Same UUID but another maxX, so the lookup below can tell which record was kept: the first,
    // with 1, since a second Add is refused instead of overwriting.
    DeviceRecord again = a;
    again.maxX = 2;
    DeviceRecord blank;
    blank.uuid = L"  ";
    DeviceRecord first;
    first.uuid = L"\\\\?\\hid#a";

    EXPECT_TRUE(map.Add(a));
    EXPECT_FALSE(map.Add(again));
    EXPECT_FALSE(map.Add(blank));
    EXPECT_TRUE(map.Add(first));
    // The list comes back ordered by UUID, not by insertion: "#a" was added last and stands first.
    // The blank UUID trims to nothing and was never added.
    EXPECT_EQ((std::vector<std::wstring>{L"\\\\?\\hid#a", L"\\\\?\\hid#b"}), map.List());
    DeviceRecord found;
    ASSERT_TRUE(map.Find(L"\\\\?\\hid#b  ", found));
    EXPECT_EQ(1, found.maxX);
    EXPECT_FALSE(map.Find(L"", found));
    EXPECT_TRUE(map.Erase(L"\\\\?\\hid#a"));
    EXPECT_FALSE(map.Contains(L"\\\\?\\hid#a"));
}

TEST(DeviceMap, KeypadModels)
{
    // The model must begin with the keypad name in exactly this case; a match further inside the
    // text does not count.
    EXPECT_TRUE(IsKeypadModel(L"DARVO_K201"));
    EXPECT_TRUE(IsKeypadModel(L"NORVEX_K10"));
    EXPECT_FALSE(IsKeypadModel(L"NVX_K201"));
    EXPECT_FALSE(IsKeypadModel(L"darvo_k201"));
    EXPECT_FALSE(IsKeypadModel(L"XDARVO_K201"));
}

// A job that never returns does not hold up the stop, and the worker it left behind still
// ends cleanly on what it owns once the job comes back.
TEST(LinkWorker, StopWaitsOnlyTheGivenTimeForABlockedJob)
{
    UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueHandle started(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // Shared with the job because the job outlives the worker object. The events are captured as
    // raw handles, so they are declared outside the inner block and stay open until the job has
    // finished with them.
    auto finished = std::make_shared<std::atomic<int>>(0);
    {
        LinkWorker worker([release = release.Get(), started = started.Get(), finished] {
            SetEvent(started);
            WaitForSingleObject(release, INFINITE);
            ++*finished;
        });
        ASSERT_TRUE(worker.Start());
        ASSERT_TRUE(worker.Request());
        // Without this wait the stop could come before the job has begun, and nothing would be
        // blocking it.
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(started.Get(), 10000));
        // False means the job was still running when the 50 ms were over. From then on the worker
        // counts as stopped and takes no requests, although its thread is still waiting.
        EXPECT_FALSE(worker.Stop(50));
        EXPECT_FALSE(worker.Running());
        EXPECT_FALSE(worker.Request());
    }
    // Released only after the worker object is gone, so the increment proves that the abandoned
    // thread needs nothing from it.
    SetEvent(release.Get());
    PumpUntil([&] { return finished->load() != 0; }, 10000);
    EXPECT_EQ(1, finished->load());
}

// Requests made while the job runs fold into one more run.
TEST(LinkWorker, RequestsDuringARunFoldIntoOne)
{
    // Manual reset: once opened, the gate stays open and the second run passes straight through.
    UniqueHandle gate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // Auto reset: each wait uses up one signal, so the second wait below cannot succeed on what
    // the first run left behind.
    UniqueHandle inside(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    auto runs = std::make_shared<std::atomic<int>>(0);
    LinkWorker worker([gate = gate.Get(), inside = inside.Get(), runs] {
        SetEvent(inside);
        WaitForSingleObject(gate, INFINITE);
        ++*runs;
    });
    ASSERT_TRUE(worker.Start());
    worker.Request();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(inside.Get(), 10000));
    // The first run is held at the gate, so all five requests arrive during it and together cause
    // a single further run: 2 in total, not 6.
    for (int i = 0; i < 5; ++i)
        worker.Request();
    SetEvent(gate.Get());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(inside.Get(), 10000));
    PumpUntil([&] { return worker.Runs() >= 2; }, 5000);
    EXPECT_TRUE(worker.Stop(5000));
    // Counted after a successful stop, when no run can still be adding to it.
    EXPECT_EQ(2, runs->load());
}

// A worker with a period runs its job on its own, with nobody asking: the rhythm does not
// depend on a thread that others can keep busy.
TEST(LinkWorker, WithAPeriodItRunsOnItsOwn)
{
    auto runs = std::make_shared<std::atomic<int>>(0);
    // The second argument is the period. Request is never called, so every run counted here was
    // started by the worker itself.
    LinkWorker worker([runs] { ++*runs; }, 20);
    ASSERT_TRUE(worker.Start());
    // At least three, because the exact number depends on scheduling; the long limit only matters
    // when the runs fail to come.
    EXPECT_TRUE(PumpUntil([&] { return runs->load() >= 3; }, 10000)) << "runs: " << runs->load();
    EXPECT_TRUE(worker.Stop(5000));
}
