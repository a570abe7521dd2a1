// Key layouts from the fixture archive's "TabletLayout.dt": splitting the soft-key strip,
// key lists with gaps, model-key case rules, status pictures and key views.
#include "common/KeyLayout.h"

#include "common/DataArchive.h"
#include "common/JsonRead.h"
#include "ConfigTestUtil.h"

#include <gtest/gtest.h>

namespace {

RECT Rect(LONG l, LONG t, LONG r, LONG b)
{
    return RECT{l, t, r, b};
}

void ExpectRect(const RECT& expected, const RECT& actual)
{
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.top, actual.top);
    EXPECT_EQ(expected.right, actual.right);
    EXPECT_EQ(expected.bottom, actual.bottom);
}

// Pieces are contiguous, the first (span mod 16) one unit longer, the last ends at the end.
void ExpectSplit(const std::vector<RECT>& pieces, const RECT& strip, bool vertical)
{
    ASSERT_EQ(16u, pieces.size());
    const LONG start = vertical ? strip.top : strip.left;
    const LONG end = vertical ? strip.bottom : strip.right;
    const LONG span = end - start;
    LONG at = start;
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const RECT& p = pieces[i];
        const LONG from = vertical ? p.top : p.left;
        const LONG to = vertical ? p.bottom : p.right;
        EXPECT_EQ(at, from);
        EXPECT_EQ(span / 16 + (i < span % 16 ? 1 : 0), to - from);
        // the other axis is the strip's
        EXPECT_EQ(vertical ? strip.left : strip.top, vertical ? p.left : p.top);
        EXPECT_EQ(vertical ? strip.right : strip.bottom, vertical ? p.right : p.bottom);
        at = to;
    }
    EXPECT_EQ(end, at);
}

class KeyLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetTabletLayoutDocument(Json::Value());
        ASSERT_TRUE(LoadTabletLayout(FixtureArchive(L"data.rs")));
        dir_ = GetModuleDir() + L"\\res\\DevImg\\";
    }
    void TearDown() override { SetTabletLayoutDocument(Json::Value()); }
    std::wstring dir_;
};

}  // namespace

TEST(SoftKeyStrip, SplitsTheExampleStripIntoFourOf35AndTwelveOf34)
{
    const RECT strip = Rect(118, 36, 666, 70);
    std::vector<RECT> pieces = SplitRectHorizontally(strip);
    ASSERT_EQ(16u, pieces.size());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i < 4 ? 35 : 34, pieces[i].right - pieces[i].left) << i;
    ExpectRect(Rect(118, 36, 153, 70), pieces[0]);
    ExpectRect(Rect(223, 36, 258, 70), pieces[3]);
    ExpectRect(Rect(258, 36, 292, 70), pieces[4]);
    ExpectRect(Rect(632, 36, 666, 70), pieces[15]);
    ExpectSplit(pieces, strip, false);
}

TEST(SoftKeyStrip, SplitsAlongEitherAxisForAnySpan)
{
    const RECT strips[] = {Rect(10, 100, 40, 423), Rect(0, 0, 16, 16),      Rect(5, 5, 20, 9),
                           Rect(7, 3, 7, 3),       Rect(-40, -20, 200, 31), Rect(0, 0, 1, 1000)};
    for (const RECT& s : strips) {
        SCOPED_TRACE(testing::Message() << s.left << "," << s.top << "," << s.right << "," << s.bottom);
        ExpectSplit(SplitRectHorizontally(s), s, false);
        ExpectSplit(SplitRectVertically(s), s, true);
    }
    // 323 = 16 x 20 + 3: three pieces of 21 then thirteen of 20.
    std::vector<RECT> v = SplitRectVertically(Rect(10, 100, 40, 423));
    ExpectRect(Rect(10, 100, 40, 121), v[0]);
    ExpectRect(Rect(10, 142, 40, 163), v[2]);
    ExpectRect(Rect(10, 163, 40, 183), v[3]);
    ExpectRect(Rect(10, 403, 40, 423), v[15]);
}

