// Sliders, scrollbars and edits: dragging and its events off screen, typing into the
// edit's native window in a real window, control timers and tooltips.
#include "TestWindow.h"

#include <imm.h>

#include <gtest/gtest.h>

using namespace uikit;
using namespace kittest;

TEST(KitSlider, ThumbFollowsTheDragWithinItsRangeAndReportsTheRelease)
{
    COffscreenWindow view(140, 40);
    auto* root = new CHorizontalLayoutUI;
    auto* slider = new CSliderUI;
    slider->SetName(L"speed");
    slider->SetFixedWidth(112);  // travel 100 for a 12-pixel thumb
    slider->SetFixedHeight(12);
    slider->SetThumbSize(MakeSize(12, 12));
    slider->SetMinValue(5);
    slider->SetMaxValue(15);
    slider->SetValue(10);
    root->Add(slider);
    view.Attach(root);
    view.Render();
    EXPECT_EQ(slider->GetThumbRect().left, 50);

    // What the owner's event handlers read: the value while moving (9) and at the release (14).
    std::vector<std::pair<int, int>> events;
    slider->OnEvent += [&](TEventUI& e) {
        const int type = static_cast<int>(e.Type);
        if (type == 9 || type == 14)
            events.emplace_back(type, static_cast<CSliderUI*>(e.pSender)->GetValue());
        return true;
    };
    int changes = 0;
    slider->OnNotify += [&](TNotifyUI& msg) {
        if (msg.sType == notify::kValueChanged)
            ++changes;
        return true;
    };
    view.LButtonDown(56, 6);  // on the thumb: no jump
    EXPECT_EQ(slider->GetValue(), 10);
    view.MouseMove(86, 6);  // +30 px = +3
    EXPECT_EQ(slider->GetValue(), 13);
    view.MouseMove(500, 6);  // far right: the maximum
    EXPECT_EQ(slider->GetValue(), 15);
    view.MouseMove(-300, 6);  // far left: the minimum
    EXPECT_EQ(slider->GetValue(), 5);
    EXPECT_EQ(changes, 0);
    view.LButtonUp(26, 6);
    EXPECT_EQ(slider->GetValue(), 7);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(events.front(), std::make_pair(9, 10));
    EXPECT_EQ(events.back(), std::make_pair(14, 5));

    // A press on the rail jumps there.
    view.LButtonDown(106, 6);
    EXPECT_EQ(slider->GetValue(), 15);
    view.LButtonUp(106, 6);
    EXPECT_EQ(changes, 2);
}

TEST(KitScrollBar, ThumbDragArrowsAndRailScrollTheOwner)
{
    COffscreenWindow view(100, 100);
    auto* list = new CVerticalLayoutUI;
    list->EnableScrollBar(true, false);
    CScrollBarUI* bar = list->GetVerticalScrollBar();
    bar->SetFixedWidth(10);
    for (int i = 0; i < 20; ++i) {
        auto* item = new CControlUI;
        item->SetFixedHeight(50);
        list->Add(item);
    }
    view.Attach(list);
    view.Render();
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetScrollRange(), 900);

    const RECT down = bar->GetButton2Rect();
    view.Click((down.left + down.right) / 2, (down.top + down.bottom) / 2);
    EXPECT_EQ(list->GetScrollPos().cy, bar->GetLineSize());
    const RECT thumb = bar->GetThumbRect();
    view.Click(95, thumb.bottom + 5);  // the rail below the thumb: a page
    EXPECT_GT(list->GetScrollPos().cy, bar->GetLineSize() + 5);

    list->SetScrollPos(MakeSize(0, 0));
    const RECT t = bar->GetThumbRect();
    view.LButtonDown(95, t.top + 2);
    view.MouseMove(95, 5000);
    view.LButtonUp(95, 5000);
    EXPECT_EQ(list->GetScrollPos().cy, 900);
    EXPECT_EQ(list->GetItemAt(19)->GetPos().bottom, 100);

    // Hidden arrows leave the whole height to the rail.
    bar->SetShowButton1(false);
    bar->SetShowButton2(false);
    EXPECT_EQ(bar->GetThumbRect().bottom, 100);
}

TEST(KitEdit, TypesWithoutAWindowAndKeepsItsTextUntranslated)
{
    COffscreenWindow view(100, 30);
    auto* root = new CHorizontalLayoutUI;
    auto* edit = new CEditUI;
    edit->SetName(L"edit");
    edit->SetMaxChar(3);
    root->Add(edit);
    view.Attach(root);
    std::vector<std::wstring> seen;
    edit->OnNotify += [&](TNotifyUI& msg) {
        seen.push_back(msg.sType);
        return true;
    };
    view.Click(10, 10);
    for (wchar_t ch : std::wstring(L"abcde"))
        view.Char(ch);
    EXPECT_EQ(edit->GetText(), L"abc");
    view.Char(VK_BACK);
    EXPECT_EQ(edit->GetText(), L"ab");
    view.KeyDown(VK_RETURN);
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"setfocus", L"textchanged", L"textchanged", L"textchanged",
                                               L"textchanged", L"return"}));
    edit->SetReadOnly(true);
    view.Char(L'x');
    EXPECT_EQ(edit->GetText(), L"ab");
    EXPECT_EQ(edit->GetNativeEditHWND(), nullptr);
}

