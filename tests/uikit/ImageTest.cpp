// The image description language, the skin archive (member names, trailing bytes,
// damage) and the picture cache; what comes from outside never stops the painting.
#include "KitFixtures.h"

#include "common/Util.h"
#include "uikit/UIlib.h"
#include "uikit/ResourceStore.h"
#include "uikit/ZipArchive.h"

#include <gtest/gtest.h>

using namespace uikit;

namespace {

std::string RectText(const RECT& rc)
{
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom);
}

}  // namespace

TEST(KitImageDescription, ParsesTheLanguageAndRefusesWhatIsMalformed)
{
    struct Case {
        const wchar_t* text;
        bool valid;
        const wchar_t* file;
        const char* source;  // nullptr: none
        const char* dest;
        const char* corner;
    };
    const Case cases[] = {
        {L"", false, L"", nullptr, nullptr, "0,0,0,0"},
        {L" ", false, L"", nullptr, nullptr, "0,0,0,0"},
        {L"UI\\logo2.png", true, L"UI\\logo2.png", nullptr, nullptr, "0,0,0,0"},
        {L"  UI\\a.png  ", true, L"UI\\a.png", nullptr, nullptr, "0,0,0,0"},
        {L"file='x.png' corner='10,10,10,10'", true, L"x.png", nullptr, nullptr, "10,10,10,10"},
        {L"file= 'x.png' dest='0,4,100,8' ", true, L"x.png", nullptr, "0,4,100,8", "0,0,0,0"},
        {L"file='bk.png'  corner='30,13,30,13'", true, L"bk.png", nullptr, nullptr, "30,13,30,13"},
        {L"file=\"a b.png\" source='0, 46, 15, 92' corner = '5,10,5,10'", true, L"a b.png", "0,46,15,92", nullptr,
         "5,10,5,10"},
        {L"file='x.png' mask='#FFFF00FF' fade='128'", true, L"x.png", nullptr, nullptr, "0,0,0,0"},
        {L"file='x.png", false, L"", nullptr, nullptr, "0,0,0,0"},                // unterminated quote
        {L"file='x.png' dest='1,2,3'", false, L"", nullptr, nullptr, "0,0,0,0"},  // three numbers
        {L"file='x.png' source='a,b,c,d'", false, L"", nullptr, nullptr, "0,0,0,0"},
        {L"file='x.png' corner='-1,0,0,0'", false, L"", nullptr, nullptr, "0,0,0,0"},
        {L"dest='0,0,1,1'", false, L"", nullptr, "0,0,1,1", "0,0,0,0"},  // no picture
        {L"='x.png'", false, L"", nullptr, nullptr, "0,0,0,0"},
        {L"file 'x.png' dest='0,0,1,1'", false, L"", nullptr, nullptr, "0,0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "description: [" << WideToUtf8(c.text) << "]");
        const TDrawInfo info = ParseImageDescription(c.text);
        EXPECT_EQ(info.valid, c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(info.sFile, c.file);
        EXPECT_EQ(info.hasSource, c.source != nullptr);
        if (c.source) {
            EXPECT_EQ(RectText(info.rcSource), c.source);
        }
        EXPECT_EQ(info.hasDest, c.dest != nullptr);
        if (c.dest) {
            EXPECT_EQ(RectText(info.rcDest), c.dest);
        }
        EXPECT_EQ(RectText(info.rcCorner), c.corner);
    }
}

TEST(KitSkinArchive, FindsMembersWhateverTheSlashCaseOrResourcePrefix)
{
    const std::vector<BYTE> png = kittest::MakeSolidPng(2, 2, 0xFF00FF00);
    const std::string cjk = WideToUtf8(L"App/ScrollBar/\u6EDA\u52A8\u6761_bk.png");  // 滚动条_bk.png
    const std::string cjkNoFlag = WideToUtf8(L"App\\ScrollBar\\\u6EDA\u52A8\u6761-\u4E0A.png");
    const std::vector<BYTE> withFlag =
        kittest::MakeZip({{cjk, png}, {"Images1/UI/edit.png", png}, {"Login/btn_min.png", png}});
    const std::vector<BYTE> withoutFlag = kittest::MakeZip({{cjkNoFlag, png}}, false);

    struct Case {
        const std::vector<BYTE>* zip;
        const wchar_t* name;
        bool found;
    };
    const Case cases[] = {
        {&withFlag, L"App\\ScrollBar\\\u6EDA\u52A8\u6761_bk.png", true},
        {&withFlag, L"app/scrollbar/\u6EDA\u52A8\u6761_BK.PNG", true},
        {&withFlag, L"Images1\\App\\ScrollBar\\\u6EDA\u52A8\u6761_bk.png", true},  // prefix not stored
        {&withFlag, L"UI\\edit.png", true},                                        // prefix stored
        {&withFlag, L"Images1\\UI\\edit.png", true},
        {&withFlag, L"Images1\\Login\\btn_min.png", true},
        {&withFlag, L"Login\\btn_min_hot.png", false},
        {&withFlag, L"App\\ScrollBar\\\u6EDA\u52A8\u6761_for.png", false},
        {&withoutFlag, L"App\\ScrollBar\\\u6EDA\u52A8\u6761-\u4E0A.png", true},  // UTF-8 bytes without the flag
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.name));
        kittest::SkinScope skin(*c.zip, L"Images1\\");
        std::vector<BYTE> bytes;
        EXPECT_EQ(CPaintManagerUI::LoadResourceBytes(c.name, bytes), c.found);
        if (c.found) {
            EXPECT_EQ(bytes, png);
        }
    }
}

