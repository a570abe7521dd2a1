// Notifications and input routing off screen: clicks, hot tracking, focus, option groups,
// notifier and filter lists, owner hooks on one control, text hooks, removal while handling.
#include "uikit/UIlib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace uikit;

namespace {

// Records every notification as "type:name".
struct Recorder : INotifyUI {
    std::vector<std::wstring> seen;
    void Notify(TNotifyUI& msg) override
    {
        seen.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : L"-"));
    }
    std::vector<std::wstring> Take()
    {
        std::vector<std::wstring> out;
        out.swap(seen);
        return out;
    }
};

using Seen = std::vector<std::wstring>;

template <class T>
T* Make(const wchar_t* name, int cx, int cy)
{
    auto* c = new T;
    c->SetName(name);
    c->SetFixedWidth(cx);
    c->SetFixedHeight(cy);
    return c;
}

// A row of three 40 x 40 options (x 0, 40, 80) and two buttons (x 120, 160).
class KitNotify : public testing::Test {
protected:
    void SetUp() override
    {
        auto* root = new CHorizontalLayoutUI;
        root->SetName(L"root");
        a = Make<COptionUI>(L"a", 40, 40);
        b = Make<COptionUI>(L"b", 40, 40);
        c = Make<COptionUI>(L"c", 40, 40);
        ok = Make<CButtonUI>(L"ok", 40, 40);
        cancel = Make<CButtonUI>(L"cancel", 40, 40);
        for (COptionUI* o : {a, b, c})
            o->SetGroup(L"g");
        for (CControlUI* x : std::initializer_list<CControlUI*>{a, b, c, ok, cancel})
            root->Add(x);
        view.Attach(root);
        view.Render();
        view.Manager().AddNotifier(&recorder);
    }
    void TearDown() override { view.Manager().RemoveNotifier(&recorder); }

    COffscreenWindow view{240, 40};
    Recorder recorder;
    COptionUI *a = nullptr, *b = nullptr, *c = nullptr;
    CButtonUI *ok = nullptr, *cancel = nullptr;
};

}  // namespace

TEST_F(KitNotify, ClickNeedsPressAndReleaseOnTheSameButton)
{
    view.Click(130, 10);
    EXPECT_EQ(recorder.Take(), (Seen{L"setfocus:ok", L"click:ok"}));
    // pressed on one button, released on the other: nothing is clicked
    view.LButtonDown(170, 10);
    view.MouseMove(130, 10);
    view.LButtonUp(130, 10);
    EXPECT_EQ(recorder.Take(), (Seen{L"killfocus:ok", L"setfocus:cancel"}));
    // coming back before the release still clicks
    view.LButtonDown(170, 10);
    view.MouseMove(300, 10);
    view.MouseMove(170, 10);
    view.LButtonUp(170, 10);
    EXPECT_EQ(recorder.Take(), (Seen{L"click:cancel"}));
    // double click: a second click and "dbclick"
    view.DoubleClick(130, 10);
    EXPECT_EQ(recorder.Take(), (Seen{L"killfocus:cancel", L"setfocus:ok", L"click:ok", L"dbclick:ok", L"click:ok"}));
}

TEST_F(KitNotify, HotTrackingEntersAndLeavesTheDeepestControl)
{
    std::vector<std::wstring> events;
    for (CControlUI* x : std::initializer_list<CControlUI*>{a, ok, view.Manager().GetRoot()}) {
        x->OnEvent += [&events](TEventUI& e) {
            if (e.Type == UiEvent::MouseEnter)
                events.push_back(L"enter:" + e.pSender->GetName());
            if (e.Type == UiEvent::MouseLeave)
                events.push_back(L"leave:" + e.pSender->GetName());
            return true;
        };
    }
    view.MouseMove(10, 10);
    view.MouseMove(20, 20);
    view.MouseMove(130, 10);
    view.MouseMove(230, 10);  // past the controls: the layout itself
    view.MouseLeave();
    EXPECT_EQ(events, (Seen{L"enter:a", L"leave:a", L"enter:ok", L"leave:ok", L"enter:root", L"leave:root"}));
    EXPECT_EQ(view.Manager().GetHotControl(), nullptr);

    // A control that ignores the mouse is passed over for its container.
    ok->SetMouseEnabled(false);
    events.clear();
    view.MouseMove(130, 10);
    EXPECT_EQ(events, (Seen{L"enter:root"}));
}