TEST_F(KeyLayoutTest, FixtureModelLayout)
{
    TabletLayout layout;
    ASSERT_TRUE(ReadTabletLayout("NVX_P106", layout));
    EXPECT_EQ(800, layout.width);
    EXPECT_EQ(500, layout.height);
    ExpectRect(Rect(110, 30, 674, 440), layout.workArea);
    EXPECT_EQ(L"NVX_P106", layout.modelKey);
    EXPECT_EQ(dir_ + L"NVX_P106\\NVX_P106.png", layout.deviceImagePath);

    ASSERT_EQ(8u, layout.hardKeys.size());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(L"HKey" + std::to_wstring(i), layout.hardKeys[i].name);
        ExpectRect(Rect(40, 90 + 45 * i, 100, 130 + 45 * i), layout.hardKeys[i].rect);
    }
    ASSERT_EQ(1u, layout.multiKeys.size());
    EXPECT_EQ(L"MKey0", layout.multiKeys[0].name);
    ExpectRect(Rect(700, 200, 770, 270), layout.multiKeys[0].rect);

    // The strip 118..666 is wider than high: split along x.
    ASSERT_EQ(16u, layout.softKeys.size());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(L"SKey" + std::to_wstring(i), layout.softKeys[i].name);
    ExpectRect(Rect(118, 36, 153, 70), layout.softKeys[0].rect);
    ExpectRect(Rect(632, 36, 666, 70), layout.softKeys[15].rect);

    // The pen's own entry: tip and two barrel buttons, no strip.
    TabletLayout pen;
    ASSERT_TRUE(ReadTabletLayout(std::wstring(L"PN06"), pen));
    ASSERT_EQ(3u, pen.hardKeys.size());
    EXPECT_EQ(L"HKey2", pen.hardKeys[2].name);
    EXPECT_TRUE(pen.softKeys.empty());
    EXPECT_EQ(480, pen.height);
}

TEST_F(KeyLayoutTest, GapsVerticalAndSquareStripsAndMissingMembers)
{
    TabletLayout gaps;
    ASSERT_TRUE(ReadTabletLayout("NVX_GAPS", gaps));
    ASSERT_EQ(3u, gaps.hardKeys.size());
    EXPECT_EQ(L"HKey0", gaps.hardKeys[0].name);
    EXPECT_EQ(L"HKey1", gaps.hardKeys[1].name);
    EXPECT_EQ(L"HKey8", gaps.hardKeys[2].name);
    ExpectRect(Rect(9, 10, 11, 12), gaps.hardKeys[2].rect);
    ASSERT_EQ(1u, gaps.multiKeys.size());
    EXPECT_EQ(L"MKey3", gaps.multiKeys[0].name);
    EXPECT_TRUE(gaps.softKeys.empty());
    ExpectRect(Rect(0, 0, 0, 0), gaps.workArea);

    // A strip higher than wide, and no "HKeys" at all: still 16 soft keys.
    TabletLayout vertical;
    ASSERT_TRUE(ReadTabletLayout("NVX_VSTRIP", vertical));
    EXPECT_TRUE(vertical.hardKeys.empty());
    EXPECT_EQ(0, vertical.width);
    ASSERT_EQ(16u, vertical.softKeys.size());
    ExpectSplit(
        [&] {
            std::vector<RECT> r;
            for (const LayoutKey& k : vertical.softKeys)
                r.push_back(k.rect);
            return r;
        }(),
        Rect(10, 100, 40, 423), true);

    // A square strip is split along x.
    TabletLayout square;
    ASSERT_TRUE(ReadTabletLayout("NVX_SQUARE", square));
    ASSERT_EQ(16u, square.softKeys.size());
    ExpectRect(Rect(0, 0, 2, 32), square.softKeys[0].rect);
    ExpectRect(Rect(30, 0, 32, 32), square.softKeys[15].rect);
}