TEST(KitSkinArchive, DecodesEachPictureOnce)
{
    kittest::SkinScope skin(kittest::MakeZip({{"a.png", kittest::MakeSolidPng(8, 8, 0xFF0000FF)}}));
    COffscreenWindow view(100, 20);
    auto* root = new CHorizontalLayoutUI;
    for (int i = 0; i < 10; ++i) {
        auto* c = new CControlUI;
        c->SetFixedWidth(10);
        // Different descriptions of one picture share its decoding.
        c->SetBkImage(i % 2 ? L"a.png" : L"file='a.png' corner='1,1,1,1'");
        root->Add(c);
    }
    view.Attach(root);
    const size_t before = CPaintManagerUI::GetImageDecodeCount();
    view.Render();
    EXPECT_EQ(CPaintManagerUI::GetImageDecodeCount(), before + 1);
    view.Render();
    view.Render();
    EXPECT_EQ(CPaintManagerUI::GetImageDecodeCount(), before + 1);
    EXPECT_EQ(view.Pixel(55, 10), 0x0000FFu);
}

TEST(KitHardening, DamagedSkinsAndDescriptionsPaintWithoutTheirPictures)
{
    const std::vector<BYTE> good = kittest::MakeSolidPng(4, 4, 0xFF00FF00);
    std::vector<BYTE> undecodable = good;
    undecodable.resize(undecodable.size() / 2);  // a PNG cut short
    const std::vector<BYTE> zip =
        kittest::MakeZip({{"good.png", good}, {"bad.png", undecodable}, {"text.png", {'h', 'i'}}});

    std::vector<BYTE> truncated(zip.begin(), zip.begin() + static_cast<long>(zip.size() * 2 / 3));
    std::vector<BYTE> flipped = zip;  // damaged compressed data: the CRC check refuses it
    for (size_t i = 40; i < 60 && i < flipped.size(); ++i)
        flipped[i] ^= 0x5A;
    std::vector<BYTE> garbage(4096);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<BYTE>(i * 131 + 7);
    std::vector<BYTE> headerOnly = {
        'P',  'K',  5,    6,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0};  // end record claiming 65535 members

    struct Case {
        const char* what;
        const std::vector<BYTE>* archive;
        const wchar_t* image;
        bool drawn;
    };
    const std::vector<BYTE> empty;
    const Case cases[] = {
        {"good picture", &zip, L"good.png", true},
        {"missing member", &zip, L"none.png", false},
        {"picture that does not decode", &zip, L"bad.png", false},
        {"member that is no picture", &zip, L"text.png", false},
        {"malformed description", &zip, L"file='good.png' dest='1,2'", false},
        {"unterminated description", &zip, L"file='good.png", false},
        {"source outside the picture", &zip, L"file='good.png' source='10,10,20,20'", false},
        {"truncated archive", &truncated, L"good.png", false},
        {"damaged archive", &flipped, L"good.png", false},
        {"not an archive", &garbage, L"good.png", false},
        {"end record only", &headerOnly, L"good.png", false},
        {"empty archive", &empty, L"good.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kittest::SkinScope skin(*c.archive);
        COffscreenWindow view(20, 20);
        auto* root = new CControlUI;
        root->SetBkImage(c.image);
        view.Attach(root);
        view.Render();
        EXPECT_EQ(view.Pixel(10, 10), c.drawn ? 0x00FF00u : 0xFFFFFFu);
    }
}

TEST(KitHardening, ZeroSizedControlsAndWindowsPaintNothingAndDoNotFail)
{
    kittest::SkinScope skin(kittest::MakeZip({{"a.png", kittest::MakeSolidPng(4, 4, 0xFF00FF00)}}));
    for (const SIZE size : {MakeSize(0, 0), MakeSize(0, 50), MakeSize(50, 0), MakeSize(50, 50)}) {
        COffscreenWindow view(50, 50);
        view.Manager().SetOffscreenSize(size.cx, size.cy);
        auto* root = new CVerticalLayoutUI;
        root->SetBorderSize(3);
        root->SetBorderColor(0xFFFF0000);
        root->SetBorderRound(MakeSize(8, 8));
        auto* empty = new CButtonUI;
        empty->SetFixedHeight(0);
        empty->SetFixedWidth(0);
        empty->SetFloat();
        empty->SetNormalImage(L"file='a.png' corner='2,2,2,2'");
        empty->SetText(L"text");
        root->Add(empty);
        auto* label = new CLabelUI;
        label->SetText(L"text");
        label->SetBkImage(L"file='a.png' corner='30,30,30,30'");  // corners larger than the control
        root->Add(label);
        view.Attach(root);
        view.Render();
        view.Click(0, 0);
        view.RenderInvalid();
    }
}

TEST(KitSkinArchive, RunsUnderTheCodePageAskedFor)
{
    // A second run of these tests asks for another ANSI code page through the locale.
    char expected[16] = {};
    if (!GetEnvironmentVariableA("NORVEX_EXPECT_ACP", expected, sizeof(expected)))
        GTEST_SKIP() << "no code page asked for (the run under the default code page)";
    EXPECT_EQ(GetACP(), static_cast<UINT>(atoi(expected)));
}

TEST(KitSkinArchive, ArchiveNamesDecodeAsUtf8WhateverTheCodePage)
{
    // UTF-8 bytes of a CJK name decode to the same text under any ANSI code page.
    EXPECT_EQ(ZipArchive::DecodeName("App/\xE6\xBB\x9A\xE5\x8A\xA8\xE6\x9D\xA1.png"), L"App/\u6EDA\u52A8\u6761.png");
    // Bytes that are not UTF-8 are the archive format's own code page (CP437).
    EXPECT_EQ(ZipArchive::DecodeName("caf\x82.png"), L"caf\u00E9.png");
    EXPECT_EQ(ZipArchive::NormalizeName(L".\\App/Scroll\\a.PNG"), ZipArchive::NormalizeName(L"app\\scroll/A.png"));
}
