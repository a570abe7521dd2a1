// The update dialog as the user meets it: announced by a real update check against the
// local server, it downloads the package with progress, installs it only when the
// signature check lets it, offers a retry after a failure, and closes at once, ending the
// download, when the program exits or the tablet goes away.
#include "settings/pages/ZUpdateDlg.h"
#include "settings/ui/GdiplusGuard.h"
#include "settings/ui/Progress.h"

#include "settings/core/UpdateUser.h"

#include "common/BrandConfig.h"
#include "common/HttpClient.h"
#include "common/Util.h"
#include "support/BusRecorder.h"
#include "support/Input.h"
#include "support/KitSkin.h"
#include "support/LocalHttpServer.h"
#include "support/PeerProcess.h"
#include "support/Placement.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "update/UpdateTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

::testing::Environment* const g_noProxy = ::testing::AddGlobalTestEnvironment(new update_test::NoProxyEnvironment);

class FakeVerifier : public IPackageVerifier {
public:
    PackageTrust answer = PackageTrust::Trusted;
    std::vector<std::wstring> checked;
    PackageTrust Verify(HANDLE, const std::wstring& path) override
    {
        checked.push_back(path);
        return answer;
    }
};

class RecordingOpener : public IPackageOpener {
public:
    std::vector<std::wstring> opened;
    bool Open(const std::wstring& path) override
    {
        opened.push_back(path);
        return true;
    }
};

class UpdateDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(parent_.Path().empty());
        UseSkinResource(L"ZIP", 137, L"Images1\\");
        EnsureTestBusPump();
        package_ = ReadWholeFile(PeerExePath(L"peer_sleeper"));
        ASSERT_FALSE(package_.empty());
        ASSERT_TRUE(server_.Start(package_, "9.0.0.0", L"/pkg/NorvexSetup.exe"));
    }
    void TearDown() override
    {
        if (ZUpdateDlg* left = ZUpdateDlg::Instance())
            DestroyWindow(left->GetHWND());
        server_.http.Stop();
        SetBrandConfig(Json::Value());
    }

    UpdateDownloadSettings Settings()
    {
        UpdateDownloadSettings s;
        s.allowLoopbackHttp = true;
        s.packageParent = parent_.Path();
        s.fetch.timeoutMs = 600000;  // a stalled download ends only when it is cancelled
        s.verifier = &verifier_;
        s.opener = &opener_;
        return s;
    }
    // The button of that name on the tab shown (tabs 0 and 3 carry buttons of the same names).
    static uikit::CControlUI* Shown(ZUpdateDlg& dialog, const wchar_t* name)
    {
        uikit::CPaintManagerUI& manager = dialog.GetPaintManager();
        for (uikit::CControlUI* c : manager.FindSubControlsByClass(manager.GetRoot(), L"ButtonUI"))
            if (c->GetName() == name && c->IsVisible())
                return c;
        return nullptr;
    }
    static void Click(ZUpdateDlg& dialog, const wchar_t* name)
    {
        uikit::CControlUI* button = Shown(dialog, name);
        ASSERT_NE(nullptr, button) << "no visible " << testing::PrintToString(std::wstring(name));
        const RECT& r = button->GetPos();
        MouseClick(dialog.GetHWND(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        EXPECT_TRUE(PumpInput());
    }
    static std::wstring Percent(ZUpdateDlg& dialog)
    {
        return dialog.GetPaintManager().FindControl(L"ZUpdateDlg_CLabelUI_DownProgress")->GetText();
    }
    static bool WaitForTab(ZUpdateDlg& dialog, ZUpdateDlg::Tab tab)
    {
        return PumpUntil([&] { return dialog.CurrentTab() == tab; }, 30000);
    }
    GdiplusGuard gdiplus_;
    std::string package_;
    update_test::UpdateService server_;
    TempDir parent_{L"upddlg"};
    FakeVerifier verifier_;
    RecordingOpener opener_;
};

}  // namespace

