// The uninstaller's engine after a real installation by the installer's engine: what it
// removes, with progress, what stays, and what it refuses to touch.
#include "EngineFixture.h"

#include "common/Util.h"
#include "setup/common/DriverPackages.h"
#include "setup/common/WinTabPlacement.h"
#include "setup/install/InstallSteps.h"
#include "setup/uninstall/UninstallEntry.h"
#include "setup/uninstall/UninstallObj.h"
#include "support/ArchiveFlag.h"

#include <optional>

using namespace SetupUtil;

namespace {

// Files and folders both count as existing, because any attributes at all are enough; a failed
// query for whatever reason counts as absent.
bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The engine is local to Uninstall and gone when it returns, so the outcome is copied into
// members: the posted messages, the folder it removed and the folder it had to keep until a
// restart.
class UninstallTest : public EngineFixture {
protected:
    // Runs the uninstaller's engine with the given brand until it posts `end`; `sink` holds
    // the messages it posted (a fresh window per run).
    void Uninstall(const SetupBrand& as, UINT end = UninstallDoneMsg)
    {
        // Replacing the sink discards the window and messages of an earlier run, so "exactly one
        // end message" stays a valid check in tests that uninstall repeatedly.
        sink.emplace();
        // The brand comes from the argument while registry, places and files stay the fixture's,
        // which lets a test point a foreign uninstaller at an existing installation.
        SetupContext ctx{as, registry, places, files};
        ZUninstallObj engine(ctx);
        engine.SetToolWaitTimeout(30000);
        EXPECT_TRUE(engine.StartUninstall(as.GetDisplayName(), false, sink->Window()));
        // The end message has to be in before the two folders below are read. A test that expects
        // a refusal must pass UninstallFailedMsg, or this would wait the full minute for a message
        // that does not come.
        EXPECT_TRUE(sink->WaitFor(end, 60000));
        removedFolder = engine.GetInstallDir();
        keptFolder = engine.KeptUntilRestart();
    }
    std::optional<EngineMessages> sink;
    std::wstring removedFolder;
    std::wstring keptFolder;
};

}  // namespace

