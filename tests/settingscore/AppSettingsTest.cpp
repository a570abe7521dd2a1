// "Setting.json": the defaults a missing or odd file gives, the file written whole
// through a replace, the language kept from the start of the run, the skin; and the
// device pictures read out of the product archive.
#include "CoreTestSupport.h"

#include "settings/core/AppSettings.h"
#include "settings/core/BusEvents.h"
#include "settings/core/DeviceImage.h"

#include "common/BrandConfig.h"
#include "common/JsonRead.h"
#include "common/KeyLayout.h"
#include "common/Util.h"
#include "support/Wait.h"

namespace {

class AppSettingsTest : public SettingsCoreTest {
protected:
    void SetUp() override
    {
        SettingsCoreTest::SetUp();
        AppSettingsDocument() = Json::Value();
    }
    void TearDown() override
    {
        AppSettingsDocument() = Json::Value();
        SkinTargets().assign(1, SkinTarget());
        SettingsCoreTest::TearDown();
    }
    static Json::Value FileDocument()
    {
        Json::Value document;
        Json::Reader().parse(ReadWholeFile(GetAppSettingsPath()), document, false);
        return document;
    }
};

}  // namespace

TEST_F(AppSettingsTest, DefaultsOfMissingAndOddFiles)
{
    const struct Case {
        const char* what;
        const char* text;  // null: no file
        bool loads;
        bool hotKey;
        bool advise;
        const wchar_t* language;
        int skin;
    } cases[] = {
        {"no file", nullptr, false, false, true, L"", 0},
        {"not JSON", "{\"Skin\":", false, false, true, L"", 0},
        {"not an object", "[1,2]", true, false, true, L"", 0},
        {"hot key without Key", "{\"HotKey\":{\"Ctrl\":true,\"Alt\":true}}", true, false, true, L"", 0},
        {"hot key with Key", "{\"HotKey\":{\"Ctrl\":true,\"Alt\":true,\"Key\":72}}", true, true, true, L"", 0},
        // a stored key the hot-key field would refuse counts as none
        {"bare key", "{\"HotKey\":{\"Key\":72}}", true, false, true, L"", 0},
        {"modifier as the key", "{\"HotKey\":{\"Ctrl\":true,\"Key\":18}}", true, false, true, L"", 0},
        {"key no editor takes", "{\"HotKey\":{\"Ctrl\":true,\"Key\":7}}", true, false, true, L"", 0},
        {"key code 0", "{\"HotKey\":{\"Ctrl\":true,\"Key\":0}}", true, false, true, L"", 0},
        {"key code past 255", "{\"HotKey\":{\"Ctrl\":true,\"Key\":328}}", true, false, true, L"", 0},
        {"key code past int", "{\"HotKey\":{\"Ctrl\":true,\"Key\":4294967368}}", true, false, true, L"", 0},
        {"notices off, language and skin", "{\"RecvAdviseMsg\":false,\"Language\":\"English\",\"Skin\":2}", true, false,
         false, L"English", 2},
        {"null language, mistyped members", "{\"Language\":null,\"RecvAdviseMsg\":\"no\",\"Skin\":\"2\"}", true, false,
         true, L"", 0},
    };
    for (const Case& c : cases) {
        DeleteFileW(GetAppSettingsPath().c_str());
        if (c.text) {
            ASSERT_TRUE(WriteWholeFile(GetAppSettingsPath(), c.text));
        }
        EXPECT_EQ(c.loads, LoadAppSettings()) << c.what;
        ShowHotKey hotKey;
        EXPECT_EQ(c.hotKey, GetShowHotKey(hotKey)) << c.what;
        EXPECT_EQ(c.advise, GetRecvAdviseMsg()) << c.what;
        EXPECT_EQ(c.language, GetLanguageSetting()) << c.what;
        EXPECT_EQ(c.skin, GetSkin()) << c.what;
        if (c.hotKey) {
            EXPECT_TRUE(hotKey.ctrl && hotKey.alt && !hotKey.shift && !hotKey.win);
            EXPECT_EQ(72, hotKey.key);
        }
    }
}

