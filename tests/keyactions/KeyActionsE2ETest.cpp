// Keys in a running driver: PenCoreSim as a separate process reads a real
// "EKeySetting.dt", a simulated tablet delivers real express-key reports, and the
// keyboard records the driver injected (SendInput) are fetched back through the
// control channel.
#include "support/DriverHarness.h"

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

// "+5A" / "-5A", "*" for an extended key, of every keyboard record the reports queued
// so far produced (emptying the captured output).
std::vector<std::string> TakeKeys(SimDriver& driver)
{
    std::vector<std::string> out;
    const Json::Value captured = driver.Drain("A");
    for (const Json::Value& e : JsonMember(captured, "keys")) {
        out.push_back(CapturedKeyText(e));
        EXPECT_EQ(MapVirtualKeyW(JsonUInt(e, "vk"), MAPVK_VK_TO_VSC), JsonUInt(e, "scan"));
    }
    EXPECT_EQ(0u, JsonMember(captured, "mouse").size()) << "no pen records came of the keys";
    return out;
}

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

    Json::Value tablets(Json::arrayValue);
    tablets.append(SimTabletEntry("A"));
    SimDriver driver(L"keys_e2e");
    ASSERT_TRUE(driver.Start(settings, tablets));

    ASSERT_TRUE(driver.Report("A", ExpressKeys(0x1)));
    ASSERT_TRUE(driver.Report("A", ExpressKeys(0x0)));
    EXPECT_EQ((std::vector<std::string>{"+11", "+5A", "-5A", "-11"}), TakeKeys(driver));

    // Key 1 while key 0 is held: key 0 is released first; key 1 goes out whole.
    ASSERT_TRUE(driver.Report("A", ExpressKeys(0x1)));
    ASSERT_TRUE(driver.Report("A", ExpressKeys(0x2)));
    ASSERT_TRUE(driver.Report("A", ExpressKeys(0x0)));
    EXPECT_EQ((std::vector<std::string>{"+11", "+5A", "-5A", "-11", "+11", "+10", "+5A*", "-5A*", "-10", "-11"}),
              TakeKeys(driver));

    // Paint in front: its own function.
    ASSERT_TRUE(driver.SetForeground(4100, "C:\\Apps\\Paint.exe"));
    ASSERT_TRUE(driver.Report("A", ExpressKeys(0x1)));
    ASSERT_TRUE(driver.Report("A", ExpressKeys(0x0)));
    EXPECT_EQ((std::vector<std::string>{"+10", "+42", "-42", "-10"}), TakeKeys(driver));
}
