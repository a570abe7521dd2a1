// The installer's engine end to end inside a test folder: files, registry values with
// their types and views, shortcuts, the driver tools' command lines, working folders and
// order, the wait for the previous installation's removal tools and for the suite's
// programs, folders outside Program Files, links, and failures.
#include "EngineFixture.h"

#include "common/Handles.h"

#include "common/Util.h"
#include "setup/common/DriverPackages.h"
#include "setup/common/ProtectedFolder.h"
#include "setup/common/SetupFiles.h"
#include "setup/common/SetupShell.h"
#include "setup/install/InstallFolder.h"
#include "setup/install/InstallSteps.h"

#include "support/PeerProcess.h"

#include <winternl.h>

#include <functional>
#include <mutex>
#include <regex>

using namespace SetupUtil;

namespace {

uint64_t ProcessExitTime(HANDLE process)
{
    FILETIME created = {}, exited = {}, kernel = {}, user = {};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return (static_cast<uint64_t>(exited.dwHighDateTime) << 32) | exited.dwLowDateTime;
}

// Open handles of a kernel object (every process's).
ULONG HandleCount(HANDLE object)
{
    struct BasicInformation {
        ULONG Attributes;
        ACCESS_MASK GrantedAccess;
        ULONG HandleCount;
        ULONG PointerCount;
        ULONG Reserved[10];
    } info = {};
    ULONG length = 0;
    if (NtQueryObject(object, ObjectBasicInformation, &info, sizeof(info), &length) != 0)
        return 0;
    return info.HandleCount;
}

uint64_t NowAsFileTime()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

uint64_t WriteTime(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// The installed files without the WinTab records and the payload's WinTab copies.
std::vector<FileItem> WithoutRecords(std::vector<FileItem> files)
{
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const FileItem& f) {
                                   for (const wchar_t* skip : {L"WinTab\\", L"x64\\", L"x86\\"})
                                       if (_wcsnicmp(f.path.c_str(), skip, wcslen(skip)) == 0)
                                           return true;
                                   return false;
                               }),
                files.end());
    return files;
}

}  // namespace

