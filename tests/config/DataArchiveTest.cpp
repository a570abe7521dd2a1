// Reading members of real ZIP archives (stored, deflated, damaged) and the model
// capabilities of "TabletCfg.dt".
#include "common/DataArchive.h"

#include "common/JsonRead.h"
#include "ConfigTestUtil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

bool ReadsMember(const std::wstring& archive, const char* member)
{
    ByteBuffer buffer;
    return ReadDataRsMember(archive, member, buffer);
}

}  // namespace

TEST(DataArchive, ReadsStoredAndDeflatedMembersWholeWithTwoZeroBytesBehind)
{
    // In data.rs TabletLayout.dt is stored and TabletCfg.dt deflated; data_stored.rs
    // stores both. Whatever the method, the bytes are the same.
    for (const char* member : {"TabletLayout.dt", "TabletCfg.dt", "EKeySetting.dt", "Lang.json"}) {
        SCOPED_TRACE(member);
        ByteBuffer mixed, stored;
        ASSERT_TRUE(ReadDataRsMember(FixtureArchive(L"data.rs"), member, mixed));
        ASSERT_TRUE(ReadDataRsMember(FixtureArchive(L"data_stored.rs"), member, stored));
        ASSERT_GT(mixed.size, 100);
        EXPECT_EQ(BufferText(mixed), BufferText(stored));
        EXPECT_EQ(0, mixed.data[mixed.size]);
        EXPECT_EQ(0, mixed.data[mixed.size + 1]);
        Json::Value doc;
        EXPECT_TRUE(ParseJsonText(mixed.data, doc, 1));
        EXPECT_TRUE(doc.isObject());
    }
    // The .dt documents end in one NUL byte; Lang.json does not.
    ByteBuffer cfg, lang;
    ASSERT_TRUE(ReadDataRsMember(FixtureArchive(L"data.rs"), "TabletCfg.dt", cfg));
    ASSERT_TRUE(ReadDataRsMember(FixtureArchive(L"data.rs"), "Lang.json", lang));
    EXPECT_EQ(0, cfg.data[cfg.size - 1]);
    EXPECT_EQ('}', cfg.data[cfg.size - 2]);
    EXPECT_NE(0, lang.data[lang.size - 1]);
}

TEST(DataArchive, FindsMembersByExactNameOnly)
{
    const std::wstring archive = FixtureArchive(L"data.rs");
    EXPECT_TRUE(ReadsMember(archive, "DevImg/NVX_P106/NVX_P106.png"));
    EXPECT_FALSE(ReadsMember(archive, "tabletcfg.dt"));
    EXPECT_FALSE(ReadsMember(archive, "TABLETCFG.DT"));
    EXPECT_FALSE(ReadsMember(archive, "TabletCfg"));
    EXPECT_FALSE(ReadsMember(archive, "TabletCfg.dt "));
    EXPECT_FALSE(ReadsMember(archive, "DevImg/nvx_p106/NVX_P106.png"));
    EXPECT_FALSE(ReadsMember(archive, "DevImg/NVX_P106"));
    EXPECT_FALSE(ReadsMember(archive, "Missing.dt"));
    EXPECT_FALSE(ReadsMember(archive, ""));
}

TEST(DataArchive, BackslashPictureNameFindsTheZipMember)
{
    ByteBuffer slash, backslash;
    ASSERT_TRUE(ReadDataRsMember(FixtureArchive(L"data.rs"), "DevImg/NVX_P106/HKey3.png", slash));
    ASSERT_TRUE(ReadDataRsMember(FixtureArchive(L"data.rs"), std::wstring(L"DevImg\\NVX_P106\\HKey3.png"), backslash));
    EXPECT_EQ(BufferText(slash), BufferText(backslash));
    ASSERT_GT(backslash.size, 8);
    EXPECT_EQ(0, std::memcmp(backslash.data, kPngSignature, 8));
}

