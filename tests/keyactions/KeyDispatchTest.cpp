// Express keys, pen buttons, soft keys, touch keys and wheels: where each key's function
// is looked up, the enable switches, multimedia keys, held keys released with what they
// were pressed with, the touch-key notifications, the wheel history and the group
// advance with its saved index; and the decoder's key events reaching them.
#include "KeyActionsFakes.h"

#include "common/JsonRead.h"

#include <gtest/gtest.h>

using namespace keyactions_test;

namespace {

std::string Text(const std::vector<std::string>& events)
{
    std::string out;
    for (const std::string& e : events)
        out += e + " ";
    return out;
}

std::string Quoted(const std::string& text)
{
    Json::FastWriter w;
    w.omitEndingLineFeed();
    return w.write(Json::Value(text));
}

}  // namespace

TEST_F(KeyActionsTest, ExpressKeysUseTheForegroundProgramsSectionAndTheEnableSwitch)
{
    keys->OnExpressKey(Keys(), 0, KeyState::Press);
    keys->OnExpressKey(Keys(), 0, KeyState::Release);
    EXPECT_EQ("+11 +5A -5A -11 ", Text(input.Take()));

    // Paint's own entry: Shift+B.
    foreground.path = L"c:\\apps\\PAINT.exe";
    keys->OnExpressKey(Keys(), 0, KeyState::Press);
    keys->OnExpressKey(Keys(), 0, KeyState::Release);
    EXPECT_EQ("+10 +42 -42 -10 ", Text(input.Take()));
    // Paint's entry has no key 1: no fallback to the device section.
    keys->OnExpressKey(Keys(), 1, KeyState::Press);
    EXPECT_TRUE(input.Take().empty());

    // Ctrl+Shift+Z: the whole sequence at the press, nothing at the release.
    foreground.path = kOther;
    keys->OnExpressKey(Keys(), 1, KeyState::Press);
    EXPECT_EQ("+11 +10 +5A* -5A* -10 -11 ", Text(input.Take()));
    keys->OnExpressKey(Keys(), 1, KeyState::Release);
    EXPECT_TRUE(input.Take().empty());

    // Double click: once at the press, once at the release.
    keys->OnExpressKey(Keys(), 5, KeyState::Press);
    keys->OnExpressKey(Keys(), 5, KeyState::Release);
    EXPECT_EQ("LD LU LD LU LD LU LD LU ", Text(input.Take()));

    // Windows+L.
    keys->OnExpressKey(Keys(), 2, KeyState::Press);
    EXPECT_EQ(1, system.locks);
    EXPECT_TRUE(input.Take().empty());
    keys->OnExpressKey(Keys(), 2, KeyState::Release);

    // Keys without a function, and "EnableHKey" off: nothing.
    keys->OnExpressKey(Keys(), 20, KeyState::Press);
    keys->OnExpressKey(Keys(), 20, KeyState::Release);
    SetDeviceMember("EnableHKey", false);
    keys->OnExpressKey(Keys(), 0, KeyState::Press);
    keys->OnExpressKey(Keys(), 0, KeyState::Release);
    EXPECT_TRUE(input.Take().empty());
    EXPECT_TRUE(system.posted.empty());
}

TEST_F(KeyActionsTest, MultimediaExpressKeyGivesOneMediaKeyPerPressWhenEnabled)
{
    // One press moves the volume one step: the media key goes down and up at the press,
    // and the release sends nothing.
    keys->OnExpressKey(Keys(), 3, KeyState::Press);
    EXPECT_EQ("+B3* -B3* ", Text(input.Take()));
    keys->OnExpressKey(Keys(), 3, KeyState::Release);
    EXPECT_TRUE(input.Take().empty());
    // Even with "EnableHKey" off.
    SetDeviceMember("EnableHKey", false);
    keys->OnExpressKey(Keys(), 3, KeyState::Press);
    EXPECT_EQ("+B3* -B3* ", Text(input.Take()));
    keys->OnExpressKey(Keys(), 3, KeyState::Release);
    input.Take();

    // "EnableMultimedia" off: an ordinary "HKeys" key.
    SetDeviceMember("EnableHKey", true);
    SetDeviceMember("EnableMultimedia", false);
    keys->OnExpressKey(Keys(), 3, KeyState::Press);
    keys->OnExpressKey(Keys(), 3, KeyState::Release);
    EXPECT_EQ("+41 -41 ", Text(input.Take()));
}