TEST_F(UninstallTest, RemovesTheInstallationWithProgressAndLeavesThePenSettings)
{
    // Written before the installation, so there is a vendor file to keep and put back in System32.
    // SysWOW64 gets none, so the removal has to leave that place empty.
    ASSERT_TRUE(WriteWholeFile(places.windowsDir + L"\\System32\\wintab32.dll", "vendor x64"));
    std::wstring folder;
    ASSERT_TRUE(Install(folder));
    ASSERT_TRUE(WriteWholeFile(places.commonProgramsDir + L"\\unrelated.txt", "stays"));
    // Starts the tool log afresh, so the records checked at the end come from the removal and not
    // from the installation.
    DeleteFileW(log.c_str());
    // The expected progress total is derived from this count, so it is taken while the folder is
    // still complete.
    int installedFiles = 0;
    ASSERT_TRUE(CountFiles(folder, installedFiles));

    {
        ToolEnvironment tools(log);
        Uninstall(brand);
    }
    EXPECT_EQ(removedFolder, folder);
    EXPECT_FALSE(Exists(folder));
    // From here to the file list below is diagnosis: nothing is added when the folder is gone.
    // Otherwise the remaining folders and files are named, and the running processes too, since
    // one of them may hold a file open.
    for (const std::wstring& f : ListFolders(folder))
        ADD_FAILURE() << "left: " << WideToUtf8(f);
    if (Exists(folder))
        for (const ProcessEntry& p : ListProcesses())
            ADD_FAILURE() << "proc " << WideToUtf8(p.exeName);

    for (const FileItem& f : ListFiles(folder))
        ADD_FAILURE() << "left file: " << WideToUtf8(f.path);
    EXPECT_FALSE(Exists(places.desktopDir + L"\\" + brand.GetDisplayName() + L".lnk"));
    EXPECT_FALSE(Exists(places.commonProgramsDir + L"\\" + brand.GetDisplayName()));
    EXPECT_TRUE(Exists(places.commonProgramsDir + L"\\unrelated.txt"));
    // The registry view matters in these checks. The uninstall entry and the Run value are in the
    // 32-bit view and InstallPath in the 64-bit one; looking for an absent key in the wrong view
    // would pass even if the removal had done nothing.
    EXPECT_FALSE(KeyExistsInView(HKEY_LOCAL_MACHINE, UninstallKeyName(), KEY_WOW64_32KEY));
    // The parent key is shared with other programs' entries, so only the brand's own subkey may
    // go.
    EXPECT_TRUE(KeyExistsInView(HKEY_LOCAL_MACHINE, kUninstallParentKey, KEY_WOW64_32KEY));
    EXPECT_FALSE(KeyExistsInView(HKEY_LOCAL_MACHINE, InstallPathKeyName(), KEY_WOW64_64KEY));
    EXPECT_FALSE(ReadValueInView(HKEY_LOCAL_MACHINE, kRunKey, brand.GetProjectName(), KEY_WOW64_32KEY).found);
    for (const PenSetting& s : kPenSettings)
        EXPECT_TRUE(ReadValueInView(s.root, s.key, s.name, KEY_WOW64_64KEY).found) << s.name;
    EXPECT_EQ(ReadWholeFile(places.windowsDir + L"\\System32\\wintab32.dll"), "vendor x64");
    EXPECT_FALSE(Exists(places.windowsDir + L"\\SysWOW64\\wintab32.dll"));

    // Progress: every file of the folder and the start menu, plus the two links, in steps of one.
    std::vector<RecordedMessage> progress = sink->Of(UninstallProgressMsg);
    ASSERT_FALSE(progress.empty());
    // lParam carries the total and wParam the running count. The first message's total serves as
    // the reference for the rest.
    const LPARAM total = progress[0].lParam;
    // The WinTab records went with the drivers, before the counting.
    EXPECT_EQ(total, installedFiles - 3 + 2 /* start-menu links */ + 2 /* desktop and pinned link */);
    // The count runs 1, 2, 3 and so on without gaps or repeats, and the total must not change on
    // the way.
    for (size_t i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i].wParam, i + 1);
        EXPECT_EQ(progress[i].lParam, total);
    }
    EXPECT_EQ(static_cast<LPARAM>(progress.back().wParam), total);
    ASSERT_EQ(sink->Of(UninstallDoneMsg).size(), 1u);
    EXPECT_EQ(sink->Of(UninstallDoneMsg)[0].wParam, static_cast<WPARAM>(UninstallEnd::Complete));
    EXPECT_TRUE(keptFolder.empty());

    // The drivers went first, with the same tools and command lines as on reinstallation.
    std::vector<ToolRecord> tools = InLaunchOrder(Tools());
    // The tools lie in the installation folder, so they have to run before its files are deleted.
    // Their order is part of the check.
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools[0].args, L"/U PenCore.inf /S");
    EXPECT_EQ(tools[1].args, L"remove norvex\\tablethid");
    EXPECT_EQ(tools[2].exe, L"DIFxCmd.exe");
}

// The archive attribute says nothing about whether a file is there. A presence check that relied
// on it would pass over the tools, and the folder would be deleted with the drivers still
// installed.
TEST_F(UninstallTest, DriverToolsABackupHasSavedAreRunAllTheSame)
{
    std::wstring folder;
    ASSERT_TRUE(Install(folder));
    DeleteFileW(log.c_str());
    // A backup program cleared the archive attribute of everything it saved.
    DriverLayout layout{folder, places.ArchFolder()};
    ArchiveFlagCleared backup;
    for (const std::wstring& tool : {layout.UninstallBatch(), layout.DeviceConsole(), layout.PackageTool()}) {
        ASSERT_TRUE(backup.Clear(tool));
        // Proves that the attribute really is cleared; without this the test could pass on
        // ordinary files and show nothing.
        ASSERT_TRUE(ArchiveFlagCleared::LooksCleared(tool)) << WideToUtf8(tool);
    }
    {
        ToolEnvironment tools(log);
        Uninstall(brand);
    }
    std::vector<ToolRecord> tools = InLaunchOrder(Tools());
    ASSERT_EQ(tools.size(), 3u) << "every removal tool ran";
    EXPECT_EQ(tools[0].args, L"/U PenCore.inf /S");
    EXPECT_EQ(tools[1].args, L"remove norvex\\tablethid");
    EXPECT_EQ(tools[2].exe, L"DIFxCmd.exe");
    EXPECT_FALSE(Exists(folder));
}

