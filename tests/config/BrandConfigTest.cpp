// The brand document (the test program carries resource 129 of type JSON, see
// BrandResource.json), "ProjectController.json", the brand word and the user data folder.
#include "common/BrandConfig.h"

#include "common/Language.h"
#include "common/Util.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// A module without a JSON resource 129.
HMODULE ModuleWithoutBrand()
{
    return GetModuleHandleW(L"kernel32.dll");
}

const char kFileBrand[] =
    "{\"BrandName\":\"Filebrand\",\"ProjectName\":\"FileProject\",\"WndMarkValue\":777,"
    "\"WndTitle\":\"File Title\",\"CompanyName\":\"File Company\",\"Declaration\":\"File declaration\","
    "\"UpdateDescUrl\":\"https://file.example/update\",\"AdUrl\":\"https://file.example/ad\","
    "\"MallUrl\":\"https://file.example/mall\",\"MallUrl_CN\":\"https://file.example/mall_cn\","
    "\"ProblemFeedbackUrl\":\"https://file.example/feedback\",\"LicenceUrl\":\"https://file.example/licence\"}";

class BrandConfigTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetBrandConfig(Json::Value());
        ASSERT_FALSE(dir_.Path().empty());
        ASSERT_TRUE(WriteWholeFile(dir_.File(L"ProjectController.json"), kFileBrand));
    }
    void TearDown() override { SetBrandConfig(Json::Value()); }
    TempDir dir_{L"brand"};
};

}  // namespace

TEST_F(BrandConfigTest, EmbeddedResourceComesFirst)
{
    // The test program's own resource wins although a file lies in the folder.
    ASSERT_TRUE(LoadBrandConfig(nullptr, dir_.Path()));
    EXPECT_EQ(L"Resbrand", GetBrandName());  // "  Resbrand  " trimmed
    EXPECT_EQ(L"ResbrandWndMark", GetWndMark());
    EXPECT_EQ(L"ResProject", GetProjectName());
    EXPECT_EQ(4242, GetWndMarkValue());
    EXPECT_EQ(L"\x8bfa\x7ef4\x65af\x79d1\x6280", GetCompanyName());  // 诺维斯科技, UTF-8 with BOM
    EXPECT_EQ(L"https://res.example/licence", GetLicenceUrl());
    EXPECT_TRUE(LoadBrandConfigResource(nullptr));
    EXPECT_FALSE(LoadBrandConfigResource(ModuleWithoutBrand()));
}

TEST_F(BrandConfigTest, FileStandsInWhenTheResourceIsMissingOrUnusable)
{
    struct Accessor {
        std::wstring (*get)();
        const wchar_t* expected;
    } accessors[] = {
        {GetBrandName, L"Filebrand"},
        {GetWndMark, L"FilebrandWndMark"},
        {GetProjectName, L"FileProject"},
        {GetUpdateDescUrl, L"https://file.example/update"},
        {GetWndTitle, L"File Title"},
        {GetCompanyName, L"File Company"},
        {GetDeclaration, L"File declaration"},
        {GetProblemFeedbackUrl, L"https://file.example/feedback"},
        {GetLicenceUrl, L"https://file.example/licence"},
        {GetAdUrl, L"https://file.example/ad"},
    };
    // No resource in the module; then embedded bytes that are no JSON; then none at all.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        SetBrandConfig(Json::Value());
        if (variant == 0) {
            ASSERT_TRUE(LoadBrandConfig(ModuleWithoutBrand(), dir_.Path()));
        } else if (variant == 1) {
            const char broken[] = "\xEF\xBB\xBF{\"BrandName\": ";
            ASSERT_TRUE(LoadBrandConfigFromBytes(broken, sizeof(broken) - 1, dir_.Path()));
        } else {
            ASSERT_TRUE(LoadBrandConfigFromBytes(nullptr, 0, dir_.Path()));
        }
        for (const Accessor& a : accessors)
            EXPECT_EQ(a.expected, a.get());
        EXPECT_EQ(777, GetWndMarkValue());
        EXPECT_EQ(L"https://file.example/mall_cn", GetMallUrl(L"CN"));
        EXPECT_EQ(L"https://file.example/mall", GetMallUrl(L"TCN"));
        EXPECT_EQ(L"https://file.example/mall", GetMallUrl(L"English"));
    }
    // Good embedded bytes win over the file.
    const char embedded[] = "{\"BrandName\":\"Bytes\"}";
    ASSERT_TRUE(LoadBrandConfigFromBytes(embedded, sizeof(embedded) - 1, dir_.Path()));
    EXPECT_EQ(L"Bytes", GetBrandName());
    EXPECT_EQ(L"", GetProjectName());
}