// Every change rewrites the whole file in the styled layout, through a temporary file
// that is gone afterwards. A file that held no object is started afresh rather than
// making the change fail.
TEST_F(AppSettingsTest, ChangesReplaceTheWholeFile)
{
    ASSERT_TRUE(WriteWholeFile(GetAppSettingsPath(), "[\"old\"]"));
    ASSERT_TRUE(LoadAppSettings());

    ShowHotKey hotKey;
    hotKey.ctrl = true;
    hotKey.alt = true;
    hotKey.key = 'H';
    SetShowHotKey(hotKey);
    SetRecvAdviseMsg(true);
    SetLanguageSetting(L"German");

    const Json::Value stored = FileDocument();
    EXPECT_TRUE(stored["HotKey"]["Ctrl"].asBool());
    EXPECT_TRUE(stored["HotKey"]["Alt"].asBool());
    EXPECT_FALSE(stored["HotKey"]["Shift"].asBool());
    EXPECT_EQ(72, stored["HotKey"]["Key"].asInt());
    EXPECT_TRUE(stored["RecvAdviseMsg"].asBool());
    EXPECT_EQ("German", stored["Language"].asString());
    EXPECT_NE(std::string::npos, ReadWholeFile(GetAppSettingsPath()).find("\n   ")) << "the styled layout";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((dir_.Path() + L"\\*.tmp").c_str(), &found);
    EXPECT_EQ(INVALID_HANDLE_VALUE, search);
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
}

// A failed write (the folder cannot take a file) is not fatal: the document keeps the
// new values, and the old file is not touched.
TEST_F(AppSettingsTest, AFailedWriteKeepsTheValuesInMemory)
{
    SetUserDataDir(dir_.File(L"Setting.json"));  // the data "folder" is an existing file
    ASSERT_TRUE(WriteWholeFile(dir_.File(L"Setting.json"), "{}"));
    SetRecvAdviseMsg(false);
    EXPECT_FALSE(SaveAppSettings());
    EXPECT_FALSE(GetRecvAdviseMsg());
    EXPECT_EQ("{}", ReadWholeFile(dir_.File(L"Setting.json")));
}

// The language of the start stays for the whole run (the restart hint compares with it).
TEST_F(AppSettingsTest, LanguageReadsAsAtTheStartOfTheRun)
{
    ASSERT_TRUE(WriteWholeFile(GetAppSettingsPath(), "{\"Language\":\"TCN\"}"));
    ASSERT_TRUE(LoadAppSettings());
    SetLanguageSetting(L"English");
    SetLanguageSetting(L"German");
    EXPECT_EQ(L"TCN", GetLanguageSetting());
    EXPECT_EQ("German", FileDocument()["Language"].asString());

    DeleteFileW(GetAppSettingsPath().c_str());
    LoadAppSettings();
    SetLanguageSetting(L"Japan");
    EXPECT_EQ(L"Japan", GetLanguageSetting()) << "no language at the start: the first one set";
}

