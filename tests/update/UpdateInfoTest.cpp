// The update description and the version rules, as tables.
#include "settings/core/PackageRules.h"
#include "settings/core/UpdateInfo.h"

#include "UpdateTestUtil.h"
#include "common/Util.h"
#include "support/OutOfRangeNumbers.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(UpdateVersionTest, ComparisonTable)
{
    struct Case {
        const wchar_t* current;
        const wchar_t* version;
        const wchar_t* lowest;
        UpdateType expected;
    } cases[] = {
        {L"1.2.3.4", L"1.2.3.5", L"1.0.0.0", UpdateType::Newer},
        {L"1.2.3.4", L"2.0.0.0", L"1.3.0.0", UpdateType::BelowLowest},
        {L"1.2.3.4", L"1.2.3.4", L"9.0.0.0", UpdateType::None},    // equal: nothing, whatever the lowest says
        {L"1.2.3.4", L"1.2.3.3", L"1.0.0.0", UpdateType::None},    // older published version
        {L"1.9.9.9", L"1.10.0.0", L"1.0.0.0", UpdateType::Newer},  // numbers, not text
        {L"2.1", L"2.1.0.0", L"", UpdateType::None},               // missing parts are 0
        {L"2.1", L"2.1.0.1", L"2.1.0.1", UpdateType::BelowLowest},
        {L"", L"9.9.9.9", L"9.9.9.9", UpdateType::None},  // no running version
        {L"1.0.0.0", L"garbage", L"", UpdateType::None},
        {L"1.0.0.0", L"1.x.5.5", L"", UpdateType::None},          // stops at the first bad part: 1.0.0.0
        {L"1.0.0.0", L"1.0.0.1", L"1.0.0.0", UpdateType::Newer},  // lowest equal to current: not below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current << " version " << c.version);
        EXPECT_EQ(c.expected, CompareUpdateVersions(c.current, c.version, c.lowest));
    }
}