TEST(DataArchive, UnusableArchivesAndMembersAreErrorsWithAnEmptyBuffer)
{
    struct Case {
        const wchar_t* archive;
        const char* member;
    } cases[] = {
        {L"no_such_archive.rs", "TabletCfg.dt"},
        {L"data_corrupt.rs", "TabletCfg.dt"},
        {L"data_truncated.rs", "TabletCfg.dt"},
        {L"data_truncated.rs", "DevImg/PN06/PenKey2.png"},
        {L"data_nolayout.rs", "TabletLayout.dt"},
        {L"data_emptycfg.rs", "TabletCfg.dt"},
        // damaged data behind intact headers: stored and deflated
        {L"data_badcrc.rs", "TabletLayout.dt"},
        {L"data_badcrc.rs", "TabletCfg.dt"},
        // members shorter than their headers say
        {L"data_short.rs", "TabletCfg.dt"},
        {L"data_short.rs", "TabletLayout.dt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << WideToUtf8(c.archive) << " " << c.member);
        ByteBuffer buffer;
        ASSERT_TRUE(buffer.Alloc(4));
        EXPECT_FALSE(ReadDataRsMember(FixtureArchive(c.archive), c.member, buffer));
        EXPECT_EQ(nullptr, buffer.data);
        EXPECT_EQ(0, buffer.size);
    }
    // The intact neighbours in the same archives still read.
    EXPECT_TRUE(ReadsMember(FixtureArchive(L"data_badcrc.rs"), "EKeySetting.dt"));
    EXPECT_TRUE(ReadsMember(FixtureArchive(L"data_short.rs"), "EKeySetting.dt"));
    EXPECT_TRUE(ReadsMember(FixtureArchive(L"data_nolayout.rs"), "TabletCfg.dt"));
    EXPECT_TRUE(ReadsMember(FixtureArchive(L"data_emptycfg.rs"), "TabletLayout.dt"));
}

TEST(DataArchive, WidePathWorksAndTheArchiveIsClosedAfterEveryRead)
{
    TempDir dir(L"cfgarc");
    ASSERT_FALSE(dir.Path().empty());
    const std::wstring folder = dir.File(L"数据 Ä");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring archive = folder + L"\\data.rs";
    ASSERT_TRUE(CopyFileW(FixtureArchive(L"data.rs").c_str(), archive.c_str(), FALSE));

    EXPECT_TRUE(ReadsMember(archive, "TabletCfg.dt"));
    EXPECT_FALSE(ReadsMember(archive, "Missing.dt"));
    // Opened afresh each time and closed: the file can be replaced and deleted at once.
    ASSERT_TRUE(CopyFileW(FixtureArchive(L"data_nolayout.rs").c_str(), archive.c_str(), FALSE));
    EXPECT_FALSE(ReadsMember(archive, "TabletLayout.dt"));
    EXPECT_TRUE(ReadsMember(archive, "EKeySetting.dt"));
    EXPECT_TRUE(DeleteFileW(archive.c_str()));
}

TEST(DataArchive, ProductArchiveCarriesTheSampleModel)
{
    // bin/data.rs is built from data/ for the programs beside it.
    ASSERT_EQ(GetModuleDir() + L"\\data.rs", GetDataRsPath());
    ByteBuffer settings, lang, picture, layout;
    ASSERT_TRUE(ReadDataRsMember(GetDataRsPath(), "EKeySetting.dt", settings));
    Json::Value doc;
    ASSERT_TRUE(ParseJsonText(settings.data, doc, 1));
    EXPECT_TRUE(JsonMember(doc, "NVX_P106").isObject());
    EXPECT_EQ(0, settings.data[settings.size - 1]);
    ASSERT_TRUE(ReadDataRsMember(GetDataRsPath(), "Lang.json", lang));
    EXPECT_TRUE(ParseJsonText(lang.data, doc, 1));
    ASSERT_TRUE(ReadDataRsMember(GetDataRsPath(), "DevImg/NVX_P106/NVX_P106.png", picture));
    EXPECT_EQ(0, std::memcmp(picture.data, kPngSignature, 8));
    ASSERT_TRUE(ReadDataRsMember(GetDataRsPath(), "TabletLayout.dt", layout));

    Json::Value before = GetTabletCfgDocument();
    ASSERT_TRUE(LoadTabletCfg());
    ModelCaps caps;
    EXPECT_TRUE(GetModelCaps("NVX_P106", caps));
    EXPECT_EQ("PN06", caps.penModel);
    EXPECT_EQ(65535, GetModelLangs("NVX_P106"));
    SetTabletCfgDocument(before);
}

// ---- model keys --------------------------------------------------------------------------

TEST(ModelKey, OnlyLettersDigitsUnderscoreAndDashPass)
{
    struct Case {
        const char* key;
        bool valid;
        const char* sanitized;
    } cases[] = {
        {"NVX_P106", true, "NVX_P106"},
        {"nvx-p106_a9", true, "nvx-p106_a9"},
        {"", false, ""},
        {"..", false, "__"},
        {"..\\..\\Windows", false, "______Windows"},
        {"NVX/P106", false, "NVX_P106"},
        {"C:x", false, "C_x"},
        {"NVX P106", false, "NVX_P106"},
        {"NVX.P106", false, "NVX_P106"},
        {"NVX_P106\xC3\xA9", false, "NVX_P106__"},
        {"A*?<>|\"", false, "A______"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.valid, IsValidModelKey(std::string(c.key)));
        EXPECT_EQ(c.valid, IsValidModelKey(Utf8ToWide(c.key)));
        EXPECT_EQ(c.sanitized, SanitizeModelKey(std::string(c.key)));
    }
    EXPECT_TRUE(IsValidModelKey(std::string(64, 'A')));
    EXPECT_FALSE(IsValidModelKey(std::string(65, 'A')));
    EXPECT_FALSE(IsValidModelKey(std::wstring(L"NVX\x00e9")));
    EXPECT_FALSE(IsValidModelKey(std::wstring(L"NVX\xff3f")));  // full-width low line
    EXPECT_EQ(std::wstring(L"NVX__"), SanitizeModelKey(std::wstring(L"NVX\\\x4e2d")));
    EXPECT_EQ(std::string("NVX_P106-A"), ModelKeyToUpper(std::string("nvx_p106-a")));
    EXPECT_EQ(std::wstring(L"NVX_\x00e9"), ModelKeyToUpper(std::wstring(L"nvx_\x00e9")));
}

// ---- model capabilities ------------------------------------------------------------------

class TabletCfgTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetTabletCfgDocument(Json::Value());
        ASSERT_TRUE(LoadTabletCfg(FixtureArchive(L"data.rs")));
    }
    void TearDown() override { SetTabletCfgDocument(Json::Value()); }
};

