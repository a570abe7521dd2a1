// The whole round trip through the real programs, driven by real clicks in their windows:
// the installer closes the running copies and the traces of earlier releases, installs the
// test payload with its registry values, shortcuts, drivers and WinTab library and starts
// the settings program; a second installation over the first gives the same machine; an
// uninstaller of another brand refuses; the uninstaller runs from its private copy, removes
// everything but the pen settings and finally its copy; a payload file held open stops the
// installer, which names it, and the next run completes. An installer killed at any point of
// its work, over an installation or as the very first one, is completed by the next run.
#include "RoundTripSupport.h"

#include "common/Handles.h"
#include "common/Util.h"
#include "setup/common/DiskObject.h"
#include "setup/common/DriverPackages.h"
#include "setup/common/SetupFiles.h"
#include "setup/install/InstallSteps.h"
#include "setup/install/PayloadExtract.h"
#include "setup/uninstall/Relaunch.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

using namespace SetupUtil;

namespace {

const wchar_t* const kInstaller = L"InstallTestPayload.exe";

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The lines of a text file (none when it cannot be read).
std::vector<std::string> ReadLines(const std::wstring& path)
{
    std::vector<std::string> lines;
    std::string text = ReadWholeFile(path);
    size_t begin = 0;
    for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(text.substr(begin, end - begin));
    return lines;
}

// For the installers this process starts while it lives: the test build reports the steps
// of its installation into `file`, and stops for good once it has carried out `holdAt`.
class StepMarkers {
public:
    explicit StepMarkers(const std::wstring& file, const std::string& holdAt = std::string())
    {
        SetEnvironmentVariableW(L"NORVEX_INSTALL_MARKERS", file.c_str());
        SetEnvironmentVariableW(L"NORVEX_INSTALL_HOLD", holdAt.empty() ? nullptr : Utf8ToWide(holdAt).c_str());
    }
    ~StepMarkers()
    {
        SetEnvironmentVariableW(L"NORVEX_INSTALL_MARKERS", nullptr);
        SetEnvironmentVariableW(L"NORVEX_INSTALL_HOLD", nullptr);
    }
    StepMarkers(const StepMarkers&) = delete;
    StepMarkers& operator=(const StepMarkers&) = delete;
};

class SetupRoundTrip : public testing::Test {
protected:
    void SetUp() override
    {
        log = logDir.File(L"tools.log");
        SetEnvironmentVariableW(L"NORVEX_TOOL_LOG", log.c_str());
        folder = DefaultInstallFolder();
    }
    void TearDown() override { SetEnvironmentVariableW(L"NORVEX_TOOL_LOG", nullptr); }

    std::vector<ToolRecord> Tools() const { return InLaunchOrder(ReadToolRecords(log)); }

    // What a complete installation of the test payload holds in the folder.
    std::map<std::wstring, std::string> PayloadFiles() const
    {
        std::map<std::wstring, std::string> files;
        for (const ZipItem& item : ReadZip(TestPayload())) {
            std::wstring path = Utf8ToWide(item.name);
            for (wchar_t& c : path)
                c = c == L'/' ? L'\\' : static_cast<wchar_t>(towlower(c));
            if (path.rfind(L"x64\\", 0) == 0 || path.rfind(L"x86\\", 0) == 0)
                continue;
            files[path] = item.bytes;
        }
        return files;
    }

    // The number of killed installations: NORVEX_SETUP_KILL_RUNS (scripts/setup-stress.sh) or
    // the test's own.
    static int KillRuns(int own)
    {
        wchar_t text[16] = {};
        return GetEnvironmentVariableW(L"NORVEX_SETUP_KILL_RUNS", text, 16) ? std::max(1, _wtoi(text)) : own;
    }

    // Kills `runs` installations by the wizard, each at one of the reported steps (held there
    // until it is killed) or after a random number of the payload's files, and then runs one
    // to the end, which must give the machine `clean`. Every reported step is a kill point
    // when there are runs enough, and at least every other run is one. `before`, when given,
    // brings the machine to where each killed installation starts (false: it could not).
    void KillAndComplete(int runs, const std::vector<std::string>& steps, const MachineState& clean,
                         const std::function<bool()>& before);

