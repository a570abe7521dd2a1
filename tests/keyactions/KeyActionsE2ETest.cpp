// Keys in a running driver: PenCoreSim as a separate process reads a real
// "EKeySetting.dt", a simulated tablet delivers real express-key reports, and the
// keyboard records the driver injected (SendInput) are fetched back through the
// control channel.
#include "DriverHarness.h"

#include "common/JsonRead.h"
#include "common/Util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ExpressKeys(uint32_t mask)
{
    std::vector<uint8_t> r(12, 0);
    r[0] = 8;
    r[1] = 0xE0;
    for (int i = 0; i < 4; ++i)
        r[4 + i] = static_cast<uint8_t>(mask >> (8 * i));
    return r;
}

Json::Value Key(int modifiers, int key)
{
    Json::Value k;
    k["EKFunc"] = 1;
    k["CombKeyMask"] = modifiers;
    k["KeyValue"] = key;
    return k;
}

class KeyDriver {
public:
    TempDir data{L"keys_e2e"};
    TestWindow cfg;
    TestWindow reply;
    DriverRun run{L"PenCoreSim"};

    ~KeyDriver()
    {
        cfg.Destroy();
        if (!run.WaitExit(6000))
            ADD_FAILURE() << "PenCoreSim did not end with its settings window";
    }

    bool Start(const Json::Value& settings)
    {
        std::string text = Json::FastWriter().write(settings);
        text.push_back('\0');
        if (!WriteWholeFile(data.File(L"EKeySetting.dt"), text))
            return false;
        Json::Value tablet;
        tablet["id"] = "A";
        tablet["rdCode"] = "P106";
        tablet["instance"] = "keys_A";
        Json::Value json;
        json["CfgWnd"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(cfg.Handle()));
        json["DataPath"] = WideToUtf8(data.Path());
        json["SimInstance"] = WideToUtf8(UniqueName(L"_keys"));
        json["SimTablets"].append(tablet);
        return run.Start(json) && run.WaitControlWindow() != nullptr;
    }

    bool Command(Json::Value c, const char* cmd)
    {
        c["cmd"] = cmd;
        return run.Control(c);
    }

    bool Report(const std::vector<uint8_t>& bytes)
    {
        Json::Value c;
        c["id"] = "A";
        for (uint8_t b : bytes)
            c["bytes"].append(b);
        return Command(c, "report");
    }

    Json::Value Captured(bool clear)
    {
        reply.lastStatus.clear();
        Json::Value c;
        c["reply"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(reply.Handle()));
        c["clear"] = clear;
        Json::Value captured;
        if (Command(c, "captured"))
            Json::Reader().parse(reply.lastStatus, captured, false);
        return captured;
    }

    // "+5A" / "-5A", "*" for an extended key, of every keyboard record once `count`
    // arrived (the first report is read about 1000 ms after the tablet was found).
    std::vector<std::string> WaitKeys(Json::ArrayIndex count, DWORD timeoutMs = 8000)
    {
        const DWORD start = GetTickCount();
        while (JsonMember(Captured(false), "keys").size() < count && GetTickCount() - start < timeoutMs)
            Sleep(20);
        Sleep(60);
        std::vector<std::string> out;
        const Json::Value captured = Captured(true);
        for (const Json::Value& e : JsonMember(captured, "keys")) {
            const unsigned flags = JsonUInt(e, "flags");
            char text[16];
            snprintf(text, sizeof(text), "%c%02X%s", (flags & KEYEVENTF_KEYUP) ? '-' : '+', JsonUInt(e, "vk"),
                     (flags & KEYEVENTF_EXTENDEDKEY) ? "*" : "");
            out.push_back(text);
            EXPECT_EQ(MapVirtualKeyW(JsonUInt(e, "vk"), MAPVK_VK_TO_VSC), JsonUInt(e, "scan"));
        }
        return out;
    }
};

}  // namespace

// Express key 0 is Ctrl+Z for every program and Shift+B for Paint; key 1 is
// Ctrl+Shift+Z. The express-key reports give exactly the configured key events.
TEST(KeyActionsE2E, ExpressKeyReportsProduceTheConfiguredKeyCombination)
{
    Json::Value section;
    section["EnableHKey"] = true;
    section["HKeys"]["key0"] = Key(1, 'Z');
    section["HKeys"]["key1"] = Key(3, 'Z');
    Json::Value paint;
    paint["AppPath"] = "C:\\Apps\\Paint.exe";
    paint["HKeys"]["key0"] = Key(2, 'B');
    section["Apps"].append(paint);
    Json::Value settings;
    settings["NVX_P106"] = section;

    KeyDriver driver;
    ASSERT_TRUE(driver.Start(settings));

    ASSERT_TRUE(driver.Report(ExpressKeys(0x1)));
    ASSERT_TRUE(driver.Report(ExpressKeys(0x0)));
    EXPECT_EQ((std::vector<std::string>{"+11", "+5A", "-5A", "-11"}), driver.WaitKeys(4));

    // Key 1 while key 0 is held: key 0 is released first; key 1 goes out whole.
    ASSERT_TRUE(driver.Report(ExpressKeys(0x1)));
    ASSERT_TRUE(driver.Report(ExpressKeys(0x2)));
    ASSERT_TRUE(driver.Report(ExpressKeys(0x0)));
    EXPECT_EQ((std::vector<std::string>{"+11", "+5A", "-5A", "-11", "+11", "+10", "+5A*", "-5A*", "-10", "-11"}),
              driver.WaitKeys(10));

    // Paint in front: its own function.
    Json::Value fg;
    fg["pid"] = 4100;
    fg["path"] = "C:\\Apps\\Paint.exe";
    ASSERT_TRUE(driver.Command(fg, "foreground"));
    ASSERT_TRUE(driver.Report(ExpressKeys(0x1)));
    ASSERT_TRUE(driver.Report(ExpressKeys(0x0)));
    EXPECT_EQ((std::vector<std::string>{"+10", "+42", "-42", "-10"}), driver.WaitKeys(4));
    // No pen records came of it.
    EXPECT_EQ(0u, JsonMember(driver.Captured(true), "mouse").size());
}
