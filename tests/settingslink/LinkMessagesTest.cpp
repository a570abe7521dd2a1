// What reaches the settings window as the driver's messages may come from any local
// program: a second process sends a script of well-formed, malformed and hostile
// messages; each must give exactly the bus events listed (none for the refused ones)
// and never crash or drive anything.
#include "LinkHarness.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"

#include "common/BrandConfig.h"
#include "common/DataArchive.h"
#include "common/JsonRead.h"
#include "common/KeyLayout.h"
#include "settings/core/KeySettings.h"
#include "common/Util.h"
#include "support/Wait.h"
#include "support/PeerProcess.h"

#include <gtest/gtest.h>

namespace {

class NoDriverHost : public IDriverHost {
public:
    HWND FindDriverWindow() override { return nullptr; }
    bool LaunchDriver(const std::wstring&, const std::wstring&, DWORD& error) override
    {
        error = ERROR_FILE_NOT_FOUND;
        return false;
    }
};

struct Expected {
    const wchar_t* name;
    const char* param;  // JSON text of the event's argument
};

struct Case {
    const char* what;
    std::string text;
    std::vector<Expected> events;
    ULONG_PTR code = 20200707;
};

std::string Compact(const Json::Value& value)
{
    return Json::FastWriter().write(value);
}

std::string Compact(const char* text)
{
    Json::Value value;
    Json::Reader().parse(text, value, false);
    return Compact(value);
}

}  // namespace

