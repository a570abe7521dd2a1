// The work-area tab off screen, with two screens of different sizes behind the display
// list: what its buttons, the rotation and drags in the mapping picture store.
#include "PenPagesFixture.h"

#include "settings/pages/ZDigitalPlatePage.h"
#include "settings/pages/ZScreenMappingUI.h"
#include "settings/pages/ZWorkAreaPage.h"

#include "settings/core/BusEvents.h"
#include "settings/ui/ZComboUI.h"

#include "common/JsonRead.h"
#include "support/Wait.h"
#include "uikit/Offscreen.h"

namespace {

const std::vector<RECT> kTwoScreens = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};

class WorkAreaView {
public:
    explicit WorkAreaView(IDisplaySource& screens) : view(1108, 722)
    {
        uikit::CPaintManagerUI& pm = view.Manager();
        pm.SetDefaultFont(L"微软雅黑", 12);
        for (int size : {12, 13, 14, 15, 16})
            pm.AddFont(L"微软雅黑", size);
        plate = new ZDigitalPlatePage(nullptr, screens);
        view.Attach(plate);
        plate->Tabs()->SelectItem(1);
        page = plate->WorkAreaPage();
        mapping = page->MappingControl();
        view.Render();
    }
    void Post(const wchar_t* event, const Json::Value& param = Json::Value())
    {
        PostCmdMsg(event, param);
        PumpPending();
        view.Render();
    }
    void Click(const wchar_t* name)
    {
        const RECT& r = view.Manager().FindControl(name)->GetPos();
        view.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        PumpPending();
    }

    uikit::COffscreenWindow view;
    ZDigitalPlatePage* plate = nullptr;
    ZWorkAreaPage* page = nullptr;
    ZScreenMappingUI* mapping = nullptr;
};

