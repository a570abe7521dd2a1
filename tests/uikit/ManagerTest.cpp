// The paint manager's own services off screen: fonts by index, finding controls, the
// tooltip a window would show, notifications posted for later.
#include "uikit/UIlib.h"

#include <gtest/gtest.h>

using namespace uikit;

TEST(KitManager, FontsByIndexWithTheDefaultForAnyOtherIndex)
{
    COffscreenWindow view(10, 10);
    CPaintManagerUI& pm = view.Manager();
    pm.SetDefaultFont(L"Tahoma", 13);
    EXPECT_EQ(pm.AddFont(L"Tahoma", 12), 0);
    EXPECT_EQ(pm.AddFont(L"Tahoma", 22, true), 1);
    EXPECT_EQ(pm.GetFontCount(), 2);
    const TFontInfo* big = pm.GetFontInfo(1);
    EXPECT_TRUE(big->bBold);
    EXPECT_EQ(big->iSize, 22);
    EXPECT_GT(big->tm.tmHeight, pm.GetFontInfo(0)->tm.tmHeight);
    for (int index : {-1, 2, 1000, -1000}) {
        EXPECT_EQ(pm.GetFont(index), pm.GetDefaultFontInfo()->hFont) << index;
        EXPECT_EQ(pm.GetFontInfo(index)->iSize, 13) << index;
    }
    // Text measured in a font grows with the font.
    const SIZE small = CRenderEngine::GetTextSize(nullptr, &pm, L"Norvex", 0, DT_SINGLELINE);
    const SIZE large = CRenderEngine::GetTextSize(nullptr, &pm, L"Norvex", 1, DT_SINGLELINE);
    EXPECT_GT(small.cx, 0);
    EXPECT_GT(large.cx, small.cx);
    EXPECT_GT(large.cy, small.cy);
}

TEST(KitManager, FindsControlsByNameByPointAndByClass)
{
    COffscreenWindow view(200, 100);
    auto* root = new CHorizontalLayoutUI;
    root->SetName(L"root");
    auto* left = new CVerticalLayoutUI;
    left->SetName(L"left");
    left->SetFixedWidth(100);
    auto* button = new CButtonUI;
    button->SetName(L"CButtonUI_OK");
    button->SetFixedHeight(40);
    left->Add(button);
    auto* hidden = new CButtonUI;
    hidden->SetName(L"CButtonUI_Hidden");
    hidden->SetVisible(false);
    left->Add(hidden);
    root->Add(left);
    auto* floating = new CLabelUI;
    floating->SetName(L"overlay");
    floating->SetFloat();
    floating->SetFixedXY(MakeSize(20, 10));
    floating->SetFixedWidth(30);
    floating->SetFixedHeight(20);
    root->Add(floating);
    view.Attach(root);
    view.Manager().UpdateLayout();
    CPaintManagerUI& pm = view.Manager();

    EXPECT_EQ(pm.FindControl(L"CButtonUI_OK"), button);
    EXPECT_EQ(pm.FindControl(L"CButtonUI_Hidden"), hidden);  // by name also hidden ones
    EXPECT_EQ(pm.FindControl(L"none"), nullptr);
    EXPECT_EQ(pm.FindSubControlByName(left, L"overlay"), nullptr);
    EXPECT_EQ(left->FindSubControl(L"CButtonUI_OK"), button);

    EXPECT_EQ(pm.FindControl(POINT{30, 20}), floating);  // the floating label lies on top
    EXPECT_EQ(pm.FindControl(POINT{80, 30}), button);
    EXPECT_EQ(pm.FindControl(POINT{50, 70}), left);
    EXPECT_EQ(pm.FindControl(POINT{150, 50}), root);
    EXPECT_EQ(pm.FindControl(POINT{250, 50}), nullptr);
    EXPECT_EQ(pm.FindSubControlByPoint(left, POINT{150, 50}), nullptr);

    EXPECT_EQ(pm.FindSubControlsByClass(nullptr, L"ButtonUI").size(), 2u);
    EXPECT_EQ(pm.FindSubControlsByClass(nullptr, L"labelui").size(), 1u);
}

TEST(KitManager, TooltipOfTheControlUnderARestingPointer)
{
    COffscreenWindow view(100, 40);
    auto* root = new CHorizontalLayoutUI;
    auto* a = new CButtonUI;
    a->SetFixedWidth(50);
    a->SetToolTip(L"first");
    auto* b = new CButtonUI;
    root->Add(a);
    root->Add(b);
    view.Attach(root);
    view.MouseMove(10, 10);
    EXPECT_EQ(view.Manager().GetTooltipText(), L"");
    view.Send(WM_MOUSEHOVER, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(view.Manager().GetTooltipText(), L"first");
    view.MouseMove(70, 10);  // onto a control without one
    EXPECT_EQ(view.Manager().GetTooltipText(), L"");
    view.Send(WM_MOUSEHOVER, 0, MAKELPARAM(70, 10));
    EXPECT_EQ(view.Manager().GetTooltipText(), L"");
}

TEST(KitManager, PostedNotificationsArriveAfterTheCurrentHandling)
{
    COffscreenWindow view(100, 40);
    auto* root = new CHorizontalLayoutUI;
    auto* button = new CButtonUI;
    button->SetName(L"button");
    root->Add(button);
    view.Attach(root);
    struct Poster : INotifyUI {
        CPaintManagerUI* pm = nullptr;
        std::vector<std::wstring> seen;
        void Notify(TNotifyUI& msg) override
        {
            seen.push_back(msg.sType);
            if (msg.sType == notify::kClick)
                pm->SendNotify(msg.pSender, L"later", 0, 0, true);
            if (msg.sType == notify::kClick)
                seen.push_back(L"click done");
        }
    } poster;
    poster.pm = &view.Manager();
    view.Manager().AddNotifier(&poster);
    view.Click(10, 10);
    EXPECT_EQ(poster.seen, (std::vector<std::wstring>{L"windowinit", L"setfocus", L"click", L"click done", L"later"}));
    view.Manager().RemoveNotifier(&poster);
}
