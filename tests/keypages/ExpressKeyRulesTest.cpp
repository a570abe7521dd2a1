// The window-free rules of the express-key page: switches, key buttons, device-feature
// commands and the place of the key pop-up.
#include "settings/pages/ExpressKeyRules.h"

#include <gtest/gtest.h>

namespace {

DeviceKeySettings Settings(uint32_t flags, uint32_t mkey0Type = 0)
{
    DeviceKeySettings s;
    s.enableFlags = flags;
    if (mkey0Type) {
        MKeyConfig m;
        m.keyType = mkey0Type;
        s.multiKeys["MKey0"] = m;
    }
    return s;
}

DeviceRecord MultimediaDevice()
{
    DeviceRecord d;
    d.capabilityFlags = DevCapMultimedia;
    Json::Reader().parse(R"({"KeyCount":3,"Key0":{"KeyCode":2,"FuncType":1},"Key2":{"KeyCode":5,"FuncType":4}})",
                         d.multimedia);
    return d;
}

const uint32_t H = KeyEnableHKey, S = KeyEnableSKey, M = KeyEnableMKey, MM = KeyEnableMultimedia,
               T = KeyEnableTouchMonitor;

}  // namespace

TEST(ExpressKeyRules, SwitchVisibilityFollowsTheDevice)
{
    TabletLayout noMKeys, withMKey;
    withMKey.multiKeys.push_back({L"MKey0", {0, 0, 10, 10}});

    DeviceRecord plain;
    DeviceRecord full;
    full.hardKeyCount = 8;
    full.softKeyCount = 16;
    full.capabilityFlags = DevCapMultimedia | DevCapTouchMonitor;

    struct Case {
        ExpressKeySwitch id;
        bool plainVisible;
        bool fullVisible;
    };
    for (const Case c :
         {Case{ExpressKeySwitch::HardShortcutKey, false, true}, Case{ExpressKeySwitch::HKeyTouch, false, false},
          Case{ExpressKeySwitch::SoftShortcutKey, false, true}, Case{ExpressKeySwitch::Multimedia, false, true},
          Case{ExpressKeySwitch::UsingTouchMonitor, false, true}}) {
        EXPECT_EQ(c.plainVisible, IsExpressKeySwitchVisible(c.id, plain, noMKeys)) << static_cast<int>(c.id);
        EXPECT_EQ(c.fullVisible, IsExpressKeySwitchVisible(c.id, full, withMKey)) << static_cast<int>(c.id);
    }
    // The complex-key switch follows the layout's multi-function keys, not the record.
    EXPECT_FALSE(IsExpressKeySwitchVisible(ExpressKeySwitch::UsingComplexKey, full, noMKeys));
    EXPECT_TRUE(IsExpressKeySwitchVisible(ExpressKeySwitch::UsingComplexKey, plain, withMKey));

    DeviceRecord dial;
    dial.multiKeyTypes[0] = 4;
    DeviceRecord strip;
    strip.multiKeyTypes[0] = 1;
    EXPECT_EQ(L"启用轮盘", ComplexKeySwitchText(dial));
    EXPECT_EQ(L"启用触摸", ComplexKeySwitchText(strip));
}

TEST(ExpressKeyRules, ComplexAndTouchHintSwitchesNeedTheHardKeys)
{
    for (uint32_t flags : {0u, H}) {
        const bool hard = flags != 0;
        EXPECT_EQ(hard, IsExpressKeySwitchEnabled(ExpressKeySwitch::UsingComplexKey, flags));
        EXPECT_EQ(hard, IsExpressKeySwitchEnabled(ExpressKeySwitch::HKeyTouch, flags));
        for (ExpressKeySwitch other : {ExpressKeySwitch::HardShortcutKey, ExpressKeySwitch::SoftShortcutKey,
                                       ExpressKeySwitch::Multimedia, ExpressKeySwitch::UsingTouchMonitor})
            EXPECT_TRUE(IsExpressKeySwitchEnabled(other, flags));
    }
}

TEST(ExpressKeyRules, DeviceFeatureCommandsComeInFixedOrder)
{
    struct Case {
        uint32_t flags;
        uint32_t mkey0Type;
        std::vector<int> refresh;
    };
    const Case cases[] = {
        {0, 0, {24, 29}},         {MM | T, 0, {25, 28}},     {H | M, 2, {24, 29}},  // a wheel: no dial command
        {H | M, 4, {26, 24, 29}},                             // dial with hard and multi-function keys on
        {H, 4, {27, 24, 29}},     {M | MM, 4, {27, 25, 29}},  // multi-function keys without hard keys
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.refresh, DeviceFeatureCommands(Settings(c.flags, c.mkey0Type)))
            << std::hex << c.flags << " type " << c.mkey0Type;
}