TEST_F(EngineFixture, InstallationWritesFilesEntriesShortcutsAndRunsTheDriverTools)
{
    ASSERT_TRUE(WriteWholeFile(places.windowsDir + L"\\System32\\wintab32.dll", "vendor x64"));
    std::wstring folder;
    ASSERT_TRUE(Install(folder));
    EXPECT_EQ(folder, places.programFilesDir + L"\\" + brand.GetProjectName());

    // Files: the payload byte for byte, without the WinTab copies, which went to the system.
    std::vector<FileItem> installed = WithoutRecords(ListFiles(folder));
    std::vector<FileItem> expected = InstalledPayloadFiles();
    ASSERT_EQ(installed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(installed[i].path, expected[i].path);
        EXPECT_TRUE(installed[i].bytes == expected[i].bytes) << WideToUtf8(expected[i].path);
    }
    EXPECT_EQ(GetFileAttributesW((folder + L"\\x64").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW((folder + L"\\x86").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadWholeFile(places.windowsDir + L"\\System32\\wintab32.dll"),
              "test stand-in of the 64-bit WinTab library\n");
    EXPECT_EQ(ReadWholeFile(places.windowsDir + L"\\SysWOW64\\wintab32.dll"),
              "test stand-in of the 32-bit WinTab library\n");

    // The uninstall entry and the Run value in the 32-bit view of a 32-bit program.
    const std::wstring key = UninstallKeyName();
    struct Text {
        const wchar_t* name;
        std::wstring value;
    } texts[] = {
        {L"DisplayName", brand.GetDisplayName()},
        {L"Publisher", L"Test Publisher"},
        {L"DisplayVersion", L"9.8.7.6"},
        {L"InstallPath", folder},
        {L"DisplayIcon", folder + L"\\" + brand.GetProjectName() + L".exe"},
        {L"UninstallString", L"\"" + folder + L"\\Uninstall.exe\""},
    };
    for (const Text& t : texts) {
        RegValue v = ReadValueInView(HKEY_LOCAL_MACHINE, key, t.name, KEY_WOW64_32KEY);
        ASSERT_TRUE(v.found) << t.name;
        EXPECT_EQ(v.type, static_cast<DWORD>(REG_SZ)) << t.name;
        EXPECT_EQ(v.Text(), t.value) << t.name;
    }
    RegValue date = ReadValueInView(HKEY_LOCAL_MACHINE, key, L"InstallDate", KEY_WOW64_32KEY);
    EXPECT_EQ(date.type, static_cast<DWORD>(REG_SZ));
    EXPECT_TRUE(std::regex_match(WideToUtf8(date.Text()), std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
        << WideToUtf8(date.Text());
    RegValue size = ReadValueInView(HKEY_LOCAL_MACHINE, key, L"EstimatedSize", KEY_WOW64_32KEY);
    uint64_t compressed = 0, unpacked = 0;
    ASSERT_TRUE(
        GetPayloadInstalledSize(PayloadBytes{TestPayload().data(), TestPayload().size()}, compressed, unpacked));
    EXPECT_EQ(size.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(size.data.size(), 4u);
    EXPECT_EQ(size.Dword(), (unpacked + 1023) / 1024);
    EXPECT_FALSE(KeyExistsInView(HKEY_LOCAL_MACHINE, key, KEY_WOW64_64KEY));

    RegValue run = ReadValueInView(HKEY_LOCAL_MACHINE, kRunKey, brand.GetProjectName(), KEY_WOW64_32KEY);
    EXPECT_EQ(run.type, static_cast<DWORD>(REG_SZ));
    // Quoted: the folder holds blanks ("Program Files").
    EXPECT_EQ(run.Text(), L"\"" + folder + L"\\" + brand.GetProjectName() + L".exe\"");

    // The installation path and the pen settings in the 64-bit view.
    RegValue path = ReadValueInView(HKEY_LOCAL_MACHINE, InstallPathKeyName(), L"InstallPath", KEY_WOW64_64KEY);
    EXPECT_EQ(path.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(path.Text(), folder);
    EXPECT_FALSE(ReadValueInView(HKEY_LOCAL_MACHINE, InstallPathKeyName(), L"InstallPath", KEY_WOW64_32KEY).found);
    for (const PenSetting& s : kPenSettings) {
        RegValue v = ReadValueInView(s.root, s.key, s.name, KEY_WOW64_64KEY);
        EXPECT_EQ(v.type, static_cast<DWORD>(REG_DWORD)) << s.name;
        EXPECT_EQ(v.Dword(), s.value) << s.name;
    }

    // Shortcuts resolve to the installed programs.
    ComApartment com(COINIT_APARTMENTTHREADED);
    std::wstring target;
    const std::wstring display = brand.GetDisplayName();
    ASSERT_TRUE(ReadShellLink(places.desktopDir + L"\\" + display + L".lnk", target));
    EXPECT_EQ(_wcsicmp(target.c_str(), (folder + L"\\" + brand.GetProjectName() + L".exe").c_str()), 0);
    ASSERT_TRUE(ReadShellLink(places.commonProgramsDir + L"\\" + display + L"\\" + display + L".lnk", target));
    EXPECT_EQ(_wcsicmp(target.c_str(), (folder + L"\\" + brand.GetProjectName() + L".exe").c_str()), 0);
    ASSERT_TRUE(
        ReadShellLink(places.commonProgramsDir + L"\\" + display + L"\\Uninstall " + display + L".lnk", target));
    EXPECT_EQ(_wcsicmp(target.c_str(), (folder + L"\\Uninstall.exe").c_str()), 0);
    EXPECT_EQ(GetFileAttributesW((folder + L"\\" + display + L".lnk").c_str()), INVALID_FILE_ATTRIBUTES);  // no pin

    // Program Files gives the folder its access list; only the WinTab records get one of ours.
    std::vector<TestFiles::Secured> secured = files.SecuredFolders();
    ASSERT_FALSE(secured.empty());
    for (const TestFiles::Secured& f : secured)
        EXPECT_EQ(f.folder, folder + L"\\WinTab");

    // The driver step: the package's batch file in its own folder (it names its tool
    // without a path), then the device console in the HID folder.
    DriverLayout layout{folder, L"amd64"};
    std::vector<ToolRecord> tools = InLaunchOrder(Tools());
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[0].exe, L"dpinst.exe");
    EXPECT_EQ(tools[0].parent, L"cmd.exe");
    EXPECT_EQ(tools[0].args, L"/S /SE /SW");
    EXPECT_EQ(_wcsicmp(GetShortPath(tools[0].folder).c_str(), GetShortPath(layout.PackageFolder()).c_str()), 0)
        << WideToUtf8(tools[0].folder);
    EXPECT_EQ(tools[1].exe, L"devcon.exe");
    EXPECT_EQ(tools[1].args, L"INSTALL vmulti.inf norvex\\tablethid");
    EXPECT_EQ(_wcsicmp(tools[1].folder.c_str(), layout.HidFolder().c_str()), 0) << WideToUtf8(tools[1].folder);
}

TEST_F(EngineFixture, ASecondInstallationWaitsForTheOldRemovalToolsAndEqualsTheFirst)
{
    std::wstring folder;
    ASSERT_TRUE(Install(folder));
    std::vector<FileItem> first = WithoutRecords(ListFiles(folder));
    DeleteFileW(log.c_str());

    // The old installation's removal tools take their time; the new files must come after.
    EngineMessages sink;
    {
        ToolEnvironment slow(log, 1500);
        ZInstallObj engine(context, PayloadBytes{TestPayload().data(), TestPayload().size()});
        engine.Options().taskbarPin = false;
        ASSERT_TRUE(engine.StartInstall(places.DefaultInstallRoot(), sink.Window()));
        ASSERT_TRUE(sink.WaitFor(InstallDoneMsg, 60000));
    }
    std::vector<ToolRecord> removal = InLaunchOrder(Tools());
    ASSERT_EQ(removal.size(), 3u);
    DriverLayout layout{folder, L"amd64"};
    EXPECT_EQ(removal[0].exe, L"dpinst.exe");  // run by quillriguninstall.bat
    EXPECT_EQ(removal[0].args, L"/U PenCore.inf /S");
    EXPECT_EQ(_wcsicmp(GetShortPath(removal[0].folder).c_str(), GetShortPath(layout.PackageFolder()).c_str()), 0);
    EXPECT_EQ(removal[1].exe, L"devcon.exe");
    EXPECT_EQ(removal[1].args, L"remove norvex\\tablethid");
    EXPECT_EQ(removal[2].exe, L"DIFxCmd.exe");
    std::wstring hidShort = GetShortPath(layout.HidFolder());
    EXPECT_EQ(removal[2].args, PackageToolRemoveArgs(hidShort));
    EXPECT_EQ(removal[2].args.rfind(L"/u ", 0), 0u);
    for (size_t i = 1; i < 3; ++i)
        EXPECT_EQ(_wcsicmp(GetShortPath(removal[i].folder).c_str(), hidShort.c_str()), 0)
            << WideToUtf8(removal[i].folder);

    uint64_t lastToolEnd = 0;
    for (const ToolRecord& r : removal)
        lastToolEnd = std::max(lastToolEnd, r.end);
    for (const wchar_t* file : {L"PenCore.exe", L"data.rs", L"driver\\HID\\amd64\\devcon.exe"})
        EXPECT_GE(WriteTime(folder + L"\\" + file), lastToolEnd) << WideToUtf8(file);

    // The removal took the WinTab copies and the installation path away; the files match.
    EXPECT_FALSE(ReadValueInView(HKEY_LOCAL_MACHINE, InstallPathKeyName(), L"InstallPath", KEY_WOW64_64KEY).found);
    std::vector<FileItem> second = WithoutRecords(ListFiles(folder));
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].path, first[i].path);
        EXPECT_TRUE(second[i].bytes == first[i].bytes) << WideToUtf8(first[i].path);
    }
}

TEST_F(EngineFixture, ARemovalToolThatNeverEndsHoldsTheInstallationOnlyUntilTheTimeOut)
{
    std::wstring folder;
    ASSERT_TRUE(Install(folder));
    std::vector<FileItem> first = WithoutRecords(ListFiles(folder));
    DeleteFileW(log.c_str());
    DriverLayout layout{folder, L"amd64"};

    // The old installation's device console never ends; the other removal tools do. (Should
    // the test stop early, the console is ended with it.)
    struct EndConsole {
        std::wstring path;
        ~EndConsole()
        {
            for (const ProcessEntry& p : ListProcesses()) {
                if (_wcsicmp(GetShortPath(GetProcessImagePath(p.pid)).c_str(), GetShortPath(path).c_str()) == 0) {
                    UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, p.pid));
                    if (process)
                        TerminateProcess(process.Get(), 0);
                }
            }
        }
    } endConsole{layout.DeviceConsole()};
    const DWORD timeoutMs = 2000;
    uint64_t waitEnded = 0;
    EngineMessages sink;
    ZInstallObj engine(context, PayloadBytes{TestPayload().data(), TestPayload().size()});
    engine.Options().taskbarPin = false;
    engine.SetToolWaitTimeout(timeoutMs);
    engine.SetStepReport([&](InstallStep step) {
        if (step == InstallStep::PreviousInstallationRemoved)
            waitEnded = NowAsFileTime();
    });
    {
        ToolEnvironment tools(log, 0, L"devcon.exe");
        ASSERT_TRUE(engine.StartInstall(places.DefaultInstallRoot(), sink.Window()));
        ASSERT_TRUE(sink.WaitFor(InstallDoneMsg, 60000)) << "the installation goes on after the time-out";
    }
    std::vector<DWORD> held;
    for (const ProcessEntry& p : ListProcesses()) {
        if (_wcsicmp(p.exeName.c_str(), L"devcon.exe") == 0 &&
            _wcsicmp(GetShortPath(GetProcessImagePath(p.pid)).c_str(), GetShortPath(layout.DeviceConsole()).c_str()) == 0)
            held.push_back(p.pid);
    }
    ASSERT_EQ(held.size(), 1u) << "the old device console was started and still runs";
    UniqueHandle console(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, held[0]));
    ASSERT_TRUE(console);
    FILETIME created = {}, exited = {}, kernel = {}, user = {};
    ASSERT_TRUE(GetProcessTimes(console.Get(), &created, &exited, &kernel, &user));
    const uint64_t consoleStart = (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    // The wait began after the console had started and lasted the whole time-out (100 ns
    // units; a little slack for the two clocks).
    EXPECT_GE(waitEnded + 200000, consoleStart + uint64_t{timeoutMs} * 10000);

    // The installation is complete: the files, then the driver step.
    std::vector<FileItem> second = WithoutRecords(ListFiles(folder));
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(second[i].path == first[i].path && second[i].bytes == first[i].bytes) << WideToUtf8(first[i].path);
    {
        ToolEnvironment tools(log);
        ASSERT_TRUE(engine.InstallDrivers());
        ASSERT_TRUE(WaitForToolRecords(4));  // the two removal tools that ended, the two of the driver step
    }
    std::vector<ToolRecord> records = InLaunchOrder(Tools());
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].args, L"/U PenCore.inf /S");
    EXPECT_EQ(records[1].exe, L"DIFxCmd.exe");
    EXPECT_EQ(records[2].args, L"/S /SE /SW");
    EXPECT_EQ(records[3].args, kDevconInstallArgs);
    EXPECT_EQ(ReadValueInView(HKEY_LOCAL_MACHINE, InstallPathKeyName(), L"InstallPath", KEY_WOW64_64KEY).Text(), folder);

    EXPECT_EQ(WaitForSingleObject(console.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    TerminateProcess(console.Get(), 0);
    EXPECT_EQ(WaitForSingleObject(console.Get(), 30000), static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST_F(EngineFixture, EachStepIsReportedOnceItsEffectIsThereAndBeforeTheNextOneBegins)
{
    ASSERT_TRUE(WriteWholeFile(places.windowsDir + L"\\System32\\wintab32.dll", "vendor x64"));
    const std::wstring folder = places.DefaultInstallRoot() + L"\\" + brand.GetProjectName();
    const std::wstring display = brand.GetDisplayName();
    const std::vector<FileItem> payload = InstalledPayloadFiles();
    auto exists = [](const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; };
    // What each step leaves on the machine, where a step's effect can be seen (the driver
    // tools' starts are seen in their records after they end).
    struct Effect {
        InstallStep step;
        std::function<bool()> there;
    };
    const std::vector<Effect> effects = {
        {InstallStep::PreviousInstallationRemoved, nullptr},
        {InstallStep::PayloadUnpacked,
         [&] {
             for (const FileItem& f : payload)
                 if (ReadWholeFile(folder + L"\\" + f.path) != f.bytes)
                     return false;
             return true;
         }},
        {InstallStep::UninstallEntryWritten,
         [&] { return ReadValueInView(HKEY_LOCAL_MACHINE, UninstallKeyName(), L"EstimatedSize", KEY_WOW64_32KEY).found; }},
        {InstallStep::DesktopShortcutMade, [&] { return exists(places.desktopDir + L"\\" + display + L".lnk"); }},
        {InstallStep::MenuShortcutsMade,
         [&] { return exists(places.commonProgramsDir + L"\\" + display + L"\\Uninstall " + display + L".lnk"); }},
        {InstallStep::RunValueWritten,
         [&] { return ReadValueInView(HKEY_LOCAL_MACHINE, kRunKey, brand.GetProjectName(), KEY_WOW64_32KEY).found; }},
        {InstallStep::DriverPackageStarted, nullptr},
        {InstallStep::WinTabLibrariesPlaced,
         [&] { return ReadWholeFile(places.windowsDir + L"\\SysWOW64\\wintab32.dll").size() > 0; }},
        {InstallStep::DeviceConsoleStarted, nullptr},
        // (the pen settings live in the shared registry and may be there from before)
        {InstallStep::PenSettingsWritten, nullptr},
        {InstallStep::InstallPathWritten,
         [&] {
             return ReadValueInView(HKEY_LOCAL_MACHINE, InstallPathKeyName(), L"InstallPath", KEY_WOW64_64KEY).found;
         }},
        {InstallStep::PayloadCopiesDeleted,
         [&] { return exists(folder) && !exists(folder + L"\\x64") && !exists(folder + L"\\x86"); }},
    };

    struct Seen {
        InstallStep step;
        DWORD thread;
        std::vector<bool> there;  // per effect
    };
    std::vector<Seen> seen;
    std::mutex lock;
    ToolEnvironment tools(log);
    EngineMessages sink;
    ZInstallObj engine(context, PayloadBytes{TestPayload().data(), TestPayload().size()});
    engine.Options().taskbarPin = false;
    engine.SetStepReport([&](InstallStep step) {
        Seen s{step, GetCurrentThreadId(), {}};
        for (const Effect& e : effects)
            s.there.push_back(e.there ? e.there() : false);
        std::lock_guard<std::mutex> hold(lock);
        seen.push_back(s);
    });
    ASSERT_TRUE(engine.StartInstall(places.DefaultInstallRoot(), sink.Window()));
    ASSERT_TRUE(sink.WaitFor(InstallDoneMsg, 60000));
    ASSERT_TRUE(engine.InstallDrivers());
    ASSERT_TRUE(WaitForToolRecords(2));

    std::lock_guard<std::mutex> hold(lock);
    ASSERT_EQ(seen.size(), effects.size()) << "every step but the pin, once";
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].step, effects[i].step) << "step " << i;
        // The worker's steps up to the Run value, the driver step on the calling thread.
        EXPECT_EQ(seen[i].thread == GetCurrentThreadId(), effects[i].step >= InstallStep::DriverPackageStarted)
            << "step " << i;
        for (size_t k = 0; k < effects.size(); ++k) {
            if (effects[k].there) {
                EXPECT_EQ(seen[i].there[k], k <= i) << "effect of step " << k << " when step " << i << " is reported";
            }
        }
    }
}

