// Autostart, processes, the single-instance mutex, window markers and WM_COPYDATA JSON,
// the command-line encoder, the hook holder and the tray tip, against real second processes.
#include "common/Util.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

namespace {

// A copy of peer_sleeper under a name of its own.
std::wstring CopySleeper(const TempDir& dir, const std::wstring& name)
{
    std::wstring path = dir.File(name);
    if (!CopyFileW(PeerExePath(L"peer_sleeper").c_str(), path.c_str(), FALSE))
        return std::wstring();
    return path;
}

std::string ReadRunValue(const std::wstring& name)
{
    wchar_t buf[MAX_PATH + 1] = {};
    DWORD bytes = MAX_PATH * sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", name.c_str(),
                     RRF_RT_REG_SZ, nullptr, buf, &bytes) != ERROR_SUCCESS)
        return "<none>";
    return WideToUtf8(buf);
}

}  // namespace

// ---- autostart -----------------------------------------------------------------------------

TEST(UtilAutoStart, SetCheckAndRemoveTheRunValue)
{
    std::wstring name = UniqueName(L"nvxprog");
    std::wstring program = L"C:\\My Tools\\" + name + L".exe";
    std::wstring otherCase = L"c:\\my tools\\" + name + L".exe";
    EXPECT_FALSE(IsAutoStartSet(program));

    ASSERT_TRUE(SetAutoStart(program, true));
    // Named after the file without ".exe"; quoted, or Windows would try "C:\My.exe" first.
    EXPECT_EQ("\"" + WideToUtf8(program) + "\"", ReadRunValue(name));
    EXPECT_TRUE(IsAutoStartSet(program));
    EXPECT_FALSE(IsAutoStartSet(otherCase));  // compared case-sensitively

    // The bare path of earlier releases is this program's value too; another program's is not.
    struct Case {
        std::wstring value;
        bool set;
    } const cases[] = {{program, true}, {L"\"" + otherCase + L"\"", false}, {L"\"" + program, false},
                       {L"\"" + program + L"\" /tray", false}};
    for (const Case& c : cases) {
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", name.c_str(),
                                  REG_SZ, c.value.c_str(), static_cast<DWORD>((c.value.size() + 1) * sizeof(wchar_t))));
        EXPECT_EQ(IsAutoStartSet(program), c.set) << WideToUtf8(c.value);
    }

    EXPECT_TRUE(SetAutoStart(program, false));
    EXPECT_EQ("<none>", ReadRunValue(name));
    EXPECT_FALSE(IsAutoStartSet(program));
    EXPECT_FALSE(SetAutoStart(program, false));  // nothing left to delete
}

// ---- processes --------------------------------------------------------------------------------

TEST(UtilProcess, ListProcessesHasThisProgram)
{
    auto list = ListProcesses();
    auto self =
        std::find_if(list.begin(), list.end(), [](const ProcessEntry& e) { return e.pid == GetCurrentProcessId(); });
    ASSERT_NE(list.end(), self);
    EXPECT_EQ(0, _wcsicmp(L"test_foundation.exe", self->exeName.c_str()));
    EXPECT_EQ(0, _wcsicmp(GetModulePath().c_str(), GetProcessImagePath(GetCurrentProcessId()).c_str()));
    EXPECT_EQ(L"", GetProcessImagePath(0xFFFFFFF0u));
}