TEST_F(UpdateDialogTest, AnnouncedUpdateIsDownloadedAndInstalled)
{
    // The update check announces the package and its size ...
    const update_test::Announcement announced = update_test::AnnouncedUpdate(7);
    ASSERT_FALSE(announced.address.empty());
    EXPECT_EQ(static_cast<int64_t>(package_.size()), announced.size);

    // ... the dialog offers it in the corner of the primary screen, without the focus ...
    ZUpdateDlg* dialog = ZUpdateDlg::Offer(announced.address, Settings(), announced.size);
    ASSERT_NE(nullptr, dialog);
    ASSERT_EQ(dialog, ZUpdateDlg::Instance());
    HWND window = dialog->GetHWND();
    ASSERT_TRUE(IsWindowVisible(window));
    EXPECT_NE(window, GetActiveWindow());
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    MONITORINFO primary = {sizeof(primary)};
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary);
    RECT placed;
    GetWindowRect(window, &placed);
    EXPECT_EQ(primary.rcMonitor.right - 410, placed.left);
    EXPECT_EQ(primary.rcWork.bottom - 228, placed.top);
    EXPECT_EQ(400, placed.right - placed.left);
    EXPECT_EQ(218, placed.bottom - placed.top);
    EXPECT_EQ(ZUpdateDlg::Tab::Offer, dialog->CurrentTab());

    // ... downloads it with progress ...
    ASSERT_TRUE(MoveWhereUncovered(window));
    Click(*dialog, L"ZUpdateDlg_ButtonUI_Update");
    ASSERT_TRUE(WaitForTab(*dialog, ZUpdateDlg::Tab::Done));
    EXPECT_EQ(L"100%", Percent(*dialog));
    auto* bar = static_cast<ZProgress*>(dialog->GetPaintManager().FindControl(L"ZUpdateDlg_ZProgress"));
    EXPECT_EQ(100u, bar->GetValue());
    const std::wstring package = dialog->Download().PackagePath();
    EXPECT_EQ(L"NorvexSetup.exe", GetFileNameOfPath(package));
    EXPECT_TRUE(ReadWholeFile(package) == package_);

    // ... and starts exactly that file once its signature is the vendor's; then it closes.
    Click(*dialog, L"ZUpdateDlg_ButtonUI_Install");
    EXPECT_TRUE(WaitForWindowGone(window, 5000));
    EXPECT_EQ(nullptr, ZUpdateDlg::Instance());
    EXPECT_EQ(std::vector<std::wstring>{package}, verifier_.checked);
    EXPECT_EQ(std::vector<std::wstring>{package}, opener_.opened);
}

// The program's own request paths, with their clock replaced by one that moves by a fixed
// step on every reading.
class FallbackClock {
public:
    explicit FallbackClock(int64_t step) : saved_(ProcessHttpFallback().clockSeconds)
    {
        auto now = std::make_shared<int64_t>(1000);
        ProcessHttpFallback().ResetWinInetSwitch();
        ProcessHttpFallback().clockSeconds = [now, step] { return (*now += step) - step; };
    }
    ~FallbackClock()
    {
        ProcessHttpFallback().clockSeconds = saved_;
        ProcessHttpFallback().ResetWinInetSwitch();
    }

private:
    std::function<int64_t()> saved_;
};

TEST_F(UpdateDialogTest, ASlowWinInetFailureSendsTheRestOfTheRunToWinHttp)
{
    server_.winInetFails = true;
    const struct {
        int64_t seconds;  // what the failing WinINet request takes on the clock
        bool switchedOff;
    } cases[] = {{5, false}, {6, true}};
    for (const auto& c : cases) {
        FallbackClock clock(c.seconds);
        settings::ZUser user;
        BusRecorder bus;
        for (int check = 1; check <= 2; ++check) {
            const size_t before = server_.Requests().size();
            user.RequestUpdateCheck(check, L"");
            // Announced all the same: the same request went over WinHTTP.
            ASSERT_TRUE(bus.WaitFor(L"AppNeedUpdate", check, 30000)) << c.seconds;
            std::vector<std::string> agents;
            for (size_t i = before; i < server_.Requests().size(); ++i)
                agents.push_back(server_.Requests()[i].Header("User-Agent") == "WinHttpClient" ? "winhttp" : "wininet");
            const std::vector<std::string> expected = check == 2 && c.switchedOff
                                                          ? std::vector<std::string>{"winhttp"}
                                                          : std::vector<std::string>{"wininet", "winhttp"};
            EXPECT_EQ(expected, agents) << c.seconds << " s, check " << check;
        }
        EXPECT_EQ(c.switchedOff, ProcessHttpFallback().IsWinInetOff()) << c.seconds;
    }
}

TEST_F(UpdateDialogTest, APackageThatFailsTheSignatureCheckIsNotStarted)
{
    // The system's own signature check, on an unsigned package.
    UpdateDownloadSettings settings = Settings();
    settings.verifier = nullptr;
    ZUpdateDlg* dialog = ZUpdateDlg::Offer(server_.Url(L"/pkg/NorvexSetup.exe"), settings);
    ASSERT_TRUE(MoveWhereUncovered(dialog->GetHWND()));
    Click(*dialog, L"ZUpdateDlg_ButtonUI_Update");
    ASSERT_TRUE(WaitForTab(*dialog, ZUpdateDlg::Tab::Done));
    Click(*dialog, L"ZUpdateDlg_ButtonUI_Install");
    PumpPending();
    EXPECT_TRUE(opener_.opened.empty());
    ASSERT_EQ(dialog, ZUpdateDlg::Instance());
    EXPECT_EQ(ZUpdateDlg::Tab::Done, dialog->CurrentTab());

    HWND window = dialog->GetHWND();
    Click(*dialog, L"ZUpdateDlg_ButtonUI_NotInstall");
    EXPECT_TRUE(WaitForWindowGone(window, 5000));
    EXPECT_EQ(nullptr, ZUpdateDlg::Instance());
}

