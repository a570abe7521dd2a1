#include <gtest/gtest.h>

#include "settings/core/LanguageControls.h"
#include "common/Util.h"
#include "support/TempDir.h"

#include <zip.h>
// after zip.h, which brings the zlib declarations it needs
#include <iowin32.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Every test starts from the state of a fresh process: "CN" and no table.
class LanguageTest : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        SetCurrentLanguage(L"CN");
        SetLangTable(Json::Value());
    }
};

Json::Value ParseUtf8(const std::string& text)
{
    Json::Value value;
    EXPECT_TRUE(ParseJsonText(text.c_str(), value, 1)) << text;
    return value;
}

const char* const kTableText = R"({
  "上一首": {"English": "Previous Song", "Japan": "前の曲", "TCN": "上一首", "German": ""},
  "确定": {"English": "OK", "CN": "好的", "French": 12},
  "取消": "not an object",
  "旋转设置": {"English": "Rotation"}
})";

// Writes a ZIP archive holding the given members (deflated).
bool WriteZip(const std::wstring& path, const std::vector<std::pair<std::string, std::string>>& members)
{
    zlib_filefunc64_def io;
    fill_win32_filefunc64W(&io);
    zipFile zip = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto& m : members) {
        zip_fileinfo info = {};
        ok = ok && zipOpenNewFileInZip(zip, m.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, m.second.data(), static_cast<unsigned>(m.second.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace

// ---- choice of language --------------------------------------------------------------

TEST(LanguageChoice, CodeFromWindowsLanguageId)
{
    struct Case {
        LANGID id;
        const wchar_t* code;  // nullptr: no code
    } cases[] = {
        {0x0404, L"TCN"},  // Chinese (Taiwan)
        {0x0C04, L"CN"},   // Chinese (Hong Kong)
        {0x0804, L"CN"},   // Chinese (PRC)
        {0x1004, L"CN"},   // Chinese (Singapore)
        {0x1404, L"CN"},   // Chinese (Macao)
        {0x7C04, L"CN"},   // Chinese (Traditional, neutral)
        {0x0409, L"English"},   {0x0809, L"English"}, {0x0401, L"Arabic"}, {0x0407, L"German"},  {0x0C0A, L"Spaish"},
        {0x040C, L"French"},    {0x0410, L"Italian"}, {0x0411, L"Japan"},  {0x0412, L"Korean"},  {0x0413, L"Dutch"},
        {0x0415, L"Polish"},    {0x0416, L"Portu"},   {0x0816, L"Portu"},  {0x0419, L"Russian"}, {0x0421, L"Indonesia"},
        {0x043E, L"Malaysian"}, {0x041F, nullptr},  // Turkish
        {0x0405, nullptr},                          // Czech
        {0x0000, nullptr},
    };
    for (const Case& c : cases) {
        std::wstring code = L"unchanged";
        EXPECT_EQ(c.code != nullptr, LanguageCodeFromLangId(c.id, code)) << std::hex << c.id;
        EXPECT_EQ(c.code ? c.code : L"unchanged", code) << std::hex << c.id;
    }
}

TEST_F(LanguageTest, InitTakesInjectedLanguageAndLeavesItForUnlistedOnes)
{
    TempDir dir(L"lang");
    ASSERT_FALSE(dir.Path().empty());
    HMODULE noTable = GetModuleHandleW(L"kernel32.dll");

    // No data.rs and no resource: the choice is made, but no table is loaded.
    EXPECT_FALSE(InitLanguageFrom(noTable, 0x0404, dir.Path()));
    EXPECT_EQ(L"TCN", GetCurrentLanguage());

    SetCurrentLanguage(L"Japan");
    InitLanguageFrom(noTable, 0x041F, dir.Path());
    EXPECT_EQ(L"Japan", GetCurrentLanguage());

    InitLanguageFrom(noTable, 0x0C04, dir.Path());
    EXPECT_EQ(L"CN", GetCurrentLanguage());
}

TEST_F(LanguageTest, LangCfgOverridesTheWindowsLanguage)
{
    TempDir dir(L"lang");
    HMODULE noTable = GetModuleHandleW(L"kernel32.dll");
    struct Case {
        const char* file;  // nullptr: no Lang.cfg
        const wchar_t* expected;
    } cases[] = {
        {"{\"LangType\": \" Japan \"}", L"Japan"},
        {"\xEF\xBB\xBF{\"LangType\": \"\\tKorean\\r\\n\"}", L"Korean"},
        {"{\"LangType\": \"Klingon\"}", L"Klingon"},  // taken although no such code exists
        {"{\"LangType\": \"   \"}", L"German"},
        {"{\"LangType\": 5}", L"German"},
        {"{\"Other\": \"Japan\"}", L"German"},
        {"not json", L"German"},
        {nullptr, L"German"},
    };
    for (const Case& c : cases) {
        DeleteFileW(dir.File(L"Lang.cfg").c_str());
        if (c.file) {
            ASSERT_TRUE(WriteWholeFile(dir.File(L"Lang.cfg"), c.file));
        }
        InitLanguageFrom(noTable, 0x0407, dir.Path());
        EXPECT_EQ(c.expected, GetCurrentLanguage()) << (c.file ? c.file : "(none)");
    }
}

TEST_F(LanguageTest, TableComesFromDataRsOrElseFromTheResource)
{
    TempDir dir(L"lang");
    HMODULE self = GetModuleHandleW(nullptr);
    const std::wstring archive = dir.File(L"data.rs");

    // The archive's "Lang.json" wins over the resource.
    ASSERT_TRUE(WriteZip(archive, {{"TabletCfg.dt", std::string("{}\0", 3)}, {"Lang.json", kTableText}}));
    ASSERT_TRUE(InitLanguageFrom(self, 0x0409, dir.Path()));
    EXPECT_EQ(L"Previous Song", Translate(L"上一首"));
    EXPECT_EQ(L"OK", Translate(L"确定"));

    // An archive member that does not parse falls back to resource 135.
    DeleteFileW(archive.c_str());
    ASSERT_TRUE(WriteZip(archive, {{"Lang.json", "{\"上一首\": {"}}));
    SetLangTable(Json::Value());
    ASSERT_TRUE(InitLanguageFrom(self, 0x0409, dir.Path()));
    EXPECT_EQ(L"OK (resource)", Translate(L"确定"));
    EXPECT_EQ(L"上一首", Translate(L"上一首"));

    // So does an archive without the member, and a missing archive.
    DeleteFileW(archive.c_str());
    ASSERT_TRUE(WriteZip(archive, {{"TabletCfg.dt", std::string("{}\0", 3)}}));
    SetLangTable(Json::Value());
    ASSERT_TRUE(InitLanguageFrom(self, 0x0411, dir.Path()));
    EXPECT_EQ(L"OK（リソース）", Translate(L"确定"));

    DeleteFileW(archive.c_str());
    SetLangTable(Json::Value());
    EXPECT_TRUE(LoadLangResource(self));
    EXPECT_FALSE(LoadLangResource(GetModuleHandleW(L"kernel32.dll")));
    EXPECT_EQ(L"OK（リソース）", Translate(L"确定"));  // a failed load keeps the table
}

// ---- translation ------------------------------------------------------------------------

TEST_F(LanguageTest, TranslateFallsBackToTheSourceText)
{
    EXPECT_EQ(L"上一首", Translate(L"上一首"));  // no table at all

    SetLangTable(ParseUtf8(kTableText));
    struct Case {
        const wchar_t* language;
        const wchar_t* source;
        const wchar_t* expected;
    } cases[] = {
        {L"English", L"上一首", L"Previous Song"},
        {L"Japan", L"上一首", L"前の曲"},
        {L"German", L"上一首", L"上一首"},  // empty translation
        {L"French", L"上一首", L"上一首"},  // language missing
        {L"French", L"确定", L"确定"},      // translation is not a text
        {L"CN", L"确定", L"好的"},          // "CN" member replaces the source
        {L"CN", L"上一首", L"上一首"},
        {L"English", L"取消", L"取消"},  // entry is not an object
        {L"English", L"不存在的文字", L"不存在的文字"},
        {L"English", L"", L""},
        {L"Klingon", L"上一首", L"上一首"},  // unknown code: every lookup misses
    };
    for (const Case& c : cases) {
        SetCurrentLanguage(c.language);
        EXPECT_EQ(c.expected, Translate(c.source)) << WideToUtf8(c.language) << " " << WideToUtf8(c.source);
        EXPECT_EQ(WideToUtf8(c.expected), TranslateUtf8(WideToUtf8(c.source)));
    }

    SetLangTable(ParseUtf8("[\"上一首\"]"));
    SetCurrentLanguage(L"English");
    EXPECT_EQ(L"上一首", Translate(L"上一首"));
}

TEST(LanguageBits, CodesAndLanguageList)
{
    struct Case {
        uint32_t bit;
        const wchar_t* code;
    } cases[] = {
        {0x0001, L"CN"},      {0x0002, L"TCN"},     {0x0004, L"Korean"},    {0x0008, L"Japan"},
        {0x0010, L"English"}, {0x0020, L"German"},  {0x0040, L"French"},    {0x0080, L"Russian"},
        {0x0100, L"Polish"},  {0x0200, L"Dutch"},   {0x0400, L"Indonesia"}, {0x0800, L"Italian"},
        {0x1000, L"Spaish"},  {0x2000, L"Portu"},   {0x4000, L"Arabic"},    {0x8000, L"Malaysian"},
        {0, L"English"},      {0x0003, L"English"}, {0x10000, L"English"},  {0xFFFFFFFF, L"English"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, LanguageCodeFromBit(c.bit)) << std::hex << c.bit;
    }

    const std::vector<LanguageEntry>& list = GetLanguageList();
    const wchar_t* order[] = {L"CN",      L"Japan",   L"Korean", L"English", L"French",
                              L"German",  L"Russian", L"Polish", L"Dutch",   L"Indonesia",
                              L"Italian", L"Portu",   L"Spaish", L"Arabic",  L"Malaysian"};
    ASSERT_EQ(15u, list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(order[i], list[i].code);
        EXPECT_EQ(list[i].code, LanguageCodeFromBit(list[i].bit));
    }
    EXPECT_EQ(L"简体中文", list[0].displayName);
    EXPECT_EQ(L"马来西亚语", list[14].displayName);

    std::vector<LanguageEntry> filled(3);
    FillLanguageList(1, filled);
    ASSERT_EQ(1u, filled.size());
    EXPECT_EQ(L"CN", filled[0].code);
    FillLanguageList(0xFFFF, filled);
    EXPECT_EQ(15u, filled.size());
    FillLanguageList(0xFFFFFFFF, filled);  // a model offering "all" (-1)
    EXPECT_EQ(15u, filled.size());
    FillLanguageList(LangBitTCN, filled);  // traditional Chinese is not offered in the list
    EXPECT_TRUE(filled.empty());
    FillLanguageList(LangBitEnglish | LangBitJapan | LangBitArabic, filled);
    ASSERT_EQ(3u, filled.size());
    EXPECT_EQ(L"Japan", filled[0].code);
    EXPECT_EQ(L"English", filled[1].code);
    EXPECT_EQ(L"Arabic", filled[2].code);
}

// ---- remembered controls ------------------------------------------------------------------

namespace {

// A kit control as the language code sees it; it tells the hooks of its destruction
// like the kit does.
class FakeControl : public ILangControl {
public:
    FakeControl(std::wstring cls, bool edit = false) : cls_(std::move(cls)), edit_(edit) {}
    ~FakeControl() override { OnControlDestroyHook(this); }

    // What the kit does when a program sets the text.
    void SetText(const std::wstring& text) { shown = OnControlSetTextHook(this, text); }

    bool IsEditControl() const override { return edit_; }
    std::wstring GetControlClass() const override { return cls_; }
    void SetTextNoHook(const std::wstring& text) override
    {
        shown = text;
        ++noHookSets;
        if (onSetText)
            onSetText();
    }
    void SetToolTip(const std::wstring& text) override { toolTip = text; }

    std::wstring shown;
    std::wstring toolTip;
    int noHookSets = 0;
    std::function<void()> onSetText;

private:
    std::wstring cls_;
    bool edit_;
};

}  // namespace

TEST_F(LanguageTest, SwitchLanguageRetranslatesRememberedControls)
{
    SetLangTable(ParseUtf8(kTableText));
    size_t before = GetRememberedControlCount();

    FakeControl button(L"ButtonUI"), label(L"LabelUI"), plain(L"ControlUI"), combo(L"ComboUI");
    FakeControl edit(L"EditUI", true);
    button.SetText(L"上一首");
    label.SetText(L"旋转设置");
    plain.SetText(L"确定");
    combo.SetText(L"不存在的文字");
    edit.SetText(L"上一首");

    // In simplified Chinese the sources show (or their "CN" replacement).
    EXPECT_EQ(L"上一首", button.shown);
    EXPECT_EQ(L"好的", plain.shown);
    // Text typed into an edit control is neither translated nor remembered.
    EXPECT_EQ(L"上一首", edit.shown);
    std::wstring source;
    EXPECT_FALSE(GetRememberedText(&edit, source));
    EXPECT_EQ(before + 4, GetRememberedControlCount());

    SwitchLanguage(LangBitEnglish);
    EXPECT_EQ(L"English", GetCurrentLanguage());
    EXPECT_EQ(L"Previous Song", button.shown);
    EXPECT_EQ(L"Previous Song", button.toolTip);
    EXPECT_EQ(L"Rotation", label.shown);
    EXPECT_EQ(L"", label.toolTip);  // the kit's label and plain control get no tool tip
    EXPECT_EQ(L"OK", plain.shown);
    EXPECT_EQ(L"", plain.toolTip);
    EXPECT_EQ(L"不存在的文字", combo.shown);
    EXPECT_EQ(L"不存在的文字", combo.toolTip);
    EXPECT_EQ(L"上一首", edit.shown);
    EXPECT_EQ(0, edit.noHookSets);

    // The source is remembered, not the shown translation: switching again starts from it.
    ASSERT_TRUE(GetRememberedText(&button, source));
    EXPECT_EQ(L"上一首", source);
    SwitchLanguage(LangBitJapan);
    EXPECT_EQ(L"前の曲", button.shown);
    EXPECT_EQ(L"旋转设置", label.shown);  // no Japanese entry

    // A new text replaces the remembered source.
    button.SetText(L"确定");
    EXPECT_EQ(L"确定", button.shown);  // no Japanese translation
    SwitchLanguage(LangBitCN);
    EXPECT_EQ(L"好的", button.shown);
}

TEST_F(LanguageTest, DestroyedControlsAreForgotten)
{
    SetLangTable(ParseUtf8(kTableText));
    size_t before = GetRememberedControlCount();
    FakeControl keeper(L"ButtonUI");
    keeper.SetText(L"上一首");
    {
        FakeControl temporary(L"ButtonUI");
        temporary.SetText(L"确定");
        EXPECT_EQ(before + 2, GetRememberedControlCount());
    }
    EXPECT_EQ(before + 1, GetRememberedControlCount());
    SwitchLanguage(LangBitEnglish);  // must not touch the destroyed control
    EXPECT_EQ(L"Previous Song", keeper.shown);

    // Controls destroyed while the language is being switched (the kit may rebuild a
    // window when a text changes) are skipped from then on: whichever of three controls
    // is switched first destroys the other two.
    FakeControl* trio[3] = {};
    for (FakeControl*& c : trio) {
        c = new FakeControl(L"ButtonUI");
        c->SetText(L"上一首");
    }
    for (int i = 0; i < 3; ++i) {
        trio[i]->onSetText = [&trio, i] {
            for (int j = 0; j < 3; ++j) {
                if (j != i && trio[j]) {
                    delete trio[j];
                    trio[j] = nullptr;
                }
            }
        };
    }
    SwitchLanguage(LangBitJapan);
    int alive = 0;
    for (FakeControl* c : trio) {
        if (c) {
            ++alive;
            EXPECT_EQ(L"前の曲", c->shown);
            EXPECT_EQ(1, c->noHookSets);
        }
    }
    EXPECT_EQ(1, alive);
    EXPECT_EQ(before + 2, GetRememberedControlCount());
    EXPECT_EQ(L"前の曲", keeper.shown);
    for (FakeControl* c : trio)
        delete c;
    EXPECT_EQ(before + 1, GetRememberedControlCount());

    OnControlDestroyHook(nullptr);  // harmless
    EXPECT_EQ(L"x", OnControlSetTextHook(nullptr, L"x"));
}