TEST_F(UninstallTest, TheRunValueOfTheFolderGoesQuotedOrBare)
{
    std::wstring folder;
    ASSERT_TRUE(Install(folder));
    const std::wstring program = folder + L"\\" + brand.GetProjectName() + L".exe";
    // Pins down that the installer writes the path in quotes, so the first removal covers the
    // quoted form and the second, after the rewrite below, the bare one.
    ASSERT_EQ(ReadValueInView(HKEY_LOCAL_MACHINE, kRunKey, brand.GetProjectName(), KEY_WOW64_32KEY).Text(),
              L"\"" + program + L"\"");
    Uninstall(brand);
    EXPECT_FALSE(ReadValueInView(HKEY_LOCAL_MACHINE, kRunKey, brand.GetProjectName(), KEY_WOW64_32KEY).found);

    // As an earlier release wrote it.
    ASSERT_TRUE(Install(folder));
    RegistryKey run;
    ASSERT_TRUE(registry.OpenKey(HKEY_LOCAL_MACHINE, kRunKey, RegView::Default, run));
    ASSERT_TRUE(WriteRegString(run.Get(), brand.GetProjectName(), program));
    run.Reset();
    Uninstall(brand);
    EXPECT_FALSE(ReadValueInView(HKEY_LOCAL_MACHINE, kRunKey, brand.GetProjectName(), KEY_WOW64_32KEY).found);
}

TEST_F(UninstallTest, TheRunValueStaysWhenItNoLongerPointsIntoTheFolder)
{
    std::wstring folder;
    ASSERT_TRUE(Install(folder));
    RegistryKey run;
    ASSERT_TRUE(registry.OpenKey(HKEY_LOCAL_MACHINE, kRunKey, RegView::Default, run));
    // The value name and the program's file name are the same as ours; only the folder differs,
    // and an argument follows the closing quote. Ownership therefore has to be decided by the full
    // path inside the quotes.
    const std::wstring other = L"\"" + dir.File(L"Other\\" + brand.GetProjectName()) + L".exe\" /tray";
    ASSERT_TRUE(WriteRegString(run.Get(), brand.GetProjectName(), other));
    run.Reset();

    Uninstall(brand);
    EXPECT_FALSE(Exists(folder));
    // Comparing the whole text shows that the value was neither removed nor rewritten.
    EXPECT_EQ(ReadValueInView(HKEY_LOCAL_MACHINE, kRunKey, brand.GetProjectName(), KEY_WOW64_32KEY).Text(), other);
}

TEST_F(UninstallTest, AnotherBrandsOrANamelessUninstallerRemovesNothing)
{
    std::wstring folder;
    ASSERT_TRUE(Install(folder));
    // This brand shares the project name and differs in its display name, so a matching project
    // name alone must not be enough to remove the installation.
    SetupBrand other = MakeBrand(L"Other", brand.GetProjectName(), L"Other Display");
    SetupBrand nameless = MakeBrand(L"", L"", L"");
    // Both brands run against the same installation. That works because the first refusal must
    // leave it whole for the second.
    for (const SetupBrand* as : {&other, &nameless}) {
        Uninstall(*as, UninstallFailedMsg);
        // Told once, as a failure: nothing was removed.
        PumpPending();
        // Pending messages are pumped first, so a late done message or a second failure would
        // already be in the sink when these counts are made.
        EXPECT_TRUE(sink->Of(UninstallDoneMsg).empty());
        ASSERT_EQ(sink->Of(UninstallFailedMsg).size(), 1u);
        EXPECT_EQ(sink->Of(UninstallFailedMsg)[0].wParam, static_cast<WPARAM>(UninstallRefusal::NotThisInstallation));
        EXPECT_TRUE(removedFolder.empty());
        EXPECT_TRUE(sink->Of(UninstallProgressMsg).empty());
        EXPECT_TRUE(Exists(folder + L"\\PenCore.exe"));
        EXPECT_TRUE(Exists(places.desktopDir + L"\\" + brand.GetDisplayName() + L".lnk"));
        EXPECT_TRUE(KeyExistsInView(HKEY_LOCAL_MACHINE, UninstallKeyName(), KEY_WOW64_32KEY));
        EXPECT_TRUE(KeyExistsInView(HKEY_LOCAL_MACHINE, kUninstallParentKey, KEY_WOW64_32KEY));
        EXPECT_TRUE(ReadValueInView(HKEY_LOCAL_MACHINE, InstallPathKeyName(), L"InstallPath", KEY_WOW64_64KEY).found);
    }
}

