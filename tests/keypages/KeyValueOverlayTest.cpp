// The key-value overlay as a real window: opened and run until it closes, its leader
// lines and texts painted over the device picture for the profile of the program in
// front, a second press of the key closing it, and a request for another model only
// re-targeting the open overlay.
#include "settings/pages/ZShowEKeyValueDlg.h"

#include "KeyPagesSupport.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/KeySettings.h"

#include "common/Display.h"
#include "common/Language.h"
#include "support/BusRecorder.h"
#include "support/Input.h"
#include "support/Wait.h"
#include "support/WindowCapture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace uikit;

namespace {

constexpr uint32_t kLeader = 0xFFED650E;  // RGB(237, 101, 14)
constexpr wchar_t kPress[] = L"KeyValueOverlayTest_Press";

// Runs a function on the user-interface thread when the test's background script asks.
class UiThreadAction : public ICmdMsgHandler {
public:
    std::function<void(const Json::Value&)> action;
    void OnCmdMsg(std::wstring name, Json::Value* param) override
    {
        if (name == kPress && action)
            action(param ? *param : Json::Value());
    }
};

class KeyValueOverlayTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetLangTable(Json::Value());
        SetCurrentLanguage(L"CN");
        LoadSettingsSkin();
        owner = CreateWindowExW(0, L"STATIC", L"main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        press.action = [this](const Json::Value& p) {
            RECT rc{JsonRectValue(p, 0), JsonRectValue(p, 1), JsonRectValue(p, 2), JsonRectValue(p, 3)};
            GetKeyValueOverlay()->ShowEKeyValue(owner, rc, Utf8Model(p), L"");
        };
    }
    void TearDown() override { DestroyWindow(owner); }

    static int JsonRectValue(const Json::Value& p, int i) { return p["rect"][i].asInt(); }
    static std::wstring Utf8Model(const Json::Value& p)
    {
        const std::string m = p["model"].asString();
        return std::wstring(m.begin(), m.end());
    }
    // From the background script: the same as a key press of the driver, on the UI thread.
    static void PressFor(const char* model, RECT rc)
    {
        Json::Value p;
        p["model"] = model;
        for (LONG v : {rc.left, rc.top, rc.right, rc.bottom})
            p["rect"].append(static_cast<int>(v));
        PostCmdMsg(kPress, p);
    }

    // Opens the overlay and runs `script` on another thread with its window; the overlay
    // closes at the latest when the script is done.
    void RunOverlay(const RECT& rc, const wchar_t* model, const wchar_t* app, const std::function<void(HWND)>& script)
    {
        BackgroundTask task([&] {
            HWND hwnd = WaitForWindow(L"ZShowEKeyValueDlg", nullptr, 5000);
            if (!hwnd)
                return;
            script(hwnd);
            if (IsWindow(hwnd))
                PostMessageW(hwnd, WM_CLOSE, 0, 0);
        });
        GetKeyValueOverlay()->ShowEKeyValue(owner, rc, model, app);
        ASSERT_TRUE(task.Join());
    }

    // Waits for the overlay and for a painting in which `probe` holds.
    static Image32 WaitPainted(HWND hwnd, const std::function<bool(const Image32&)>& probe)
    {
        Image32 shot;
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 5000) {
            shot = CaptureClient(hwnd);
            if (probe(shot))
                return shot;
            WaitForWindowGone(hwnd, 20);
        }
        return shot;
    }

    KeyPageEnvironment env;
    BusRecorder bus;
    UiThreadAction press;
    HWND owner = nullptr;
};

}  // namespace

TEST_F(KeyValueOverlayTest, LeaderLinesAndTextsOfTheProgramsProfileAndASecondPressCloses)
{
    ASSERT_EQ(0, AddApp("NVX_P106", L"C:\\Apps\\Paint.exe"));
    Json::Value& keys = UserKeySettings()["NVX_P106"]["Apps"][0]["HKeys"];
    keys["key1"]["EKFunc"] = 0;            // undefined: a leader without a text
    keys["key2"]["EKFunc"] = 0x40000000u;  // no function: nothing at all
    const RECT screen{0, 0, 1024, 768};

    POINT origin{};
    Image32 shot;
    bool closedByPress = false;
    RunOverlay(screen, L"NVX_P106", L"C:\\Apps\\Paint.exe", [&](HWND hwnd) {
        shot = WaitPainted(hwnd, [&](const Image32& s) {
            origin = GetKeyValueOverlay()->PictureOrigin();
            return origin.x > 0 && (s.At(origin.x + 115, origin.y + 110) | 0xFF000000) == kLeader;
        });
        PressFor("NVX_P106", screen);
        closedByPress = WaitForWindowGone(hwnd, 5000);
    });
    EXPECT_TRUE(closedByPress);
    ASSERT_EQ(1024, shot.width);

    auto at = [&](int x, int y) { return shot.At(origin.x + x, origin.y + y) | 0xFF000000; };
    // Key 0: from the key's centre to the text box's left edge.
    EXPECT_EQ(kLeader, at(85, 110));
    EXPECT_EQ(kLeader, at(115, 110));
    // Key 1, undefined: its leader, no text in its box.
    EXPECT_EQ(kLeader, at(115, 155));
    EXPECT_EQ(0u, shot.Crop(origin.x + 130, origin.y + 140, 170, 30).CountColour(0xFFFFFFFF, 8));
    // Key 0's text is there.
    EXPECT_LT(10u, shot.Crop(origin.x + 130, origin.y + 95, 170, 30).CountColour(0xFFFFFFFF, 8));
    // Key 2 does nothing: no leader.
    EXPECT_NE(kLeader, at(115, 200));
    // The wheel: its line runs right to left into its box.
    EXPECT_EQ(kLeader, at(690, 235));
}