TEST_F(TabletCfgTest, FixtureModelCapabilities)
{
    ModelCaps caps;
    ASSERT_TRUE(GetModelCaps("NVX_P106", caps));
    EXPECT_EQ(8, caps.hkeyNum);
    EXPECT_EQ(16, caps.skeyNum);
    EXPECT_EQ(1, caps.mkeyNum);
    EXPECT_EQ(2, caps.penKeyCount);
    ASSERT_EQ(1u, caps.mkeys.size());
    EXPECT_EQ(2, caps.mkeys[0].mkeyType);
    EXPECT_EQ(3, caps.mkeys[0].funcGroupCount);
    EXPECT_TRUE(caps.bMultimedia);
    ASSERT_TRUE(caps.multimedia.isObject());
    EXPECT_EQ(2, JsonInt(caps.multimedia, "KeyCount"));
    EXPECT_EQ(7, JsonInt(JsonMember(caps.multimedia, "Key1"), "KeyCode"));
    EXPECT_EQ(2, JsonInt(JsonMember(caps.multimedia, "Key1"), "FuncType"));
    EXPECT_TRUE(caps.led);
    EXPECT_TRUE(caps.passive);
    EXPECT_TRUE(caps.hasTilt);
    EXPECT_FALSE(caps.isMonitor);
    EXPECT_FALSE(caps.isTouchHKey);
    EXPECT_FALSE(caps.wireless);
    EXPECT_EQ("PN06", caps.penModel);
    EXPECT_EQ("\xE8\xAF\xBA\xE7\xBB\xB4\xE6\x96\xAF P106", caps.productName);  // 诺维斯 P106
    EXPECT_EQ("Norvex P106", caps.productNameAbroad);
    EXPECT_EQ(65535, caps.langs);
    EXPECT_TRUE(GetModelCaps(std::wstring(L"NVX_P106"), caps));
}

