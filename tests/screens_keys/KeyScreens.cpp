// Pictures of the key side of the settings program: the express-key page of each kind of
// sample model (and the keypad page), the key-function editor on each of its sub-pages,
// the multi-function key window, the key-function toast and the key-value overlay.
#include "settings/pages/ZHKeyValudeDlg.h"
#include "settings/pages/ZKeySettingPanel2.h"
#include "settings/pages/ZKeyboardPage.h"
#include "settings/pages/ZMuxFuncIndexWnd.h"
#include "settings/pages/ZPlateShortcutPage.h"
#include "settings/pages/ZShowEKeyValueDlg.h"

#include "KeyPagesSupport.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/KeySettings.h"
#include "settings/ui/GdiplusGuard.h"

#include "common/Language.h"
#include "common/Util.h"
#include "support/BusRecorder.h"
#include "support/Input.h"
#include "support/Screens.h"
#include "support/Wait.h"
#include "support/WindowCapture.h"

#include <gtest/gtest.h>

using namespace uikit;

namespace {

class KeyScreens : public testing::Test {
protected:
    void SetUp() override
    {
        SetLangTable(Json::Value());
        SetCurrentLanguage(L"CN");
        LoadSettingsSkin();
    }

    void Connect(const std::wstring& model)
    {
        MakeCurrentTablet(model);
        const size_t before = bus.Count(BusEvent::kDevConnected);
        PostCmdMsg(BusEvent::kDevConnected, Json::Value());
        ASSERT_TRUE(bus.WaitFor(BusEvent::kDevConnected, before + 1));
    }

    static Image32 Shot(HWND hwnd)
    {
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
        PumpPending();
        return CaptureClient(hwnd);
    }

    // A window like the main window's pages area with the express-key page (or the keypad
    // page) and the editor floating over it.
    std::unique_ptr<KitHostWindow> PageHost(bool keypad, KeyPicturePage** page, ZKeySettingPanel2** panel)
    {
        auto host = std::make_unique<KitHostWindow>(1000, keypad ? 660 : 640, [&](CContainerUI* root) {
            if (keypad)
                *page = new ZKeyboardPage;
            else
                *page = new ZPlateShortcutPage;
            root->Add(*page);
            *panel = AddEditorPanel(root, (1000 - ZKeySettingPanel2::kWidth) / 2, 120);
        });
        EXPECT_NE(nullptr, host->Open());
        return host;
    }

    GdiplusGuard gdiplus;
    KeyPageEnvironment env;
    BusRecorder bus;
};

}  // namespace

TEST_F(KeyScreens, ExpressKeyPageOfEachModelKind)
{
    struct Model {
        const wchar_t* model;
        const wchar_t* state;
        const wchar_t* hover;  // key shown with its function
        bool openList;
    };
    const Model models[] = {{L"NVX_P106", L"pentablet", L"HKey1", false},
                            {L"NVX_M156", L"pendisplay", L"SKey2", false},
                            {L"NVX_W140", L"dial", L"MKey1", true},
                            {L"DARVO_K201", L"keypad", L"HKey4", false}};
    for (const Model& m : models) {
        const bool keypad = std::wstring(m.model).rfind(L"DARVO_K", 0) == 0;
        KeyPicturePage* page = nullptr;
        ZKeySettingPanel2* panel = nullptr;
        auto host = PageHost(keypad, &page, &panel);
        Connect(m.model);
        EKButton* key = FindKeyButton(page, m.hover);
        ASSERT_NE(nullptr, key) << m.hover;
        if (m.openList) {
            MouseClick(host->GetHWND(), host->Centre(key));
            PumpPending();
        } else {
            MouseMove(host->GetHWND(), host->Centre(key));
        }
        ASSERT_TRUE(PumpUntil([&] { return page->KeyPopup()->IsVisible(); }, 3000));
        EXPECT_TRUE(SaveScreen(L"expresskeypage", m.state, Shot(host->GetHWND())));
    }
}