TEST(DriverMessages, OnlyWellFormedMessagesActAndEveryMemberIsTypeChecked)
{
    TempDir data(L"lnkmsg");
    SetUserDataDir(data.Path());
    ASSERT_TRUE(LoadTabletLayout(GetDataRsPath()));
    UserKeySettings() = Json::Value(Json::objectValue);
    ClearCurrentDevice();
    BusRecorder bus;
    SettingsWindowStandIn window;
    DriverLinkEnv env;
    env.host = std::make_shared<NoDriverHost>();
    ZVirtualDevice link(env);
    ASSERT_EQ(&link, GetDriverLink());
    link.SetWindow(window.Handle());
    PumpPending();
    bus.Clear();

    std::string oversize = "{\"cmd\":256,\"param\":{\"DevName\":\"A\"}}";
    oversize.append(300 * 1024, ' ');
    const std::vector<Case> cases = {
        {"another protocol number", "{\"cmd\":265}", {}, 20200708},
        {"not JSON", "DevConnected", {}},
        {"nesting that would exhaust the stack", "{\"cmd\":256,\"param\":" + std::string(100000, '['), {}},
        {"larger than any message", oversize, {}},
        {"number out of range", "{\"cmd\":268}", {}},
        {"number as text", "{\"cmd\":\"256\",\"param\":{\"DevName\":\"A\"}}", {}},
        {"a list that is not a list", "{\"cmd\":257,\"param\":{\"devs\":\"dev-x\"}}", {}},
        {"a list with odd elements",
         "{\"cmd\":257,\"param\":{\"devs\":[{\"UUID\":5,\"sDevType\":\"NVX_P106\"},\"x\","
         "{\"UUID\":\"dev-x\",\"sDevType\":\"NVX_P106\"},{\"UUID\":\"dev-y\",\"sDevType\":\"NVX_X999\"}]}}",
         {{BusEvent::kUIConfigChanged, "null"}}},  // the model's settings came from the archive
        {"a description nobody asked for",
         "{\"cmd\":258,\"param\":{\"UUID\":\"dev-z\",\"sDevType\":\"NVX_P106\"}}",
         {}},
        {"a description of another model", "{\"cmd\":258,\"param\":{\"UUID\":\"dev-x\",\"sDevType\":\"_\"}}", {}},
        {"a description with mistyped members",
         "{\"cmd\":258,\"param\":{\"UUID\":\" dev-x \",\"sDevType\":\"NVX_P106\",\"maxX\":\"50800\",\"maxY\":31750,"
         "\"MKeyCfg\":\"many\",\"bBattery\":\"yes\",\"sProductName_Abroad\":7}}",
         {{BusEvent::kDevConnected, "null"}}},
        {"the same description again", "{\"cmd\":258,\"param\":{\"UUID\":\"dev-x\",\"sDevType\":\"NVX_P106\"}}", {}},
        {"battery of the current tablet",
         "{\"cmd\":261,\"param\":{\"UUID\":\"dev-x\",\"batteryVal\":12}}",
         {{BusEvent::kPowerInfo, "{\"UUID\":\"dev-x\",\"batteryVal\":12,\"PowerRate\":60}"}}},
        {"battery as text",
         "{\"cmd\":261,\"param\":{\"UUID\":\"dev-x\",\"batteryVal\":\"12\"}}",
         {{BusEvent::kPowerInfo, "{\"UUID\":\"dev-x\",\"batteryVal\":0,\"PowerRate\":0}"}}},
        {"battery of another tablet", "{\"cmd\":261,\"param\":{\"UUID\":\"dev-y\",\"batteryVal\":12}}", {}},
        {"dial state of another type",
         "{\"cmd\":262,\"param\":{\"UUID\":\"dev-x\",\"dialState\":{\"on\":1}}}",
         {{BusEvent::kDialState, "0"}}},
        {"dial state", "{\"cmd\":262,\"param\":{\"UUID\":\"dev-x\",\"dialState\":1}}", {{BusEvent::kDialState, "1"}}},
        {"group key with mistyped members",
         "{\"cmd\":263,\"param\":{\"UUID\":\"dev-x\",\"appPath\":7,\"mkeyNum\":1,\"groupNum\":\"2\",\"extra\":[1]}}",
         {{BusEvent::kMuxKeyDown, "{\"UUID\":\"dev-x\",\"appPath\":\"\",\"mkeyNum\":1,\"groupNum\":0}"}}},
        {"key functions",
         "{\"cmd\":264,\"param\":{\"UUID\":\"dev-x\",\"appPath\":\" C:\\\\Apps\\\\Paint.exe \"}}",
         {{BusEvent::kShowEKeysValue, "{\"DevRDCode\":\"NVX_P106\",\"AppPath\":\"C:\\\\Apps\\\\Paint.exe\"}"}}},
        {"key functions of a UUID of another type", "{\"cmd\":264,\"param\":{\"UUID\":[\"dev-x\"]}}", {}},
        {"touch keys released",
         "{\"cmd\":267,\"param\":{\"UUID\":\"dev-x\"}}",
         {{BusEvent::kTouchHKeyUP, "{\"DevRDCode\":\"NVX_P106\"}"}}},
        {"administrator as text", "{\"cmd\":259,\"param\":{\"bAdmin\":\"true\"}}", {}},
        {"administrator", "{\"cmd\":259,\"param\":{\"bAdmin\":true}}", {{BusEvent::kRunAsAdmin, "0"}}},
        {"mapped screen switched",
         "{\"cmd\":256,\"param\":{\"DevName\":\"NVX_P106\"}}",
         {{BusEvent::kCoreMonitorChanged, "{\"DevRDCode\":\"NVX_P106\"}"}}},
        {"a param that is not an object",
         "{\"cmd\":256,\"param\":[1]}",
         {{BusEvent::kCoreMonitorChanged, "{\"DevRDCode\":\"\"}"}}},
        {"a hard key", "{\"cmd\":266,\"param\":{\"UUID\":\"dev-x\",\"appPath\":\"\",\"HKeyIndex\":1}}", {}},
        {"the unused number", "{\"cmd\":260}", {}},
        {"the list without tablets", "{\"cmd\":257}", {{BusEvent::kDevDisConnected, "null"}}},
    };

    // Every case followed by a marker message, so the events of each case can be told
    // apart; one case at a time, each from a sender of its own, and the next only once
    // the marker was delivered (the link keeps only a few waiting events of a name).
    const std::string marker = "{\"cmd\":265}";
    const std::wstring markerFile = data.File(L"marker.json");
    ASSERT_TRUE(WriteWholeFile(markerFile, marker));
    DWORD taken = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::wstring file = data.File(L"case" + std::to_wstring(i) + L".json");
        ASSERT_TRUE(WriteWholeFile(file, cases[i].text));
        PeerProcess sender;
        ASSERT_TRUE(sender.Start(PeerExePath(L"peer_copydata_sender"),
                                 L"--hwnd " + std::to_wstring(window.Value()) + L" --send " +
                                     std::to_wstring(cases[i].code) + L" " + Quote(file) + L" --send 20200707 " +
                                     Quote(markerFile)));
        ASSERT_TRUE(PumpUntil([&] { return !sender.Running(); }, 60000));
        DWORD code = 0;
        ASSERT_TRUE(sender.WaitExit(1000, &code));
        taken += code;
        ASSERT_TRUE(bus.WaitFor(BusEvent::kShowCfgWnd, i + 1));
    }
    EXPECT_EQ(2 * cases.size(), taken);

    std::vector<std::vector<RecordedEvent>> perCase(1);
    for (const RecordedEvent& e : bus.events) {
        if (e.name == BusEvent::kShowCfgWnd)
            perCase.emplace_back();
        else
            perCase.back().push_back(e);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::vector<RecordedEvent>& got = perCase[i];
        ASSERT_EQ(cases[i].events.size(), got.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(cases[i].events[k].name, got[k].name);
            EXPECT_EQ(Compact(cases[i].events[k].param), Compact(got[k].param));
        }
    }
    EXPECT_EQ(6, window.refused) << "the messages that were not the driver's";
    EXPECT_TRUE(GetCurrentUuid().empty());
    EXPECT_TRUE(link.ListDevices().empty());
    UserKeySettings() = Json::Value();
}