TEST_F(UninstallTest, AnEntryWhoseFolderIsRefusedRemovesNothingAndSaysSo)
{
    std::wstring folder;
    ASSERT_TRUE(Install(folder));
    // Folders an installation never records now, but an older or damaged entry may: each is
    // refused, and then nothing at all may go, or the drivers, the files and the Run value
    // would stay with no way left to remove them.
    const std::wstring project = brand.GetProjectName();
    // The result names the same folder in another spelling: "C:\Apps\X" becomes "C:/Apps/X". It is
    // refused all the same.
    const std::wstring forward = [&] {
        std::wstring f = folder;
        for (wchar_t& c : f)
            c = c == L'\\' ? L'/' : c;
        return f;
    }();
    const std::wstring refused[] = {
        places.programFilesDir,                 // the parent of the installation
        L"\\\\server\\share\\" + project,  // a network folder
        project,                                // relative
        L"\\" + project,                        // the current drive's root
        forward,                                // forward slashes
        L"",
    };
    // One installation serves all rounds, with only the recorded path rewritten. If a round
    // removed something, the existence checks at the end of that round would show it.
    for (const std::wstring& recorded : refused) {
        RegistryKey entry;
        // The default view opened here is the one read back further down with KEY_WOW64_32KEY.
        ASSERT_TRUE(registry.OpenKey(HKEY_LOCAL_MACHINE, UninstallKeyName(), RegView::Default, entry));
        ASSERT_TRUE(WriteRegString(entry.Get(), L"InstallPath", recorded));
        entry.Reset();
        DeleteFileW(log.c_str());

        // Set up although no tool should run: one started by mistake would then leave a record in
        // the log, which was emptied for this round.
        ToolEnvironment tools(log);
        Uninstall(brand, UninstallFailedMsg);
        const std::string name = WideToUtf8(recorded);
        EXPECT_TRUE(removedFolder.empty()) << name;
        EXPECT_TRUE(sink->Of(UninstallDoneMsg).empty()) << name << ": never reported as done";
        ASSERT_EQ(sink->Of(UninstallFailedMsg).size(), 1u) << name;
        EXPECT_EQ(sink->Of(UninstallFailedMsg)[0].wParam, static_cast<WPARAM>(UninstallRefusal::FolderRefused)) << name;
        EXPECT_TRUE(sink->Of(UninstallProgressMsg).empty()) << name;
        EXPECT_TRUE(ReadToolRecords(log).empty()) << name << ": no driver tool ran";
        // The entry has to survive with its text unchanged, since it is what a later removal
        // starts from.
        EXPECT_EQ(ReadValueInView(HKEY_LOCAL_MACHINE, UninstallKeyName(), L"InstallPath", KEY_WOW64_32KEY).Text(),
                  recorded)
            << name << ": the entry stays";
        EXPECT_TRUE(Exists(folder + L"\\PenCore.exe")) << name;
        // The WinTab records are removed ahead of the other files, so their presence shows that
        // the refusal came before the first step of the removal.
        EXPECT_TRUE(Exists(folder + L"\\WinTab\\SysWOW64\\placed.dll")) << name;
        EXPECT_TRUE(Exists(places.desktopDir + L"\\" + brand.GetDisplayName() + L".lnk")) << name;
        EXPECT_TRUE(Exists(places.commonProgramsDir + L"\\" + brand.GetDisplayName())) << name;
        EXPECT_TRUE(ReadValueInView(HKEY_LOCAL_MACHINE, kRunKey, project, KEY_WOW64_32KEY).found) << name;
        EXPECT_TRUE(ReadValueInView(HKEY_LOCAL_MACHINE, InstallPathKeyName(), L"InstallPath", KEY_WOW64_64KEY).found)
            << name;
    }
}

