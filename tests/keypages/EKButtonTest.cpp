// The key button's status strip: which frame it draws, where, and what it does without a
// picture or while disabled.
#include "settings/pages/EKButton.h"

#include "KeyPagesSupport.h"

#include "common/DataArchive.h"
#include "common/KeyLayout.h"
#include "settings/core/DeviceImage.h"
#include "settings/ui/GdiplusGuard.h"
#include "uikit/Offscreen.h"

#include <gtest/gtest.h>

using namespace uikit;

TEST(EKButton, FramesAreThirdsOfTheStripDrawnCentredAtEvenSize)
{
    const RECT third = EKButtonFrameSource({30, 91}, 2);
    EXPECT_EQ(60, third.top);
    EXPECT_EQ(90, third.bottom);
    EXPECT_EQ(30, third.right);
    const RECT dest = EKButtonFrameDest({100, 50, 141, 91}, {31, 31});
    EXPECT_EQ(105, dest.left);
    EXPECT_EQ(55, dest.top);
    EXPECT_EQ(135, dest.right);
    EXPECT_EQ(85, dest.bottom);

    struct Case {
        UiState state;
        bool selected;
        int frame;
    };
    for (const Case c : {Case{UiState::None, false, 0}, Case{UiState::Hot, false, 1}, Case{UiState::Hot, true, 2},
                         Case{UiState::Pushed | UiState::Hot, false, 2}, Case{UiState::Focused, false, 2},
                         Case{UiState::Captured, false, 2}, Case{UiState::Disabled, false, 0}})
        EXPECT_EQ(c.frame, EKButtonFrame(c.state, c.selected)) << static_cast<unsigned>(c.state);
}

TEST(EKButton, DrawsItsPictureFromTheArchiveOnlyWhileEnabled)
{
    GdiplusGuard gdiplus;
    // The sample tablet's express key 0: a 60 x 40 key, a 60 x 120 strip.
    ASSERT_TRUE(LoadTabletLayout(GetDataRsPath()));
    const std::wstring path = GetLayoutStatusImage(kLayoutImageHardKey, std::wstring(L"NVX_P106"), 0);
    auto render = [&](bool selected, bool enabled, const std::wstring& picture) {
        COffscreenWindow view(80, 60);
        auto* root = new CContainerUI;
        root->SetBkColor(0xFF101010);
        EKButton* key = CreateEKButton(L"COptionUI_TabletKey_H", L"", 60, 40, 0, -1);
        key->SetFloat(true);
        key->SetFixedXY(MakeSize(10, 10));
        key->SetImagePath(picture);
        key->Selected(selected, false);
        key->SetEnabled(enabled);
        root->Add(key);
        view.Attach(root);
        view.Render();
        return view.Pixel(40, 30);  // the middle of the key
    };
    const DWORD background = 0x101010;
    EXPECT_EQ(background, render(false, true, path));  // frame 0 is empty
    const DWORD selected = render(true, true, path);
    EXPECT_NE(background, selected) << "the selected frame was not drawn";
    EXPECT_EQ(background, render(true, false, path));  // disabled: no picture at all

    // A path that names no picture: the kit's painting, and the path is forgotten.
    EKButton lonely;
    lonely.SetImagePath(L"C:\\nowhere\\res\\DevImg\\X\\X.png");
    COffscreenCanvas canvas(10, 10);
    lonely.PaintStatusImage(canvas.GetDC());
    EXPECT_TRUE(lonely.GetImagePath().empty());
    EXPECT_FALSE(lonely.HasPicture());
}