TEST_F(KeyScreens, KeyFunctionEditorOnEachSubPage)
{
    KeyPicturePage* page = nullptr;
    ZKeySettingPanel2* panel = nullptr;
    auto host = PageHost(false, &page, &panel);
    Connect(L"NVX_P106");
    struct Sub {
        const wchar_t* state;
        uint32_t flags;
    };
    const Sub subs[] = {{L"keyboard", 0x01}, {L"mouse", 0x02},  {L"switch", 0x04}, {L"multimedia", 0x10},
                        {L"show", 0x20},     {L"runapp", 0x08}, {L"nofunction", 0}};
    for (const Sub& s : subs) {
        KeyAction a;
        a.flags = s.flags;
        a.modifiers = KeyModCtrl | KeyModShift;
        a.keys = {'S'};
        a.mouseFunction = MouseFuncRight;
        a.switchFunction = SwitchFuncBrush;
        a.mediaFunction = MediaFuncPlayPause;
        a.showFunction = ShowFuncKeyValueView;
        a.programPath = s.flags == 0x08 ? L"C:\\Program Files\\Krita\\bin\\krita.exe" : L"";
        a.customName = s.flags == 0x01 ? L"另存为" : L"";
        panel->EditKey(L"HKey2", 0, 0, a, L"ZPlateShortcutPage");
        panel->SetVisible(true);
        Image32 shot = Shot(host->GetHWND());  // lays the shown panel out first
        const RECT rc = panel->GetPos();
        shot = Shot(host->GetHWND())
                   .Crop(rc.left - 24, rc.top - 24, ZKeySettingPanel2::kWidth + 48, ZKeySettingPanel2::kHeight + 48);
        EXPECT_TRUE(SaveScreen(L"keyeditor", s.state, shot));
    }
    panel->SetVisible(false);
}

TEST_F(KeyScreens, MultiFunctionKeyWindowAndToast)
{
    ZMuxFuncIndexWnd mux;
    ASSERT_NE(nullptr, mux.CreateHidden());
    Connect(L"NVX_W140");
    Json::Value press;
    press["UUID"] = WideToUtf8(GetCurrentUuid());
    press["appPath"] = "";
    press["mkeyNum"] = 0;
    press["groupNum"] = 2;
    PostCmdMsg(BusEvent::kMuxKeyDown, press);
    ASSERT_TRUE(bus.WaitFor(BusEvent::kMuxKeyDown));
    ASSERT_TRUE(IsWindowVisible(mux.GetHWND()));
    EXPECT_TRUE(SaveScreen(L"muxwindow", L"group2", Shot(mux.GetHWND())));
    DestroyWindow(mux.GetHWND());

    ZHKeyValudeDlg* toast = GetKeyValueToast();
    toast->ShowKeyValue(L"(画笔)Ctrl+Shift+B");
    ASSERT_TRUE(PumpUntil([&] { return toast->CountdownTimerId() != 0; }, 3000));
    HWND hwnd = toast->GetHWND();
    EXPECT_TRUE(SaveScreen(L"toast", L"keyvalue", Shot(hwnd)));
    toast->Close();
    ASSERT_TRUE(WaitForWindowGone(hwnd, 3000));
}

TEST_F(KeyScreens, KeyValueOverlay)
{
    HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    for (const wchar_t* model : {L"NVX_P106", L"NVX_W140"}) {
        Image32 shot;
        BackgroundTask script([&] {
            HWND hwnd = WaitForWindow(L"ZShowEKeyValueDlg", nullptr, 5000);
            if (!hwnd)
                return;
            // Until the picture is laid out and painted.
            const DWORD start = GetTickCount();
            while (GetTickCount() - start < 5000) {
                shot = CaptureClient(hwnd);
                if (!shot.Empty() && shot.CountColour(0xFFED650E, 0) > 20)
                    break;
                WaitForWindowGone(hwnd, 30);
            }
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        });
        GetKeyValueOverlay()->ShowEKeyValue(owner, RECT{0, 0, 1024, 768}, model, L"");
        ASSERT_TRUE(script.Join());
        EXPECT_TRUE(SaveScreen(L"keyvalueoverlay", model == std::wstring(L"NVX_P106") ? L"pentablet" : L"dial", shot));
    }
    DestroyWindow(owner);
}