TEST_F(KeyLayoutTest, ModelKeyCaseRules)
{
    TabletLayout layout;
    // ReadTabletLayout upper-cases the key ...
    ASSERT_TRUE(ReadTabletLayout("nvx_p106", layout));
    EXPECT_EQ(L"NVX_P106", layout.modelKey);
    EXPECT_EQ(dir_ + L"NVX_P106\\NVX_P106.png", layout.deviceImagePath);
    EXPECT_EQ(8u, layout.hardKeys.size());
    // ... the status pictures and key views do not.
    EXPECT_EQ(L"", GetLayoutStatusImage(kLayoutImageHardKey, std::wstring(L"nvx_p106"), 0));
    Json::Value view;
    EXPECT_FALSE(ReadEKeyView("nvx_p106", view));
    EXPECT_TRUE(view.isNull());
    EXPECT_TRUE(ReadEKeyView("nvx_lowerview", view));
    EXPECT_TRUE(view.isArray());
    // Only upper-case layout entries can be found by ReadTabletLayout; "EKeyView" is no model.
    EXPECT_FALSE(ReadTabletLayout("EKeyView", layout));
    EXPECT_FALSE(ReadTabletLayout("NVX_UNKNOWN", layout));
}

TEST_F(KeyLayoutTest, StatusPictures)
{
    struct Case {
        int kind;
        const wchar_t* model;
        int index;
        const wchar_t* file;  // nullptr: empty result
    } cases[] = {
        {kLayoutImageHardKey, L"NVX_P106", 0, L"NVX_P106\\HKey0.png"},
        {kLayoutImageHardKey, L"NVX_P106", 7, L"NVX_P106\\HKey7.png"},
        {kLayoutImageHardKey, L"NVX_P106", 8, L"NVX_P106\\"},  // no such key: the folder
        {kLayoutImageMultiKey, L"NVX_P106", 0, L"NVX_P106\\MKey0.png"},
        {kLayoutImageSoftKeyArea, L"NVX_P106", 5, L"NVX_P106\\SKeyArea.png"},
        {kLayoutImageHardKey, L"NVX_GAPS", 8, L"NVX_GAPS\\K8.png"},
        {kLayoutImageMultiKey, L"NVX_GAPS", 3, L"NVX_GAPS\\M3.png"},
        {kLayoutImageSoftKeyArea, L"NVX_VSTRIP", 0, L"NVX_VSTRIP\\"},
        {kLayoutImageHardKey, L"PN06", 1, L"PN06\\PenKey1.png"},
        {1, L"NVX_P106", 0, nullptr},
        {3, L"NVX_P106", 0, nullptr},
        {kLayoutImageHardKey, L"NVX_UNKNOWN", 0, nullptr},
        {kLayoutImageHardKey, L"EKeyView", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << WideToUtf8(c.model) << " " << c.index);
        EXPECT_EQ(c.file ? dir_ + c.file : std::wstring(),
                  GetLayoutStatusImage(c.kind, std::wstring(c.model), c.index));
    }
    EXPECT_EQ(dir_ + L"NVX_P106\\HKey1.png", GetLayoutStatusImage(0, std::string("NVX_P106"), 1));
}

TEST_F(KeyLayoutTest, KeyViews)
{
    Json::Value view;
    ASSERT_TRUE(ReadEKeyView("NVX_P106", view));
    ASSERT_TRUE(view.isArray());
    EXPECT_EQ(9u, view.size());
    Json::Value entry;
    ASSERT_TRUE(FindEKeyViewEntry(view, 2, 0, entry));
    EXPECT_EQ(510, JsonInt(JsonMember(entry, "rcV"), "left"));
    EXPECT_EQ(680, JsonInt(JsonMember(entry, "ptMid1"), "x"));
    ASSERT_TRUE(FindEKeyViewEntry(view, 0, 7, entry));
    EXPECT_EQ(405, JsonInt(JsonMember(entry, "rcEKey"), "top"));
    EXPECT_FALSE(FindEKeyViewEntry(view, 0, 8, entry));
    EXPECT_FALSE(FindEKeyViewEntry(view, 2, 1, entry));

    // A model whose view is null: found, but nothing to search.
    ASSERT_TRUE(ReadEKeyView(std::wstring(L"NVX_GAPS"), view));
    EXPECT_TRUE(view.isNull());
    EXPECT_FALSE(FindEKeyViewEntry(view, 0, 0, entry));
    Json::Value object(Json::objectValue);
    object["EKeyType"] = 0;
    object["nNum"] = 0;
    EXPECT_FALSE(FindEKeyViewEntry(object, 0, 0, entry));
    // Mistyped elements are skipped, not thrown at.
    Json::Value mixed(Json::arrayValue);
    mixed.append("text");
    mixed.append(Json::Value());
    Json::Value bad(Json::objectValue);
    bad["EKeyType"] = "0";
    bad["nNum"] = 0;
    mixed.append(bad);
    Json::Value good(Json::objectValue);
    good["EKeyType"] = 0;
    good["nNum"] = 0;
    good["tag"] = "good";
    mixed.append(good);
    ASSERT_TRUE(FindEKeyViewEntry(mixed, 0, 0, entry));
    EXPECT_EQ("good", JsonString(entry, "tag"));
    EXPECT_FALSE(ReadEKeyView("NVX_UNKNOWN", view));
}

