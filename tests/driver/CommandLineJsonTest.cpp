// Command-line JSON: the reader against the settings program's writer, in-process.
#include "common/CommandLineJson.h"
#include "common/Util.h"
#include "driver/ProcessQueries.h"

#include <gtest/gtest.h>

namespace {

Json::Value SettingsStartup()
{
    Json::Value json;
    json["CfgWnd"] = static_cast<Json::Int64>(0x1234567890LL);
    json["DataPath"] = WideToUtf8(L"C:\\Users\\张伟\\AppData\\Roaming\\Norvex Tablet\\");
    json["BrandName"] = "Norvex";
    return json;
}

// Equal JSON documents (a large integer may come back as unsigned).
std::string Text(const Json::Value& json)
{
    return Json::FastWriter().write(json);
}

std::wstring Line(const Json::Value& json, const std::wstring& before = L"\"C:\\Program Files\\Norvex\\PenCore.exe\" ")
{
    return before + EncodeCommandLineJson(Json::StyledWriter().write(json));
}

}  // namespace

TEST(CommandLineJson, RoundTripKeepsBackslashesNonAsciiAnd64BitHandle)
{
    const Json::Value json = SettingsStartup();
    Json::Value value;
    ASSERT_TRUE(ParseCommandLineJsonText(Line(json) + L" trailing words", value));
    EXPECT_EQ(Text(json), Text(value));
    EXPECT_EQ(0x1234567890LL, value["CfgWnd"].asInt64());
    EXPECT_EQ(L"C:\\Users\\张伟\\AppData\\Roaming\\Norvex Tablet\\", Utf8ToWide(value["DataPath"].asString()));
}

TEST(CommandLineJson, MissingMarkersLeaveTheValueAsItWas)
{
    const std::wstring encoded = EncodeCommandLineJson(Json::StyledWriter().write(SettingsStartup()));
    const std::wstring body = encoded.substr(5, encoded.size() - 5 - 7);  // without both markers
    struct Case {
        const char* name;
        std::wstring line;
    } cases[] = {
        {"no command line", L""},
        {"program path only", L"\"C:\\PenCore.exe\""},
        {"no Json=", L"PenCore.exe " + body + L"JsonEnd"},
        {"no JsonEnd", L"PenCore.exe Json=" + body},
    };
    for (const Case& c : cases) {
        Json::Value value;
        EXPECT_FALSE(ParseCommandLineJsonText(c.line, value)) << c.name;
        EXPECT_TRUE(value.isNull()) << c.name;
    }
    // JsonEnd before Json=: nothing between them, which is no JSON.
    Json::Value value;
    EXPECT_FALSE(ParseCommandLineJsonText(L"JsonEnd Json={}", value));
}

TEST(CommandLineJson, SecondParseOfTheSameLineGivesTheSameObjectNotAMerge)
{
    Json::Value value;
    value["Stale"] = 1;  // left from an earlier parse
    const std::wstring line = Line(SettingsStartup());
    ASSERT_TRUE(ParseCommandLineJsonText(line, value));
    ASSERT_TRUE(ParseCommandLineJsonText(line, value));
    EXPECT_EQ(Text(SettingsStartup()), Text(value));
    EXPECT_FALSE(value.isMember("Stale"));
}

TEST(CommandLineJson, BackslashAtInAValueCannotBeCarried)
{
    // The JSON form of \@ is \\@, whose \@ the reader turns into a quote.
    Json::Value json;
    json["DataPath"] = "C:\\@data";
    Json::Value value;
    EXPECT_FALSE(ParseCommandLineJsonText(Line(json), value) && Text(value) == Text(json));
}

TEST(CommandLineJson, ParsesTheProcessOwnCommandLineIntoTheProcessWideValue)
{
    // The test program's own command line has no JSON: the value stays as it is.
    Json::Value before = g_CommandLineJson;
    EXPECT_FALSE(ParseCommandLineJson());
    EXPECT_EQ(before, g_CommandLineJson);
}

TEST(RestartAsAdmin, PassesOnEverythingAfterTheProgramName)
{
    const std::wstring json = Line(SettingsStartup(), L"");
    struct Case {
        std::wstring line;
        std::wstring arguments;
    } cases[] = {
        {L"\"C:\\Program Files\\Norvex\\PenCore.exe\" " + json, json},
        {L"\"C:\\Program Files\\Norvex\\PenCore.exe\"   " + json, json},
        {L"C:\\Norvex\\PenCore.exe " + json, json},
        {L"C:\\Norvex\\PenCore.exe\t-x y", L"-x y"},
        {L"\"C:\\Program Files\\Norvex\\PenCore.exe\"", L""},
        {L"PenCore.exe", L""},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.arguments, GetCommandLineArguments(c.line)) << WideToUtf8(c.line);
}

TEST(RestartAsAdmin, WithAdministratorRightsNothingHappens)
{
    // Wine's user is always an administrator: the call returns, the instance lock is
    // not handed over and this process goes on.
    if (!IsUserAdmin())
        GTEST_SKIP() << "needs administrator rights";
    bool prepared = false;
    RestartAsAdmin([&] { prepared = true; });
    EXPECT_FALSE(prepared);
}

TEST(ProcessQueries, ServiceRunningOnlyForARunningService)
{
    struct Case {
        const wchar_t* name;
        bool running;
    } cases[] = {
        {L"PlugPlay", true},                   // the system's device service always runs
        {L"NorvexNoSuchService_4711", false},  // no such service: false, not an error
        {L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.running, IsServiceRunning(c.name)) << WideToUtf8(c.name);
}