TEST_F(UninstallTest, AVendorsWinTabFileInUseGoesBackAtTheNextStartAndSaysSo)
{
    // A drawing program has our System32 file loaded (the test file system refuses the copy
    // as Windows would; Wine lets no loaded library hold its file).
    const std::wstring system32 = places.windowsDir + L"\\System32\\wintab32.dll";
    ASSERT_TRUE(WriteWholeFile(system32, "vendor x64"));
    std::wstring folder;
    ASSERT_TRUE(Install(folder));
    const WinTabPlacement records(files, folder);
    // Held only after the installation, which itself has to write our library over the vendor's
    // file.
    files.HoldInUse(system32);

    Uninstall(brand);
    ASSERT_EQ(sink->Of(UninstallDoneMsg).size(), 1u);
    EXPECT_EQ(sink->Of(UninstallDoneMsg)[0].wParam, static_cast<WPARAM>(UninstallEnd::RestartToComplete));
    EXPECT_EQ(removedFolder, folder);
    // Only the records folder is reported as kept, not the whole installation folder, although
    // that also remains until the restart because the records lie in it.
    EXPECT_EQ(keptFolder, records.RecordsFolder());
    // The vendor's copy and the record of ours stay until Windows has put the copy in place;
    // everything else went.
    EXPECT_EQ(ReadWholeFile(records.KeptFile(L"System32")), "vendor x64");
    EXPECT_TRUE(Exists(records.PlacedFile(L"System32")));
    // The paths are relative to the folder and are compared by position, so the listing order
    // matters: kept.dll comes before placed.dll.
    std::vector<FileItem> left = ListFiles(folder);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].path, L"WinTab\\System32\\kept.dll");
    EXPECT_EQ(left[1].path, L"WinTab\\System32\\placed.dll");
    EXPECT_FALSE(KeyExistsInView(HKEY_LOCAL_MACHINE, UninstallKeyName(), KEY_WOW64_32KEY));
    EXPECT_FALSE(Exists(places.desktopDir + L"\\" + brand.GetDisplayName() + L".lnk"));
    // Windows moves the copy into place when it starts next, and then the records and the
    // folder go.
    std::vector<TestFiles::RestartMove> moves = files.RestartMoves();
    // One real move and four deletions. Windows carries them out in the order they were
    // registered.
    ASSERT_EQ(moves.size(), 5u);
    EXPECT_EQ(_wcsicmp(moves[0].source.c_str(), records.KeptFile(L"System32").c_str()), 0);
    EXPECT_EQ(_wcsicmp(moves[0].target.c_str(), system32.c_str()), 0);
    // Contents come before their container, because a folder can be deleted at the restart only
    // once it is empty: the placed file, its slot folder, the records folder, then the
    // installation folder.
    const std::wstring thenDeleted[] = {records.PlacedFile(L"System32"), records.SlotFolder(L"System32"),
                                        records.RecordsFolder(), folder};
    // Index 0 is compared with moves[1], the placed file, and index 3 with moves[4], the
    // installation folder. An empty target means delete instead of move.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(_wcsicmp(moves[i + 1].source.c_str(), thenDeleted[i].c_str()), 0) << WideToUtf8(moves[i + 1].source);
        EXPECT_TRUE(moves[i + 1].target.empty());
    }
    // The progress counts what was removed.
    std::vector<RecordedMessage> progress = sink->Of(UninstallProgressMsg);
    ASSERT_FALSE(progress.empty());
    // The last count still reaches the total although two files remain, so the files waiting for
    // the restart must not be part of that total.
    EXPECT_EQ(static_cast<LPARAM>(progress.back().wParam), progress.back().lParam);

    // The finish button's second pass leaves them too.
    EXPECT_FALSE(DeleteFolderTree(folder, nullptr, keptFolder));
    EXPECT_EQ(ReadWholeFile(records.KeptFile(L"System32")), "vendor x64");
}

