// The combo box: its model off screen (items, selection, notifications, keys, wheel) and
// its drop-down list in a real popup window (opening, scrolling, choosing, closing).
#include "TestWindow.h"

#include <gtest/gtest.h>

using namespace uikit;
using namespace kittest;

namespace {

struct Recorder : INotifyUI {
    std::vector<std::tuple<std::wstring, WPARAM, LPARAM>> seen;
    void Notify(TNotifyUI& msg) override
    {
        if (msg.sType == notify::kItemSelect || msg.sType == notify::kDropDown)
            seen.emplace_back(msg.sType, msg.wParam, msg.lParam);
    }
};

CComboUI* MakeCombo(int items, int itemHeight)
{
    auto* combo = new CComboUI;
    combo->SetName(L"combo");
    combo->SetFixedWidth(100);
    combo->SetFixedHeight(30);
    for (int i = 0; i < items; ++i) {
        auto* item = new CListLabelElementUI;
        item->SetName(L"item" + std::to_wstring(i));
        item->SetText(std::to_wstring(i * 90) + L"\u00B0");
        item->SetTag(static_cast<UINT_PTR>(i * 90));
        item->SetFixedHeight(itemHeight);
        combo->Add(item);
    }
    return combo;
}

}  // namespace

TEST(KitCombo, SelectionModelAndItsNotifications)
{
    COffscreenWindow view(120, 40);
    CComboUI* combo = MakeCombo(4, 30);
    view.Attach(combo);
    Recorder recorder;
    view.Manager().AddNotifier(&recorder);

    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_EQ(combo->GetText(), L"");
    EXPECT_TRUE(combo->SelectItem(0, false, false));  // from stored values: no notification
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_TRUE(combo->SelectItem(2));
    EXPECT_EQ(combo->GetText(), L"180\u00B0");
    EXPECT_EQ(combo->GetItemAt(2)->GetTag(), 180u);
    EXPECT_TRUE(combo->SelectItem(2));  // the same item again: nothing
    EXPECT_FALSE(combo->SelectItem(4));
    EXPECT_FALSE(combo->SelectItem(-2));
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0], std::make_tuple(std::wstring(notify::kItemSelect), WPARAM{2}, LPARAM{0}));
    EXPECT_TRUE(static_cast<CListLabelElementUI*>(combo->GetItemAt(2))->IsSelected());
    EXPECT_FALSE(static_cast<CListLabelElementUI*>(combo->GetItemAt(0))->IsSelected());

    // The wheel over the closed field and the arrow keys move the selection, past items
    // that cannot be chosen.
    recorder.seen.clear();
    combo->GetItemAt(3)->SetEnabled(false);
    view.Wheel(50, 15, -WHEEL_DELTA);  // down: item 3 is disabled, nothing below it
    EXPECT_EQ(combo->GetCurSel(), 2);
    view.Wheel(50, 15, WHEEL_DELTA);
    EXPECT_EQ(combo->GetCurSel(), 1);
    combo->GetItemAt(0)->SetVisible(false);
    view.Click(50, 15);  // focus (off screen no list opens)
    view.KeyDown(VK_UP);
    EXPECT_EQ(combo->GetCurSel(), 1);
    view.KeyDown(VK_DOWN);
    EXPECT_EQ(combo->GetCurSel(), 2);
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[1], std::make_tuple(std::wstring(notify::kItemSelect), WPARAM{2}, LPARAM{1}));
    EXPECT_FALSE(combo->IsDropOpen());

    // An element selecting itself selects it in the combo.
    combo->GetItemAt(0)->SetVisible(true);
    static_cast<CListLabelElementUI*>(combo->GetItemAt(0))->Select();
    EXPECT_EQ(combo->GetCurSel(), 0);
    view.Manager().RemoveNotifier(&recorder);
}

TEST(KitCombo, RemovingItemsKeepsIndicesAndSelectionRight)
{
    COffscreenWindow view(120, 40);
    CComboUI* combo = MakeCombo(4, 30);
    view.Attach(combo);
    combo->SelectItem(2, false, false);
    combo->RemoveAt(0);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(combo->GetText(), L"180\u00B0");
    for (int i = 0; i < combo->GetCount(); ++i)
        EXPECT_EQ(static_cast<CListLabelElementUI*>(combo->GetItemAt(i))->GetIndex(), i);
    combo->RemoveAt(1);  // the selected one
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_EQ(combo->GetText(), L"");
    auto* element = new CListContainerElementUI;
    element->SetText(L"English");
    element->SetUserData(L"English");
    combo->AddAt(element, 0);
    EXPECT_TRUE(combo->SelectItem(0));
    EXPECT_EQ(combo->GetText(), L"English");
    combo->RemoveAll();
    EXPECT_EQ(combo->GetCount(), 0);
    EXPECT_EQ(combo->GetCurSel(), -1);
    view.Render();
}