TEST_F(KeyActionsTest, PenButtonsFollowStateAndSection)
{
    keys->OnPenButton(Keys(), 1, KeyState::Press);
    EXPECT_EQ("RD ", Text(input.Take()));
    EXPECT_EQ(kHeldMouseRight, heldButtons.load());
    keys->OnPenButton(Keys(), 1, KeyState::Release);
    EXPECT_EQ("RU ", Text(input.Take()));
    EXPECT_EQ(0u, heldButtons.load());

    keys->OnPenButton(Keys(), 2, KeyState::Press);
    keys->OnPenButton(Keys(), 2, KeyState::Release);
    EXPECT_EQ("+11 +5A -5A -11 ", Text(input.Take()));

    // Paint: button 1 mutes (press only); button 2 has no function there.
    foreground.path = kPaint;
    keys->OnPenButton(Keys(), 1, KeyState::Press);
    keys->OnPenButton(Keys(), 1, KeyState::Release);
    keys->OnPenButton(Keys(), 2, KeyState::Press);
    keys->OnPenButton(Keys(), 2, KeyState::Release);
    EXPECT_EQ("+AD* -AD* ", Text(input.Take()));
}

TEST_F(KeyActionsTest, AHeldKeyIsReleasedWithTheFunctionItWasPressedWith)
{
    // Ctrl+Z pressed for one program, released after Paint came to the front (Paint has
    // Shift+B on the key): Ctrl and Z go up, Shift and B are not touched.
    keys->OnExpressKey(Keys(), 0, KeyState::Press);
    foreground.path = kPaint;
    keys->OnExpressKey(Keys(), 0, KeyState::Release);
    EXPECT_EQ("+11 +5A -5A -11 ", Text(input.Take()));

    // Pressed for Paint, which has nothing on button 2; released elsewhere (Ctrl+Z): no
    // stray key-ups.
    keys->OnPenButton(Keys(), 2, KeyState::Press);
    foreground.path = kOther;
    keys->OnPenButton(Keys(), 2, KeyState::Release);
    EXPECT_TRUE(input.Take().empty());

    // A right button held while the settings change is still let go.
    keys->OnPenButton(Keys(), 1, KeyState::Press);
    SetSettings(Json::Value(Json::objectValue));
    keys->OnPenButton(Keys(), 1, KeyState::Release);
    EXPECT_EQ("RD RU ", Text(input.Take()));
    EXPECT_EQ(0u, heldButtons.load());

    // Left button held by an express key, then "EnableHKey" switched off.
    SetSettings(ParseJson(kSettingsText));
    keys->OnExpressKey(Keys(), 4, KeyState::Press);
    SetDeviceMember("EnableHKey", false);
    keys->OnExpressKey(Keys(), 4, KeyState::Release);
    EXPECT_EQ("LD LU ", Text(input.Take()));
    EXPECT_EQ(0u, heldButtons.load());
}

TEST_F(KeyActionsTest, TheDecodersKeyReportsPressAndReleaseThroughTheTablet)
{
    auto feed = [&](const std::vector<uint8_t>& r) { tablet->DispatchReport(r.data(), r.size()); };
    feed(MaskReport(0xE0, 0x1));  // key 0 down
    EXPECT_EQ("+11 +5A ", Text(input.Take()));
    feed(MaskReport(0xE0, 0x2));  // key 1 instead: key 0 is released first
    EXPECT_EQ("-5A -11 +11 +10 +5A* -5A* -10 -11 ", Text(input.Take()));
    feed(MaskReport(0xE0, 0x0));
    EXPECT_TRUE(input.Take().empty());

    // Barrel button 1 while hovering, then the plain hover releases it.
    feed(HoverReport(0x82, 100, 100));
    feed(HoverReport(0x80, 100, 100));
    EXPECT_EQ("RD RU ", Text(input.Take()));

    // Touch keys: 266, then released: 267.
    feed(MaskReport(0xE2, 0x1));
    feed(MaskReport(0xE2, 0x0));
    const std::vector<std::string> posted = system.Take();
    ASSERT_EQ(2u, posted.size());
    EXPECT_EQ(266, JsonInt(ParseJson(posted[0]), "cmd"));
    EXPECT_EQ(267, JsonInt(ParseJson(posted[1]), "cmd"));
}