TEST(UtilProcess, KillByNameEndsOthersWith1981AndNeverTheCaller)
{
    TempDir dir(L"kill");
    std::wstring exeName = UniqueName(L"nvxsleep") + L".exe";
    std::wstring exe = CopySleeper(dir, exeName);
    ASSERT_FALSE(exe.empty());

    PeerProcess victim1, victim2, bystander;
    ASSERT_TRUE(victim1.Start(exe, L"--timeout 20000", UniqueName(L"nvx_ready")));
    ASSERT_TRUE(victim2.Start(exe, L"--timeout 20000", UniqueName(L"nvx_ready")));
    ASSERT_TRUE(bystander.Start(PeerExePath(L"peer_sleeper"), L"--timeout 20000", UniqueName(L"nvx_ready")));
    EXPECT_EQ(0, _wcsicmp(exe.c_str(), GetProcessImagePath(victim1.Pid()).c_str()));

    // A third copy of the same name ends the others by name (given in other letter case)
    // and lives on to its own exit code.
    std::wstring upper = exeName;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::towupper);
    PeerProcess killer;
    ASSERT_TRUE(killer.Start(exe, L"--timeout 0 --exit-code 7 --kill-name " + Quote(upper)));
    DWORD code = 0;
    ASSERT_TRUE(killer.WaitExit(10000, &code));
    EXPECT_EQ(7u, code);
    ASSERT_TRUE(victim1.WaitExit(5000, &code));
    EXPECT_EQ(1981u, code);
    ASSERT_TRUE(victim2.WaitExit(5000, &code));
    EXPECT_EQ(1981u, code);
    EXPECT_TRUE(bystander.Running());
    bystander.Kill();
}

TEST(UtilProcess, StartProcessAndRunAs)
{
    TempDir dir(L"start");
    std::wstring exe = CopySleeper(dir, UniqueName(L"nvxstart") + L".exe");
    ASSERT_FALSE(exe.empty());

    NamedEvent started(UniqueName(L"nvx_started"));
    EXPECT_TRUE(StartProcess(exe, Quote(exe) + L" --timeout 0 --ready " + Quote(started.Name())));
    EXPECT_TRUE(started.Wait(10000));
    EXPECT_FALSE(StartProcess(dir.File(L"missing.exe"), L"x"));

    NamedEvent elevated(UniqueName(L"nvx_runas"));
    EXPECT_TRUE(ShellExecuteRunAs(exe, L"--timeout 0 --ready " + Quote(elevated.Name()), SW_HIDE));
    EXPECT_TRUE(elevated.Wait(10000));

    // Both copies end at once; wait until the file is free for the folder's removal.
    for (int i = 0; i < 100 && !DeleteFileW(exe.c_str()); ++i)
        Sleep(50);
}

TEST(UtilProcess, IsUserAdminUnderWine)
{
    // Wine's user is always an administrator.
    EXPECT_TRUE(IsUserAdmin());
}

// ---- single-instance mutex ---------------------------------------------------------------

TEST(UtilMutex, SecondOwnerRefusedAndAbandonedMutexTakenOver)
{
    std::wstring name = UniqueName(L"nvx_instance");
    NamedEvent leave(UniqueName(L"nvx_leave"));
    PeerProcess holder;
    ASSERT_TRUE(holder.Start(PeerExePath(L"peer_mutex_holder"),
                             L"--mutex " + Quote(name) + L" --wait " + Quote(leave.Name()), UniqueName(L"nvx_ready")));

    // Another instance holds it.
    EXPECT_FALSE(CreateSingleInstanceMutex(name, true));
    EXPECT_FALSE(RetakeSingleInstanceMutex());  // nothing kept after a refusal
    // Without ownership the mutex is merely opened.
    EXPECT_TRUE(CreateSingleInstanceMutex(name, false));

    // The holder leaves without releasing: the mutex is abandoned and taken over.
    leave.Set();
    DWORD code = 1;
    ASSERT_TRUE(holder.WaitExit(10000, &code));
    EXPECT_EQ(0u, code);
    ASSERT_TRUE(CreateSingleInstanceMutex(name, true));

    // Owned exactly once: one release frees it for another owner (the elevated relaunch).
    HANDLE other = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    ASSERT_NE(nullptr, other);
    auto tryOther = [other] {
        DWORD r = WAIT_FAILED;
        std::thread t([&] {
            r = WaitForSingleObject(other, 0);
            if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED)
                ReleaseMutex(other);
        });
        t.join();
        return r;
    };
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), tryOther());
    ReleaseSingleInstanceMutex();
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), tryOther());
    EXPECT_TRUE(RetakeSingleInstanceMutex());
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), tryOther());

    // A second call replaces the first: the old lock is released before.
    EXPECT_TRUE(CreateSingleInstanceMutex(name, true));
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), tryOther());
    CloseSingleInstanceMutex();
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), tryOther());
    EXPECT_FALSE(RetakeSingleInstanceMutex());
    CloseHandle(other);

    // A peer that finds the mutex taken by us cannot own it.
    ASSERT_TRUE(CreateSingleInstanceMutex(name, true));
    PeerProcess late;
    ASSERT_TRUE(late.Start(PeerExePath(L"peer_mutex_holder"), L"--mutex " + Quote(name) + L" --timeout 0"));
    ASSERT_TRUE(late.WaitExit(10000, &code));
    EXPECT_EQ(3u, code);
    CloseSingleInstanceMutex();
}