TEST_F(TabletCfgTest, SparseAndMistypedEntriesReadAsDefaults)
{
    ModelCaps caps;
    // Present, but no capabilities at all.
    ASSERT_TRUE(GetModelCaps("NVX_MKEYNULL", caps));
    EXPECT_EQ(0, caps.mkeyNum);
    EXPECT_EQ(0, caps.hkeyNum);
    EXPECT_TRUE(caps.mkeys.empty());
    EXPECT_TRUE(caps.multimedia.isNull());
    EXPECT_FALSE(caps.hasTilt);
    EXPECT_TRUE(caps.penModel.empty());

    // "mkeyNum" 3 with MKey1 missing from "MKeyConfig"; a flag written as a text is false.
    ASSERT_TRUE(GetModelCaps("NVX_WHEELS", caps));
    ASSERT_EQ(3u, caps.mkeys.size());
    EXPECT_EQ(32, caps.mkeys[0].mkeyType);
    EXPECT_EQ(0, caps.mkeys[1].mkeyType);
    EXPECT_EQ(0, caps.mkeys[1].funcGroupCount);
    EXPECT_EQ(4, caps.mkeys[2].mkeyType);
    EXPECT_EQ(2, caps.mkeys[2].funcGroupCount);
    EXPECT_TRUE(caps.hasTilt);     // 1
    EXPECT_FALSE(caps.isMonitor);  // "yes"

    // A count far beyond any device is not followed.
    Json::Value entry;
    entry["mkeyNum"] = 2000000000;
    ParseModelCaps(entry, caps);
    EXPECT_EQ(2000000000, caps.mkeyNum);
    EXPECT_EQ(static_cast<size_t>(kMaxModelMKeys), caps.mkeys.size());
    entry["mkeyNum"] = -3;
    ParseModelCaps(entry, caps);
    EXPECT_TRUE(caps.mkeys.empty());
    ParseModelCaps(Json::Value("text"), caps);
    EXPECT_EQ(0, caps.hkeyNum);
}

TEST_F(TabletCfgTest, ModelLanguagesAndExactKeyMatching)
{
    struct Case {
        const char* model;
        int langs;
    } cases[] = {
        {"NVX_P106", 65535},    // all
        {"NVX_CNONLY", 1},      // simplified Chinese only
        {"NVX_MKEYNULL", -1},   // entry without "Langs": every language
        {"NVX_LANGSNULL", -1},  // "Langs": null
        {"NVX_UNKNOWN", 0},     // no entry: no language
        {"nvx_p106", 0},        // case matters
        {"nvx_lower", 16},     {"NVX_LOWER", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(c.langs, GetModelLangs(std::string(c.model)));
        EXPECT_EQ(c.langs, GetModelLangs(Utf8ToWide(c.model)));
    }
    ModelCaps caps;
    caps.hkeyNum = 99;
    EXPECT_FALSE(GetModelCaps("nvx_p106", caps));
    EXPECT_EQ(0, caps.hkeyNum);
}

TEST_F(TabletCfgTest, AFailedLoadKeepsTheDocumentAndAnEmptyDocumentHasNoModels)
{
    for (const wchar_t* bad : {L"no_such_archive.rs", L"data_corrupt.rs", L"data_truncated.rs", L"data_emptycfg.rs",
                               L"data_badjson.rs", L"data_badcrc.rs", L"data_short.rs"}) {
        SCOPED_TRACE(WideToUtf8(bad));
        EXPECT_FALSE(LoadTabletCfg(FixtureArchive(bad)));
        EXPECT_EQ(65535, GetModelLangs("NVX_P106"));
    }
    // A process that never loaded a document: nothing is known.
    SetTabletCfgDocument(Json::Value());
    EXPECT_FALSE(LoadTabletCfg(FixtureArchive(L"data_emptycfg.rs")));
    EXPECT_EQ(0, GetModelLangs("NVX_P106"));
    ModelCaps caps;
    EXPECT_FALSE(GetModelCaps("NVX_P106", caps));
    EXPECT_EQ(0, caps.hkeyNum);
    EXPECT_FALSE(caps.hasTilt);
}