TEST_F(BrandConfigTest, NeitherResourceNorFileLeavesTheBuiltInBrandWord)
{
    TempDir empty(L"brand_none");
    EXPECT_FALSE(LoadBrandConfig(ModuleWithoutBrand(), empty.Path()));
    // A file that does not parse counts as none.
    ASSERT_TRUE(WriteWholeFile(empty.File(L"ProjectController.json"), "{\"BrandName\":"));
    EXPECT_FALSE(LoadBrandConfig(ModuleWithoutBrand(), empty.Path()));
    EXPECT_EQ(L"NORVEX", GetBrandName());
    EXPECT_EQ(L"NORVEXWndMark", GetWndMark());
    EXPECT_EQ(L"", GetProjectName());
    EXPECT_EQ(L"", GetAdUrl());
    EXPECT_EQ(L"", GetMallUrl(L"CN"));
    EXPECT_EQ(0, GetWndMarkValue());
}

TEST_F(BrandConfigTest, BrandWordRules)
{
    struct Case {
        Json::Value brand;  // null: member absent
        const wchar_t* word;
    } cases[] = {
        {Json::Value(""), L"NORVEX"}, {Json::Value(), L"NORVEX"},
        {Json::Value(5), L"NORVEX"},  {Json::Value("  Acme \t"), L"Acme"},
        {Json::Value("   "), L""},    {Json::Value("\xE8\xAF\xBA\xE7\xBB\xB4"), L"\x8bfa\x7ef4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brand.toStyledString());
        Json::Value doc(Json::objectValue);
        if (!c.brand.isNull())
            doc["BrandName"] = c.brand;
        SetBrandConfig(doc);
        EXPECT_EQ(c.word, GetBrandName());
        EXPECT_EQ(std::wstring(c.word) + L"WndMark", GetWndMark());
    }
}

TEST_F(BrandConfigTest, MallAddressFollowsTheCurrentLanguage)
{
    ASSERT_TRUE(LoadBrandConfig(ModuleWithoutBrand(), dir_.Path()));
    const std::wstring before = GetCurrentLanguage();
    SetCurrentLanguage(L"CN");
    EXPECT_EQ(L"https://file.example/mall_cn", GetMallUrl());
    SetCurrentLanguage(L"English");
    EXPECT_EQ(L"https://file.example/mall", GetMallUrl());
    SetCurrentLanguage(before);
}

TEST(UserDataDir, Composition)
{
    EXPECT_EQ(L"C:\\AppData\\Acme\\data", ComposeUserDataDir(L"C:\\AppData", L"D:\\Docs", L"E:\\Prog", L"Acme"));
    EXPECT_EQ(L"C:\\AppData\\Acme\\data", ComposeUserDataDir(L"C:\\AppData", L"", L"E:\\Prog", L"Acme"));
    EXPECT_EQ(L"D:\\Docs\\Acme\\data", ComposeUserDataDir(L"", L"D:\\Docs", L"E:\\Prog", L"Acme"));
    EXPECT_EQ(L"E:\\Prog\\NORVEX\\data", ComposeUserDataDir(L"", L"", L"E:\\Prog", L"NORVEX"));
}

TEST(UserDataDir, ApplicationDataFolderAndBrandWordComputedOnce)
{
    std::wstring appData;
    ASSERT_TRUE(GetAppDataDir(appData));
    ASSERT_FALSE(appData.empty());

    SetUserDataDir(L"");  // forget any earlier result
    Json::Value doc(Json::objectValue);
    doc["BrandName"] = " Udtest ";
    SetBrandConfig(doc);
    const std::wstring folder = GetUserDataDir();
    EXPECT_EQ(appData + L"\\Udtest\\data", folder);
    EXPECT_FALSE(IsDirectory(appData + L"\\Udtest"));  // not created here

    // Kept for the process's life, whatever the brand document says later.
    doc["BrandName"] = "Other";
    SetBrandConfig(doc);
    EXPECT_EQ(folder, GetUserDataDir());

    // No brand document: the built-in word.
    SetUserDataDir(L"");
    SetBrandConfig(Json::Value());
    EXPECT_EQ(appData + L"\\NORVEX\\data", GetUserDataDir());

    SetUserDataDir(L"Z:\\pinned");
    EXPECT_EQ(L"Z:\\pinned", GetUserDataDir());
    SetUserDataDir(L"");
}
