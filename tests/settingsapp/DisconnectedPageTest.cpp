// The disconnected page's picture carousel, painted off screen: five pictures beside the
// program (a built-in one for a missing file), the first one only with the Chinese interface,
// a dot click, and no advance while the page is hidden. The 5-second tick is the page's own
// timer, called here directly.
#include "settings/app/ZDisconnectedPage.h"
#include "settings/ui/GdiplusGuard.h"
#include "settings/ui/SkinImage.h"

#include "common/Language.h"
#include "common/Util.h"

#include "support/ArchiveFlag.h"
#include "support/KitSkin.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include "uikit/Offscreen.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class DisconnectedPageTest : public testing::Test {
protected:
    void SetUp() override
    {
        static GdiplusGuard gdiplus;
        static bool skin = UseSkinResource(L"ZIP", 137, L"Images1\\");
        ASSERT_TRUE(skin);
        language_ = GetCurrentLanguage();
        SetCurrentLanguage(L"English");
    }
    void TearDown() override { SetCurrentLanguage(language_); }

    // A program folder holding the pictures of these dots.
    void PlacePictures(std::initializer_list<int> dots)
    {
        ASSERT_TRUE(CreateDirectoryChain(program.File(L"AD")));
        for (int n : dots) {
            const std::wstring name = L"\\AD\\" + std::to_wstring(n) + L".png";
            ASSERT_TRUE(CopyFileW((GetModuleDir() + name).c_str(), (program.Path() + name).c_str(), FALSE));
        }
    }

    ZDisconnectedPage* Show()
    {
        page = new ZDisconnectedPage(program.Path(), 64);
        view.Attach(page);
        view.Render();
        return page;
    }

    void Tick() { page->OnTimer(page->TimerId(), 0); }

    std::wstring Shown() { return page->FindSubControl(L"AdPicControlUI")->GetBkImage(); }
    std::wstring Picture(int n) { return program.Path() + L"\\AD\\" + std::to_wstring(n) + L".png"; }

    TempDir program{L"adprog"};
    uikit::COffscreenWindow view{1198, 834};
    ZDisconnectedPage* page = nullptr;
    std::wstring language_;
};

}  // namespace

TEST_F(DisconnectedPageTest, TicksCycleThroughThePicturesAndADotShowsItsOwn)
{
    PlacePictures({0, 1, 2, 3, 4});
    Show();
    ASSERT_NE(0u, page->TimerId()) << "the 5-second timer runs from the start";
    EXPECT_EQ(SkinPicture(L"UI\\ad1.png"), Shown()) << "the built-in picture until the first tick";
    for (int expected : {1, 2, 3, 4, 0, 1}) {
        Tick();
        EXPECT_EQ(expected, page->CurrentDot());
        EXPECT_EQ(Picture(expected), Shown());
    }
    // A click on dot 3 shows its picture at once; the next tick goes on from there.
    const RECT dot = page->FindSubControl(L"COptionUI_Dot3")->GetPos();
    view.Click((dot.left + dot.right) / 2, (dot.top + dot.bottom) / 2);
    EXPECT_EQ(Picture(3), Shown());
    Tick();
    EXPECT_EQ(Picture(4), Shown());
}

TEST_F(DisconnectedPageTest, WhichPictureEachDotShows)
{
    struct Case {
        const wchar_t* language;
        std::initializer_list<int> files;
        int dot;
        int picture;  // -1: the built-in picture
    } cases[] = {{L"English", {0, 1, 2, 3, 4}, 2, 2},
                 {L"CN", {0, 1, 2, 3, 4}, 2, 0},
                 {L"CN", {1, 2}, 2, -1},
                 {L"English", {0}, 3, -1},
                 {L"English", {}, 0, -1},
                 {L"English", {0, 1}, 7, -1}};
    for (const Case& c : cases) {
        TempDir folder(L"adcase");
        ZDisconnectedPage probe(folder.Path(), 40);
        if (c.files.size() > 0) {
            ASSERT_TRUE(CreateDirectoryChain(folder.File(L"AD")));
        }
        for (int n : c.files) {
            const std::wstring name = L"\\AD\\" + std::to_wstring(n) + L".png";
            ASSERT_TRUE(CopyFileW((GetModuleDir() + name).c_str(), (folder.Path() + name).c_str(), FALSE));
        }
        SetCurrentLanguage(c.language);
        const std::wstring expected = c.picture < 0 ? SkinPicture(L"UI\\ad1.png")
                                                    : folder.Path() + L"\\AD\\" + std::to_wstring(c.picture) + L".png";
        EXPECT_EQ(expected, probe.AdPicture(c.dot)) << WideToUtf8(c.language) << " dot " << c.dot;
    }
}

// Pictures a backup program has saved (their archive attribute cleared) are shown as they are.
TEST_F(DisconnectedPageTest, PicturesWithoutTheArchiveAttributeAreShown)
{
    PlacePictures({0, 1, 2, 3, 4});
    ArchiveFlagCleared backup;
    for (int n : {0, 2}) {
        ASSERT_TRUE(backup.Clear(Picture(n)));
        ASSERT_TRUE(ArchiveFlagCleared::LooksCleared(Picture(n)));
    }
    ZDisconnectedPage probe(program.Path(), 40);
    EXPECT_EQ(Picture(2), probe.AdPicture(2));
    SetCurrentLanguage(L"CN");
    EXPECT_EQ(Picture(0), probe.AdPicture(3));
}

// A hidden page (a tablet is connected) keeps its dot; shown again it goes on from there.
TEST_F(DisconnectedPageTest, HiddenPageDoesNotAdvance)
{
    PlacePictures({0, 1, 2, 3, 4});
    Show();
    Tick();
    ASSERT_EQ(1, page->CurrentDot());
    page->SetVisible(false);
    Tick();
    Tick();
    EXPECT_EQ(1, page->CurrentDot());
    page->SetVisible(true);
    Tick();
    EXPECT_EQ(2, page->CurrentDot());
    EXPECT_EQ(Picture(2), Shown());
}