    TempDir logDir{L"roundtrip"};
    std::wstring log;
    std::wstring folder;
};

void SetupRoundTrip::KillAndComplete(int runs, const std::vector<std::string>& steps, const MachineState& clean,
                                     const std::function<bool()>& before)
{
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front(), "PreviousInstallationRemoved");
    EXPECT_EQ(steps.back(), "PayloadCopiesDeleted");
    const unsigned seed = static_cast<unsigned>(GetTickCount64());
    std::mt19937 random(seed);
    SCOPED_TRACE("random seed " + std::to_string(seed));
    const std::wstring markers = logDir.File(L"steps.log");
    std::vector<std::wstring> payloadPaths;
    for (const auto& [path, bytes] : PayloadFiles()) {
        if (path.back() != L'\\')  // files only: a folder's time does not change when its files are written
            payloadPaths.push_back(folder + L"\\" + path);
    }
    const size_t files = payloadPaths.size();

    const size_t stepRuns = std::min<size_t>(runs, std::max<size_t>((runs + 1) / 2, steps.size()));
    size_t stepsTaken = 0;
    for (int run = 0; run < runs; ++run) {
        if (before) {
            ASSERT_TRUE(before()) << "run " << run << ": the machine is not where the run starts";
        }
        const ULONGLONG runStart = GetTickCount64();
        const bool atStep = (run + 1) * stepRuns / runs > run * stepRuns / runs;
        const std::string step = atStep ? steps[stepsTaken++ % steps.size()] : std::string();
        // Files: kill once that many of the payload's files have been written anew (0: as soon
        // as the worker may have started, still removing the previous installation).
        const size_t target = atStep ? 0 : std::uniform_int_distribution<size_t>(0, files - 1)(random);
        const std::string point = atStep ? "at step " + step : "after " + std::to_string(target) + " files";
        FILETIME started;
        GetSystemTimeAsFileTime(&started);
        const uint64_t since = (static_cast<uint64_t>(started.dwHighDateTime) << 32) | started.dwLowDateTime;
        DeleteFileW(markers.c_str());
        {
            StepMarkers report(markers, step);
            PeerProcess installer;
            DWORD startError = ERROR_SUCCESS;
            ASSERT_TRUE(StartInstaller(installer, BinFile(kInstaller), startError)) << "error " << startError;
            HWND window = WaitForProgramWindow(L"ZMainFrame2");
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(BeginDefaultInstall(window, log, markers));
            if (atStep) {
                ASSERT_TRUE(PumpUntil(
                    [&] {
                        std::vector<std::string> done = ReadLines(markers);
                        return !done.empty() && done.back() == step;
                    },
                    120000))
                    << "run " << run << ": the installer does not reach step " << step;
            } else {
                PumpUntil(
                    [&] {
                        size_t written = 0;
                        for (const std::wstring& path : payloadPaths) {
                            WIN32_FILE_ATTRIBUTE_DATA data;
                            if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
                                uint64_t t = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                             data.ftLastWriteTime.dwLowDateTime;
                                written += t >= since ? 1 : 0;
                            }
                        }
                        return written >= target;
                    },
                    120000);
            }
            installer.Kill();
        }
        const ULONGLONG killed = GetTickCount64();
        ASSERT_EQ(InstallByWizard(BinFile(kInstaller), log, ReadToolRecords(log).size()), 0) << "run " << run;
        std::vector<std::string> differences = Differences(clean, CaptureMachineState(folder));
        for (const std::string& d : differences)
            ADD_FAILURE() << "run " << run << " (killed " << point << "): " << d;
        printf("run %d: killed %s at %llu ms, completed at %llu ms\n", run, point.c_str(),
               static_cast<unsigned long long>(killed - runStart),
               static_cast<unsigned long long>(GetTickCount64() - runStart));
        if (!differences.empty())
            break;
    }
    EXPECT_GE(stepsTaken, std::min<size_t>(runs, steps.size())) << "every step was a kill point";
}

}  // namespace