// ---- window markers and WM_COPYDATA ---------------------------------------------------------

TEST(UtilWindows, FindWindowByPropPrefersMessageOnlyWindows)
{
    TempDir dir(L"find");
    std::wstring marker = UniqueName(L"NvxMarker");
    EXPECT_EQ(nullptr, FindWindowByProp(marker, 4321));

    MarkerWindowPeer top;
    ASSERT_TRUE(top.Start(marker, 4321, true, dir.File(L"top.rec")));
    EXPECT_EQ(top.Window(), FindWindowByProp(marker, 4321));
    EXPECT_EQ(nullptr, FindWindowByProp(marker, 4322));  // the value must match

    MarkerWindowPeer hidden;
    ASSERT_TRUE(hidden.Start(marker, 4321, false, dir.File(L"msg.rec")));
    EXPECT_EQ(hidden.Window(), FindWindowByProp(marker, 4321));

    // Negative and pointer-sized values compare as integers.
    MarkerWindowPeer negative;
    ASSERT_TRUE(negative.Start(marker, -5, false, dir.File(L"neg.rec")));
    EXPECT_EQ(negative.Window(), FindWindowByProp(marker, -5));
}

// Other programs make and destroy message-only windows all the time; a window destroyed
// while the search stands on it must not hide the marked window behind it.
TEST(UtilWindows, FindWindowByPropFindsTheWindowWhileOthersComeAndGo)
{
    TempDir dir(L"churn");
    std::wstring marker = UniqueName(L"NvxChurn");
    MarkerWindowPeer marked;  // made first, so the newer windows lie before it in the walk
    ASSERT_TRUE(marked.Start(marker, 99, false, dir.File(L"rec.txt")));

    std::atomic<bool> stop{false};
    std::thread churn([&stop] {
        while (!stop) {
            HWND windows[16] = {};
            for (HWND& w : windows)
                w = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
            for (HWND w : windows)
                DestroyWindow(w);
        }
    });
    int missed = 0;
    for (int i = 0; i < 3000; ++i) {
        if (FindWindowByProp(marker, 99) != marked.Window())
            ++missed;
    }
    stop = true;
    churn.join();
    EXPECT_EQ(0, missed) << "of 3000 searches while message-only windows came and went";
}

TEST(UtilWindows, SendJsonToWindowSendsStyledTextWithoutNul)
{
    TempDir dir(L"send");
    std::wstring marker = UniqueName(L"NvxSend");
    MarkerWindowPeer peer;
    ASSERT_TRUE(peer.Start(marker, 77, false, dir.File(L"rec.txt")));

    Json::Value close;
    close["cmd"] = "close";
    SendJsonToWindow(peer.Window(), 0, close);
    Json::Value cmd;
    cmd["cmd"] = 2;
    cmd["param"]["hwnd"] = 123456;
    cmd["param"]["name"] = "\xE4\xB8\xAD";
    SendJsonToWindow(peer.Window(), 20200707, cmd);

    auto records = peer.Records();
    ASSERT_EQ(2u, records.size());
    const std::string styled = Json::StyledWriter().write(close);
    EXPECT_EQ(reinterpret_cast<uint64_t>(peer.Window()), records[0].hwnd);
    EXPECT_EQ(0u, records[0].wParam);
    EXPECT_EQ(0u, records[0].dwData);
    EXPECT_EQ(styled.size(), records[0].cbData);
    EXPECT_EQ(styled, records[0].bytes);
    EXPECT_EQ('\n', records[0].bytes.back());
    EXPECT_EQ(std::string::npos, records[0].bytes.find('\0'));

    EXPECT_EQ(20200707u, records[1].wParam);
    EXPECT_EQ(20200707u, records[1].dwData);
    EXPECT_EQ(records[1].bytes.size(), records[1].cbData);
    EXPECT_EQ(std::string::npos, records[1].bytes.find('\0'));
    Json::Value back;
    ASSERT_TRUE(Json::Reader().parse(records[1].bytes, back));
    EXPECT_EQ(cmd, back);
}