TEST(ExpressKeyRules, EachSwitchSendsItsOwnCommand)
{
    using X = ExpressKeySwitch;
    struct Case {
        X id;
        uint32_t flags;
        uint32_t type;
        std::vector<int> sent;
    };
    const Case cases[] = {
        {X::UsingComplexKey, H | M, 4, {26}},  // "启用轮盘" on with hard keys on
        {X::HardShortcutKey, M, 4, {27}},      // hard keys off on a dial
        {X::HardShortcutKey, H | M, 1, {}},    // not a dial
        {X::Multimedia, MM, 0, {25}},         {X::Multimedia, 0, 0, {24}},
        {X::UsingTouchMonitor, T, 0, {28}},   {X::UsingTouchMonitor, 0, 4, {29}},
        {X::SoftShortcutKey, S, 4, {}},       {X::HKeyTouch, H | KeyEnableHKeyTouch, 4, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sent, SwitchChangeCommands(c.id, Settings(c.flags, c.type))) << static_cast<int>(c.id);
}

TEST(ExpressKeyRules, KeyButtonsFollowTheirSwitches)
{
    const DeviceRecord device = MultimediaDevice();
    DeviceKeySettings dial = Settings(0, 4);
    MKeyConfig wheel;
    wheel.keyType = 2;
    dial.multiKeys["MKey1"] = wheel;

    struct Case {
        KeyButtonKind kind;
        const wchar_t* name;
        uint32_t flags;
        bool enabled;
    };
    const Case cases[] = {
        {KeyButtonKind::Soft, L"SKey3", S, true},
        {KeyButtonKind::Soft, L"SKey3", H, false},
        {KeyButtonKind::Hard, L"HKey2", H, true},
        {KeyButtonKind::Hard, L"HKey2", H | MM, false},  // the device's multimedia key 2
        {KeyButtonKind::Hard, L"HKey5", H | MM, false},  // "Key2" is found past the missing "Key1"
        {KeyButtonKind::Hard, L"HKey3", H | MM, true},
        {KeyButtonKind::Hard, L"HKey3", MM, false},
        {KeyButtonKind::Hard, L"HKey2", 0, false},
        {KeyButtonKind::Multi, L"MKey0", H, true},  // the dial: hard keys on, "启用轮盘" off
        {KeyButtonKind::Multi, L"MKey0", H | M, false},
        {KeyButtonKind::Multi, L"MKey0", M, false},
        {KeyButtonKind::Multi, L"MKey1", H | M, true},  // a wheel needs both
        {KeyButtonKind::Multi, L"MKey1", H, false},
        {KeyButtonKind::Multi, L"MKey7", H | M, true},  // unknown key: not a dial
    };
    for (const Case& c : cases) {
        dial.enableFlags = c.flags;
        EXPECT_EQ(c.enabled, IsKeyButtonEnabled(c.kind, c.name, dial, device))
            << testing::PrintToString(std::wstring(c.name)) << " flags " << std::hex << c.flags;
    }
}

TEST(ExpressKeyRules, KeysThatDoNothingOrSwitchGroupsGetNoButton)
{
    KeyAction a;
    for (uint32_t flags : {0u, 0x01u, 0x20u, 0x80000001u, 0x40000002u})
        EXPECT_TRUE((a.flags = flags, HardKeyGetsButton(a))) << std::hex << flags;
    for (uint32_t flags : {0x80000000u, 0x40000000u})
        EXPECT_FALSE((a.flags = flags, HardKeyGetsButton(a))) << std::hex << flags;

    EXPECT_EQ(12, LayoutKeyNumber(L"HKey12"));
    EXPECT_EQ(0, LayoutKeyNumber(L"MKey0"));
    EXPECT_EQ(-1, LayoutKeyNumber(L"HKey"));
    EXPECT_EQ(-1, LayoutKeyNumber(L"HKey1x"));
    EXPECT_EQ(-1, LayoutKeyNumber(L"HKey99999999999"));
}

TEST(ExpressKeyRules, PopupGoesRightOfTheKeyUnlessItPassesTheRowEnd)
{
    const SIZE popup{100, 28};
    struct Case {
        const char* what;
        RECT key;
        int rowWidth;
        KeyPopupRule rule;
        POINT at;
    };
    const Case cases[] = {
        {"room on the right", {100, 40, 140, 80}, 400, kExpressKeyPopupRule, {155, 46}},
        {"exactly fits with the 5-pixel margin", {100, 40, 140, 80}, 260, kExpressKeyPopupRule, {155, 46}},
        {"one pixel short: left of the key", {100, 40, 140, 80}, 259, kExpressKeyPopupRule, {-10, 46}},
        {"keypad: fits up to the row's end", {100, 40, 140, 80}, 255, kKeypadPopupRule, {155, 46}},
        {"keypad: passes the end", {100, 40, 140, 80}, 254, kKeypadPopupRule, {-15, 46}},
        {"key lower than the pop-up", {10, 0, 20, 10}, 400, kExpressKeyPopupRule, {35, -9}},
    };
    for (const Case& c : cases) {
        const POINT at = PlaceKeyPopup(c.key, c.rowWidth, popup, c.rule);
        EXPECT_EQ(c.at.x, at.x) << c.what;
        EXPECT_EQ(c.at.y, at.y) << c.what;
    }
}
