// Pictures of the pen tab and the tablet's work-area tab as the main window hosts them
// (its pages area of 1108 x 722 and its fonts), painted off screen.
#include "PenPagesFixture.h"

#include "KeyPagesSupport.h"

#include "settings/pages/EKButton.h"
#include "settings/pages/ZDigitalPenPage.h"
#include "settings/pages/ZDigitalPlatePage.h"
#include "settings/pages/ZKeySettingPanel2.h"
#include "settings/pages/ZPenShortcutPage.h"
#include "settings/pages/ZPressurePage.h"
#include "settings/pages/ZPressureTestUI.h"
#include "settings/pages/ZScreenMappingUI.h"
#include "settings/pages/ZWorkAreaPage.h"

#include "settings/core/BusEvents.h"

#include "support/Image32.h"
#include "support/Screens.h"
#include "support/Wait.h"
#include "uikit/Offscreen.h"

namespace {

const int kPagesWidth = 1108;
const int kPagesHeight = 722;

Image32 Picture(uikit::COffscreenWindow& view)
{
    PumpPending();
    view.Render();
    return ImageFromBits(view.Canvas().GetBits(), view.Canvas().GetWidth(), view.Canvas().GetHeight(), true);
}

}  // namespace

class PenScreens : public PenPagesTest {};

TEST_F(PenScreens, PenPageAndPressureTest)
{
    MakeCurrent(kPenTablet, Section());
    uikit::COffscreenWindow view(kPagesWidth, kPagesHeight);
    AddMainFrameFonts(view.Manager());
    auto* host = new ZDigitalPenPage;
    view.Attach(host);
    POINT pointer = {-1, -1};
    ZPressurePage* pressure = host->ShortcutPage()->PressurePage();
    pressure->SetPointerSource([&] { return pointer; });
    PostCmdMsg(BusEvent::kDevConnected, Json::Value());
    EXPECT_TRUE(SaveScreen(L"pen", L"page", Picture(view)));

    // Mid-stroke: a wave drawn with rising pressure, the bar at the last packet.
    ZPressureTestUI* canvas = pressure->TestCanvas();
    const RECT rc = canvas->GetPos();
    view.LButtonDown(rc.left + 15, rc.top + 150);
    for (int i = 0; i <= 34; ++i) {
        const int x = rc.left + 15 + i * 5;
        const int y = rc.top + 100 + static_cast<int>(60 * sin(i / 5.0));
        pointer = POINT{x, y};
        Json::Value packet(Json::objectValue);
        packet["Preesure"] = 600 + i * 180;
        PostCmdMsg(BusEvent::kPenPreesureChanged, packet);
        PumpPending();
        view.MouseMove(x, y, MK_LBUTTON);
    }
    const Image32 page = Picture(view);
    EXPECT_TRUE(SaveScreen(L"pen", L"midstroke", page));
    const RECT& column = pressure->GetPos();
    EXPECT_TRUE(SaveScreen(L"pressure", L"midstroke",
                           page.Crop(column.left, column.top, column.right - column.left, column.bottom - column.top)));
    view.LButtonUp(rc.left + 190, rc.top + 100);
}

// The pen's buttons: the pointer over the first one shows its function beside it; a click
// opens the program's key-function editor over the pages, as the main window holds it.
TEST_F(PenScreens, PenButtonHintAndEditor)
{
    Json::Value section = Section();
    const KeyAction undo = CtrlZ();
    section["PenKeys"]["key1"] = WriteKeyAction(undo);
    MakeCurrent(kPenTablet, section);
    uikit::COffscreenWindow view(kPagesWidth, kPagesHeight);
    AddMainFrameFonts(view.Manager());
    auto* root = new uikit::CContainerUI;
    auto* host = new ZDigitalPenPage;
    root->Add(host);
    ZKeySettingPanel2* editor = AddEditorPanel(root, (kPagesWidth - ZKeySettingPanel2::kWidth) / 2,
                                               (kPagesHeight - ZKeySettingPanel2::kHeight) / 2);
    view.Attach(root);
    PostCmdMsg(BusEvent::kDevConnected, Json::Value());
    PumpPending();
    view.Render();
    const std::vector<EKButton*>& buttons = host->ShortcutPage()->PenButtons();
    ASSERT_FALSE(buttons.empty());
    const RECT b = buttons[0]->GetPos();
    const POINT centre = {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    view.MouseMove(centre.x, centre.y);
    EXPECT_TRUE(SaveScreen(L"pen", L"buttonHint", Picture(view)));

    view.Click(centre.x, centre.y);
    EXPECT_TRUE(editor->IsVisible());
    EXPECT_TRUE(SaveScreen(L"pen", L"buttonEditor", Picture(view)));
}

TEST_F(PenScreens, WorkAreaWithTwoScreens)
{
    Json::Value section = Section();
    section["ScreenNum"] = 1;
    section["ScreenMapAreaLeft"] = 0.1;
    section["ScreenMapAreaRight"] = 0.8;
    section["ScreenMapAreaTop"] = 0.2;
    section["ScreenMapAreaBottom"] = 0.9;
    section["Left"] = 0.05;
    section["Right"] = 0.95;
    section["Top"] = 0.1;
    section["Bottom"] = 0.8;
    MakeCurrent(kPenTablet, section);
    FakeDisplays screens({{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}});

    uikit::COffscreenWindow view(kPagesWidth, kPagesHeight);
    AddMainFrameFonts(view.Manager());
    auto* host = new ZDigitalPlatePage(nullptr, screens);
    view.Attach(host);
    host->Tabs()->SelectItem(1);
    view.Render();
    PostCmdMsg(BusEvent::kDevConnected, Json::Value());
    EXPECT_TRUE(SaveScreen(L"workarea", L"mapping", Picture(view)));

    Json::Value turned = section;
    turned["RotateAngle"] = 90;
    turned["ScreenNum"] = 0;
    MakeCurrent(kPenDisplay, turned, 8191, 34416, 19359);
    PostCmdMsg(BusEvent::kDevConnected, Json::Value());
    EXPECT_TRUE(SaveScreen(L"workarea", L"penDisplayTurned", Picture(view)));
}