TEST_F(KeyLayoutTest, ModelKeysThatAreNoPlainNamesNeverBecomePaths)
{
    // The model key comes from the tablet; one that could leave the picture folder is refused.
    Json::Value doc = GetTabletLayoutDocument();
    doc["../X"] = doc["NVX_P106"];
    doc["A\\..\\..\\B"] = doc["NVX_P106"];
    SetTabletLayoutDocument(doc);
    TabletLayout layout;
    for (const char* key : {"../X", "../x", "A\\..\\..\\B", "", "NVX_P106/..", "NVX_P106 "}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(ReadTabletLayout(key, layout));
        EXPECT_EQ(L"", GetLayoutStatusImage(0, std::string(key), 0));
        EXPECT_EQ(L"", GetDevImagePath(std::string(key)));
    }
    EXPECT_EQ(L"", GetDevImagePath(std::wstring(L"..\\..\\Windows\\System32\\x")));
    EXPECT_EQ(L"", GetDevImagePath(std::wstring(L"C:\\x")));
    EXPECT_EQ(GetModuleDir() + L"\\res\\DevImg\\nvx-p106\\nvx-p106.png", GetDevImagePath(std::wstring(L"nvx-p106")));
}

TEST_F(KeyLayoutTest, CachedLayoutsAndFailedLoads)
{
    TabletLayout first;
    ASSERT_TRUE(ReadTabletLayout("NVX_P106", first));
    // A failed load keeps the document and the cache.
    EXPECT_FALSE(LoadTabletLayout(FixtureArchive(L"data_nolayout.rs")));
    EXPECT_FALSE(LoadTabletLayout(FixtureArchive(L"data_badcrc.rs")));
    EXPECT_FALSE(LoadTabletLayout(FixtureArchive(L"data_short.rs")));
    EXPECT_FALSE(LoadTabletLayout(FixtureArchive(L"no_such_archive.rs")));
    TabletLayout again;
    ASSERT_TRUE(ReadTabletLayout("Nvx_P106", again));
    EXPECT_EQ(first.softKeys.size(), again.softKeys.size());
    EXPECT_TRUE(ReadTabletLayout("NVX_GAPS", again));

    // A stored-only archive gives the same layout.
    ASSERT_TRUE(LoadTabletLayout(FixtureArchive(L"data_stored.rs")));
    ASSERT_TRUE(ReadTabletLayout("NVX_P106", again));
    ExpectRect(first.softKeys[15].rect, again.softKeys[15].rect);

    // No document: no model has a layout.
    SetTabletLayoutDocument(Json::Value());
    EXPECT_FALSE(ReadTabletLayout("NVX_P106", again));
    EXPECT_EQ(L"", GetLayoutStatusImage(0, std::string("NVX_P106"), 0));
    Json::Value view;
    EXPECT_FALSE(ReadEKeyView("NVX_P106", view));
}

TEST(KeyNames, Formats)
{
    EXPECT_EQ(L"HKey0", MakeHKeyName(0));
    EXPECT_EQ(L"HKey49", MakeHKeyName(49));
    EXPECT_EQ(L"SKey15", MakeSKeyName(15));
    EXPECT_EQ(L"MKey9", MakeMKeyName(9));
    EXPECT_EQ("HKey3", MakeHKeyNameUtf8(3));
    EXPECT_EQ("SKey0", MakeSKeyNameUtf8(0));
    EXPECT_EQ("MKey0", MakeMKeyNameUtf8(0));
}
