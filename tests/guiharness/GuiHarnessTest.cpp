// The headless GUI tier itself: fonts in the prefix, read-back of real windows, input through
// SendInput, waiting helpers and the picture files.
#include "support/DibSurface.h"
#include "support/Image32.h"
#include "support/Input.h"
#include "support/PatternWindow.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "support/WindowCapture.h"

#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>
#include <shlobj.h>

#include <memory>
#include <string>

namespace {

class GdiplusOn {
public:
    GdiplusOn()
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    }
    ~GdiplusOn() { Gdiplus::GdiplusShutdown(token_); }

private:
    ULONG_PTR token_ = 0;
};

// Draws one text with GDI+ in a family; the picture, or empty when the family is missing.
Image32 DrawWithGdiplus(const wchar_t* family, const wchar_t* text)
{
    GdiplusOn gdiplus;
    Gdiplus::FontFamily fontFamily(family);
    if (fontFamily.GetLastStatus() != Gdiplus::Ok)
        return {};
    DibSurface surface(120, 40, 0xFFFFFFFF);
    {
        Gdiplus::Graphics g(surface.Dc());
        Gdiplus::Font font(&fontFamily, 20, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
        g.DrawString(text, -1, &font, Gdiplus::PointF(2, 2), &black);
    }
    return surface.ToImage(true);
}

// Draws one text with GDI in a face; the picture.
Image32 DrawWithGdi(const wchar_t* face, const wchar_t* text, int weight = FW_NORMAL)
{
    DibSurface surface(120, 40, 0xFFFFFFFF);
    HFONT font = CreateFontW(-20, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, face);
    HGDIOBJ old = SelectObject(surface.Dc(), font);
    SetBkMode(surface.Dc(), TRANSPARENT);
    TextOutW(surface.Dc(), 2, 2, text, static_cast<int>(wcslen(text)));
    SelectObject(surface.Dc(), old);
    DeleteObject(font);
    return surface.ToImage(true);
}

size_t InkPixels(const Image32& image)
{
    return image.pixels.size() - image.CountColour(0xFFFFFFFF, 0);
}

}  // namespace

// Without the fonts copied into the prefix GDI+ finds no family and draws nothing; without the
// face-name mapping Chinese faces are missing; without the font link Tahoma shows boxes.
TEST(HeadlessFonts, FacesTheProgramsAskForDrawText)
{
    struct Case {
        const wchar_t* family;
        const wchar_t* text;
    } cases[] = {
        {L"Tahoma", L"Norvex"},   {L"Microsoft YaHei", L"数位板"},
        {L"微软雅黑", L"数位板"}, {L"Microsoft YaHei UI", L"Norvex 数位板"},
        {L"SimSun", L"宋体"},
    };
    for (const Case& c : cases) {
        Image32 picture = DrawWithGdiplus(c.family, c.text);
        ASSERT_FALSE(picture.Empty()) << "GDI+ does not know the family";
        EXPECT_GT(InkPixels(picture), 40u) << "nothing drawn";
    }
}

TEST(HeadlessFonts, ChineseInTahomaIsLinkedNotBoxes)
{
    // A character no font has draws as the missing-glyph box; a linked Chinese character must
    // look different from it, in regular and in bold (the caption font of message boxes).
    for (int weight : {FW_NORMAL, FW_BOLD}) {
        Image32 box = DrawWithGdi(L"Tahoma", L"\xE000", weight);
        Image32 han = DrawWithGdi(L"Tahoma", L"数", weight);
        EXPECT_GT(InkPixels(han), 20u);
        EXPECT_GT(CompareImages(han, box, 0).differing, 20u) << "weight " << weight;
    }
}

