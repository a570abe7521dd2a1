// The pen tab off screen: the pen page with its pressure page, fed real mouse messages
// and bus events; what it shows, and what it stores in the key settings.
#include "PenPagesFixture.h"

#include "KeyPagesSupport.h"

#include "settings/pages/EKButton.h"
#include "settings/pages/ZDigitalPenPage.h"
#include "settings/pages/ZKeySettingPanel2.h"
#include "settings/pages/ZPenShortcutPage.h"
#include "settings/pages/ZPressureControlUI.h"
#include "settings/pages/ZPressurePage.h"
#include "settings/pages/ZPressureTestUI.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/ui/Progress.h"

#include "common/JsonRead.h"
#include "common/KeyLayout.h"
#include "settings/core/PageController.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "uikit/Offscreen.h"

#include <memory>

namespace {

// The pen page in an off-screen window with the main window's fonts.
class PenView {
public:
    PenView() : view(1100, 700)
    {
        uikit::CPaintManagerUI& pm = view.Manager();
        pm.SetDefaultFont(L"Microsoft YaHei", 13);
        for (int size : {12, 13, 14, 15, 16})
            pm.AddFont(L"微软雅黑", size);
        // As the main window: the page, and over it the program's one key-function editor,
        // hidden until a key is edited.
        auto* root = new uikit::CContainerUI;
        page = new ZPenShortcutPage;
        root->Add(page);
        editor = AddEditorPanel(root, 270, 180);
        view.Attach(root);
        pressure = page->PressurePage();
        pressure->SetPointerSource([this] { return pointer; });
        view.Render();
    }

