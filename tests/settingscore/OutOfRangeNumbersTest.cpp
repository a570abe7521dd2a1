// Numbers beyond the integer types in the documents the settings program and the driver
// receive or keep: the driver's messages, the settings commands, "Setting.json", the
// key settings file and the driver's command line. Each reader takes such a number as a
// member of the wrong type, never as an exception; the fraction readers take a number
// beyond the float range so.
#include "CoreTestSupport.h"

#include "settings/core/AppSettings.h"
#include "settings/core/DriverProtocol.h"
#include "settings/core/KeySettings.h"

#include "driver/MainFrame.h"
#include "driver/SettingsChannel.h"

#include "common/CommandLineJson.h"
#include "common/JsonRead.h"
#include "common/Util.h"
#include "support/OutOfRangeNumbers.h"

namespace {

class OutOfRangeNumbersTest : public SettingsCoreTest {
protected:
    void TearDown() override
    {
        AppSettingsDocument() = Json::Value();
        SettingsCoreTest::TearDown();
    }
};

}  // namespace

TEST_F(OutOfRangeNumbersTest, DriverMessagesTakeThemAsWrongTypes)
{
    for (const OutOfRangeNumber& n : OutOfRangeNumbers()) {
        SCOPED_TRACE(n.what);
        // As the command number the message is none of the driver's.
        const std::string asCommand = WithNumber("{\"cmd\":NUMBER,\"param\":{}}", n.literal);
        DriverMessage message;
        EXPECT_NO_THROW(EXPECT_FALSE(ParseDriverMessageText(asCommand.data(), asCommand.size(), message)));

        // As a member: read as absent.
        const std::string asMember =
            WithNumber("{\"cmd\":262,\"param\":{\"UUID\":\"\\\\\\\\?\\\\hid#a\",\"batteryVal\":NUMBER}}", n.literal);
        ASSERT_TRUE(ParseDriverMessageText(asMember.data(), asMember.size(), message));
        EXPECT_NO_THROW({
            EXPECT_EQ(0, MessageInt(message.param, "batteryVal"));
            EXPECT_FALSE(MessageBool(message.param, "batteryVal"));
        });
    }
}

TEST_F(OutOfRangeNumbersTest, SettingsCommandsTakeThemAsWrongTypes)
{
    for (const OutOfRangeNumber& n : OutOfRangeNumbers()) {
        SCOPED_TRACE(n.what);
        const std::string text =
            WithNumber(WithNumber("{\"cmd\":NUMBER,\"param\":{\"hwnd\":NUMBER}}", n.literal), n.literal);
        int cmd = -1;
        Json::Value param;
        EXPECT_NO_THROW(EXPECT_TRUE(ParseSettingsCommandText(text.data(), text.size(), cmd, param)));
        EXPECT_EQ(0, cmd);  // no command
        EXPECT_NO_THROW(EXPECT_EQ(nullptr, SettingsCommandWindow(param)));
    }
}

TEST_F(OutOfRangeNumbersTest, StoredSettingsTakeThemAsWrongTypes)
{
    for (const OutOfRangeNumber& n : OutOfRangeNumbers()) {
        SCOPED_TRACE(n.what);
        ASSERT_TRUE(WriteWholeFile(GetAppSettingsPath(),
                                   WithNumber(WithNumber("{\"HotKey\":{\"Ctrl\":true,\"Alt\":true,\"Key\":NUMBER},"
                                                         "\"Skin\":NUMBER}",
                                                         n.literal),
                                              n.literal)));
        ASSERT_TRUE(LoadAppSettings());
        ShowHotKey hotKey;
        EXPECT_NO_THROW({
            EXPECT_FALSE(GetShowHotKey(hotKey));  // no key at all, not key 0
            EXPECT_EQ(0, GetSkin());
        });
    }
}

TEST_F(OutOfRangeNumbersTest, StoredKeySettingsTakeThemAsWrongTypes)
{
    for (const OutOfRangeNumber& n : OutOfRangeNumbers()) {
        SCOPED_TRACE(n.what);
        // Every number of the screen mapping is this one.
        std::string section = "{";
        for (const char* key : {"ScreenNum", "RotateAngle", "ScreenMapAreaLeft", "ScreenMapAreaTop",
                                "ScreenMapAreaRight", "ScreenMapAreaBottom", "Left", "Top", "Right", "Bottom"})
            section += std::string(section.size() > 1 ? "," : "") + "\"" + key + "\":" + n.literal;
        ASSERT_TRUE(WriteWholeFile(GetKeySettingsPath(), "{\"NVX_P106\":" + section + "}}" + std::string(1, '\0')));
        ASSERT_TRUE(LoadKeySettings());
        ScreenMapping mapping;
        mapping.screenNum = mapping.rotateAngle = 7;
        EXPECT_NO_THROW(ASSERT_TRUE(GetScreenMapping("NVX_P106", mapping)));
        EXPECT_EQ(0, mapping.screenNum);
        EXPECT_EQ(0, mapping.rotateAngle);
        // A fraction beyond the float range is the default edge; any other number is itself.
        const float number = n.beyondFloat ? 0.0f : static_cast<float>(std::stod(n.literal));
        const MappingArea expected{n.beyondFloat ? 0.0f : number, n.beyondFloat ? 1.0f : number,
                                   n.beyondFloat ? 0.0f : number, n.beyondFloat ? 1.0f : number};
        for (const MappingArea& area : {mapping.screenArea, mapping.tabletArea}) {
            EXPECT_EQ(expected.left, area.left);
            EXPECT_EQ(expected.right, area.right);
            EXPECT_EQ(expected.top, area.top);
            EXPECT_EQ(expected.bottom, area.bottom);
        }
    }
}

TEST_F(OutOfRangeNumbersTest, TheDriversCommandLineTakesThemAsNoWindow)
{
    for (const OutOfRangeNumber& n : OutOfRangeNumbers()) {
        SCOPED_TRACE(n.what);
        const std::string text =
            WithNumber("{\n   \"CfgWnd\" : NUMBER,\n   \"DataPath\" : \"C:\\\\data\"\n}", n.literal);
        Json::Value doc;
        ASSERT_TRUE(ParseCommandLineJsonText(L"PenCore.exe " + EncodeCommandLineJson(text), doc));
        // The driver's own read: only a number a handle of this build holds names a window.
        const std::string what = n.what;
        const bool fits = sizeof(HWND) == 8 && (what == "2^31" || what == "2^32");
        HWND window = nullptr;
        EXPECT_NO_THROW(window = CfgWndFromCommandLine(doc));
        EXPECT_EQ(fits ? reinterpret_cast<HWND>(static_cast<intptr_t>(std::stoll(n.literal))) : nullptr, window);
    }
    // A window the settings program names is read as that window; without one there is none.
    Json::Value doc;
    doc["CfgWnd"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(HWND_MESSAGE));
    EXPECT_EQ(HWND_MESSAGE, CfgWndFromCommandLine(doc));
    doc["CfgWnd"] = "1234";
    EXPECT_EQ(nullptr, CfgWndFromCommandLine(doc));
    EXPECT_EQ(nullptr, CfgWndFromCommandLine(Json::Value()));
}