TEST_F(AppSettingsTest, SkinAppliesItsPaletteToEveryTarget)
{
    std::vector<uint32_t> colours;
    std::vector<std::wstring> images;
    SkinTarget target;
    target.setters.push_back({nullptr, [&](uint32_t c) { colours.push_back(c); }});
    target.setters.push_back(
        {[&](const std::wstring& i) { images.push_back(i); }, [&](uint32_t) { colours.push_back(1); }});
    target.setters.push_back({nullptr, nullptr});
    SkinTargets().push_back(target);

    const uint32_t expected[] = {0, 0xFF002F39, 0xFFFFFFFF, 0, 0};
    const int skins[] = {0, 1, 2, 5, -1};
    for (int i = 0; i < 5; ++i) {
        colours.clear();
        SetSkin(skins[i]);
        ASSERT_EQ(1u, colours.size()) << skins[i];
        EXPECT_EQ(expected[i], colours[0]) << skins[i];
        EXPECT_EQ(skins[i], FileDocument()["Skin"].asInt());
    }
    ASSERT_EQ(5u, images.size());
    EXPECT_EQ(L"Images1\\UI\\bk_EKeySetting.png", images[0]);
    PumpPending();
    const std::vector<RecordedEvent> changed = bus_.Named(BusEvent::kMsgTypeSkinChanged);
    ASSERT_EQ(5u, changed.size());
    EXPECT_EQ(0, changed[0].param.asInt());
}

namespace {

class GdiplusSession {
public:
    GdiplusSession()
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    }
    ~GdiplusSession() { Gdiplus::GdiplusShutdown(token_); }

private:
    ULONG_PTR token_ = 0;
};

}  // namespace

// Each sample model's picture and every key state picture its layout names comes out of
// data.rs at the layout's sizes (a state picture: three frames of the key's size stacked);
// a path outside the picture folder finds nothing.
TEST_F(AppSettingsTest, DevicePicturesComeOutOfTheArchive)
{
    GdiplusSession gdiplus;
    const struct {
        const wchar_t* model;
        UINT width, height;
    } models[] = {{L"NVX_P106", 800, 500},
                  {L"NVX_M156", 900, 560},
                  {L"DARVO_K201", 420, 560},
                  {L"NVX_W140", 820, 520},
                  {L"PN06", 120, 480}};
    for (const auto& m : models) {
        SCOPED_TRACE(WideToUtf8(m.model));
        std::unique_ptr<Gdiplus::Bitmap> picture = LoadDeviceImage(GetDevImagePath(std::wstring(m.model)));
        ASSERT_TRUE(picture);
        EXPECT_EQ(m.width, picture->GetWidth());
        EXPECT_EQ(m.height, picture->GetHeight());
        Gdiplus::Color corner, middle;
        picture->GetPixel(0, 0, &corner);
        picture->GetPixel(m.width / 2, m.height / 2, &middle);
        EXPECT_EQ(0, corner.GetA()) << "transparent around the body";
        EXPECT_EQ(255, middle.GetA());
        TabletLayout layout;
        ASSERT_TRUE(ReadTabletLayout(std::wstring(m.model), layout));
        for (size_t i = 0; i < layout.hardKeys.size(); ++i) {
            const std::wstring state =
                GetLayoutStatusImage(kLayoutImageHardKey, std::wstring(m.model), static_cast<int>(i));
            if (state.back() == L'\\')
                continue;  // a key without a state picture
            std::unique_ptr<Gdiplus::Bitmap> lit = LoadDeviceImage(state);
            ASSERT_TRUE(lit) << WideToUtf8(state);
            const RECT& key = layout.hardKeys[i].rect;
            EXPECT_EQ(static_cast<UINT>(key.right - key.left), lit->GetWidth());
            EXPECT_EQ(static_cast<UINT>(3 * (key.bottom - key.top)), lit->GetHeight());
        }
    }
    EXPECT_EQ(L"DevImg\\NVX_P106\\NVX_P106.png", DeviceImageMemberName(GetDevImagePath(std::wstring(L"NVX_P106"))));
    EXPECT_EQ(L"DevImg\\C:\\elsewhere\\NVX_P106.png", DeviceImageMemberName(L"C:\\elsewhere\\NVX_P106.png"));
    EXPECT_FALSE(LoadDeviceImage(L"C:\\elsewhere\\NVX_P106.png"));
    EXPECT_FALSE(LoadDeviceImage(GetDevImagePath(std::wstring(L"NVX_X999"))));
    EXPECT_FALSE(BitmapFromBytes("not a picture", 13));
}