TEST_F(KeyActionsTest, SoftKeysClick)
{
    keys->OnSoftKey(Keys(), 0);
    EXPECT_EQ("+12 -12 ", Text(input.Take()));
    keys->OnSoftKey(Keys(), 15);
    EXPECT_EQ("+AF* -AF* ", Text(input.Take()));
    keys->OnSoftKey(Keys(), -1);
    keys->OnSoftKey(Keys(), 3);
    EXPECT_TRUE(input.Take().empty());
}

TEST_F(KeyActionsTest, TouchKeysShowNotifyAdvanceOrClick)
{
    const std::string uuid = Quoted(kDevicePath);
    const std::string app = Quoted("C:\\Apps\\Other.exe");
    struct Case {
        uint32_t mask;
        std::string posted;
        const char* keys;
    };
    const Case cases[] = {
        {0x1, R"({"cmd":266,"param":{"HKeyIndex":0,"UUID":)" + uuid + R"(,"appPath":)" + app + "}}", ""},
        {0x2, R"({"cmd":264,"param":{"UUID":)" + uuid + R"(,"appPath":)" + app + "}}", ""},
        {0x4, R"({"cmd":265})", ""},
        {0x4, R"({"cmd":265})", ""},  // every report, also a repeated one
        {0xC, R"({"cmd":265})", ""},  // the lowest set bit counts
        {0x8, R"({"cmd":263,"param":{"UUID":)" + uuid + R"(,"appPath":)" + app + R"(,"groupNum":1,"mkeyNum":0}})", ""},
        {0x10, "", "+11 +43* -43* -11 "},  // a plain key function clicks
        {0x20, "", ""},                    // "ShowFunc" 3: nothing
        {0x40, "", "+44* -44* "},          // show together with a key: only the key
        {0x80, "", ""},                    // no function
        {0x80000000u, "", ""},
    };
    for (const Case& c : cases) {
        keys->OnTouchKeys(Keys(), c.mask, true);
        const std::vector<std::string> posted = system.Take();
        if (c.posted.empty()) {
            EXPECT_TRUE(posted.empty()) << c.mask;
        } else {
            ASSERT_EQ(1u, posted.size()) << c.mask;
            EXPECT_EQ(c.posted, posted[0]) << c.mask;
        }
        EXPECT_EQ(c.keys, Text(input.Take())) << c.mask;
    }

    // Touch keys always come from the device's own section (Paint has none).
    foreground.path = kPaint;
    keys->OnTouchKeys(Keys(), 0x10, true);
    EXPECT_EQ("+11 +43* -43* -11 ", Text(input.Take()));

    // Release: 267 whatever the settings say.
    SetDeviceMember("EnableHKey", false);
    keys->OnTouchKeysReleased(Keys());
    EXPECT_EQ(std::vector<std::string>{R"({"cmd":267,"param":{"UUID":)" + uuid + "}}"}, system.Take());

    // Disabled: "EnableHKey" off, or "EnableHKeyTouch" off.
    keys->OnTouchKeys(Keys(), 0x4, true);
    SetDeviceMember("EnableHKey", true);
    SetDeviceMember("EnableHKeyTouch", false);
    keys->OnTouchKeys(Keys(), 0x4, true);
    keys->OnTouchKeys(Keys(), 0x10, true);
    EXPECT_TRUE(system.Take().empty());
    EXPECT_TRUE(input.Take().empty());
}