POINT Centre(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

class WorkAreaPageTest : public PenPagesTest {
protected:
    FakeDisplays screens_{kTwoScreens};
};

// The buttons store at once: the screen's proportions on the tablet, the whole tablet;
// the picture shows what was stored. The calibration button is for pen displays only.
TEST_F(WorkAreaPageTest, ButtonsStoreTheTabletArea)
{
    Json::Value section = Section();
    section["ScreenNum"] = 1;
    MakeCurrent(kPenTablet, section);
    WorkAreaView work(screens_);
    work.Post(BusEvent::kDevConnected);
    ASSERT_EQ(2u, work.mapping->Geometry().Thumbnails().size());
    EXPECT_EQ(1, work.mapping->Geometry().SelectedScreen());
    EXPECT_FALSE(work.page->CalibrateButton()->IsVisible());

    work.Click(L"CButtonUI_ScreenRatio");
    Json::Value saved = SavedSection(kPenTablet);
    EXPECT_NEAR(0.10938, JsonFloat(saved, "Left"), 1e-5);  // 1280 x 1024 on a 1.6 tablet
    EXPECT_NEAR(0.89062, JsonFloat(saved, "Right"), 1e-5);
    EXPECT_EQ(0.0, JsonFloat(saved, "Top", -1));
    EXPECT_NEAR(0.10938f, work.mapping->Mapping().tabletArea.left, 1e-5f);
    EXPECT_EQ(1u, bus_.Count(BusEvent::kUIConfigChanged));
    const RECT work1 = work.mapping->Geometry().WorkBox();
    const RECT tablet1 = work.mapping->Geometry().TabletRect();
    EXPECT_GT(tablet1.left, work1.left + 10) << "the picture shows the narrower area";

    work.Click(L"CButtonUI_AllTablet");
    saved = SavedSection(kPenTablet);
    EXPECT_EQ(0.0, JsonFloat(saved, "Left", -1));
    EXPECT_EQ(1.0, JsonFloat(saved, "Right", -1));
    EXPECT_EQ(1, JsonInt(saved, "ScreenNum")) << "the screen stays";
    EXPECT_EQ(2u, bus_.Count(BusEvent::kUIConfigChanged));

    MakeCurrent(kPenDisplay, Section(), 8191, 34416, 19359);
    work.Post(BusEvent::kDevConnected);
    EXPECT_TRUE(work.page->CalibrateButton()->IsVisible());
}

// Without a tablet size nothing is divided and nothing stored.
TEST_F(WorkAreaPageTest, ScreenRatioWithoutATabletSizeChangesNothing)
{
    MakeCurrent(kPenTablet, Section(), 8191, 32767, 0);
    WorkAreaView work(screens_);
    work.Post(BusEvent::kDevConnected);
    bus_.Clear();
    work.Click(L"CButtonUI_ScreenRatio");
    EXPECT_EQ(0u, bus_.Count(BusEvent::kUIConfigChanged));
    EXPECT_TRUE(SavedDocument().isNull()) << "nothing saved";
}

// A stored screen area without width (a damaged or hand-edited file) counts as the whole
// screen's width: the tablet area stored for "与屏幕等比例" keeps a width.
TEST_F(WorkAreaPageTest, ScreenRatioOfAScreenAreaWithoutWidthStoresAWideArea)
{
    for (const double right : {0.5, 0.2}) {
        SCOPED_TRACE(right);
        Json::Value section = Section();
        section["ScreenMapAreaLeft"] = 0.5;
        section["ScreenMapAreaRight"] = right;
        MakeCurrent(kPenTablet, section);
        WorkAreaView work(screens_);
        work.Post(BusEvent::kDevConnected);
        bus_.Clear();
        work.Click(L"CButtonUI_ScreenRatio");
        ASSERT_EQ(1u, bus_.Count(BusEvent::kUIConfigChanged));
        const Json::Value saved = SavedSection(kPenTablet);
        EXPECT_EQ(0.0, JsonFloat(saved, "Left", -1));  // 16:9 on a 1.6 tablet
        EXPECT_EQ(1.0, JsonFloat(saved, "Right", -1));
        EXPECT_NEAR(0.04999, JsonFloat(saved, "Top", -1), 1e-5);
        EXPECT_NEAR(0.95001, JsonFloat(saved, "Bottom", -1), 1e-5);
        const RECT tablet = work.mapping->Geometry().TabletRect();
        EXPECT_GT(tablet.right - tablet.left, 100) << "the picture shows a wide area";
    }
}

// Choosing 90 degrees stores it and turns the picture at once; a stored rotation selects
// its item without storing again.
TEST_F(WorkAreaPageTest, RotationIsStoredAndTurnsThePicture)
{
    Json::Value section = Section();
    section["RotateAngle"] = 180;
    MakeCurrent(kPenTablet, section);
    WorkAreaView work(screens_);
    work.Post(BusEvent::kDevConnected);
    EXPECT_EQ(2, work.page->RotationCombo()->GetCurSel());
    EXPECT_EQ(0u, bus_.Count(BusEvent::kUIConfigChanged));
    const RECT flat = work.mapping->Geometry().PictureBox();
    EXPECT_GT(flat.right - flat.left, flat.bottom - flat.top);

    work.page->RotationCombo()->SelectItem(1, false, true);  // as the user picks "90°"
    PumpPending();
    EXPECT_EQ(90, JsonInt(SavedSection(kPenTablet), "RotateAngle"));
    const RECT turned = work.mapping->Geometry().PictureBox();
    EXPECT_LT(turned.right - turned.left, turned.bottom - turned.top);
    EXPECT_EQ(90, work.mapping->Geometry().Rotation());
}

// A drag updates the picture continuously and is stored once, at the release.
TEST_F(WorkAreaPageTest, DraggingAnAreaIsStoredOnRelease)
{
    Json::Value section = Section();
    section["Left"] = 0.25;
    section["Right"] = 0.75;
    MakeCurrent(kPenTablet, section);
    WorkAreaView work(screens_);
    work.Post(BusEvent::kDevConnected);
    bus_.Clear();

    const POINT start = Centre(work.mapping->Geometry().TabletRect());
    work.view.LButtonDown(start.x, start.y);
    work.view.MouseMove(start.x - 30, start.y, MK_LBUTTON);
    work.view.MouseMove(start.x - 60, start.y, MK_LBUTTON);
    PumpPending();
    EXPECT_EQ(2u, bus_.Count(BusEvent::kTabletMapAreaChanged));
    EXPECT_EQ(0u, bus_.Count(BusEvent::kUIConfigChanged)) << "nothing stored while dragging";
    EXPECT_LT(work.mapping->Mapping().tabletArea.left, 0.2f);
    EXPECT_NEAR(0.25, JsonFloat(StoredSection(kPenTablet), "Left"), 1e-6);

    work.view.LButtonUp(start.x - 60, start.y);
    PumpPending();
    EXPECT_EQ(1u, bus_.Count(BusEvent::kUIConfigChanged));
    const double left = JsonFloat(SavedSection(kPenTablet), "Left");
    EXPECT_LT(left, 0.2);
    EXPECT_NEAR(0.5, JsonFloat(SavedSection(kPenTablet), "Right") - left, 0.01) << "moved, not resized";
}

// Clicking the other screen selects it with its whole area; the tablet area and the
// rotation stay.
TEST_F(WorkAreaPageTest, ChoosingAnotherScreen)
{
    Json::Value section = Section();
    section["ScreenMapAreaLeft"] = 0.5;
    section["Left"] = 0.2;
    section["RotateAngle"] = 270;
    MakeCurrent(kPenTablet, section);
    WorkAreaView work(screens_);
    work.Post(BusEvent::kDevConnected);
    ASSERT_EQ(0, work.mapping->Geometry().SelectedScreen());

    const RECT other = work.mapping->Geometry().Thumbnails()[1];
    work.view.Click(other.left + 10, other.top + 10);
    PumpPending();
    work.view.Render();
    const Json::Value saved = SavedSection(kPenTablet);
    EXPECT_EQ(1, JsonInt(saved, "ScreenNum"));
    EXPECT_EQ(0.0, JsonFloat(saved, "ScreenMapAreaLeft", -1));
    EXPECT_NEAR(0.2, JsonFloat(saved, "Left"), 1e-6);
    EXPECT_EQ(270, JsonInt(saved, "RotateAngle"));
    EXPECT_EQ(1, work.mapping->Geometry().SelectedScreen());
    const RECT screenArea = work.mapping->Geometry().ScreenRect();
    EXPECT_EQ(other.left, screenArea.left) << "the whole screen";

    // The selected screen again: nothing.
    bus_.Clear();
    work.view.Click(other.left + 2, other.bottom - 2);
    PumpPending();
    EXPECT_EQ(0u, bus_.Count(BusEvent::kSelectedScreenChanged));
}
