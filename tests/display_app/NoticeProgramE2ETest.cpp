// The notice program as the real settings program runs it: the stored notice switch, applied
// when the main window starts, starts PromoView.exe from the program's folder when on and
// closes a running one when off; a notice program also ends once no settings window is left.
#include "ProgramRig.h"

#include "settings/core/AdHelperSwitch.h"

#include "common/Handles.h"
#include "common/JsonRead.h"
#include "common/Util.h"

#include "support/PeerProcess.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

// A running notice program of the rig's brand, found by its window marker; ended at the end of
// the test when it is still there, so the program folder can go.
class NoticeProgram {
public:
    explicit NoticeProgram(const ProgramRig& rig) : marker_(rig.Brand() + L"Server") {}
    ~NoticeProgram()
    {
        if (process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.Get(), 1);
            WaitForSingleObject(process_.Get(), 10000);
        }
    }
    NoticeProgram(const NoticeProgram&) = delete;
    NoticeProgram& operator=(const NoticeProgram&) = delete;

    // Waits for its window; the program file it runs from.
    std::wstring WaitStarted()
    {
        HWND window = nullptr;
        if (!PumpUntil([&] { return (window = FindMarkedWindow(marker_, kAdWndPropValue)) != nullptr; }, 30000))
            return std::wstring();
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        process_.Reset(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
        return process_ ? GetProcessImagePath(pid) : std::wstring();
    }
    bool Running() const { return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }
    bool WaitEnded(DWORD timeoutMs) const
    {
        return process_ && PumpUntil([&] { return !Running(); }, timeoutMs);
    }

private:
    std::wstring marker_;
    UniqueHandle process_;
};

bool StoredSwitch(const ProgramRig& rig, bool& on)
{
    Json::Value settings;
    if (!LoadJsonFile(rig.SettingsFile(), settings, 1) || !settings.isMember("RecvAdviseMsg"))
        return false;
    on = JsonBool(settings, "RecvAdviseMsg");
    return true;
}

bool StoreSwitch(const ProgramRig& rig, bool on)
{
    Json::Value settings;
    LoadJsonFile(rig.SettingsFile(), settings, 1);
    settings["RecvAdviseMsg"] = on;
    return WriteWholeFile(rig.SettingsFile(), Json::StyledWriter().write(settings));
}

TEST(ProgramNotices, StoredSwitchStartsAndClosesTheNoticeProgram)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.Prepare(Json::Value(), false));
    ASSERT_TRUE(rig.AddNoticeProgram());
    std::wstring temp;
    ASSERT_TRUE(GetTempDir(temp));
    const std::wstring noticeFolder = temp + L"\\" + rig.Brand();
    TempDir records(L"noticekeep");
    MarkerWindowPeer keeper;

    {
        // First start, no settings file: notices are on, written back as on, and the program
        // starts the notice program from its own folder.
        NoticeProgram notices(rig);
        ASSERT_TRUE(rig.Start(false));
        const std::wstring started = notices.WaitStarted();
        EXPECT_EQ(0, _wcsicmp(rig.program.File(L"PromoView.exe").c_str(), started.c_str())) << WideToUtf8(started);
        bool on = false;
        EXPECT_TRUE(PumpUntil([&] { return StoredSwitch(rig, on); }, 20000));
        EXPECT_TRUE(on);

        // Another settings window (a second process carrying the marker) keeps it while the
        // settings program is away.
        ASSERT_TRUE(keeper.Start(rig.MarkName(), 1, true, records.File(L"copydata.txt")));
        ASSERT_TRUE(rig.Stop());
        ASSERT_TRUE(notices.Running());

        // Switched off: the next start closes it.
        ASSERT_TRUE(StoreSwitch(rig, false));
        ASSERT_TRUE(rig.Start(false));
        EXPECT_TRUE(notices.WaitEnded(20000));
        ASSERT_TRUE(rig.Stop());
        EXPECT_TRUE(StoredSwitch(rig, on));
        EXPECT_FALSE(on);
    }
    keeper.Stop();

    {
        // On again: started with it; the settings program ends and the notice program follows.
        NoticeProgram notices(rig);
        ASSERT_TRUE(StoreSwitch(rig, true));
        ASSERT_TRUE(rig.Start(false));
        EXPECT_FALSE(notices.WaitStarted().empty());
        ASSERT_TRUE(rig.Stop());
        EXPECT_TRUE(notices.WaitEnded(20000));
    }
    RemoveTree(noticeFolder);
}

}  // namespace