TEST_F(EngineFixture, APayloadThatCannotBeUnpackedRegistersNothing)
{
    std::vector<uint8_t> broken = {'P', 'K', 3, 4, 0, 0};
    EngineMessages sink;
    ZInstallObj engine(context, PayloadBytes{broken.data(), broken.size()});
    ASSERT_TRUE(engine.StartInstall(places.DefaultInstallRoot(), sink.Window()));
    EXPECT_FALSE(engine.StartInstall(dir.File(L"elsewhere"), sink.Window()));  // one installation per run
    ASSERT_TRUE(sink.WaitFor(InstallFailedMsg, 30000));
    EXPECT_EQ(sink.Of(InstallFailedMsg)[0].wParam, static_cast<WPARAM>(ExtractResult::NoArchive));
    EXPECT_TRUE(sink.Of(InstallDoneMsg).empty());
    EXPECT_FALSE(KeyExistsInView(HKEY_LOCAL_MACHINE, UninstallKeyName(), KEY_WOW64_32KEY));
    EXPECT_FALSE(ReadValueInView(HKEY_LOCAL_MACHINE, kRunKey, brand.GetProjectName(), KEY_WOW64_32KEY).found);
    EXPECT_EQ(GetFileAttributesW((places.desktopDir + L"\\" + brand.GetDisplayName() + L".lnk").c_str()),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(engine.GetInstallDir(), places.DefaultInstallRoot() + L"\\" + brand.GetProjectName());
}

TEST_F(EngineFixture, WithoutUsableBrandNamesNothingIsInstalled)
{
    SetupBrand nameless = MakeBrand(L"", L"", L"");
    SetupContext bare{nameless, registry, places, files};
    EngineMessages sink;
    ZInstallObj engine(bare, PayloadBytes{TestPayload().data(), TestPayload().size()});
    EXPECT_FALSE(engine.StartInstall(places.DefaultInstallRoot(), sink.Window()));
    EXPECT_TRUE(engine.GetInstallDir().empty());
    // The steps themselves refuse as well: nothing is written below the shared parents.
    RegisterInstallation(bare, places.DefaultInstallRoot(), InstallOptions{}, 1);
    ToolRunner tools;
    InstallDrivers(bare, places.DefaultInstallRoot(), tools);
    EXPECT_TRUE(ListFiles(places.desktopDir).empty());
    EXPECT_TRUE(ListFolders(places.commonProgramsDir).empty());
    EXPECT_FALSE(ReadValueInView(HKEY_LOCAL_MACHINE, kRunKey, L"", KEY_WOW64_32KEY).found);
    EXPECT_FALSE(ReadValueInView(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                                 L"DisplayName", KEY_WOW64_32KEY)
                     .found);
}

TEST_F(EngineFixture, APinnedLinkGoesToQuickLaunchOnWindowsXp)
{
    places.osMajor = 5;
    CreateDirectoryChain(places.QuickLaunchDir());
    std::wstring folder = dir.File(L"pinned");
    CreateDirectoryChain(folder);
    ComApartment com(COINIT_APARTMENTTHREADED);
    InstallOptions options;
    options.desktopShortcut = false;
    options.startAtLogon = false;
    RegisterInstallation(context, folder, options, 2048);
    EXPECT_NE(GetFileAttributesW((folder + L"\\" + brand.GetDisplayName() + L".lnk").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW((places.QuickLaunchDir() + L"\\" + brand.GetDisplayName() + L".lnk").c_str()),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(ReadValueInView(HKEY_LOCAL_MACHINE, kRunKey, brand.GetProjectName(), KEY_WOW64_32KEY).found);
    EXPECT_EQ(ReadValueInView(HKEY_LOCAL_MACHINE, UninstallKeyName(), L"EstimatedSize", KEY_WOW64_32KEY).Dword(), 2u);
}

namespace {

// Runs one installation into root with these parts and waits for its end: InstallDoneMsg
// (then the driver step runs) or InstallFailedMsg. The engine's last failure is returned.
struct InstallRun {
    bool done = false;
    bool failed = false;
    InstallFailure failure;
};
InstallRun RunInstallation(const SetupContext& context, const std::wstring& root, DWORD programWaitMs = 10000,
                           const InstallStepReport& report = {})
{
    InstallRun run;
    EngineMessages sink;
    ZInstallObj engine(context, PayloadBytes{TestPayload().data(), TestPayload().size()});
    engine.Options().taskbarPin = false;
    engine.SetProgramWaitTimeout(programWaitMs);
    engine.SetStepReport(report);
    engine.SetFolderFailureReport(nullptr);
    if (!engine.StartInstall(root, sink.Window()))
        return run;
    PumpUntil([&] { return sink.Count(InstallDoneMsg) + sink.Count(InstallFailedMsg) > 0; }, 60000);
    run.done = sink.Count(InstallDoneMsg) > 0;
    run.failed = sink.Count(InstallFailedMsg) > 0;
    if (run.failed) {
        EXPECT_EQ(sink.Of(InstallFailedMsg)[0].wParam, static_cast<WPARAM>(engine.LastFailure().result));
    }
    run.failure = engine.LastFailure();
    if (run.done)
        engine.InstallDrivers();
    return run;
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

TEST_F(EngineFixture, TheDriverAndTheNoticeProgramOfTheFolderAreWaitedForBeforeTheirFilesAreWritten)
{
    std::wstring folder;
    ASSERT_TRUE(Install(folder));
    const std::vector<FileItem> first = WithoutRecords(ListFiles(folder));

    // The suite's programs of the folder run on until the test ends them; a driver of
    // another folder never ends and is not waited for.
    struct Running {
        std::wstring program;
        PeerProcess process;
        ULONG handles = 0;  // open handles of the process object before the installation
    } running[] = {{folder + L"\\PenCore.exe", {}}, {folder + L"\\PromoView.exe", {}},
                   {dir.File(L"elsewhere\\PenCore.exe"), {}}};
    CreateDirectoryChain(dir.File(L"elsewhere"));
    for (Running& r : running) {
        ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_sleeper").c_str(), r.program.c_str(), FALSE));
        ASSERT_TRUE(r.process.Start(r.program, L"--timeout 600000", UniqueName(L"suite")));
        r.handles = HandleCount(r.process.Handle());
        ASSERT_GT(r.handles, 0u);
    }
    // Every file of the folder but the WinTab records (the previous installation's removal
    // takes those first), and when it was written.
    std::vector<std::pair<std::wstring, uint64_t>> written;
    for (const FileItem& f : WithoutRecords(ListFiles(folder)))
        written.emplace_back(folder + L"\\" + f.path, WriteTime(folder + L"\\" + f.path));
    ToolEnvironment tools(log);
    EngineMessages sink;
    ZInstallObj engine(context, PayloadBytes{TestPayload().data(), TestPayload().size()});
    engine.Options().taskbarPin = false;
    engine.SetProgramWaitTimeout(600000);
    ASSERT_TRUE(engine.StartInstall(places.DefaultInstallRoot(), sink.Window()));

    // The installer holds each of the folder's programs open while it waits for it to end:
    // once it holds both, it is waiting, and nothing of the folder may have been written.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return HandleCount(running[0].process.Handle()) > running[0].handles &&
                   HandleCount(running[1].process.Handle()) > running[1].handles;
        },
        120000))
        << "the installer waits for the programs of the folder";
    EXPECT_EQ(HandleCount(running[2].process.Handle()), running[2].handles) << "not for the other folder's driver";
    PumpPending();
    EXPECT_TRUE(sink.Of(InstallProgressMsg).empty()) << "nothing unpacked yet";
    EXPECT_TRUE(sink.Of(InstallDoneMsg).empty() && sink.Of(InstallFailedMsg).empty());
    for (const auto& [path, time] : written)
        EXPECT_EQ(WriteTime(path), time) << WideToUtf8(path) << " written while the programs ran";

    running[0].process.Kill();
    running[1].process.Kill();
    ASSERT_TRUE(PumpUntil([&] { return sink.Count(InstallDoneMsg) + sink.Count(InstallFailedMsg) > 0; }, 120000));
    ASSERT_EQ(sink.Count(InstallDoneMsg), 1u) << "written once they ended, long before the wait's time-out";
    ASSERT_TRUE(engine.InstallDrivers());
    const uint64_t ended =
        std::max(ProcessExitTime(running[0].process.Handle()), ProcessExitTime(running[1].process.Handle()));
    for (const auto& [path, time] : written)
        EXPECT_LE(ended, WriteTime(path)) << WideToUtf8(path);
    EXPECT_FALSE(running[2].process.WaitExit(0)) << "the other folder's driver still runs";
    running[2].process.Kill();
    std::vector<FileItem> second = WithoutRecords(ListFiles(folder));
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(second[i].path == first[i].path && second[i].bytes == first[i].bytes) << WideToUtf8(first[i].path);
}

TEST_F(EngineFixture, AWinTabLibraryThatCannotBePlacedStopsTheDriverStepAndIsNamed)
{
    // The system's file is loaded by a drawing program (Wine lets no loaded library hold
    // its file: the test file system refuses the copy as Windows would), or the records'
    // folder cannot be made one only administrators may change (Wine keeps no access lists:
    // the test file system refuses its creation).
    const std::wstring system32 = places.windowsDir + L"\\System32\\wintab32.dll";
    const std::wstring folder = places.DefaultInstallRoot() + L"\\" + brand.GetProjectName();
    struct Case {
        const char* name;
        bool inUse;
        ExtractResult result;
        std::wstring path;
    } const cases[] = {{"system file in use", true, ExtractResult::FileFailed, system32},
                       {"records not protected", false, ExtractResult::FolderNotProtected, folder + L"\\WinTab"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteWholeFile(system32, "vendor x64"));
        RemoveTree(folder);
        DeleteKeyInView(HKEY_LOCAL_MACHINE, InstallPathKeyName(), KEY_WOW64_64KEY);
        TestFiles here;
        if (c.inUse)
            here.HoldInUse(system32);
        else
            here.RefuseFolderCreation();
        SetupContext ctx{brand, registry, places, here};
        std::vector<InstallStep> steps;
        std::mutex lock;
        ToolEnvironment tools(log);
        EngineMessages sink;
        ZInstallObj engine(ctx, PayloadBytes{TestPayload().data(), TestPayload().size()});
        engine.Options().taskbarPin = false;
        engine.SetStepReport([&](InstallStep step) {
            std::lock_guard<std::mutex> hold(lock);
            steps.push_back(step);
        });
        ASSERT_TRUE(engine.StartInstall(places.DefaultInstallRoot(), sink.Window()));
        ASSERT_TRUE(sink.WaitFor(InstallDoneMsg, 60000));
        EXPECT_FALSE(engine.InstallDrivers()) << "the installation stops";
        const InstallFailure failure = engine.LastFailure();
        EXPECT_EQ(failure.result, c.result);
        EXPECT_EQ(_wcsicmp(GetLongPath(failure.path).c_str(), c.path.c_str()), 0) << WideToUtf8(failure.path);
        {
            std::lock_guard<std::mutex> hold(lock);
            ASSERT_FALSE(steps.empty());
            EXPECT_EQ(steps.back(), InstallStep::DriverPackageStarted) << "nothing after the WinTab library";
        }
        EXPECT_EQ(ReadWholeFile(system32), "vendor x64");
        EXPECT_FALSE(ReadValueInView(HKEY_LOCAL_MACHINE, InstallPathKeyName(), L"InstallPath", KEY_WOW64_64KEY).found);
        EXPECT_TRUE(GetFileAttributesW((folder + L"\\x64\\wintab32.dll").c_str()) != INVALID_FILE_ATTRIBUTES)
            << "the payload's copies stay for the next run";
        ASSERT_TRUE(WaitForToolRecords(1)) << "the driver package's batch file ran before";
        DeleteFileW(log.c_str());
    }
}

TEST_F(EngineFixture, AFileThatCannotBeWrittenStopsTheInstallationAndTheNextRunCompletesIt)
{
    std::wstring folder;
    ASSERT_TRUE(Install(folder));
    const std::vector<FileItem> first = WithoutRecords(ListFiles(folder));
    const std::wstring entryPath = ReadValueInView(HKEY_LOCAL_MACHINE, UninstallKeyName(), L"InstallPath", KEY_WOW64_32KEY).Text();

    // The notice program of the folder does not end (a stand-in holds its file open), and
    // the data archive was made read-only.
    const std::wstring notice = folder + L"\\PromoView.exe";
    ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_sleeper").c_str(), notice.c_str(), FALSE));
    PeerProcess holder;
    ASSERT_TRUE(holder.Start(notice, L"--timeout 600000", UniqueName(L"holder")));
    ASSERT_TRUE(SetFileAttributesW((folder + L"\\data.rs").c_str(), FILE_ATTRIBUTE_READONLY));
    {
        ToolEnvironment tools(log);
        InstallRun run = RunInstallation(context, places.DefaultInstallRoot(), 500);
        EXPECT_FALSE(run.done) << "no completion, no finish page";
        ASSERT_TRUE(run.failed);
        EXPECT_EQ(run.failure.result, ExtractResult::FileFailed);
        EXPECT_TRUE(SamePath(run.failure.path, notice)) << WideToUtf8(run.failure.path);
    }
    EXPECT_FALSE(ReadValueInView(HKEY_LOCAL_MACHINE, InstallPathKeyName(), L"InstallPath", KEY_WOW64_64KEY).found)
        << "nothing of the driver step";

    holder.Kill();
    ASSERT_TRUE(Install(folder));
    std::vector<FileItem> second = WithoutRecords(ListFiles(folder));
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(second[i].path == first[i].path && second[i].bytes == first[i].bytes) << WideToUtf8(first[i].path);
    EXPECT_EQ(GetFileAttributesW((folder + L"\\data.rs").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(ReadValueInView(HKEY_LOCAL_MACHINE, UninstallKeyName(), L"InstallPath", KEY_WOW64_32KEY).Text(), entryPath);
    EXPECT_EQ(ReadValueInView(HKEY_LOCAL_MACHINE, InstallPathKeyName(), L"InstallPath", KEY_WOW64_64KEY).Text(), folder);
    EXPECT_EQ(ReadValueInView(HKEY_LOCAL_MACHINE, kRunKey, brand.GetProjectName(), KEY_WOW64_32KEY).Text(),
              L"\"" + folder + L"\\" + brand.GetProjectName() + L".exe\"");
}

TEST_F(EngineFixture, AFolderOutsideProgramFilesAndAllItHoldsAreTheAdministratorsBeforeAnyWork)
{
    // A new folder below folders that are made too, and one that was there before with what
    // a killed installation or an administrator left in it. Wine keeps no access lists, so
    // what reaches the system is recorded; a real Windows run adds the lists themselves.
    const std::wstring made = dir.File(L"Tools\\Sub");
    const std::wstring existing = dir.File(L"Apps");
    const std::wstring existingFolder = existing + L"\\" + brand.GetProjectName();
    const std::vector<std::wstring> left = {L"planted.bat", L"lib", L"lib\\planted.dll", L"PenCore.exe"};
    CreateDirectoryChain(existingFolder + L"\\lib");
    for (const std::wstring& f : left) {
        if (f != L"lib")
            ASSERT_TRUE(WriteWholeFile(existingFolder + L"\\" + f, "left"));
    }
    for (const std::wstring& root : {made, existing}) {
        const std::wstring folder = root + L"\\" + brand.GetProjectName();
        const size_t before = files.SecuredFolders().size();
        const size_t madeBefore = files.MadeFiles().size();
        std::vector<TestFiles::Secured> beforeAnyWork;
        ToolEnvironment tools(log);
        InstallRun run = RunInstallation(context, root, 10000, [&](InstallStep step) {
            if (step == InstallStep::PreviousInstallationRemoved)
                beforeAnyWork = files.SecuredFolders();
        });
        ASSERT_TRUE(run.done) << WideToUtf8(root);
        ASSERT_GE(beforeAnyWork.size(), before);
        std::vector<TestFiles::Secured> secured(beforeAnyWork.begin() + before, beforeAnyWork.end());
        std::vector<std::wstring> expected;
        if (root == made)
            expected = {dir.File(L"Tools"), made, folder};  // each made with the list
        else
            expected = {folder, folder + L"\\planted.bat", folder + L"\\lib", folder + L"\\lib\\planted.dll",
                        folder + L"\\PenCore.exe"};
        ASSERT_EQ(secured.size(), expected.size()) << WideToUtf8(root);
        for (size_t i = 0; i < expected.size(); ++i) {
            const TestFiles::Secured& s = secured[i];
            EXPECT_TRUE(std::find_if(secured.begin(), secured.end(), [&](const TestFiles::Secured& x) {
                            return _wcsicmp(x.folder.c_str(), expected[i].c_str()) == 0;
                        }) != secured.end())
                << WideToUtf8(expected[i]);
            EXPECT_EQ(s.created, root == made) << WideToUtf8(s.folder);
            AccessList list = ReadAccessList(s.security);
            EXPECT_TRUE(list.valid && list.owner == L"Administrators") << WideToUtf8(s.security);
            const bool top = _wcsicmp(s.folder.c_str(), folder.c_str()) == 0 || root == made;
            EXPECT_EQ(list.isProtected, top) << WideToUtf8(s.folder) << ": " << WideToUtf8(s.security);
        }
        // Every payload file is made anew, owned by the administrators.
        std::vector<TestFiles::Secured> newFiles = files.MadeFiles();
        size_t payloadFiles = 0;
        for (const ZipItem& item : ReadZip(TestPayload()))
            payloadFiles += item.folder ? 0 : 1;
        EXPECT_EQ(newFiles.size() - madeBefore, payloadFiles);
        for (size_t i = madeBefore; i < newFiles.size(); ++i)
            EXPECT_EQ(newFiles[i].security, L"O:BA") << WideToUtf8(newFiles[i].folder);
        for (const FileItem& f : InstalledPayloadFiles())
            EXPECT_TRUE(ReadWholeFile(folder + L"\\" + f.path) == f.bytes) << WideToUtf8(f.path);
    }
    EXPECT_EQ(ReadWholeFile(existingFolder + L"\\planted.bat"), "left") << "what is not ours stays, the administrators'";
}

TEST_F(EngineFixture, AFolderThatHoldsOthersFilesIsRefusedBeforeAnyWorkUnlessItIsThePreviousInstallation)
{
    // A user made the folder and left files in it (a batch file, a library beside our
    // programs): the access list would take the user's write access, but not what the user
    // put there. Wine keeps no owners: the test file system reports the user's.
    const wchar_t* const usersOwn = L"O:S-1-5-21-1004336348-1177238915-682003330-1001"
                                    L"D:(A;OICI;FA;;;S-1-5-21-1004336348-1177238915-682003330-1001)";
    enum class Kind { Holding, Empty, RegisteredPath, RegisteredEntry };
    struct Case {
        const char* name;
        Kind kind;
        bool taken;
    } const cases[] = {
        {"holds files", Kind::Holding, false},
        {"empty", Kind::Empty, true},
        {"the registered installation path", Kind::RegisteredPath, true},
        {"the uninstall entry's folder", Kind::RegisteredEntry, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::wstring root = dir.File(L"Users" + std::to_wstring(n++));
        const std::wstring folder = root + L"\\" + brand.GetProjectName();
        CreateDirectoryChain(folder);
        if (c.kind != Kind::Empty)
            ASSERT_TRUE(WriteWholeFile(folder + L"\\version.dll", "the user's"));
        TestFiles users;
        users.ReportSecurity(folder, usersOwn);
        SetupContext usersContext{brand, registry, places, users};
        if (c.kind == Kind::RegisteredPath)
            ASSERT_TRUE(registry.SetRegString(InstallPathKeyName(), L"InstallPath", folder));
        if (c.kind == Kind::RegisteredEntry) {
            RegistryKey entry;
            ASSERT_TRUE(registry.CreateKey(HKEY_LOCAL_MACHINE, UninstallKeyName(), RegView::Default, entry));
            WriteRegString(entry.Get(), L"InstallPath", folder);
        }

        // The folder page says so; the engine takes no such root.
        ZInstallObj engine(usersContext, PayloadBytes{TestPayload().data(), TestPayload().size()});
        std::wstring checked;
        EXPECT_EQ(engine.CheckRoot(root, checked), c.taken ? RootCheck::Accepted : RootCheck::HoldsOtherFiles)
            << c.name;
        // Should it change between the page and the work, the work does not begin either.
        std::wstring at;
        EXPECT_EQ(PrepareInstallFolder(usersContext, folder, at),
                  c.taken ? ExtractResult::Done : ExtractResult::FolderHoldsOtherFiles)
            << c.name;
        std::vector<TestFiles::Secured> secured = users.SecuredFolders();
        if (c.taken) {
            ASSERT_FALSE(secured.empty()) << c.name;
            EXPECT_EQ(secured[0].folder, folder) << c.name;
            EXPECT_EQ(secured.size(), c.kind == Kind::Empty ? 1u : 2u) << c.name << ": the folder and what it holds";
        } else {
            EXPECT_EQ(at, folder) << c.name;
            EXPECT_TRUE(secured.empty()) << c.name << ": the user's folder is left as it was";
            EXPECT_EQ(ReadWholeFile(folder + L"\\version.dll"), "the user's") << c.name;
            EngineMessages sink;
            EXPECT_FALSE(engine.StartInstall(root, sink.Window())) << c.name;
            EXPECT_TRUE(engine.GetInstallDir().empty()) << c.name;
        }
        DeleteKeyInView(HKEY_LOCAL_MACHINE, UninstallKeyName(), KEY_WOW64_32KEY);
        DeleteKeyInView(HKEY_LOCAL_MACHINE, InstallPathKeyName(), KEY_WOW64_64KEY);
    }
}

TEST_F(EngineFixture, AFolderAboveThatOthersMayChangeIsRefusedBeforeAnyWork)
{
    // A user's own folder above the installation folder could be renamed and another put in
    // its place. Wine keeps no owners: the test file system reports the user's. Program
    // Files and the drive's root are taken as they are.
    const wchar_t* const usersOwn = L"O:S-1-5-21-1004336348-1177238915-682003330-1001"
                                    L"D:(A;OICI;FA;;;S-1-5-21-1004336348-1177238915-682003330-1001)";
    const std::wstring users = dir.File(L"Users");
    const std::wstring root = users + L"\\Tools";
    CreateDirectoryChain(root);
    files.ReportSecurity(users, usersOwn);
    ZInstallObj engine(context, PayloadBytes{TestPayload().data(), TestPayload().size()});
    std::wstring checked;
    EXPECT_EQ(engine.CheckRoot(root, checked), RootCheck::OthersMayChange);
    EXPECT_EQ(engine.CheckRoot(root + L"\\Not\\There\\Yet", checked), RootCheck::OthersMayChange);
    EngineMessages sink;
    EXPECT_FALSE(engine.StartInstall(root, sink.Window()));

    // Should it change between the page and the work, the work does not begin either.
    std::wstring at;
    const std::wstring deeper = root + L"\\Sub\\" + brand.GetProjectName();
    EXPECT_EQ(PrepareInstallFolder(context, deeper, at), ExtractResult::FolderOpenToOthers);
    EXPECT_EQ(at, users);
    EXPECT_EQ(GetFileAttributesW((root + L"\\Sub").c_str()), INVALID_FILE_ATTRIBUTES) << "nothing was made";
    EXPECT_TRUE(files.SecuredFolders().empty());

    files.ReportSecurity(places.programFilesDir, usersOwn);
    const std::wstring drive = dir.Path().substr(0, 2);
    files.ReportSecurity(drive + L"\\", usersOwn);
    EXPECT_EQ(engine.CheckRoot(places.programFilesDir, checked), RootCheck::Accepted);
    std::wstring folder;
    ASSERT_TRUE(Install(folder));
    EXPECT_EQ(folder, places.programFilesDir + L"\\" + brand.GetProjectName());
}

TEST_F(EngineFixture, AFolderThatCannotBeProtectedStopsTheInstallationBeforeAnyWork)
{
    std::wstring previous;
    ASSERT_TRUE(Install(previous));
    struct Case {
        const char* name;
        bool folderExists;
    } const cases[] = {{"creation refused", false}, {"access list refused", true}};
    for (const Case& c : cases) {
        const std::wstring root = dir.File(c.folderExists ? L"Existing" : L"New");
        const std::wstring folder = root + L"\\" + brand.GetProjectName();
        TestFiles locked;
        if (c.folderExists) {
            CreateDirectoryChain(folder);
            locked.RefuseAccessLists(ERROR_ACCESS_DENIED);
        } else {
            locked.RefuseFolderCreation();
        }
        SetupContext lockedContext{brand, registry, places, locked};
        const size_t records = ReadToolRecords(log).size();
        ToolEnvironment tools(log);
        InstallRun run = RunInstallation(lockedContext, root);
        EXPECT_FALSE(run.done) << c.name;
        EXPECT_EQ(run.failure.result, ExtractResult::FolderNotProtected) << c.name;
        EXPECT_EQ(run.failure.path, c.folderExists ? folder : root) << c.name << ": the first one not made";
        EXPECT_TRUE(ListFiles(root).empty()) << c.name;
        // The previous installation was not touched: no removal tool ran, its entries stay.
        EXPECT_EQ(ReadToolRecords(log).size(), records) << c.name;
        EXPECT_EQ(ReadValueInView(HKEY_LOCAL_MACHINE, InstallPathKeyName(), L"InstallPath", KEY_WOW64_64KEY).Text(),
                  previous)
            << c.name;
        EXPECT_EQ(ReadValueInView(HKEY_LOCAL_MACHINE, UninstallKeyName(), L"InstallPath", KEY_WOW64_32KEY).Text(),
                  previous)
            << c.name;
    }
}

TEST_F(EngineFixture, ALinkIsNeverWrittenThrough)
{
    // Wine makes no links: a real folder is reported as one, and must stay as it was.
    std::wstring folder;
    ASSERT_TRUE(Install(folder));
    struct Case {
        const char* name;
        std::wstring root;
        std::wstring link;  // below it, or the installation folder itself
        bool installed;     // the installation folder holds a complete installation
    } const cases[] = {
        {"a folder inside the installation", places.DefaultInstallRoot(), folder + L"\\AD", true},
        {"a file inside the installation", places.DefaultInstallRoot(), folder + L"\\data.rs", true},
        {"the installation folder, outside Program Files", dir.File(L"Tools"),
         dir.File(L"Tools\\") + brand.GetProjectName(), false},
        {"an entry left in a folder outside Program Files", dir.File(L"Kept"),
         dir.File(L"Kept\\") + brand.GetProjectName() + L"\\sub", false},
    };
    for (const Case& c : cases) {
        const std::wstring installFolder = c.root + L"\\" + brand.GetProjectName();
        if (!c.installed)
            CreateDirectoryChain(installFolder);
        // What the link's target holds (a folder's content, or a file's bytes).
        DWORD attributes = GetFileAttributesW(c.link.c_str());
        const bool isFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        if (isFolder) {
            RemoveTree(c.link);
            CreateDirectoryChain(c.link);
            ASSERT_TRUE(WriteWholeFile(c.link + L"\\precious.txt", "elsewhere"));
        } else {
            ASSERT_TRUE(WriteWholeFile(c.link, "elsewhere"));
        }
        TestFiles linked;
        linked.ReportAsLink(c.link);
        SetupContext linkedContext{brand, registry, places, linked};
        ToolEnvironment tools(log);
        InstallRun run = RunInstallation(linkedContext, c.root);
        EXPECT_FALSE(run.done) << c.name;
        EXPECT_EQ(run.failure.result, ExtractResult::LinkFound) << c.name;
        EXPECT_EQ(run.failure.path, c.link) << c.name;
        if (isFolder) {
            std::vector<FileItem> held = ListFiles(c.link);
            ASSERT_EQ(held.size(), 1u) << c.name;
            EXPECT_EQ(held[0].bytes, "elsewhere") << c.name;
        } else {
            EXPECT_EQ(ReadWholeFile(c.link), "elsewhere") << c.name;
        }
        for (const TestFiles::Secured& f : linked.SecuredFolders()) {
            EXPECT_FALSE(_wcsicmp(f.folder.c_str(), c.link.c_str()) == 0 || IsBelowFolder(f.folder, c.link))
                << c.name << ": a link is never given an access list, nor what is below it";
        }
    }
}

TEST_F(EngineFixture, APayloadFileIsNeverWrittenThroughASecondNameOfAFileElsewhere)
{
    // A file of the installation replaced by a second name (a hard link) of a file elsewhere:
    // it looks like a plain file, but writing it would write the other one. Wine makes such
    // links; a real Windows run adds the other kinds (junctions, symbolic links).
    std::wstring folder;
    ASSERT_TRUE(Install(folder));
    const std::wstring elsewhere = dir.File(L"elsewhere.rs");
    ASSERT_TRUE(WriteWholeFile(elsewhere, "someone else's"));
    const std::wstring target = folder + L"\\data.rs";
    ASSERT_TRUE(DeleteFileW(target.c_str()));
    ASSERT_TRUE(CreateHardLinkW(target.c_str(), elsewhere.c_str(), nullptr));
    ToolEnvironment tools(log);
    InstallRun run = RunInstallation(context, places.DefaultInstallRoot());
    EXPECT_FALSE(run.done);
    EXPECT_EQ(run.failure.result, ExtractResult::LinkFound);
    EXPECT_TRUE(SamePath(run.failure.path, target)) << WideToUtf8(run.failure.path);
    EXPECT_EQ(ReadWholeFile(elsewhere), "someone else's");
}

TEST_F(EngineFixture, EachFolderOnTheWayIsOpenedOnceAndWrittenThroughThatOpening)
{
    // A link put in a folder's place right after it was first looked at: whatever looks at
    // it again by name (a check for each file, then the write by name) finds the link. A
    // real Windows run adds: a folder held open cannot be renamed or replaced at all.
    std::wstring folder;
    ASSERT_TRUE(Install(folder));
    const std::vector<std::wstring> swapped = {folder + L"\\driver\\HID\\amd64", folder + L"\\AD",
                                               folder + L"\\driver"};
    TestFiles watched;
    for (const std::wstring& f : swapped)
        watched.SwapInLinkAfterFirstLook(f);
    SetupContext watchedContext{brand, registry, places, watched};
    ToolEnvironment tools(log);
    InstallRun run = RunInstallation(watchedContext, places.DefaultInstallRoot());
    ASSERT_TRUE(run.done) << WideToUtf8(run.failure.path);
    for (const std::wstring& f : swapped)
        EXPECT_EQ(watched.Looks(f), 1) << WideToUtf8(f);
    for (const FileItem& f : InstalledPayloadFiles())
        EXPECT_TRUE(ReadWholeFile(folder + L"\\" + f.path) == f.bytes) << WideToUtf8(f.path);
}