// Laid out to differ from the plain description in the test helper: a comment stands before the
// root, the describe list comes before the header, characters are escaped by name, in decimal
// (&#65; is A) and in hexadecimal (&#x42; is B), and UpdateType is padded with blanks.
const wchar_t kFullDescription[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    L"<!-- published by the build -->\n"
    L"<UpdateInfo>\n"
    L"  <UpdateDescribeList>\n"
    L"    <Describe Value=\"Pen &amp; touch fixes\"/>\n"
    L"    <Describe Value=\"&#65;&#x42; keys\"/>\n"
    L"  </UpdateDescribeList>\n"
    L"  <Header Version=\"2.0.1.0\" LowestVersion=\"1.0.0.0\" UpdateType=\" 1 \"/>\n"
    L"  <SetupPackURL URL=\"https://dl.example.com/pkg/NorvexSetup.exe?a=1&amp;b=2\" Size=\"12345678\"/>\n"
    L"  <EndHandle><Operate Cmd=\"run\" Param1=\"a\" Param2=\"b\" Param3=\"c\"/></EndHandle>\n"
    L"</UpdateInfo>\n";

TEST(UpdateDescriptionTest, EveryElementIsReadWhereverItStands)
{
    UpdateInfoRecord r;
    ASSERT_TRUE(ParseUpdateInfo(kFullDescription, r));
    EXPECT_EQ(L"2.0.1.0", r.version);
    EXPECT_EQ(L"1.0.0.0", r.lowestVersion);
    // The blanks around the attribute's " 1 " are trimmed.
    EXPECT_EQ(L"1", r.updateType);
    EXPECT_EQ(L"https://dl.example.com/pkg/NorvexSetup.exe?a=1&b=2", r.url);
    EXPECT_EQ(12345678, r.size);
    EXPECT_EQ((std::vector<std::wstring>{L"Pen & touch fixes", L"AB keys"}), r.describeLines);
    // ASSERT, because indexing an empty vector below would be undefined.
    ASSERT_EQ(1u, r.endOperations.size());
    EXPECT_EQ(L"run", r.endOperations[0].cmd);
    EXPECT_EQ(L"c", r.endOperations[0].param3);
}

// Header, SetupPackURL and UpdateDescribeList must each be present, while EndHandle, describe
// lines and LowestVersion may be absent. The root's name does not matter, as `u` is accepted. Each
// "no ..." row that fails lacks just one required element, and the unclosed row has all three, so
// each isolates its own rule.
TEST(UpdateDescriptionTest, RequiredElementsAndASingleRoot)
{
    struct Case {
        const char* what;
        const wchar_t* text;
        bool ok;
    } cases[] = {
        {"no EndHandle, no lines",
         L"<u><Header Version=\"1\"/><SetupPackURL URL=\"https://x/a.exe\"/><UpdateDescribeList/></u>", true},
        {"no Header", L"<u><SetupPackURL URL=\"https://x/a.exe\"/><UpdateDescribeList/></u>", false},
        {"no SetupPackURL", L"<u><Header Version=\"1\"/><UpdateDescribeList/></u>", false},
        {"no UpdateDescribeList", L"<u><Header Version=\"1\"/><SetupPackURL URL=\"https://x/a.exe\"/></u>", false},
        {"two top-level elements",
         L"<u><Header/><SetupPackURL/><UpdateDescribeList/></u><u><Header/><SetupPackURL/><UpdateDescribeList/></u>",
         false},
        {"not closed", L"<u><Header/><SetupPackURL/><UpdateDescribeList/>", false},
        {"not XML at all", L"Service Unavailable", false},
        {"empty", L"", false},
    };
    for (const Case& c : cases) {
        UpdateInfoRecord r;
        EXPECT_EQ(c.ok, ParseUpdateInfo(c.text, r)) << c.what;
    }
}

// 0 stands for an unknown size. The text must be digits throughout, apart from blanks around it:
// "12 MB" gives 0 and not 12, and "1e3" gives neither 1 nor 1000. INT64_MAX is still accepted.
TEST(UpdateDescriptionTest, PackageSizeIsAPlainDecimalNumberOrUnknown)
{
    struct Case {
        const wchar_t* text;
        int64_t size;
    } cases[] = {
        {L"1000", 1000},
        {L" 12345678 ", 12345678},
        {L"9223372036854775807", INT64_MAX},
        {L"", 0},
        {L"-5", 0},
        {L"+5", 0},
        {L"1e3", 0},
        {L"12.5", 0},
        {L"12 MB", 0},
        {L"0x10", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.size, ParsePackageSize(c.text)) << WideToUtf8(c.text);

    // Numbers beyond the range, inside a whole description.
    for (const OutOfRangeNumber& n : OutOfRangeNumbers()) {
        SCOPED_TRACE(n.what);
        const std::wstring text =
            Utf8ToWide(update_test::Description("2.0.0.0", "1.0.0.0", "https://dl.example.com/a.exe", n.literal));
        UpdateInfoRecord r;
        // An unusable size does not reject the description; the rest is read and only the size
        // becomes 0.
        ASSERT_TRUE(ParseUpdateInfo(text, r));
        // Only the two that a signed 64-bit size holds are sizes.
        const std::map<std::string, int64_t> sizes = {{"2^31", 2147483648LL}, {"2^32", 4294967296LL}};
        const auto size = sizes.find(n.what);
        EXPECT_EQ(size == sizes.end() ? 0 : size->second, r.size);
    }
}

// A positive announced size is the limit itself until it passes kMaxPackageBytes: 1000 gives 1000,
// and one byte above the ceiling gives the ceiling. Zero and negative sizes also give the ceiling,
// since a limit of 0 taken literally would let no package through.
TEST(UpdateDescriptionTest, PackageSizeLimitFollowsTheAnnouncedSizeUpToTheCeiling)
{
    struct Case {
        int64_t announced;
        uint64_t limit;
    } cases[] = {
        {1000, 1000},
        {1, 1},
        {static_cast<int64_t>(kMaxPackageBytes), kMaxPackageBytes},
        {static_cast<int64_t>(kMaxPackageBytes) + 1, kMaxPackageBytes},
        {INT64_MAX, kMaxPackageBytes},
        {0, kMaxPackageBytes},
        {-1, kMaxPackageBytes},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.limit, PackageSizeLimit(c.announced)) << c.announced;
}

}  // namespace