TEST_F(KitNotify, OptionGroupKeepsOneSelectedAndTellsTheLoserFirst)
{
    view.Click(10, 10);
    EXPECT_EQ(recorder.Take(), (Seen{L"setfocus:a", L"click:a", L"selectchanged:a"}));
    view.Click(50, 10);
    EXPECT_EQ(recorder.Take(),
              (Seen{L"killfocus:a", L"setfocus:b", L"click:b", L"selectchanged:a", L"selectchanged:b"}));
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    // a click on the selected member changes nothing
    view.Click(50, 10);
    EXPECT_EQ(recorder.Take(), (Seen{L"click:b"}));
    EXPECT_TRUE(b->IsSelected());
    // selecting from code without notifications still keeps the group exclusive
    c->Selected(true, false);
    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_TRUE(c->IsSelected());
    // leaving the group, then selecting, leaves the group alone
    a->SetGroup(L"");
    a->Selected(true);
    EXPECT_TRUE(c->IsSelected());
    EXPECT_EQ(recorder.Take(), (Seen{L"selectchanged:a"}));
    // without a group an option toggles
    view.Click(10, 10);
    EXPECT_FALSE(a->IsSelected());
}

TEST(KitOptionGroups, AreKeptPerPaintManager)
{
    COffscreenWindow one(40, 40), two(40, 40);
    auto* x = new COptionUI;
    auto* y = new COptionUI;
    x->SetGroup(L"same");
    y->SetGroup(L"same");
    one.Attach(x);
    two.Attach(y);
    x->Selected(true);
    y->Selected(true);
    EXPECT_TRUE(x->IsSelected());
    EXPECT_TRUE(y->IsSelected());
    ASSERT_NE(one.Manager().GetOptionGroup(L"same"), nullptr);
    EXPECT_EQ(one.Manager().GetOptionGroup(L"same")->size(), 1u);
}

TEST_F(KitNotify, CheckBoxToggles)
{
    auto* box = new CCheckBoxUI;
    box->SetName(L"box");
    box->SetFloat();
    box->SetFixedXY(MakeSize(200, 0));
    box->SetFixedWidth(40);
    box->SetFixedHeight(40);
    static_cast<CContainerUI*>(view.Manager().GetRoot())->Add(box);
    view.Render();
    view.Click(210, 10);
    EXPECT_TRUE(box->GetCheck());
    view.Click(210, 10);
    EXPECT_FALSE(box->GetCheck());
    box->SetCheck(true, false);
    EXPECT_TRUE(box->GetCheck());
}

TEST_F(KitNotify, OwnerHooksOfOneControl)
{
    // OnNotify of the sender runs before the notifiers; false stops the notifiers.
    std::vector<std::wstring> order;
    const int token = ok->OnNotify.Add([&](TNotifyUI& msg) {
        order.push_back(L"own:" + msg.sType);
        return msg.sType != notify::kClick;
    });
    view.Click(130, 10);
    EXPECT_EQ(order, (Seen{L"own:setfocus", L"own:click"}));
    EXPECT_EQ(recorder.Take(), (Seen{L"setfocus:ok"}));
    ok->OnNotify.Remove(token);

    // OnEvent returning false keeps the control from handling the event.
    cancel->OnEvent += [](TEventUI& e) { return e.Type != UiEvent::ButtonUp; };
    view.Click(170, 10);
    EXPECT_EQ(recorder.Take(), (Seen{L"killfocus:ok", L"setfocus:cancel"}));
}