TEST(KitEdit, NativeWindowTakesTheTypingInARealWindow)
{
    TestWindow window([] {
        auto* root = new CVerticalLayoutUI;
        auto* edit = new CEditUI;
        edit->SetName(L"edit");
        edit->SetFixedHeight(30);
        edit->SetMaxChar(4);
        edit->SetImeEnabled(false);
        edit->SetText(L"x");
        root->Add(edit);
        auto* other = new CButtonUI;
        other->SetName(L"other");
        other->SetFixedHeight(30);
        root->Add(other);
        return root;
    });
    ASSERT_TRUE(window.Open(200, 80)) << "no free place on the screen";
    auto* edit = static_cast<CEditUI*>(window.Find(L"edit"));
    edit->SetSel(-1, -1);  // the caret goes after the text when the window opens

    MouseClickScreen(window.ScreenCenterOf(edit));
    ASSERT_TRUE(PumpUntil([&] { return edit->GetNativeEditHWND() != nullptr; }, kWait));
    HWND native = edit->GetNativeEditHWND();
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == native; }, kWait));
    EXPECT_TRUE(window.HasNote(L"setfocus:edit"));
    HIMC ime = ImmGetContext(native);
    EXPECT_EQ(ime, nullptr);
    if (ime)
        ImmReleaseContext(native, ime);

    for (WORD vk : {WORD('A'), WORD('B'), WORD('C'), WORD('D'), WORD('E')})
        KeyPress(vk);
    EXPECT_TRUE(PumpUntil([&] { return edit->GetText() == L"xabc"; }, kWait));
    PumpPending();
    EXPECT_EQ(edit->GetText(), L"xabc");  // at most four characters
    EXPECT_TRUE(window.HasNote(L"textchanged:edit"));
    KeyPress(VK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return window.HasNote(L"return:edit"); }, kWait));

    // Clicking elsewhere closes the native window; the typed text stays.
    MouseClickScreen(window.ScreenCenterOf(window.Find(L"other")));
    EXPECT_TRUE(PumpUntil([&] { return edit->GetNativeEditHWND() == nullptr; }, kWait));
    EXPECT_FALSE(IsWindow(native));
    EXPECT_TRUE(window.HasNote(L"killfocus:edit"));
    EXPECT_EQ(edit->GetText(), L"xabc");

    // Hiding the edit takes its native window away too.
    MouseClickScreen(window.ScreenCenterOf(edit));
    ASSERT_TRUE(PumpUntil([&] { return edit->GetNativeEditHWND() != nullptr; }, kWait));
    native = edit->GetNativeEditHWND();
    edit->SetVisible(false);
    EXPECT_EQ(edit->GetNativeEditHWND(), nullptr);
    EXPECT_FALSE(IsWindow(native));
    window.Close();
    PumpUntil([&] { return window.GetHWND() == nullptr; }, kWait);
}

TEST(KitWindowServices, ControlTimersAndTooltips)
{
    TestWindow window([] {
        auto* root = new CVerticalLayoutUI;
        auto* button = new CButtonUI;
        button->SetName(L"button");
        button->SetFixedHeight(40);
        button->SetToolTip(L"tip text");
        root->Add(button);
        return root;
    });
    ASSERT_TRUE(window.Open(200, 80)) << "no free place on the screen";
    CControlUI* button = window.Find(L"button");
    CControlUI* root = window.Manager().GetRoot();

    // Control timers: each tick is a "timer" notification with the timer's id.
    int buttonTicks = 0, rootTicks = 0;
    window.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType != notify::kTimer)
            return;
        if (msg.pSender == button && msg.wParam == 7)
            ++buttonTicks;
        if (msg.pSender == root && msg.wParam == 8)
            ++rootTicks;
    };
    ASSERT_TRUE(window.Manager().SetTimer(button, 7, 10));
    EXPECT_TRUE(PumpUntil([&] { return buttonTicks >= 3; }, kWait));
    window.Manager().KillTimer(button);
    const int stopped = buttonTicks;
    ASSERT_TRUE(window.Manager().SetTimer(root, 8, 10));
    EXPECT_TRUE(PumpUntil([&] { return rootTicks >= 5; }, kWait));  // the root's ticks measure the time
    EXPECT_EQ(buttonTicks, stopped);
    window.Manager().KillTimer(root, 8);

    // Resting the pointer on the button shows its tooltip; leaving hides it.
    window.Manager().SetHoverTime(20);
    window.HoverOver(button);
    ASSERT_TRUE(PumpUntil([&] { return window.Manager().GetTooltipText() == L"tip text"; }, kWait));
    HWND tip = window.Manager().GetTooltipWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }, kWait));
    RECT rc;
    GetWindowRect(window.GetHWND(), &rc);
    MouseMoveScreen(POINT{rc.left + 100, rc.bottom - 5});  // onto the root, which has no tooltip
    EXPECT_TRUE(PumpUntil([&] { return window.Manager().GetTooltipText().empty(); }, kWait));
    window.Close();
    PumpUntil([&] { return window.GetHWND() == nullptr; }, kWait);
}