TEST_F(KeyValueOverlayTest, AnotherModelRetargetsTheOpenOverlayAndDisconnectionClosesIt)
{
    const RECT first{0, 0, 1024, 768};
    const RECT second{100, 50, 900, 700};
    RECT retargeted{};
    std::wstring model;
    bool closed = false;
    RunOverlay(first, L"NVX_P106", L"", [&](HWND hwnd) {
        PressFor("NVX_W140", second);
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 5000) {
            GetWindowRect(hwnd, &retargeted);
            if (retargeted.left == 100)
                break;
            WaitForWindowGone(hwnd, 20);
        }
        model = GetKeyValueOverlay()->GetModelKey();
        PostCmdMsg(BusEvent::kDevDisConnected, Json::Value());
        closed = WaitForWindowGone(hwnd, 5000);
    });
    // Returned once, when the overlay closed (the second request ran no loop of its own).
    EXPECT_TRUE(closed);
    EXPECT_EQ(100, retargeted.left);
    EXPECT_EQ(700, retargeted.bottom);
    EXPECT_EQ(L"NVX_W140", model);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(KeyValueOverlayTest, KeysWithoutAKeyViewAreLabelledOnThemselvesAndTheCloseButtonCloses)
{
    const RECT screen{0, 0, 1024, 768};
    POINT origin{};
    Image32 shot;
    bool closed = false;
    RunOverlay(screen, L"NVX_W140", L"", [&](HWND hwnd) {
        // W140's key 0 has no key-view entry: its text (Ctrl+Z) sits on the key itself.
        shot = WaitPainted(hwnd, [&](const Image32& s) {
            origin = GetKeyValueOverlay()->PictureOrigin();
            return origin.x > 0 && s.Crop(origin.x + 44, origin.y + 244, 56, 38).CountColour(0xFFFFFFFF, 8) > 10;
        });
        MouseClick(hwnd, {1024 - 2 - 10, 2 + 10});
        closed = WaitForWindowGone(hwnd, 5000);
    });
    EXPECT_TRUE(closed);
    EXPECT_LT(10u, shot.Crop(origin.x + 44, origin.y + 244, 56, 38).CountColour(0xFFFFFFFF, 8));
}

TEST_F(KeyValueOverlayTest, TheMainWindowsRequestOpensOnTheMappedScreenOrTheFirst)
{
    MakeCurrentTablet(L"NVX_P106");
    ScreenMapping mapping;
    ASSERT_TRUE(GetScreenMapping("NVX_P106", mapping));
    mapping.screenNum = 3;  // more than there are monitors
    ASSERT_TRUE(SetScreenMapping("NVX_P106", mapping));
    std::vector<MonitorInfo> monitors;
    ASSERT_GE(EnumMonitors(monitors), 1);

    RECT opened{};
    std::wstring app;
    BackgroundTask script([&] {
        HWND hwnd = WaitForWindow(L"ZShowEKeyValueDlg", nullptr, 5000);
        if (!hwnd)
            return;
        GetWindowRect(hwnd, &opened);
        app = GetKeyValueOverlay()->GetAppPath();
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    });
    Json::Value request;
    request["DevRDCode"] = " NVX_P106 ";
    request["AppPath"] = " C:\\Apps\\Paint.exe ";
    OpenKeyValueOverlay(owner, request);
    ASSERT_TRUE(script.Join());
    EXPECT_TRUE(EqualRect(&opened, &monitors[0].monitorRect));
    EXPECT_EQ(L"C:\\Apps\\Paint.exe", app);

    // No model: nothing opens.
    request["DevRDCode"] = "  ";
    OpenKeyValueOverlay(owner, request);
    EXPECT_EQ(nullptr, FindWindowW(L"ZShowEKeyValueDlg", nullptr));
}
