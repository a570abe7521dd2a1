// Numbers beyond the integer types in the documents the settings program and the driver
// receive or keep: the driver's messages, the settings commands, "Setting.json" and the
// driver's command line. Each reader takes such a number as a member of the wrong type,
// never as an exception.
#include "CoreTestSupport.h"

#include "settings/core/AppSettings.h"
#include "settings/core/DriverProtocol.h"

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

TEST_F(OutOfRangeNumbersTest, TheDriversCommandLineTakesThemAsNoWindow)
{
    for (const OutOfRangeNumber& n : OutOfRangeNumbers()) {
        SCOPED_TRACE(n.what);
        const std::string text =
            WithNumber("{\n   \"CfgWnd\" : NUMBER,\n   \"DataPath\" : \"C:\\\\data\"\n}", n.literal);
        Json::Value doc;
        ASSERT_TRUE(ParseCommandLineJsonText(L"PenCore.exe " + EncodeCommandLineJson(text), doc));
        // Read as the driver's watchdog reads it: a 64-bit number, or no window.
        const std::optional<int64_t> window = JsonToInt64(JsonMember(doc, "CfgWnd"));
        const bool fits = std::string(n.what) == "2^31" || std::string(n.what) == "2^32";
        EXPECT_EQ(fits, window.has_value());
        EXPECT_EQ(fits ? std::stoll(n.literal) : 0, JsonInt64(doc, "CfgWnd", 0));
    }
}
