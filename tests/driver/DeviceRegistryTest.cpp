// The device registry in a running driver (PenCoreSim): the first scan, and rescans on
// arrival and removal of simulated tablets delivered as real WM_DEVICECHANGE messages.
#include "support/DriverHarness.h"

#include "common/JsonRead.h"
#include "common/Util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dbt.h>

namespace {

using Strings = std::vector<std::string>;

Json::Value Tablet(const char* id, const char* bus, const char* instance)
{
    Json::Value t;
    t["id"] = id;
    t["bus"] = bus;
    t["instance"] = instance;
    t["customerCode"] = "nvx";  // the registry upper-cases the codes
    return t;
}

struct Driver {
    TempDir data{L"registry"};
    CopyDataWindow cfg;
    CopyDataWindow reply;
    DriverRun run{L"PenCoreSim"};

    bool Start(const Json::Value& tablets)
    {
        Json::Value json;
        json["CfgWnd"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(cfg.Handle()));
        json["DataPath"] = WideToUtf8(data.Path());
        json["SimInstance"] = WideToUtf8(UniqueName(L"_reg"));
        json["SimTablets"] = tablets;
        return run.Start(json) && run.WaitControlWindow() != nullptr;
    }
    Json::Value WaitDevices(size_t count)
    {
        return run.WaitStatus(reply, [&](const Json::Value& s) { return StatusDevicePaths(s).size() == count; });
    }
    Json::Value Status() { return run.Status(reply); }
    bool Command(const char* cmd, const char* id)
    {
        Json::Value c;
        c["cmd"] = cmd;
        c["id"] = id;
        return run.Control(c);
    }
    void Stop()
    {
        cfg.Destroy();
        EXPECT_TRUE(run.WaitExit(6000));
    }
};

Strings Sorted(Strings v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Position of the last occurrence of `kind` among the path's requests, -1 when none.
int LastIndexOf(const Strings& kinds, const std::string& kind)
{
    for (int i = static_cast<int>(kinds.size()) - 1; i >= 0; --i) {
        if (kinds[i] == kind)
            return i;
    }
    return -1;
}

void ExpectClosedWithRequestFirst(const Json::Value& status, const std::string& path)
{
    Strings kinds = StatusRequestKinds(status, path);
    int request = LastIndexOf(kinds, "string:205");
    int close = LastIndexOf(kinds, "close");
    ASSERT_GE(request, 0) << path;
    EXPECT_LT(request, close) << path;
}

// The string requests of a tablet's identification (200, 201) and of its close (205), in
// order: what only discovery and a reader's end ask for.
std::vector<int> IdentificationAndCloseRequests(std::vector<int> strings)
{
    strings.erase(std::remove_if(strings.begin(), strings.end(),
                                 [](int request) { return request != 200 && request != 201 && request != 205; }),
                  strings.end());
    return strings;
}

// A tablet's opens, closes and string requests without the mode requests (213, 214) its
// reader makes whenever it likes once the device is open.
Strings WithoutModeRequests(Strings kinds)
{
    kinds.erase(std::remove_if(kinds.begin(), kinds.end(),
                               [](const std::string& k) { return k == "string:213" || k == "string:214"; }),
                kinds.end());
    return kinds;
}

}  // namespace

TEST(DeviceRegistry, HidRescansKeepSurvivorsDestroyTheRemovedAndCreateTheNew)
{
    Json::Value tablets(Json::arrayValue);
    tablets.append(Tablet("A", "hid", "a1"));
    tablets.append(Tablet("B", "both", "b1"));  // reachable over HID and WinUSB
    Driver driver;
    ASSERT_TRUE(driver.Start(tablets));

    // First scan: both entered, the two-bus tablet once, over HID, with upper-case codes.
    Json::Value status = driver.WaitDevices(2);
    const std::string a = StatusTabletPath(status, "A");
    const std::string b = StatusTabletPath(status, "B", "hidPath");
    ASSERT_EQ(Sorted({a, b}), Sorted(StatusDevicePaths(status)));
    for (const Json::Value& device : JsonMember(status, "devices")) {
        EXPECT_EQ(1, JsonInt(device, "bus"));
        EXPECT_EQ("NVX_P106", JsonString(device, "model"));
    }
    // Both readers have their devices open.
    status = driver.run.WaitStatus(driver.reply, [&](const Json::Value& s) {
        return StatusOpenHandles(s, a) == 1 && StatusOpenHandles(s, b) == 1;
    });
    ASSERT_EQ(1, StatusOpenHandles(status, b));
    const std::vector<int> bStrings = IdentificationAndCloseRequests(StatusStrings(status, b));
    const Strings bBefore = StatusRequestKinds(status, b);

    // Unplugging A destroys exactly A's reader, with the close request before the close.
    ASSERT_EQ(1, StatusOpenHandles(status, a));
    ASSERT_TRUE(driver.Command("unplug", "A"));
    status = driver.Status();
    EXPECT_EQ(Strings{b}, StatusDevicePaths(status));
    EXPECT_EQ((Strings{"create", "start", "destroy"}), StatusEvents(status, a));
    ExpectClosedWithRequestFirst(status, a);
    EXPECT_EQ(0, StatusOpenHandles(status, a));

    // A new tablet: created and started; B is left alone (not identified again, not closed).
    Json::Value c = Tablet("C", "hid", "c1");
    c["cmd"] = "add";
    ASSERT_TRUE(driver.run.Control(c));
    status = driver.Status();
    const std::string cPath = StatusTabletPath(status, "C");
    EXPECT_EQ(Sorted({b, cPath}), Sorted(StatusDevicePaths(status)));
    EXPECT_EQ((Strings{"create", "start"}), StatusEvents(status, cPath));

    // A comes back: a new reader, identified afresh.
    ASSERT_TRUE(driver.Command("plug", "A"));
    status = driver.Status();
    EXPECT_EQ(Sorted({a, b, cPath}), Sorted(StatusDevicePaths(status)));
    EXPECT_EQ((Strings{"create", "start", "destroy", "create", "start"}), StatusEvents(status, a));
    const std::vector<int> aStrings = StatusStrings(status, a);
    EXPECT_EQ(2, std::count(aStrings.begin(), aStrings.end(), 201));

    // Through all of it B kept its reader and its device handle: no identification, no
    // close request and no new data handle; discovery only probed its attributes. (Its
    // reader's own mode requests may come at any time after the open.)
    EXPECT_EQ((Strings{"create", "start"}), StatusEvents(status, b));
    EXPECT_EQ(bStrings, IdentificationAndCloseRequests(StatusStrings(status, b)));
    Strings bAfter = StatusRequestKinds(status, b);
    EXPECT_EQ(std::count(bBefore.begin(), bBefore.end(), "open:data"),
              std::count(bAfter.begin(), bAfter.end(), "open:data"));
    EXPECT_EQ(1, StatusOpenHandles(status, b));

    driver.Stop();
}

TEST(DeviceRegistry, WinUsbTabletsAreNotIdentifiedAgainWhileTheirReaderHoldsThem)
{
    Json::Value tablets(Json::arrayValue);
    tablets.append(Tablet("W1", "winusb", "w1"));
    Driver driver;
    ASSERT_TRUE(driver.Start(tablets));
    Json::Value status = driver.WaitDevices(1);
    const std::string w1 = StatusTabletPath(status, "W1");
    ASSERT_EQ(Strings{w1}, StatusDevicePaths(status));
    EXPECT_EQ(0, JsonInt(JsonMember(status, "devices")[0], "bus"));
    // Wait until the reader has the device open.
    status = driver.run.WaitStatus(driver.reply, [&](const Json::Value& s) { return StatusOpenHandles(s, w1) == 1; });
    ASSERT_EQ(1, StatusOpenHandles(status, w1));
    const Strings before = WithoutModeRequests(StatusRequestKinds(status, w1));

    Json::Value w2 = Tablet("W2", "winusb", "w2");
    w2["cmd"] = "add";
    ASSERT_TRUE(driver.run.Control(w2));
    status = driver.Status();
    const std::string w2Path = StatusTabletPath(status, "W2");
    EXPECT_EQ(Sorted({w1, w2Path}), Sorted(StatusDevicePaths(status)));
    status =
        driver.run.WaitStatus(driver.reply, [&](const Json::Value& s) { return StatusOpenHandles(s, w2Path) == 1; });
    ASSERT_TRUE(driver.Command("unplug", "W2"));
    status = driver.Status();
    EXPECT_EQ((Strings{"create", "start", "destroy"}), StatusEvents(status, w2Path));
    ExpectClosedWithRequestFirst(status, w2Path);
    EXPECT_EQ(0, StatusOpenHandles(status, w2Path));

    // W1: the same reader, no identification and no open or close since.
    EXPECT_EQ(Strings{w1}, StatusDevicePaths(status));
    EXPECT_EQ((Strings{"create", "start"}), StatusEvents(status, w1));
    EXPECT_EQ(before, WithoutModeRequests(StatusRequestKinds(status, w1)));

    driver.Stop();
}

TEST(DeviceRegistry, OnlyArrivalsAndRemovalsOfTheMakersInterfacesStartAScan)
{
    Json::Value tablets(Json::arrayValue);
    tablets.append(Tablet("A", "hid", "a1"));
    Driver driver;
    ASSERT_TRUE(driver.Start(tablets));
    Json::Value status = driver.WaitDevices(1);
    const std::string a = StatusTabletPath(status, "A");
    const std::string foreign = "\\\\?\\hid#vid_045e&pid_0040&mi_00#7&f1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    Json::Value addForeign;
    addForeign["cmd"] = "foreign";
    addForeign["path"] = foreign;
    addForeign["vendorId"] = 0x045E;
    addForeign["productId"] = 0x0040;
    ASSERT_TRUE(driver.run.Control(addForeign));

    struct Case {
        const char* name;
        unsigned wParam;
        bool nullLParam;
        const char* cls;
        std::string path;
        int size;
    } cases[] = {
        {"null lParam", DBT_DEVICEARRIVAL, true, "hid", a, -1},
        {"device-node change", DBT_DEVNODES_CHANGED, false, "hid", a, -1},
        {"query removal", DBT_DEVICEQUERYREMOVE, false, "hid", a, -1},
        {"other vendor", DBT_DEVICEARRIVAL, false, "hid", foreign, -1},
        {"other interface class", DBT_DEVICEARRIVAL, false, "other", a, -1},
        {"record too short for the class", DBT_DEVICEARRIVAL, false, "hid", a, 12},
        {"name cut by the record size", DBT_DEVICEARRIVAL, false, "hid", a, 28 + 2 * 8},
    };
    const int listings = JsonInt(status, "listings");
    for (const Case& c : cases) {
        Json::Value e;
        e["cmd"] = "devchange";
        e["wParam"] = c.wParam;
        e["nullLParam"] = c.nullLParam;
        e["class"] = c.cls;
        e["name"] = c.path;
        e["size"] = c.size;
        ASSERT_TRUE(driver.run.Control(e)) << c.name;
        EXPECT_EQ(listings, JsonInt(driver.Status(), "listings")) << c.name;
    }

    // An arrival of the tablet already entered scans, and changes nothing.
    Json::Value again;
    again["cmd"] = "devchange";
    again["wParam"] = DBT_DEVICEARRIVAL;
    again["class"] = "hid";
    again["name"] = a;
    ASSERT_TRUE(driver.run.Control(again));
    status = driver.Status();
    EXPECT_LT(listings, JsonInt(status, "listings"));
    EXPECT_EQ(Strings{a}, StatusDevicePaths(status));
    EXPECT_EQ((Strings{"create", "start"}), StatusEvents(status, a));
    EXPECT_TRUE(StatusEvents(status, foreign).empty());

    driver.Stop();
}