TEST(UtilWindows, SendJsonToWindowsWithPropReachesEveryMarkedWindowTopLevelFirst)
{
    TempDir dir(L"sendall");
    std::wstring marker = UniqueName(L"NvxAll");
    std::wstring record = dir.File(L"shared.rec");  // every peer appends here, in order of arrival
    MarkerWindowPeer msg1, top, msg2, decoy;
    ASSERT_TRUE(msg1.Start(marker, 9, false, record));
    ASSERT_TRUE(top.Start(marker, 9, true, record));
    ASSERT_TRUE(msg2.Start(marker, 9, false, record));
    ASSERT_TRUE(decoy.Start(marker, 10, false, record));

    Json::Value close;
    close["cmd"] = "close";
    SendJsonToWindowsWithProp(marker, 9, 0, close);

    auto records = ReadCopyDataRecords(record);
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(reinterpret_cast<uint64_t>(top.Window()), records[0].hwnd);
    std::set<uint64_t> reached;
    for (const auto& r : records) {
        reached.insert(r.hwnd);
        EXPECT_EQ(Json::StyledWriter().write(close), r.bytes);
    }
    EXPECT_EQ((std::set<uint64_t>{reinterpret_cast<uint64_t>(msg1.Window()), reinterpret_cast<uint64_t>(top.Window()),
                                  reinterpret_cast<uint64_t>(msg2.Window())}),
              reached);
}

TEST(UtilWindows, EncodeCommandLineJson)
{
    EXPECT_EQ(L"Json={\n   \\@a\\@ : \\@\u00e9\\@\n}\nJsonEnd",
              EncodeCommandLineJson("{\n   \"a\" : \"\xC3\xA9\"\n}\n"));
    EXPECT_EQ(L"Json=JsonEnd", EncodeCommandLineJson(""));
}

// ---- hook holder and tray tip ---------------------------------------------------------------

namespace {
LRESULT CALLBACK PassOn(int code, WPARAM w, LPARAM l)
{
    return CallNextHookEx(nullptr, code, w, l);
}
}  // namespace

TEST(UtilHook, StartIsIdempotentAndStopClears)
{
    for (bool mouse : {false, true}) {
        ZLowLevelHook holder(mouse);
        ASSERT_TRUE(Hook_Start(holder, PassOn));
        HHOOK first = holder.hook;
        ASSERT_NE(nullptr, first);
        EXPECT_TRUE(Hook_Start(holder, PassOn));
        EXPECT_EQ(first, holder.hook);
        holder.Stop();
        EXPECT_EQ(nullptr, holder.hook);
        holder.Stop();
    }
}

TEST(UtilTray, TipIsCutTo127Characters)
{
    NOTIFYICONDATAW& record = TrayIconRecord();
    SetTrayTip(std::wstring(300, L'x'));
    EXPECT_EQ(127u, wcslen(record.szTip));
    SetTrayTip(L"short");
    EXPECT_STREQ(L"short", record.szTip);
    RemoveTrayIcon();
    EXPECT_EQ(0u, record.cbSize);
    EXPECT_EQ(0, record.szTip[0]);
}