TEST_F(KeyActionsTest, GroupAdvanceWrapsIsSavedAndNeedsTheMultiFunctionKey)
{
    // The touch key's group switch ignores the "EnableMKey" rule.
    SetDeviceMember("EnableMKey", false);
    const int expected[] = {1, 2, 0, 1};
    for (int group : expected) {
        keys->OnTouchKeys(Keys(), 0x8, true);
        const std::vector<std::string> posted = system.Take();
        ASSERT_EQ(1u, posted.size());
        EXPECT_EQ(group, JsonInt(JsonMember(ParseJson(posted[0]), "param"), "groupNum", -1));
        const Json::Value saved = SavedSettings();
        EXPECT_EQ(group, JsonInt(saved["NVX_P106"]["MKeys"]["MKey0"], "CurGroupIndex", -1));
    }
    // In Paint's section: its own index, 2 -> 0.
    foreground.path = kPaint;
    keys->OnTouchKeys(Keys(), 0x8, true);
    std::vector<std::string> posted = system.Take();
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(0, JsonInt(JsonMember(ParseJson(posted[0]), "param"), "groupNum", -1));
    EXPECT_EQ(0, config->GetCurGroupIndex(kModel, 0, kPaint));
    EXPECT_EQ(1, config->GetCurGroupIndex(kModel, 0, kOther));

    // A section without "MKeys" -> "MKey0": nothing advances, nothing is posted.
    Json::Value doc = config->GetSettingsDocument();
    doc["NVX_P106"].removeMember("MKeys");
    SetSettings(doc);
    foreground.path = kOther;
    EXPECT_FALSE(keys->Engine().NotifyMuxKeyDown(Keys()));
    keys->OnTouchKeys(Keys(), 0x8, true);
    EXPECT_TRUE(system.Take().empty());
}

TEST_F(KeyActionsTest, AHeldTouchKeyAdvancesTheGroupOncePerTouch)
{
    // The device repeats its report while the key is touched: one touch is one step, and
    // the settings file is written once.
    auto feed = [this](uint32_t mask) {
        const std::vector<uint8_t> report = MaskReport(0xE2, mask);
        tablet->DispatchReport(report.data(), report.size());
    };
    auto advances = [this] {
        int n = 0;
        for (const std::string& posted : system.Take())
            n += JsonInt(ParseJson(posted), "cmd") == 263 ? 1 : 0;
        return n;
    };
    for (int i = 0; i < 4; ++i)
        feed(0x8);
    EXPECT_EQ(1, advances());
    EXPECT_EQ(1, JsonInt(SavedSettings()["NVX_P106"]["MKeys"]["MKey0"], "CurGroupIndex", -1));
    feed(0);  // released
    feed(0x8);
    feed(0x8);
    EXPECT_EQ(1, advances());
    // Another key touched in between ends the touch of the first.
    feed(0x1);
    feed(0x8);
    EXPECT_EQ(1, advances());
    EXPECT_EQ(0, JsonInt(SavedSettings()["NVX_P106"]["MKeys"]["MKey0"], "CurGroupIndex", -1));
}

TEST_F(KeyActionsTest, TheWheelsRunTheNewGroupAtOnceAfterAGroupSwitch)
{
    // Group 0: key0 "1" forward; after the switch, group 1: key0 "3".
    for (int p : {10, 20, 30})
        keys->OnWheel(Keys(), static_cast<uint8_t>(p));
    EXPECT_EQ("+31* -31* ", Text(input.Take()));
    keys->OnTouchKeys(Keys(), 0x8, true);
    system.Take();
    keys->OnWheel(Keys(), 40);
    EXPECT_EQ("+33* -33* ", Text(input.Take()));
}