TEST_F(SetupRoundTrip, InstallReinstallAnotherBrandsRefusalAndUninstall)
{
    ASSERT_FALSE(TestPayload().empty());
    const std::wstring systemWinTab = SystemFolder() + L"\\wintab32.dll";
    if (!Exists(systemWinTab)) {
        ASSERT_TRUE(WriteWholeFile(systemWinTab, "another vendor's WinTab"));
    }
    const std::string vendorWinTab = ReadWholeFile(systemWinTab);

    // Running copies of the settings program: one with its window marker, one without.
    TempDir running(L"running");
    CreateDirectoryW(running.File(L"copy").c_str(), nullptr);
    ASSERT_TRUE(
        CopyFileW(PeerExePath(L"peer_marker_window").c_str(), running.File(L"NorvexTablet.exe").c_str(), FALSE));
    ASSERT_TRUE(
        CopyFileW(PeerExePath(L"peer_sleeper").c_str(), running.File(L"copy\\NorvexTablet.exe").c_str(), FALSE));
    PeerProcess marked, stubborn;
    ASSERT_TRUE(marked.Start(running.File(L"NorvexTablet.exe"), L"--top --prop NorvexWndMark=7 --timeout 120000",
                             UniqueName(L"marked")));
    ASSERT_TRUE(stubborn.Start(running.File(L"copy\\NorvexTablet.exe"), L"--timeout 120000", UniqueName(L"stubborn")));
    // Traces of earlier releases.
    RegistryKey run;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, run.Put(), nullptr),
              ERROR_SUCCESS);
    WriteRegString(run.Get(), L"PenCore", L"C:\\old\\PenCore.exe");
    WriteRegString(run.Get(), L"VEDividu", L"C:\\old\\VEDividu.exe");
    run.Reset();
    wchar_t commonDesktop[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, commonDesktop);
    const std::wstring legacyLink = std::wstring(commonDesktop) + L"\\Norvex Tablet.lnk";
    ASSERT_TRUE(WriteWholeFile(legacyLink, "old link"));

    // ---- 1. the wizard's default installation ------------------------------------------------
    ASSERT_EQ(InstallByWizard(BinFile(kInstaller), log, 0), 0);

    DWORD code = 0;
    ASSERT_TRUE(marked.WaitExit(10000, &code));
    EXPECT_EQ(code, 0u) << "the marked copy is asked to close through its window first";
    ASSERT_TRUE(stubborn.WaitExit(10000, &code));
    EXPECT_EQ(code, 1981u);
    EXPECT_FALSE(
        ReadValueInView(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"PenCore", 0).found);
    EXPECT_FALSE(
        ReadValueInView(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"VEDividu", 0).found);
    EXPECT_FALSE(Exists(legacyLink));

    MachineState first = CaptureMachineState(folder);
    std::map<std::wstring, std::string> expectedFiles = PayloadFiles();
    for (const auto& [path, bytes] : expectedFiles) {
        auto found = first.files.find(path);
        ASSERT_NE(found, first.files.end()) << WideToUtf8(path);
        EXPECT_TRUE(found->second == bytes) << WideToUtf8(path);
    }
    EXPECT_FALSE(first.files.count(L"x64\\"));
    EXPECT_EQ(first.files[L"wintab\\system32\\kept.dll"], vendorWinTab);
    EXPECT_EQ(first.systemWinTab, "test stand-in of the 64-bit WinTab library\n");

    uint64_t compressed = 0, unpacked = 0;
    ASSERT_TRUE(
        GetPayloadInstalledSize(PayloadBytes{TestPayload().data(), TestPayload().size()}, compressed, unpacked));
    const std::map<std::wstring, std::wstring> values = {
        {L"uninstall|DisplayName", L"sz:NorvexTablet"},
        {L"uninstall|Publisher", L"sz:Norvex"},
        {L"uninstall|DisplayVersion", L"sz:1.1.1.1"},
        {L"uninstall|InstallPath", L"sz:" + folder},
        {L"uninstall|DisplayIcon", L"sz:" + folder + L"\\NorvexTablet.exe"},
        {L"uninstall|UninstallString", L"sz:\"" + folder + L"\\Uninstall.exe\""},
        {L"uninstall|EstimatedSize", L"dword:" + std::to_wstring((unpacked + 1023) / 1024)},
        {L"run|NorvexTablet", L"sz:\"" + folder + L"\\NorvexTablet.exe\""},
        {L"path|InstallPath", L"sz:" + folder},
    };
    for (const auto& [name, value] : values)
        EXPECT_EQ(first.values[name], value) << WideToUtf8(name);
    EXPECT_TRUE(first.installDateLooksRight);
    for (const PenSetting& s : kPenSettings)
        EXPECT_EQ(ReadValueInView(s.root, s.key, s.name, 0).Dword(), s.value) << WideToUtf8(s.name);
    for (const auto& [link, target] : first.shortcuts) {
        bool uninstallLink = link.find(L"uninstall ") != std::wstring::npos;
        std::wstring expected = folder + (uninstallLink ? L"\\Uninstall.exe" : L"\\NorvexTablet.exe");
        std::transform(expected.begin(), expected.end(), expected.begin(), towlower);
        EXPECT_EQ(target, expected) << WideToUtf8(link);
    }

    DriverLayout layout{folder, L"amd64"};
    // The settings program the finish page starts records itself a moment after the installer ended.
    EXPECT_TRUE(PumpUntil([&] { return ReadToolRecords(log).size() >= 3; }, 20000));
    std::vector<ToolRecord> tools = Tools();
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools[0].exe, L"dpinst.exe");
    EXPECT_EQ(tools[0].parent, L"cmd.exe");
    EXPECT_EQ(tools[0].args, L"/S /SE /SW");
    EXPECT_EQ(_wcsicmp(GetShortPath(tools[0].folder).c_str(), GetShortPath(layout.PackageFolder()).c_str()), 0);
    EXPECT_EQ(tools[1].exe, L"devcon.exe");
    EXPECT_EQ(tools[1].args, L"INSTALL vmulti.inf norvex\\tablethid");
    EXPECT_EQ(_wcsicmp(tools[1].folder.c_str(), layout.HidFolder().c_str()), 0);
    EXPECT_EQ(_wcsicmp(tools[2].path.c_str(), (folder + L"\\NorvexTablet.exe").c_str()), 0)
        << "the settings program starts last";
    EXPECT_EQ(tools[2].args, L"");

    // ---- 2. a second installation over the first, through the folder page -------------------
    DeleteFileW(log.c_str());
    {
        PeerProcess installer;
        ASSERT_TRUE(installer.Start(BinFile(kInstaller), L""));
        HWND window = WaitForProgramWindow(L"ZMainFrame2");
        ASSERT_NE(window, nullptr);
        ClickAt(window, InstallerPoint(0, L"ZPage1_CButtonUI_OK"));
        ClickAt(window, InstallerPoint(1, L"ZPage_License_CButtonUI_Custom"));
        ClickAt(window, InstallerPoint(2, L"ZPage_CustomSet_CButtonUI_OnInstall"));  // the offered folder
        ASSERT_TRUE(PumpUntil([&] { return ReadToolRecords(log).size() >= 5; }, 180000));
        ASSERT_TRUE(ClickUntilEnded(window, InstallerPoint(4, L"CButtonUI_InstallFinish"), installer.Handle()));
    }
    EXPECT_TRUE(PumpUntil([&] { return ReadToolRecords(log).size() >= 6; }, 20000));
    tools = Tools();
    ASSERT_EQ(tools.size(), 6u);
    EXPECT_EQ(tools[0].args, L"/U PenCore.inf /S");  // the previous installation's removal, first
    EXPECT_EQ(tools[1].args, L"remove norvex\\tablethid");
    EXPECT_EQ(tools[2].args, PackageToolRemoveArgs(GetShortPath(layout.HidFolder())));
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(tools[i].end, tools[3].launched()) << "the removal tools ended before the driver step";
    EXPECT_EQ(tools[3].args, L"/S /SE /SW");
    EXPECT_EQ(tools[4].args, L"INSTALL vmulti.inf norvex\\tablethid");
    for (const std::string& d : Differences(first, CaptureMachineState(folder)))
        ADD_FAILURE() << "second installation: " << d;

    // ---- 3. another brand's uninstaller changes nothing ----------------------------------------
    auto privateFolders = [] {
        std::vector<std::wstring> folders;
        for (const std::wstring& name : ListFolders(TempFolder()))
            if (IsPrivateCopyFolder(TempFolder() + L"\\" + name, TempFolder()))
                folders.push_back(name);
        return folders;
    };
    const std::vector<std::wstring> foldersBefore = privateFolders();
    {
        PeerProcess other;
        ASSERT_TRUE(other.Start(BinFile(L"UninstallOtherBrand.exe"), L""));
        ASSERT_TRUE(other.WaitExit(20000, &code));
        EXPECT_EQ(code, 0u);
        // Its private copy opens, finds the installation foreign and closes.
        PumpUntil([&] { return WaitForProgramWindow(L"ZMainFrame", 0) != nullptr; }, 5000);
        EXPECT_TRUE(PumpUntil([&] { return WaitForProgramWindow(L"ZMainFrame", 0) == nullptr; }, 20000));
        PumpUntil(
            [&] {
                for (const ProcessEntry& p : ListProcesses())
                    if (_wcsicmp(p.exeName.c_str(), L"Uninstall.exe") == 0)
                        return false;
                return true;
            },
            20000);
    }
    for (const std::string& d : Differences(first, CaptureMachineState(folder)))
        ADD_FAILURE() << "after another brand's uninstaller: " << d;
    EXPECT_TRUE(PumpUntil([&] { return privateFolders() == foldersBefore; }, 120000))
        << "the refusing copy deletes itself";

    // ---- 4. the uninstaller from the installation folder ---------------------------------------
    DeleteFileW(log.c_str());
    std::wstring privateFolder;
    {
        PeerProcess uninstaller;
        ASSERT_TRUE(uninstaller.Start(folder + L"\\Uninstall.exe", L""));
        ASSERT_TRUE(uninstaller.WaitExit(20000, &code));
        EXPECT_EQ(code, 0u) << "the program in the folder hands over to its private copy";
        HWND window = WaitForProgramWindow(L"ZMainFrame");
        ASSERT_NE(window, nullptr);
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        std::wstring image = GetProcessImagePath(pid);
        privateFolder = CDiskObject::FolderPart(image);
        EXPECT_TRUE(IsPrivateCopyFolder(privateFolder, TempFolder())) << WideToUtf8(image);
        EXPECT_EQ(_wcsicmp(CDiskObject::FileNamePart(image).c_str(), L"Uninstall.exe"), 0);
        UniqueHandle copy(OpenProcess(SYNCHRONIZE, FALSE, pid));

        ClickAt(window, UninstallerPoint(0, L"CButtonUI_是的,卸载"));
        ClickAt(window, UninstallerPoint(1, L"CButtonUI_开始卸载"));
        ASSERT_TRUE(
            PumpUntil([&] { return ReadToolRecords(log).size() >= 3 && !Exists(folder + L"\\PenCore.exe"); }, 120000));
        ASSERT_TRUE(ClickUntilEnded(window, UninstallerPoint(2, L"CButtonUI_FinishUninstall"), copy.Get()));
    }
    if (!PumpUntil([&] { return !Exists(privateFolder); }, 120000)) {
        std::string held = "the private copy deletes itself; left in it:";
        for (const std::wstring& entry : ListFolder(privateFolder))
            held += " " + WideToUtf8(entry);
        held += "; running:";
        for (const ProcessEntry& p : ListProcesses())
            held += " " + WideToUtf8(p.exeName);
        ADD_FAILURE() << held;
    }

    tools = Tools();
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools[0].args, L"/U PenCore.inf /S");
    EXPECT_EQ(tools[1].args, L"remove norvex\\tablethid");
    EXPECT_EQ(tools[2].exe, L"DIFxCmd.exe");

    MachineState after = CaptureMachineState(folder);
    EXPECT_FALSE(Exists(folder));
    EXPECT_TRUE(after.files.empty());
    for (const auto& [link, target] : after.shortcuts)
        EXPECT_EQ(target, L"<missing>") << WideToUtf8(link);
    EXPECT_FALSE(Exists(CommonProgramsFolder() + L"\\NorvexTablet"));
    for (const auto& [name, value] : after.values)
        EXPECT_EQ(value, L"<missing>") << WideToUtf8(name);
    EXPECT_FALSE(KeyExistsInView(HKEY_LOCAL_MACHINE,
                                 L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NorvexTablet", 0));
    EXPECT_FALSE(KeyExistsInView(HKEY_LOCAL_MACHINE, L"Software\\NorvexTablet", 0));
    EXPECT_EQ(after.systemWinTab, vendorWinTab) << "the other vendor's WinTab library is back";
    for (const PenSetting& s : kPenSettings)
        EXPECT_TRUE(ReadValueInView(s.root, s.key, s.name, 0).found) << "pen settings stay: " << WideToUtf8(s.name);

    // ---- 5. a payload file held open stops the installer, which says which -----------------
    // A notice program left running in the folder (a stand-in that does not end) holds its file.
    CreateDirectoryChain(folder);
    const std::wstring notice = folder + L"\\PromoView.exe";
    ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_sleeper").c_str(), notice.c_str(), FALSE));
    PeerProcess holder;
    ASSERT_TRUE(holder.Start(notice, L"--timeout 600000", UniqueName(L"holder")));
    DeleteFileW(log.c_str());
    {
        PeerProcess installer;
        ASSERT_TRUE(installer.Start(BinFile(kInstaller), L""));
        HWND window = WaitForProgramWindow(L"ZMainFrame2");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(BeginDefaultInstall(window, log));
        // It waits for the notice program for a while, then cannot write its file.
        HWND box = WaitForMessageBox(GetProcessId(installer.Handle()), 60000);
        ASSERT_NE(box, nullptr) << "the installer says why it stopped";
        const std::wstring text = MessageBoxText(box);
        EXPECT_NE(text.find(notice), std::wstring::npos) << WideToUtf8(text);
        HWND ok = GetDlgItem(box, IDOK);
        ASSERT_NE(ok, nullptr);
        RECT r = {};
        GetWindowRect(ok, &r);
        POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(box, &centre);
        ClickAt(box, centre, [&] { return WaitForSingleObject(installer.Handle(), 0) == WAIT_OBJECT_0; });
        ASSERT_TRUE(installer.WaitExit(30000)) << "the installer ends with its message";
    }
    for (const ToolRecord& r : ReadToolRecords(log))
        EXPECT_NE(_wcsicmp(r.exe.c_str(), L"NorvexTablet.exe"), 0) << "no finish page started the settings program";
    EXPECT_FALSE(
        KeyExistsInView(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NorvexTablet", 0))
        << "nothing registered";
    holder.Kill();
    ASSERT_EQ(InstallByWizard(BinFile(kInstaller), log, ReadToolRecords(log).size()), 0);
    for (const std::string& d : Differences(first, CaptureMachineState(folder)))
        ADD_FAILURE() << "installation after the held file was let go: " << d;
}

TEST_F(SetupRoundTrip, AnInstallerKilledAnywhereInItsWorkIsCompletedByTheNextRun)
{
    // A clean installation, with the steps it carries out after its files reported.
    const std::wstring markers = logDir.File(L"steps.log");
    {
        StepMarkers report(markers);
        ASSERT_EQ(InstallByWizard(BinFile(kInstaller), log, ReadToolRecords(log).size()), 0);
    }
    const std::vector<std::string> steps = ReadLines(markers);
    KillAndComplete(KillRuns(20), steps, CaptureMachineState(folder), nullptr);
}

TEST_F(SetupRoundTrip, AFirstInstallationKilledAnywhereIsCompletedByTheNextRun)
{
    // The machine as before any installation, then the installation it must come to.
    auto clean = [&] {
        std::vector<std::string> left = RemoveInstallationByHand(folder);
        for (const std::string& l : left)
            ADD_FAILURE() << "left of the installation: " << l;
        return left.empty();
    };
    ASSERT_TRUE(clean());
    const std::wstring markers = logDir.File(L"steps.log");
    {
        StepMarkers report(markers);
        ASSERT_EQ(InstallByWizard(BinFile(kInstaller), log, ReadToolRecords(log).size()), 0);
    }
    const std::vector<std::string> steps = ReadLines(markers);
    // Each killed installation starts on the machine as it was before any installation.
    KillAndComplete(KillRuns(static_cast<int>(steps.size()) + 2), steps, CaptureMachineState(folder),
                    clean);
}