    POINT Centre(uikit::CControlUI* control) const
    {
        const RECT& r = control->GetPos();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    template <class T>
    T* Find(const wchar_t* name)
    {
        return static_cast<T*>(view.Manager().FindControl(name));
    }
    void Post(const wchar_t* event, const Json::Value& param = Json::Value())
    {
        PostCmdMsg(event, param);
        PumpPending();
        view.Render();
    }

    uikit::COffscreenWindow view;
    ZPenShortcutPage* page = nullptr;
    ZPressurePage* pressure = nullptr;
    ZKeySettingPanel2* editor = nullptr;
    POINT pointer = {-1, -1};
};

Json::Value Pressure(unsigned n)
{
    Json::Value v(Json::objectValue);
    v["Preesure"] = n;
    return v;
}

// Pixels of the canvas that something was drawn on.
int DrawnPixels(Gdiplus::Bitmap* canvas)
{
    int drawn = 0;
    for (UINT y = 0; y < canvas->GetHeight(); ++y) {
        for (UINT x = 0; x < canvas->GetWidth(); ++x) {
            Gdiplus::Color c;
            canvas->GetPixel(x, y, &c);
            drawn += c.GetA() != 0 && c.GetValue() != 0xFFEDEDED;
        }
    }
    return drawn;
}

}  // namespace

class PenPageTest : public PenPagesTest {};

// The stored curve goes to the editor; a tablet without one gets the default curve stored
// once; without a tablet the editor shows the default curve and nothing is stored, neither
// on the events that refresh the page nor by the reset button (no save, no reload).
TEST_F(PenPageTest, CurveFromTheSettingsTheDefaultOnceOrNothing)
{
    PenView pen;
    MakeCurrent(kPenTablet, Section());
    pen.Post(BusEvent::kDevConnected);
    ZPressureControlUI* editor = pen.pressure->CurveEditor();
    ASSERT_TRUE(editor->HasHandles());
    EXPECT_EQ(19, editor->Handles().x0);
    EXPECT_EQ(177, editor->Handles().x1);
    EXPECT_EQ(179, editor->Handles().y1);
    EXPECT_EQ(L"8191", pen.pressure->MaximumLabel()->GetText());
    EXPECT_EQ(0u, bus_.Count(BusEvent::kUIConfigChanged));

    MakeCurrent(kPenTablet, Section(0, 0, 0, 0), 2047);
    bus_.Clear();
    pen.Post(BusEvent::kConfigIndexChanged);
    const Json::Value stored = StoredSection(kPenTablet);
    EXPECT_EQ(204, JsonInt(stored, "Ctr0X"));  // a tenth of 2047
    EXPECT_EQ(204, JsonInt(stored, "Ctr0Y"));
    EXPECT_EQ(1821, JsonInt(stored, "Ctr1X"));  // 0.89 and 0.9 of 2047
    EXPECT_EQ(1842, JsonInt(stored, "Ctr1Y"));
    EXPECT_EQ(1821, JsonInt(SavedSection(kPenTablet), "Ctr1X"));
    EXPECT_EQ(1u, bus_.Count(BusEvent::kUIConfigChanged));
    EXPECT_EQ(177, editor->Handles().x1);
    EXPECT_EQ(L"2047", pen.pressure->MaximumLabel()->GetText());

    MakeCurrent(kPenTablet, Section(2000, 1000, 6000, 5000));
    pen.Post(BusEvent::kConfigIndexChanged);
    ASSERT_EQ(48, editor->Handles().x0) << "a curve other than the default";
    ClearCurrentDevice();
    const Json::Value documentBefore = UserKeySettings();
    const std::string fileBefore = ReadWholeFile(GetKeySettingsPath());
    bus_.Clear();
    for (const wchar_t* event : {BusEvent::kDevConfigChanged, BusEvent::kConfigIndexChanged}) {
        SCOPED_TRACE(WideToUtf8(event));
        pen.Post(event);
        ASSERT_TRUE(editor->HasHandles());
        EXPECT_EQ(19, editor->Handles().x0) << "the default curve";
        EXPECT_EQ(19, editor->Handles().y0);
        EXPECT_EQ(177, editor->Handles().x1);
        EXPECT_EQ(179, editor->Handles().y1);
        EXPECT_EQ(L"0", pen.pressure->MaximumLabel()->GetText());
    }
    const POINT reset = pen.Centre(pen.Find<uikit::CControlUI>(L"CButtonUI_DefualtCoefficient"));
    pen.view.Click(reset.x, reset.y);
    PumpPending();
    EXPECT_EQ(0u, bus_.Count(BusEvent::kUIConfigChanged));
    EXPECT_EQ(fileBefore, ReadWholeFile(GetKeySettingsPath()));
    EXPECT_EQ(documentBefore, UserKeySettings());
    EXPECT_FALSE(UserKeySettings().isMember(""));
}

// A drag of a handle ends with the curve stored by the pen page; a press between the
// handles stores nothing.
TEST_F(PenPageTest, DraggingAHandleStoresTheCurve)
{
    PenView pen;
    MakeCurrent(kPenTablet, Section());
    pen.Post(BusEvent::kDevConnected);
    ZPressureControlUI* editor = pen.pressure->CurveEditor();
    const RECT rc = editor->GetPos();
    ASSERT_EQ(200, rc.right - rc.left);

    // Between the handles: a press and a release post nothing.
    pen.view.LButtonDown(rc.left + 100, rc.top + 100);
    pen.view.MouseMove(rc.left + 120, rc.top + 90, MK_LBUTTON);
    pen.view.LButtonUp(rc.left + 120, rc.top + 90);
    PumpPending();
    EXPECT_EQ(0u, bus_.Count(BusEvent::kPressureControlPointChanged));

    // P1 to the far corner: held 5 pixels inside, stored as 195 / 200 of the full pressure.
    pen.view.LButtonDown(rc.left + 177, rc.bottom - 179);
    pen.view.MouseMove(rc.left + 198, rc.top + 1, MK_LBUTTON);
    pen.view.LButtonUp(rc.left + 198, rc.top + 1);
    ASSERT_TRUE(bus_.WaitFor(BusEvent::kPressureControlPointChanged, 1, 5000));
    PumpPending();
    const Json::Value event = bus_.Named(BusEvent::kPressureControlPointChanged)[0].param;
    EXPECT_EQ(195, JsonInt(event, "PtX1"));
    EXPECT_EQ(200, JsonInt(event, "Width"));
    const Json::Value stored = SavedSection(kPenTablet);
    EXPECT_EQ(7986, JsonInt(stored, "Ctr1X"));
    EXPECT_EQ(7986, JsonInt(stored, "Ctr1Y"));
    EXPECT_EQ(778, JsonInt(stored, "Ctr0X")) << "P0 stays where it was (19 pixels)";
    EXPECT_EQ(12, JsonInt(stored, "MouseSpeed")) << "the other pen settings stay";
}

// The pen page refuses a curve it cannot scale: no tablet (full pressure 0) or a zero size.
TEST_F(PenPageTest, CurveEventWithoutATabletOrASizeStoresNothing)
{
    PenView pen;
    MakeCurrent(kPenTablet, Section(), 0);
    Json::Value event(Json::objectValue);
    event["Width"] = 200, event["Height"] = 200;
    event["PtX0"] = 10, event["PtY0"] = 10, event["PtX1"] = 150, event["PtY1"] = 150;
    pen.Post(BusEvent::kPressureControlPointChanged, event);
    EXPECT_EQ(7289, JsonInt(StoredSection(kPenTablet), "Ctr1X"));

    MakeCurrent(kPenTablet, Section(), 8191);
    event["Width"] = 0;
    pen.Post(BusEvent::kPressureControlPointChanged, event);
    EXPECT_EQ(7289, JsonInt(StoredSection(kPenTablet), "Ctr1X"));
    EXPECT_EQ(0u, bus_.Count(BusEvent::kUIConfigChanged));
}

// The bar shows the pressure only while the pointer is over the canvas, and the canvas's
// pen widens with it there; a hidden page ignores the packets; no tablet shows 0.
TEST_F(PenPageTest, PressureBarFollowsThePenOverTheCanvas)
{
    PenView pen;
    MakeCurrent(kPenTablet, Section());
    pen.Post(BusEvent::kDevConnected);
    ZVProgressBarUI* bar = pen.pressure->PressureBar();
    ZPressureTestUI* canvas = pen.pressure->TestCanvas();

    pen.pointer = pen.Centre(canvas);
    pen.Post(BusEvent::kPenPreesureChanged, Pressure(4096));
    EXPECT_EQ(100u, bar->GetValue());
    EXPECT_NEAR(5.12f, canvas->PenWidth(), 0.001f);

    pen.pointer = POINT{canvas->GetPos().right + 40, canvas->GetPos().top};  // beside the canvas
    pen.Post(BusEvent::kPenPreesureChanged, Pressure(8000));
    EXPECT_EQ(0u, bar->GetValue());
    EXPECT_NEAR(5.12f, canvas->PenWidth(), 0.001f) << "the width follows only over the canvas";

    pen.pointer = pen.Centre(canvas);
    pen.Post(BusEvent::kPenPreesureChanged, Pressure(8191));
    EXPECT_EQ(200u, bar->GetValue());
    pen.page->SetVisible(false);
    pen.Post(BusEvent::kPenPreesureChanged, Pressure(2000));
    EXPECT_EQ(200u, bar->GetValue()) << "hidden";
    pen.page->SetVisible(true);

    MakeCurrent(kPenTablet, Section(), 0);
    pen.Post(BusEvent::kPenPreesureChanged, Pressure(3000));
    EXPECT_EQ(0u, bar->GetValue());
    pen.Post(BusEvent::kPenPreesureChanged, Json::Value("3000"));  // not a pressure record
    EXPECT_EQ(0u, bar->GetValue());
}

// A stroke draws a segment from its fifth point on; clearing and a new layout empty it.
TEST_F(PenPageTest, CanvasDrawsStrokesFromTheFifthPoint)
{
    PenView pen;
    MakeCurrent(kPenTablet, Section());
    pen.Post(BusEvent::kDevConnected);
    ZPressureTestUI* canvas = pen.pressure->TestCanvas();
    canvas->SetPenPressure(4000);
    const RECT rc = canvas->GetPos();

    pen.view.LButtonDown(rc.left + 20, rc.top + 20);
    for (int i = 0; i < 4; ++i)
        pen.view.MouseMove(rc.left + 20 + 30 * i, rc.top + 20 + 20 * i, MK_LBUTTON);
    EXPECT_EQ(0, DrawnPixels(canvas->Canvas())) << "four points draw nothing";
    pen.view.MouseMove(rc.left + 150, rc.top + 120, MK_LBUTTON);
    EXPECT_GT(DrawnPixels(canvas->Canvas()), 100);
    pen.view.LButtonUp(rc.left + 150, rc.top + 120);
    pen.view.Render();
    const POINT onStroke = {rc.left + 50, rc.top + 40};
    EXPECT_NE(0xEDEDEDu, pen.view.Pixel(onStroke.x, onStroke.y)) << "the stroke is on the page";

    pen.view.Click(pen.Centre(pen.Find<uikit::CControlUI>(L"CButtonUI_Clear")).x,
                   pen.Centre(pen.Find<uikit::CControlUI>(L"CButtonUI_Clear")).y);
    pen.view.Render();
    EXPECT_EQ(0, DrawnPixels(canvas->Canvas()));
    EXPECT_EQ(0xEDEDEDu, pen.view.Pixel(onStroke.x, onStroke.y));

    pen.view.LButtonDown(rc.left + 20, rc.top + 20);
    for (int i = 0; i < 6; ++i)
        pen.view.MouseMove(rc.left + 20 + 25 * i, rc.top + 150 - 20 * i, MK_LBUTTON);
    pen.view.LButtonUp(rc.left + 150, rc.top + 50);
    ASSERT_GT(DrawnPixels(canvas->Canvas()), 0);
    pen.view.Resize(1120, 720);
    pen.view.Render();
    EXPECT_EQ(0, DrawnPixels(pen.pressure->TestCanvas()->Canvas())) << "a new layout empties the canvas";
}

// The options store at once; mouse mode shows its speed row; the speed is stored when the
// slider is released, within 5 .. 15.
TEST_F(PenPageTest, OptionsAndSpeedAreStored)
{
    PenView pen;
    MakeCurrent(kPenTablet, Section());
    pen.Post(BusEvent::kDevConnected);
    auto* speedRow = pen.Find<uikit::CControlUI>(L"ZHorizontalBox_MouseSpeed");
    EXPECT_FALSE(speedRow->IsVisible()) << "absolute mode";
    EXPECT_FALSE(pen.Find<uikit::CControlUI>(L"COptionUI_GameModel")->IsVisible());

    const POINT mouseMode = pen.Centre(pen.Find<uikit::CControlUI>(L"COptionUI_MouseModel"));
    pen.view.Click(mouseMode.x, mouseMode.y);
    pen.view.Render();
    EXPECT_FALSE(JsonBool(SavedSection(kPenTablet), "AbsoluteMode", true));
    EXPECT_TRUE(speedRow->IsVisible());
    EXPECT_EQ(L"12", pen.Find<uikit::CLabelUI>(L"ClableUI_MouseSpeed")->GetText());

    const POINT ink = pen.Centre(pen.Find<uikit::CControlUI>(L"COptionUI_WindowsInk"));
    pen.view.Click(ink.x, ink.y);
    EXPECT_TRUE(JsonBool(SavedSection(kPenTablet), "WinInk"));
    const POINT tip = pen.Centre(pen.Find<uikit::CControlUI>(L"COptionUI_DisablePenKey0DownEvent"));
    pen.view.Click(tip.x, tip.y);
    EXPECT_TRUE(JsonBool(SavedSection(kPenTablet), "DisablePenKey0"));

    auto* slider = pen.Find<uikit::CSliderUI>(L"CSliderUI_MouseSpeed");
    const RECT s = slider->GetPos();
    pen.view.LButtonDown(s.left + 6, (s.top + s.bottom) / 2);
    pen.view.MouseMove(s.left + 40, (s.top + s.bottom) / 2, MK_LBUTTON);
    EXPECT_NE(L"12", pen.Find<uikit::CLabelUI>(L"ClableUI_MouseSpeed")->GetText()) << "the label follows";
    EXPECT_EQ(12, JsonInt(SavedSection(kPenTablet), "MouseSpeed")) << "nothing stored yet";
    pen.view.MouseMove(s.right + 300, (s.top + s.bottom) / 2, MK_LBUTTON);
    pen.view.LButtonUp(s.right + 300, (s.top + s.bottom) / 2);
    EXPECT_EQ(15, JsonInt(SavedSection(kPenTablet), "MouseSpeed"));
    EXPECT_EQ(L"15", pen.Find<uikit::CLabelUI>(L"ClableUI_MouseSpeed")->GetText());

    pen.view.Click(mouseMode.x, mouseMode.y);
    pen.view.Render();
    EXPECT_TRUE(JsonBool(SavedSection(kPenTablet), "AbsoluteMode"));
    EXPECT_FALSE(speedRow->IsVisible()) << "hidden at once";
}

// The pen tab: one selected tab whose content is the pen page.
TEST_F(PenPageTest, PenTabHostsThePenPage)
{
    uikit::COffscreenWindow view(1100, 800);
    auto* host = new ZDigitalPenPage;
    view.Attach(host);
    view.Render();
    auto* tab = static_cast<uikit::COptionUI*>(view.Manager().FindControl(L"COptionUI_PenShortcut"));
    ASSERT_NE(nullptr, tab);
    EXPECT_TRUE(tab->IsSelected());
    EXPECT_EQ(L"快捷键", tab->GetText());
    EXPECT_TRUE(host->ShortcutPage()->IsVisible());
}

// The pen's buttons on its picture (the tip gets none): hovering shows the stored function,
// a click opens the key-function editor on the button, and confirming it stores the edited
// function for that button; a confirmation for another page's key changes nothing.
TEST_F(PenPageTest, PenButtonsShowAndEditTheirFunctions)
{
    Json::Value section = Section();
    const KeyAction undo = CtrlZ();
    section["PenKeys"]["key1"] = WriteKeyAction(undo);
    MakeCurrent(kPenTablet, section);
    PenView pen;
    pen.Post(BusEvent::kDevConnected);
    const std::vector<EKButton*>& buttons = pen.page->PenButtons();
    ASSERT_EQ(2u, buttons.size());
    EXPECT_EQ(L"HKey1", buttons[0]->GetUserData());
    EXPECT_EQ(40, buttons[0]->GetFixedXY().cx);
    EXPECT_EQ(180, buttons[0]->GetFixedXY().cy);

    const POINT first = pen.Centre(buttons[0]);
    pen.view.MouseMove(first.x, first.y);
    pen.view.Render();
    uikit::CLabelUI* hint = pen.page->HintLabel();
    EXPECT_TRUE(hint->IsVisible());
    EXPECT_EQ(undo.GetDisplayText(), hint->GetText());
    EXPECT_GE(hint->GetFixedWidth(), 152);
    pen.view.MouseMove(5, 5);
    EXPECT_FALSE(hint->IsVisible());

    pen.view.Click(first.x, first.y);
    pen.view.Render();
    ASSERT_TRUE(pen.editor->IsVisible());
    EXPECT_EQ(L"HKey1", pen.editor->GetKeyName());
    EXPECT_EQ(ZPenShortcutPage::kEditorTag, pen.editor->GetOwnerTag());
    EXPECT_TRUE(pen.editor->GetKeyAction() == undo);

    // While the editor is open the curve editor ignores presses.
    const RECT curve = pen.pressure->CurveEditor()->GetPos();
    pen.view.LButtonDown(curve.left + 177, curve.bottom - 179);
    pen.view.MouseMove(curve.left + 150, curve.top + 60, MK_LBUTTON);
    pen.view.LButtonUp(curve.left + 150, curve.top + 60);
    EXPECT_EQ(177, pen.pressure->CurveEditor()->Handles().x1);

    // Confirming stores the editor's function for the button it was opened on (the second
    // button has no function stored yet).
    pen.editor->SetVisible(false);
    const POINT second = pen.Centre(buttons[1]);
    pen.view.Click(second.x, second.y);
    ASSERT_EQ(L"HKey2", pen.editor->GetKeyName());
    ASSERT_FALSE(SavedDocument().isObject() && SavedSection(kPenTablet)["PenKeys"].isMember("key2"));
    pen.editor->ShowKeyFunction(undo);
    pen.editor->CommitKeyFunction();
    ASSERT_TRUE(bus_.WaitFor(BusEvent::kZKeySettingPanelOK, 1, 5000));
    PumpPending();
    const Json::Value penKeys = SavedSection(kPenTablet)["PenKeys"];
    ASSERT_TRUE(penKeys.isMember("key2"));
    EXPECT_EQ(Json::FastWriter().write(WriteKeyAction(pen.editor->GetKeyAction())),
              Json::FastWriter().write(penKeys["key2"]))
        << "the editor's function";
    KeyAction stored;
    ReadKeyAction(penKeys["key1"], stored);
    EXPECT_TRUE(stored == undo) << "the other button keeps its function";
    EXPECT_FALSE(pen.editor->IsVisible());

    // Another page's key: the pen settings stay.
    const std::string before = ReadWholeFile(GetKeySettingsPath());
    pen.editor->EditKey(L"HKey1", 0, 0, undo, L"ZPlateShortcutPage");
    pen.editor->CommitKeyFunction();
    ASSERT_TRUE(bus_.WaitFor(BusEvent::kZKeySettingPanelOK, 2, 5000));
    PumpPending();
    EXPECT_EQ(before, ReadWholeFile(GetKeySettingsPath()));

    // A press on the page away from the buttons leaves none selected.
    buttons[1]->Selected(true, false);
    pen.view.Click(400, 650);
    EXPECT_FALSE(buttons[1]->IsSelected());
}

// A pen whose layout has only its tip gets a picture of its size without buttons.
TEST_F(PenPageTest, PenWithOnlyItsTipHasNoButtons)
{
    Json::Value layouts = GetTabletLayoutDocument();
    Json::Value tipOnly = layouts["PN06"];
    tipOnly["HKeys"].removeMember("key1");
    tipOnly["HKeys"].removeMember("key2");
    layouts["PNTIP"] = tipOnly;
    SetTabletLayoutDocument(layouts);
    DeviceRecord tablet = MakeCurrent(kPenTablet, Section());
    tablet.penType = L"PNTIP";
    SetCurrentDeviceRecord(tablet);
    PenView pen;
    pen.Post(BusEvent::kDevConnected);
    EXPECT_TRUE(pen.page->PenButtons().empty());
    EXPECT_EQ(120, pen.page->PenPicture()->GetFixedWidth());
    layouts.removeMember("PNTIP");
    SetTabletLayoutDocument(layouts);
}