TEST_F(KitNotify, NotifiersAndFiltersCanBeChangedWhileTheyRun)
{
    struct SelfRemover : INotifyUI {
        CPaintManagerUI* manager = nullptr;
        int calls = 0;
        void Notify(TNotifyUI&) override
        {
            ++calls;
            manager->RemoveNotifier(this);
        }
    } remover;
    remover.manager = &view.Manager();
    EXPECT_TRUE(view.Manager().AddNotifier(&remover));
    EXPECT_TRUE(view.Manager().AddNotifier(&remover));  // once only
    view.Click(130, 10);
    EXPECT_EQ(remover.calls, 1);

    struct Swallow : IMessageFilterUI {
        int seen = 0;
        LRESULT MessageHandler(UINT msg, WPARAM, LPARAM, bool& handled) override
        {
            if (msg == WM_LBUTTONDOWN) {
                ++seen;
                handled = true;
            }
            return 0;
        }
    } swallow;
    view.Manager().AddMessageFilter(&swallow);
    recorder.Take();
    view.Click(170, 10);
    EXPECT_EQ(swallow.seen, 1);
    EXPECT_TRUE(recorder.Take().empty());
    view.Manager().RemoveMessageFilter(&swallow);
}

TEST_F(KitNotify, ControlsRemovedWhileHandlingAClickGoAfterwards)
{
    // The click handler empties the row, the clicked button included.
    struct Clearer : INotifyUI {
        CContainerUI* row = nullptr;
        void Notify(TNotifyUI& msg) override
        {
            if (msg.sType == notify::kClick)
                row->RemoveAll();
        }
    } clearer;
    clearer.row = static_cast<CContainerUI*>(view.Manager().GetRoot());
    bool destroyed = false;
    ok->OnDestroy += [&](CControlUI&) {
        destroyed = true;
        return true;
    };
    view.Manager().AddNotifier(&clearer);
    view.Click(130, 10);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(clearer.row->GetCount(), 0);
    EXPECT_EQ(view.Manager().GetFocus(), nullptr);
    view.MouseMove(130, 10);
    view.Render();
    view.Manager().RemoveNotifier(&clearer);
}

namespace {
std::vector<std::wstring> g_hookLog;
std::vector<ILangControl*> g_setControls, g_goneControls;
std::wstring UpperHook(ILangControl* control, const std::wstring& text)
{
    g_hookLog.push_back(L"set:" + text);
    g_setControls.push_back(control);
    if (control->IsEditControl())
        return text;
    std::wstring out = text;
    for (wchar_t& ch : out)
        ch = static_cast<wchar_t>(towupper(ch));
    return out;
}
void DestroyHook(ILangControl* control)
{
    g_hookLog.push_back(L"gone");
    g_goneControls.push_back(control);
}

// Installs the hooks for one test and removes them afterwards.
struct HookScope {
    HookScope()
    {
        g_hookLog.clear();
        g_setControls.clear();
        g_goneControls.clear();
        CControlUI::SetHook_SetText(&UpperHook);
        CControlUI::SetHook_Destruct(&DestroyHook);
    }
    ~HookScope()
    {
        CControlUI::SetHook_SetText(nullptr);
        CControlUI::SetHook_Destruct(nullptr);
    }
};
}  // namespace

TEST(KitTextHooks, EveryTextGoesThroughTheHooksInstalledBeforeAnyControl)
{
    HookScope hooks;
    {
        CLabelUI label;
        label.SetText(L"abc");
        EXPECT_EQ(label.GetText(), L"ABC");
        label.SetText_NoHook(L"raw");
        EXPECT_EQ(label.GetText(), L"raw");
        CEditUI edit;
        edit.SetText(L"typed");
        EXPECT_EQ(edit.GetText(), L"typed");
        CButtonUI button;
        button.SetAttribute(L"text", L"ok");
        EXPECT_EQ(button.GetText(), L"OK");
        button.SetToolTip(L"tip");  // tooltips are set as given
        EXPECT_EQ(button.GetToolTip(), L"tip");
    }
    EXPECT_EQ(g_hookLog, (Seen{L"set:abc", L"set:typed", L"set:ok", L"gone", L"gone", L"gone"}));
    // The destruction hook hears of the same controls, in the order they go.
    EXPECT_EQ(g_goneControls, (std::vector<ILangControl*>{g_setControls[2], g_setControls[1], g_setControls[0]}));
}