TEST(HeadlessPrefix, UserFoldersStayInsideThePrefix)
{
    wchar_t desktop[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop), S_OK);
    std::wstring name = L"norvex_probe_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    std::wstring inPrefix = std::wstring(desktop) + L"\\" + name;
    ASSERT_TRUE(WriteWholeFile(inPrefix, "x"));
    wchar_t home[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(L"HOME", home, MAX_PATH);
    bool leaked = false;
    if (n > 0 && n < MAX_PATH) {
        std::wstring unixHome = L"Z:" + std::wstring(home);
        for (wchar_t& c : unixHome)
            if (c == L'/')
                c = L'\\';
        for (const wchar_t* sub : {L"\\", L"\\Desktop\\"})
            leaked = leaked || GetFileAttributesW((unixHome + sub + name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    DeleteFileW(inPrefix.c_str());
    EXPECT_FALSE(leaked) << "the prefix's Desktop folder leads into the home folder";

    wchar_t overrides[256] = {};
    GetEnvironmentVariableW(L"WINEDLLOVERRIDES", overrides, 256);
    EXPECT_NE(std::wstring(overrides).find(L"winemenubuilder.exe=d"), std::wstring::npos);
}

TEST(HeadlessCapture, WindowReadBackMatchesWhatItPainted)
{
    const int w = 160, h = 100;
    PatternWindow window(40, 60, w, h);
    ASSERT_TRUE(window.Window());
    PumpPending();
    std::vector<PixelProbe> table;
    for (int y : {0, h / 2 - 1, h / 2, h - 1})
        for (int x : {0, w / 2 - 1, w / 2, w - 1}) {
            COLORREF c = PatternWindow::PatternAt(x, y, w, h);
            table.push_back({x, y, 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)});
        }
    Image32 fromDc = CaptureClient(window.Window());
    Image32 printed = PrintClient(window.Window());
    ASSERT_EQ(fromDc.width, w);
    ASSERT_EQ(fromDc.height, h);
    EXPECT_TRUE(PixelsMatch(fromDc, table, 0));
    EXPECT_TRUE(PixelsMatch(printed, table, 0));
    EXPECT_EQ(CompareImages(fromDc, printed, 0).differing, 0u);
    EXPECT_TRUE(CaptureScreen({40, 60, 40 + w, 60 + h}).Empty()) << "the null driver has no readable screen";
}

TEST(HeadlessCapture, PngRoundTripAndComparison)
{
    TempDir dir(L"png");
    Image32 picture(7, 5, 0x80FF0000u);
    picture.Set(3, 2, 0xFF00FF00u);
    ASSERT_TRUE(SavePng(picture, dir.File(L"a.png")));
    Image32 loaded = LoadPng(dir.File(L"a.png"));
    EXPECT_EQ(CompareImages(loaded, picture, 0).differing, 0u);
    EXPECT_TRUE(ImageMatchesPng(picture, dir.File(L"a.png"), 0, 0));

    Image32 shifted = picture;
    shifted.Set(0, 0, 0x80FF0003u);  // within a tolerance of 3
    shifted.Set(6, 4, 0xFF000000u);
    ImageDiff d = CompareImages(shifted, picture, 3);
    EXPECT_EQ(d.differing, 1u);
    EXPECT_EQ(d.firstX, 6);
    EXPECT_EQ(d.firstY, 4);
    EXPECT_FALSE(ImageMatchesPng(shifted, dir.File(L"a.png"), 3, 0));
    EXPECT_FALSE(ImageMatchesPng(Image32(7, 4), dir.File(L"a.png"), 255, 100)) << "a size difference always fails";
    EXPECT_TRUE(LoadPng(dir.File(L"missing.png")).Empty());
}

TEST(HeadlessInput, MouseAndKeysArriveAtTheExactClientPoint)
{
    PatternWindow window(100, 120, 200, 150);
    ASSERT_TRUE(window.Window());
    PumpPending();
    MouseClick(window.Window(), {37, 81});
    MouseClick(window.Window(), {150, 20}, MouseButton::Right);
    MouseWheel(window.Window(), {10, 10}, -WHEEL_DELTA);
    KeyPress(VK_DOWN);
    TypeText(L"a数");
    auto has = [&](UINT msg, WPARAM wParam, POINT p, bool checkPoint) {
        for (const InputRecord& r : window.Input())
            if (r.msg == msg && (msg != WM_CHAR || r.wParam == wParam) && (msg != WM_KEYDOWN || r.wParam == wParam) &&
                (!checkPoint || (r.client.x == p.x && r.client.y == p.y)))
                return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil([&] { return has(WM_CHAR, L'数', {}, false); }, 5000));
    EXPECT_TRUE(has(WM_LBUTTONDOWN, 0, {37, 81}, true));
    EXPECT_TRUE(has(WM_LBUTTONUP, 0, {37, 81}, true));
    EXPECT_TRUE(has(WM_RBUTTONDOWN, 0, {150, 20}, true));
    EXPECT_TRUE(has(WM_MOUSEWHEEL, 0, {10, 10}, true));
    EXPECT_TRUE(has(WM_KEYDOWN, VK_DOWN, {}, false));
    EXPECT_TRUE(has(WM_CHAR, L'a', {}, false));
}

// An own modal loop on the test thread, ended by input that another thread sends once the
// window exists: the pattern every menu and dialog test follows.
TEST(HeadlessInput, BackgroundInputEndsAModalLoop)
{
    MessageRecorder owner({WM_APP + 7});
    std::unique_ptr<PatternWindow> window;
    BackgroundTask script([&] {
        HWND popup = WaitForWindow(L"NorvexHarnessPattern", nullptr, 5000);
        if (popup)
            MouseClick(popup, {5, 5});
    });
    window = std::make_unique<PatternWindow>(300, 300, 50, 50);
    // The modal loop: runs until the window saw the click, then tells its owner.
    ASSERT_TRUE(
        PumpUntil([&] { return !window->Input().empty() && window->Input().back().msg == WM_LBUTTONUP; }, 5000));
    PostMessageW(owner.Window(), WM_APP + 7, 1, 2);
    EXPECT_TRUE(script.Join());
    ASSERT_TRUE(owner.WaitFor(WM_APP + 7, 2000));
    EXPECT_EQ(owner.Messages().front().lParam, 2);
    HWND gone = window->Window();
    window.reset();
    EXPECT_TRUE(WaitForWindowGone(gone, 1000));
}
