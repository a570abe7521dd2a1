// Brand document and translation table of the setup programs: embedded resource before the
// file beside the program, names that are safe to build keys and folders from, the
// language from the interface language or "Lang.cfg", and the fall-backs of a lookup.
#include <gtest/gtest.h>

#include "SetupTestSupport.h"
#include "setup/common/SetupBrand.h"
#include "setup/common/SetupLanguage.h"
#include "support/TempDir.h"

using namespace SetupUtil;

namespace {
const int kBrandResource = 177;
const int kTableResource = 178;
const int kMissingResource = 4711;

void Write(const std::wstring& path, const std::string& text)
{
    ASSERT_TRUE(WriteWholeFile(path, text));
}
}  // namespace

TEST(SetupBrand, EmbeddedDocumentWinsOverTheFileBesideTheProgram)
{
    TempDir dir(L"brand");
    Write(dir.File(L"ProjectController.json"),
          R"({"BrandName":"File","ProjectName":"FileProject","DisplayName":"File Display"})");

    SetupBrand embedded;
    ASSERT_TRUE(embedded.Load(GetModuleHandleW(nullptr), kBrandResource, dir.Path()));
    EXPECT_EQ(embedded.GetBrandName(), L"Embedded");
    EXPECT_EQ(embedded.GetProjectName(), L"EmbeddedProject");
    EXPECT_EQ(embedded.GetDisplayName(), L"Embedded Display");
    EXPECT_EQ(embedded.GetPublisher(), L"Embedded Publisher");
    EXPECT_EQ(embedded.GetRegDisplayVersion(), L"2.0.0.1");
    EXPECT_EQ(embedded.GetWndMark(), L"EmbeddedWndMark");

    SetupBrand fromFile;
    ASSERT_TRUE(fromFile.Load(GetModuleHandleW(nullptr), kMissingResource, dir.Path()));
    EXPECT_EQ(fromFile.GetProjectName(), L"FileProject");
    EXPECT_EQ(fromFile.GetPublisher(), L"");  // missing members are empty, never defaulted

    TempDir empty(L"brand_none");
    SetupBrand none;
    EXPECT_FALSE(none.Load(GetModuleHandleW(nullptr), kMissingResource, empty.Path()));
    EXPECT_EQ(none.GetProjectName(), L"");
    EXPECT_FALSE(none.HasUsableNames());
}

TEST(SetupBrand, NamesThatWouldNameAParentKeyOrFolderAreRefused)
{
    struct Case {
        const wchar_t* project;
        const wchar_t* display;
        bool usable;
    } cases[] = {
        {L"NorvexTablet", L"NorvexTablet", true},
        {L"NorvexTablet", L"Norvex Tablet 数位板", true},
        {L"", L"NorvexTablet", false},
        {L"NorvexTablet", L"", false},
        {L"..", L"NorvexTablet", false},
        {L"Norvex\\Tablet", L"NorvexTablet", false},
        {L"NorvexTablet", L"C:Tablet", false},
        {L"Norvex/Tablet", L"NorvexTablet", false},
        {L"NorvexTablet", L"Tab*", false},
    };
    for (const Case& c : cases) {
        SetupBrand brand = MakeBrand(L"Norvex", c.project, c.display);
        EXPECT_EQ(brand.HasUsableNames(), c.usable) << c.project << " / " << c.display;
    }
    SetupBrand numeric;
    ASSERT_TRUE(numeric.LoadText(R"({"ProjectName": 5, "DisplayName": "D"})"));
    EXPECT_EQ(numeric.GetProjectName(), L"");
    EXPECT_FALSE(numeric.HasUsableNames());
}

TEST(SetupLanguage, InterfaceLanguagesMapToTheTableCodes)
{
    struct Case {
        LANGID id;
        const wchar_t* code;
    } cases[] = {
        {0x0404, L"TCN"},       {0x0804, L"CN"},        {0x0C04, L"CN"},     {0x0409, L"English"}, {0x0809, L"English"},
        {0x0C0A, L"Spaish"},    {0x0407, L"German"},    {0x040C, L"French"}, {0x0410, L"Italian"}, {0x0411, L"Japan"},
        {0x0412, L"Korean"},    {0x0413, L"Dutch"},     {0x0415, L"Polish"}, {0x0416, L"Portu"},   {0x0419, L"Russian"},
        {0x0421, L"Indonesia"}, {0x043E, L"Malaysian"}, {0x0401, L"Arabic"}, {0x0405, L"keep"},    {0x041F, L"keep"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetupLanguage::CodeForUiLanguage(c.id, L"keep"), c.code) << std::hex << c.id;
}

TEST(SetupLanguage, LangCfgOverridesTheInterfaceLanguageUnlessBlank)
{
    HMODULE self = GetModuleHandleW(nullptr);
    TempDir dir(L"lang");
    SetupLanguage language;
    Write(dir.File(L"Lang.cfg"), R"({"LangType": "  English \t"})");
    ASSERT_TRUE(language.InitLanguage(self, kTableResource, dir.Path(), 0x0407));
    EXPECT_EQ(language.Code(), L"English");
    EXPECT_EQ(language.Translate(L"安装"), L"Install");

    Write(dir.File(L"Lang.cfg"), R"({"LangType": "   "})");
    SetupLanguage blank;
    ASSERT_TRUE(blank.InitLanguage(self, kTableResource, dir.Path(), 0x0C0A));
    EXPECT_EQ(blank.Code(), L"Spaish");
    EXPECT_EQ(blank.Translate(L"安装"), L"Instalar");
}

TEST(SetupLanguage, TableFileIsReadOnlyWithoutTheEmbeddedTable)
{
    TempDir dir(L"langfile");
    Write(dir.File(L"Lang.json"), "\xEF\xBB\xBF{\"安装\": {\"English\": \"Install from file\"}}");
    SetupLanguage language;
    ASSERT_TRUE(language.InitLanguage(GetModuleHandleW(nullptr), kMissingResource, dir.Path(), 0x0409));
    EXPECT_EQ(language.Translate(L"安装"), L"Install from file");

    TempDir none(L"langnone");
    SetupLanguage missing;
    EXPECT_FALSE(missing.InitLanguage(GetModuleHandleW(nullptr), kMissingResource, none.Path(), 0x0409));
    EXPECT_EQ(missing.Translate(L"安装"), L"安装");
}

TEST(SetupLanguage, LookupsFallBackToTheSourceText)
{
    SetupLanguage language;
    ASSERT_TRUE(language.LoadTableText(R"({"安装": {"English": "Install", "CN": "安装程序", "Empty": ""}})"));
    struct Case {
        const wchar_t* code;
        const wchar_t* source;
        const wchar_t* shown;
    } cases[] = {
        {L"English", L"安装", L"Install"}, {L"CN", L"安装", L"安装"},  // "CN" never looks at the table
        {L"TCN", L"安装", L"安装"},                                    // no column of that code
        {L"Empty", L"安装", L"安装"},                                  // an empty translation
        {L"English", L"未知", L"未知"},                                // no such source text
        {L"english", L"安装", L"安装"},                                // codes are case-sensitive
    };
    for (const Case& c : cases) {
        language.SetCode(c.code);
        EXPECT_EQ(language.Translate(c.source), c.shown) << c.code;
    }
}