TEST_F(UpdateDialogTest, AFailedDownloadOffersARetryOfTheAnnouncedAddress)
{
    server_.failuresLeft = 2;  // both request paths of the first attempt
    ZUpdateDlg* dialog = ZUpdateDlg::Offer(server_.Url(L"/pkg/NorvexSetup.exe"), Settings());
    ASSERT_TRUE(MoveWhereUncovered(dialog->GetHWND()));
    Click(*dialog, L"ZUpdateDlg_ButtonUI_Update");
    ASSERT_TRUE(WaitForTab(*dialog, ZUpdateDlg::Tab::Failed));

    // A second announcement meanwhile only changes the address; the tab stays.
    EXPECT_EQ(dialog, ZUpdateDlg::Offer(server_.Url(L"/pkg/NorvexSetup2.exe"), Settings()));
    EXPECT_EQ(ZUpdateDlg::Tab::Failed, dialog->CurrentTab());

    Click(*dialog, L"ZUpdateDlg_ButtonUI_Update");
    ASSERT_TRUE(WaitForTab(*dialog, ZUpdateDlg::Tab::Done));
    EXPECT_EQ(3u, server_.PackageRequests());  // two paths for the failed attempt, one for the retry
    EXPECT_EQ("/pkg/NorvexSetup2.exe", server_.Requests().back().path);
    EXPECT_EQ(L"NorvexSetup2.exe", GetFileNameOfPath(dialog->Download().PackagePath()));
}

// The size an announcement gives bounds the download, and a later announcement's size
// replaces it, as its address does.
TEST_F(UpdateDialogTest, APackageLargerThanAnnouncedFailsAndTheRetryTakesTheNewSize)
{
    const std::wstring address = server_.Url(L"/pkg/NorvexSetup.exe");
    ZUpdateDlg* dialog = ZUpdateDlg::Offer(address, Settings(), static_cast<int64_t>(package_.size()) - 1);
    ASSERT_TRUE(MoveWhereUncovered(dialog->GetHWND()));
    Click(*dialog, L"ZUpdateDlg_ButtonUI_Update");
    ASSERT_TRUE(WaitForTab(*dialog, ZUpdateDlg::Tab::Failed));
    EXPECT_EQ(L"", dialog->Download().PackagePath());

    EXPECT_EQ(dialog, ZUpdateDlg::Offer(address, Settings(), static_cast<int64_t>(package_.size())));
    Click(*dialog, L"ZUpdateDlg_ButtonUI_Update");
    ASSERT_TRUE(WaitForTab(*dialog, ZUpdateDlg::Tab::Done));
    EXPECT_TRUE(ReadWholeFile(dialog->Download().PackagePath()) == package_);
}

TEST_F(UpdateDialogTest, ExitOrTabletRemovalEndsARunningDownloadAndCloses)
{
    server_.stall = true;  // a third of the package, then nothing until the server stops
    for (const wchar_t* event : {L"MsgType_Exit", L"DevDisConnected"}) {
        ZUpdateDlg* dialog = ZUpdateDlg::Offer(server_.Url(L"/pkg/NorvexSetup.exe"), Settings());
        ASSERT_TRUE(MoveWhereUncovered(dialog->GetHWND()));
        Click(*dialog, L"ZUpdateDlg_ButtonUI_Update");
        ASSERT_EQ(ZUpdateDlg::Tab::Downloading, dialog->CurrentTab());
        ASSERT_TRUE(PumpUntil([&] { return Percent(*dialog) != L"0%"; }, 30000)) << "no progress shown";
        HWND window = dialog->GetHWND();

        // Delivered at once, as the program's exit does: the download is cancelled and the
        // dialog, with its download worker, is gone when the delivery returns.
        Json::Value none;
        BroadcastCmdMsg(event, &none);
        EXPECT_FALSE(IsWindow(window)) << testing::PrintToString(std::wstring(event));
        EXPECT_EQ(nullptr, ZUpdateDlg::Instance());
    }
}

TEST_F(UpdateDialogTest, TheLibrarysOwnFailureReportLeavesTheProgressAlone)
{
    ZUpdateDlg* dialog = ZUpdateDlg::Offer(server_.Url(L"/pkg/NorvexSetup.exe"), Settings());
    HWND window = dialog->GetHWND();
    PostMessageW(window, ZUpdateObj::kMsgProgress, 37, 0);
    PumpPending();
    EXPECT_EQ(L"37%", Percent(*dialog));
    PostMessageW(window, ZUpdateObj::kMsgProgress, 0, 1);
    PumpPending();
    EXPECT_EQ(L"37%", Percent(*dialog));
    EXPECT_EQ(ZUpdateDlg::Tab::Offer, dialog->CurrentTab());
}