TEST(WheelHistoryTest, DirectionOfThreePositions)
{
    const struct {
        int a, b, c;
        WheelStep expected;
    } cases[] = {
        {10, 20, 30, WheelStep::Forward}, {30, 20, 10, WheelStep::Backward},  {250, 5, 15, WheelStep::Forward},
        {20, 30, 10, WheelStep::Forward}, {5, 250, 240, WheelStep::Backward}, {10, 10, 20, WheelStep::None},
        {10, 20, 10, WheelStep::None},    {20, 10, 30, WheelStep::Backward},  {30, 10, 20, WheelStep::Forward},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, WheelDirection(c.a, c.b, c.c)) << c.a << "," << c.b << "," << c.c;
}

TEST_F(KeyActionsTest, RingStepsAfterThreePositionsAndRestartsAfterLift)
{
    struct Step {
        uint8_t position;
        const char* keys;
    };
    const Step steps[] = {
        {10, ""},  {20, ""}, {30, "+31* -31* "}, {40, "+31* -31* "}, {35, "+32* -32* "}, {30, "+32* -32* "},
        {30, ""},  {0, ""},  {50, ""},           {40, ""},           {30, "+32* -32* "}, {0, ""},
        {250, ""}, {5, ""},  {15, "+31* -31* "},
    };
    for (const Step& s : steps) {
        keys->OnWheel(Keys(), s.position);
        EXPECT_EQ(s.keys, Text(input.Take())) << int(s.position);
    }

    // The current group of the foreground program's section: Paint is in group 2.
    keys->Wheel().Clear();
    foreground.path = kPaint;
    for (uint8_t p : {10, 20, 30})
        keys->OnWheel(Keys(), p);
    EXPECT_EQ("+45* -45* ", Text(input.Take()));
}

TEST_F(KeyActionsTest, RingsObeyEnableHKeyCapabilitiesAndTheTypeRule)
{
    struct Case {
        const char* name;
        bool enableHKey;
        bool enableMKey;
        int type;
        bool hasCaps;
        bool runs;
    };
    const Case cases[] = {
        {"type 2, on", true, true, 2, true, true},
        {"type 2, EnableMKey off", true, false, 2, true, false},
        {"type 4, EnableMKey on", true, true, 4, true, false},
        {"type 4, EnableMKey off", true, false, 4, true, true},
        {"EnableHKey off", false, true, 2, true, false},
        {"no capabilities", true, true, 2, false, false},
    };
    for (const Case& c : cases) {
        keys->Wheel().Clear();
        Json::Value caps = ParseJson(kCapsText);
        caps["NVX_P106"]["MKeyConfig"]["MKey0"]["MKeyType"] = c.type;
        config->SetCapabilitiesDocument(c.hasCaps ? caps : Json::Value(Json::objectValue));
        SetDeviceMember("EnableHKey", c.enableHKey);
        SetDeviceMember("EnableMKey", c.enableMKey);
        for (uint8_t p : {10, 20, 30})
            keys->OnWheel(Keys(), p);
        keys->OnWheel2(Keys(), 1);
        EXPECT_EQ(c.runs ? "+31* -31* +32* -32* " : "", Text(input.Take())) << c.name;
        // Without "EnableHKey" or capabilities the history is not even touched.
        EXPECT_EQ((c.enableHKey && c.hasCaps) ? 3u : 0u, keys->Wheel().Size()) << c.name;
    }
}

TEST_F(KeyActionsTest, SecondWheelStepsAtOnceByItsValue)
{
    const struct {
        uint8_t value;
        const char* keys;
    } cases[] = {{1, "+32* -32* "}, {0, "+31* -31* "}, {2, "+31* -31* "}, {255, "+31* -31* "}, {1, "+32* -32* "}};
    for (const auto& c : cases) {
        keys->OnWheel2(Keys(), c.value);
        EXPECT_EQ(c.keys, Text(input.Take())) << int(c.value);
    }
    // Group 2 scrolls the mouse wheel by 80.
    Json::Value doc = config->GetSettingsDocument();
    doc["NVX_P106"]["MKeys"]["MKey0"]["CurGroupIndex"] = 2;
    SetSettings(doc);
    keys->OnWheel2(Keys(), 0);
    keys->OnWheel2(Keys(), 1);
    EXPECT_EQ("W80 W-80 ", Text(input.Take()));
}