TEST(KitCombo, DropDownListInARealPopup)
{
    TestWindow window([] {
        auto* root = new CVerticalLayoutUI;
        root->SetBkColor(0xFFEEEEEE);
        CComboUI* combo = MakeCombo(10, 30);
        combo->SetDropBoxSize(MakeSize(0, 100));
        combo->SelectItem(1, false, false);
        root->Add(combo);
        root->Add(new CControlUI);
        return root;
    });
    ASSERT_TRUE(window.Open(160, 220)) << "no free place on the screen";
    auto* combo = static_cast<CComboUI*>(window.Find(L"combo"));
    ASSERT_NE(combo, nullptr);

    MouseClickScreen(window.ScreenCenterOf(combo));
    ASSERT_TRUE(PumpUntil([&] { return combo->IsDropOpen(); }, kWait));
    EXPECT_TRUE(window.HasNote(L"dropdown:combo"));
    CContainerUI* box = combo->GetDropBox();
    ASSERT_NE(box, nullptr);
    HWND popup = box->GetManager()->GetPaintWindow();
    EXPECT_TRUE(IsWindowVisible(popup));
    RECT rcPopup;
    GetWindowRect(popup, &rcPopup);
    EXPECT_EQ(rcPopup.bottom - rcPopup.top, 100);
    EXPECT_EQ(rcPopup.right - rcPopup.left, 100);
    PumpUntil([&] { return box->GetVerticalScrollBar() && box->GetVerticalScrollBar()->IsVisible(); }, 1000);
    ASSERT_TRUE(box->GetVerticalScrollBar()->IsVisible());

    // The wheel over the open list scrolls it; the selection stays.
    const int before = box->GetScrollPos().cy;
    MouseWheel(popup, POINT{30, 50}, -WHEEL_DELTA);
    EXPECT_TRUE(PumpUntil([&] { return box->GetScrollPos().cy > before; }, kWait));
    EXPECT_EQ(combo->GetCurSel(), 1);

    // A click on an item chooses it and closes the list; the items are the combo's again.
    CControlUI* item = nullptr;
    for (int i = 0; i < combo->GetCount(); ++i) {
        const RECT& rc = combo->GetItemAt(i)->GetPos();
        if (rc.top >= 5 && rc.bottom <= 95 && i != combo->GetCurSel()) {
            item = combo->GetItemAt(i);
            break;
        }
    }
    ASSERT_NE(item, nullptr);
    const int chosen = combo->GetItemIndex(item);
    POINT onItem{(item->GetPos().left + item->GetPos().right) / 2, (item->GetPos().top + item->GetPos().bottom) / 2};
    ClientToScreen(popup, &onItem);
    MouseClickScreen(onItem);
    ASSERT_TRUE(PumpUntil([&] { return !combo->IsDropOpen(); }, kWait));
    EXPECT_EQ(combo->GetCurSel(), chosen);
    EXPECT_TRUE(window.HasNote(L"itemselect:combo"));
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(item->GetManager(), &window.Manager());
    EXPECT_EQ(item->GetParent(), combo);

    // Escape closes the list and brings back the selection it opened with.
    MouseClickScreen(window.ScreenCenterOf(combo));
    ASSERT_TRUE(PumpUntil([&] { return combo->IsDropOpen(); }, kWait));
    KeyPress(VK_DOWN);
    EXPECT_TRUE(PumpUntil([&] { return combo->GetCurSel() == chosen + 1; }, kWait));
    KeyPress(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !combo->IsDropOpen(); }, kWait));
    EXPECT_EQ(combo->GetCurSel(), chosen);

    // A click outside the list closes it without a choice.
    MouseClickScreen(window.ScreenCenterOf(combo));
    ASSERT_TRUE(PumpUntil([&] { return combo->IsDropOpen(); }, kWait));
    window.TakeNotes();
    MouseClickScreen(window.ScreenPoint(80, 200));
    ASSERT_TRUE(PumpUntil([&] { return !combo->IsDropOpen(); }, kWait));
    EXPECT_FALSE(window.HasNote(L"itemselect:combo"));
    window.Close();
    PumpUntil([&] { return window.GetHWND() == nullptr; }, kWait);
}

TEST(KitCombo, AChoiceWhoseHandlerEmptiesTheComboClosesTheListSafely)
{
    TestWindow window([] {
        auto* root = new CVerticalLayoutUI;
        CComboUI* combo = MakeCombo(3, 30);
        root->Add(combo);
        root->Add(new CControlUI);
        return root;
    });
    ASSERT_TRUE(window.Open(160, 160)) << "no free place on the screen";
    auto* combo = static_cast<CComboUI*>(window.Find(L"combo"));
    window.onNotify = [combo](TNotifyUI& msg) {
        if (msg.sType == notify::kItemSelect)
            combo->RemoveAll();  // while the list handles the click
    };
    MouseClickScreen(window.ScreenCenterOf(combo));
    ASSERT_TRUE(PumpUntil([&] { return combo->IsDropOpen(); }, kWait));
    HWND popup = combo->GetDropBox()->GetManager()->GetPaintWindow();
    CControlUI* item = combo->GetItemAt(2);
    POINT onItem{(item->GetPos().left + item->GetPos().right) / 2, (item->GetPos().top + item->GetPos().bottom) / 2};
    ClientToScreen(popup, &onItem);
    MouseClickScreen(onItem);
    ASSERT_TRUE(PumpUntil([&] { return !combo->IsDropOpen() && !IsWindow(popup); }, kWait));
    EXPECT_EQ(combo->GetCount(), 0);
    EXPECT_EQ(combo->GetCurSel(), -1);
    UpdateWindow(window.GetHWND());
    window.Close();
    PumpUntil([&] { return window.GetHWND() == nullptr; }, kWait);
}