// While the settings thread has sent messages to handle, the bus events the link posts
// wait (posted messages come after sent ones), as they do for a program under a flood.
// For all of them one bus message at most waits in the thread's queue, whose room is
// limited. Once the flood is over, only the newest events of each name are delivered, in
// the order they were posted: the program does not spend minutes replaying what the flood
// said.
TEST(DriverMessages, AfterAFloodOnlyTheNewestEventsOfEachNameAreDelivered)
{
    TempDir data(L"lnkwait");
    BusRecorder bus;
    SettingsWindowStandIn window;
    DriverLinkEnv env;
    env.host = std::make_shared<NoDriverHost>();
    ZVirtualDevice link(env);
    link.SetWindow(window.Handle());
    PumpPending();
    bus.Clear();

    // Rounds of "mapped screen switched" naming screen i, then "show the settings window".
    const int rounds = 40;
    const std::wstring show = data.File(L"show.json");
    ASSERT_TRUE(WriteWholeFile(show, "{\"cmd\":265}"));
    std::wstring args = L"--hwnd " + std::to_wstring(window.Value());
    for (int i = 0; i < rounds; ++i) {
        const std::wstring file = data.File(L"screen" + std::to_wstring(i) + L".json");
        ASSERT_TRUE(WriteWholeFile(file, "{\"cmd\":256,\"param\":{\"DevName\":\"S" + std::to_string(i) + "\"}}"));
        args += L" --send 20200707 " + Quote(file) + L" --send 20200707 " + Quote(show);
    }
    PeerProcess sender;
    ASSERT_TRUE(sender.Start(PeerExePath(L"peer_copydata_sender"), args));
    // Only sent messages are handled until the sender is done.
    const HANDLE process = sender.Handle();
    while (MsgWaitForMultipleObjects(1, &process, FALSE, 60000, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    DWORD taken = 0;
    ASSERT_TRUE(sender.WaitExit(1000, &taken));
    ASSERT_EQ(2u * rounds, taken);
    EXPECT_TRUE(bus.events.empty()) << "delivered while the flood lasted";

    // The bus messages waiting in the queue, taken out to be counted and handled in turn.
    std::vector<MSG> waiting;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, CmdMsgPumpMessage(), CmdMsgPumpMessage(), PM_REMOVE))
        waiting.push_back(msg);
    EXPECT_LE(waiting.size(), 1u);
    for (const MSG& m : waiting)
        DispatchMessageW(&m);
    PumpPending();
    const size_t kept = LinkBusEvents::kMaxWaiting;
    const std::vector<RecordedEvent> screens = bus.Named(BusEvent::kCoreMonitorChanged);
    ASSERT_EQ(kept, screens.size());
    for (size_t k = 0; k < kept; ++k)
        EXPECT_EQ("S" + std::to_string(rounds - kept + k), JsonString(screens[k].param, "DevRDCode"));
    EXPECT_EQ(kept, bus.Count(BusEvent::kShowCfgWnd));
    std::vector<std::wstring> expected;
    for (size_t k = 0; k < kept; ++k) {
        expected.push_back(BusEvent::kCoreMonitorChanged);
        expected.push_back(BusEvent::kShowCfgWnd);
    }
    EXPECT_EQ(expected, bus.Names()) << "the order they were posted in";
}