TEST_F(UninstallTest, AReadOnlyFileStaysWithItsFoldersAndTheRestGoes)
{
    std::wstring folder;
    ASSERT_TRUE(Install(folder));
    const std::wstring locked = folder + L"\\driver\\HID\\amd64\\vmulti.inf";
    // Windows refuses to delete a read-only file, and the engine is expected to leave the
    // attribute alone instead of clearing it.
    ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    Uninstall(brand);
    EXPECT_TRUE(Exists(locked));
    EXPECT_FALSE(Exists(folder + L"\\PenCore.exe"));
    // A sibling of the folder that holds the locked file: one failed deletion must not stop the
    // rest of the same tree.
    EXPECT_FALSE(Exists(folder + L"\\driver\\PenCore"));
    std::vector<RecordedMessage> progress = sink->Of(UninstallProgressMsg);
    ASSERT_FALSE(progress.empty());
    // The file was counted in the total, but its failed deletion sends no step. With a total of 21
    // the last count is 20.
    EXPECT_EQ(static_cast<LPARAM>(progress.back().wParam), progress.back().lParam - 1);
    // Lifted again so that the test's folder can be cleaned up.
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(UninstallEntryCheck, OnlyTheBrandsOwnFolderMayBeRemoved)
{
    SetupBrand brand = MakeBrand(L"Norvex", L"NorvexTablet", L"NorvexTablet");
    // A folder passes when it is a full path on a drive, its last part is the project name in any
    // letter case, and it contains no "..". "C:\Windows\..\NorvexTablet" ends in the right name
    // and is still refused.
    struct Case {
        const wchar_t* folder;
        bool own;
    } cases[] = {
        {L"C:\\Program Files\\NorvexTablet", true},
        {L"D:\\\\NorvexTablet", true},  // a root typed with its backslash
        {L"C:\\Program Files\\norvextablet", true},
        {L"C:\\Program Files", false},
        {L"C:\\", false},
        {L"C:\\NorvexTablet\\..", false},
        {L"C:\\Windows\\..\\NorvexTablet", false},
        {L"\\NorvexTablet", false},
        {L"\\\\server\\share\\NorvexTablet", false},
        {L"NorvexTablet", false},
        {L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOwnInstallFolder(c.folder, brand), c.own) << c.folder;
    SetupBrand nameless = MakeBrand(L"", L"", L"");
    // Nothing follows the last backslash here, so a plain comparison of the last part with a
    // nameless brand's project name would match, and the whole programs folder would pass as its
    // own.
    EXPECT_FALSE(IsOwnInstallFolder(L"C:\\Program Files\\", nameless));
    UninstallEntry entry;
    EXPECT_FALSE(IsOwnEntry(entry, nameless));  // two empty names never match
    entry.DisplayName = L"NorvexTablet";
    EXPECT_TRUE(IsOwnEntry(entry, brand));
    // Unlike the folder name above, the display name is compared with letter case.
    entry.DisplayName = L"norvextablet";
    EXPECT_FALSE(IsOwnEntry(entry, brand));
}

TEST(UninstallFolders, CountingAndDeletingNeverEnterALinkedFolder)
{
    TempDir dir(L"tree");
    std::wstring outside = dir.File(L"outside");
    std::wstring root = dir.File(L"install");
    CreateDirectoryChain(outside);
    CreateDirectoryChain(root + L"\\sub");
    ASSERT_TRUE(WriteWholeFile(outside + L"\\precious.txt", "keep"));
    ASSERT_TRUE(WriteWholeFile(root + L"\\a.txt", "a"));
    ASSERT_TRUE(WriteWholeFile(root + L"\\sub\\b.txt", "b"));
    const BOOL made = CreateSymbolicLinkW((root + L"\\link").c_str(), outside.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
    const DWORD link = GetFileAttributesW((root + L"\\link").c_str());
    // Without a real link the checks below would pass and prove nothing, so the attributes are
    // examined as well as the return value.
    if (!made || link == INVALID_FILE_ATTRIBUTES || !(link & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "this system makes no directory links (Wine's CreateSymbolicLinkW reports success and "
                        "makes nothing)";

    int count = 0;
    ASSERT_TRUE(CountFiles(root + L"\\", count));
    // These are a.txt and sub\b.txt. A count of 3 would mean that the link was followed to
    // precious.txt.
    EXPECT_EQ(count, 2);
    struct Notes : IDeleteFileNotify {
        std::vector<std::wstring> paths;
        void OnFileDeleted(const std::wstring& p) override { paths.push_back(p); }
    } notes;
    EXPECT_TRUE(DeleteFolderTree(root, &notes));
    // Notifications are sent for files, not for folders or the link, so their number agrees with
    // CountFiles and a progress count can reach its total.
    EXPECT_EQ(notes.paths.size(), 2u);
    EXPECT_EQ(ReadWholeFile(outside + L"\\precious.txt"), "keep");
    // The link itself goes with the tree, while its target outside keeps its content.
    EXPECT_FALSE(Exists(root));
    int none = 0;
    EXPECT_FALSE(CountFiles(L"", none));
    // The folder was deleted above: a missing folder is a failure, not a count of zero.
    EXPECT_FALSE(CountFiles(root, none));
}
