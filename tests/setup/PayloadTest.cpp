// Unpacking the payload: every file byte for byte, a progress message per file counted over
// all entries, and archives that are damaged or would write outside the folder refused.
#include <gtest/gtest.h>

#include "SetupTestSupport.h"
#include "common/Util.h"
#include "setup/common/MemoryZip.h"
#include "setup/common/SetupFileSystem.h"
#include "setup/common/SetupFiles.h"
#include "setup/install/PayloadExtract.h"

using namespace SetupUtil;

namespace {
// Passes on the vector's own pointer and length and copies nothing here, so each caller keeps its
// vector alive until the call it feeds has returned.
PayloadBytes Bytes(const std::vector<uint8_t>& v)
{
    return PayloadBytes{v.data(), v.size()};
}
// Turns an entry name into the relative path the file has on disk, "sub/a.txt" into sub\a.txt, so
// that it can be compared with what ListFiles reports.
std::wstring Slashes(const std::string& name)
{
    std::wstring w = Utf8ToWide(name);
    for (wchar_t& c : w)
        if (c == L'/')
            c = L'\\';
    return w;
}
}  // namespace

// ReadZip's view of the payload is the yardstick: its files must match the folder on disk, its
// entry positions the progress messages, and its byte counts the size GetPayloadInstalledSize
// gives.
TEST(Payload, EveryEntryIsUnpackedByteForByteWithProgressPerFile)
{
    const std::vector<uint8_t>& payload = TestPayload();
    ASSERT_FALSE(payload.empty()) << "missing " << WideToUtf8(TestPayloadPath());
    std::vector<ZipItem> items = ReadZip(payload);
    TempDir dir(L"payload");
    std::wstring folder = dir.File(L"NorvexTablet");
    EngineMessages sink;

    SystemFiles system;
    ExtractOptions options;
    options.target = sink.Window();
    ASSERT_EQ(ExtractPayload(Bytes(payload), folder, system, options), ExtractResult::Done);
    // The sink has the posted messages only once they are pumped, so this must come before sink.Of
    // below.
    PumpPending();  // take what was posted

    std::vector<FileItem> files = ListFiles(folder);
    std::vector<FileItem> expected;
    std::vector<WPARAM> fileIndexes;
    // The index runs over folders as well as files. With "Down/" at 0 and "a.txt" at 1, the one
    // message expected carries 1 in wParam and the total 2 in lParam.
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].folder) {
            std::wstring path = folder + L"\\" + Slashes(items[i].name);
            EXPECT_NE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u) << items[i].name;
        } else {
            expected.push_back({Slashes(items[i].name), items[i].bytes});
            fileIndexes.push_back(i);
        }
    }
    ASSERT_EQ(files.size(), expected.size());
    // The comparison below goes index by index, so the archive's order is changed to the
    // case-blind path order expected of ListFiles. fileIndexes is left unsorted, because progress
    // is expected in archive order.
    std::sort(expected.begin(), expected.end(),
              [](const FileItem& a, const FileItem& b) { return _wcsicmp(a.path.c_str(), b.path.c_str()) < 0; });
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].path, expected[i].path);
        EXPECT_TRUE(files[i].bytes == expected[i].bytes) << WideToUtf8(files[i].path);
    }
    EXPECT_TRUE(ListFiles(folder + L"\\Down").empty());

    std::vector<RecordedMessage> progress = sink.Of(InstallProgressMsg);
    ASSERT_EQ(progress.size(), fileIndexes.size());
    for (size_t i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i].wParam, fileIndexes[i]);
        EXPECT_EQ(static_cast<size_t>(progress[i].lParam), items.size());
    }

    // The unpacked size must be the exact sum of the file contents, with nothing added for
    // folders. The compressed size only has to be above zero.
    uint64_t compressed = 0, unpacked = 0, sum = 0;
    ASSERT_TRUE(GetPayloadInstalledSize(Bytes(payload), compressed, unpacked));
    for (const FileItem& f : expected)
        sum += f.bytes.size();
    EXPECT_EQ(unpacked, sum);
    EXPECT_GT(compressed, 0u);
}

TEST(Payload, EntryNamesThatLeaveTheFolderAreRefused)
{
    // "a/../../evil.txt" goes down one folder and up two, ending beside the target, and a colon
    // could name a drive or an NTFS stream. A trailing slash marks a folder and is accepted.
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"PenCore.exe", true},
        {"driver/HID/amd64/devcon.exe", true},
        {"Down/", true},
        {"../evil.txt", false},
        {"a/../../evil.txt", false},
        {"/abs.txt", false},
        {"\\abs.txt", false},
        {"C:/evil.txt", false},
        {"a/b.txt:stream", false},
        {"a\\..\\..\\evil", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;

    // Checks the same rule through a whole extraction. From "install", the second entry would
    // resolve to evil.txt directly in the temporary folder, which is why its absence is checked
    // there.
    TempDir dir(L"payload_slip");
    std::vector<uint8_t> archive = MakeZip({{"good.txt", "good"}, {"../evil.txt", "evil"}});
    SystemFiles files;
    ExtractOptions options;
    EXPECT_EQ(ExtractPayload(Bytes(archive), dir.File(L"install"), files, options), ExtractResult::DamagedEntry);
    EXPECT_EQ(GetFileAttributesW(dir.File(L"evil.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Payload, DamagedArchivesAndUncreatableFoldersStopTheUnpacking)
{
    TempDir dir(L"payload_bad");
    SystemFiles files;
    ExtractOptions options;

    // Seven bytes are fewer than the 22 a zip's end record takes, so no archive can be found in
    // them.
    std::vector<uint8_t> notZip = {'n', 'o', 't', ' ', 'z', 'i', 'p'};
    EXPECT_EQ(ExtractPayload(Bytes(notZip), dir.File(L"a"), files, options), ExtractResult::NoArchive);
    uint64_t c = 0, u = 0;
    EXPECT_FALSE(GetPayloadInstalledSize(Bytes(notZip), c, u));

    // Fixed-seed noise is the same on every run and hardly compresses, so the entry's data stays
    // long enough to reach the byte damaged below. The top eight bits are taken because the low
    // bits of such a generator repeat quickly.
    std::string noise(4096, 'x');
    uint32_t seed = 12345;
    for (char& ch : noise) {
        seed = seed * 1664525u + 1013904223u;
        ch = static_cast<char>(seed >> 24);
    }
    std::vector<uint8_t> damaged = MakeZip({{"data.rs", noise}});
    // A local header has 30 fixed bytes and then the name, 7 for "data.rs", so this hits offset
    // 1037. Renaming the entry means changing the 7. XOR with a nonzero value is certain to alter
    // the byte.
    damaged[30 + 7 + 1000] ^= 0x55;  // inside the stored data of the only entry
    EXPECT_EQ(ExtractPayload(Bytes(damaged), dir.File(L"b"), files, options), ExtractResult::DamagedEntry);

    // The installation folder lies below a file: its folders cannot be made.
    ASSERT_TRUE(WriteWholeFile(dir.File(L"blocker"), "file"));
    std::vector<std::wstring> reported;
    // Set only for this last extraction. The lambda holds reported by reference, so the vector
    // must outlive the call.
    options.onFolderFailure = [&](const std::wstring& f) { reported.push_back(f); };
    std::vector<uint8_t> withFolder = MakeZip({{"Down/", ""}, {"a.txt", "a"}});
    EXPECT_EQ(ExtractPayload(Bytes(withFolder), dir.File(L"blocker\\NorvexTablet"), files, options),
              ExtractResult::FolderFailed);
    // One report means the callback is not run again for the file after the failed folder. The
    // path comes with backslashes and without the entry's trailing slash.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], dir.File(L"blocker\\NorvexTablet\\Down"));
}

// A parent folder that cannot be made counts as FileFailed here, with the file's full path in
// failed, and leaves only the blocker behind. The second call shows that missing parents, "ok" and
// "ok\sub", are created on the way.
TEST(Payload, AFileIsNeverWrittenOutsideItsOwnFolder)
{
    TempDir dir(L"payload_item");
    ASSERT_TRUE(WriteWholeFile(dir.File(L"blocker"), "file"));
    std::string bytes = "x";
    SystemFiles files;
    std::wstring failed;
    EXPECT_EQ(WritePayloadItem(files, dir.File(L"blocker"), reinterpret_cast<const uint8_t*>(bytes.data()), 1,
                               "sub/a.txt", failed),
              ExtractResult::FileFailed);
    EXPECT_EQ(failed, dir.File(L"blocker\\sub\\a.txt"));
    EXPECT_TRUE(ListFiles(dir.Path()).size() == 1);
    EXPECT_EQ(WritePayloadItem(files, dir.File(L"ok"), reinterpret_cast<const uint8_t*>(bytes.data()), 1,
                               "sub/a.txt", failed),
              ExtractResult::Done);
    EXPECT_EQ(ReadWholeFile(dir.File(L"ok\\sub\\a.txt")), "x");
}

TEST(Payload, AnEarlierFileIsReplacedByANewOneAndASecondNameIsNeverWrittenThrough)
{
    // Wine keeps no owners or lists on files, but it keeps files: an earlier file is gone
    // once it is replaced (the new one is made where nothing is), and a file with a second
    // name elsewhere (a hard link) is seen as such. A real Windows run adds: the new file's
    // owner and the list it inherits from its folder, with nothing kept of the earlier one's.
    TempDir dir(L"payload_replace");
    const std::wstring folder = dir.File(L"NorvexTablet");
    CreateDirectoryChain(folder + L"\\sub");
    const std::wstring earlier = folder + L"\\sub\\a.dll";
    // Longer than the new content "ours", so a leftover tail would show up in the comparison
    // below.
    ASSERT_TRUE(WriteWholeFile(earlier, "an earlier, longer file"));
    // Windows refuses to delete or overwrite a read-only file as it stands, so the replacement has
    // to get past the attributes, and the new file must not carry them.
    ASSERT_TRUE(SetFileAttributesW(earlier.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    const std::wstring elsewhere = dir.File(L"elsewhere.dll");
    ASSERT_TRUE(WriteWholeFile(elsewhere, "someone else's"));
    const std::wstring secondName = folder + L"\\b.dll";
    // Both names now lead to the same data, so writing through b.dll would change elsewhere.dll
    // too.
    ASSERT_TRUE(CreateHardLinkW(secondName.c_str(), elsewhere.c_str(), nullptr));

    TestFiles files;
    const std::string bytes = "ours";
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    std::wstring failed;
    ASSERT_EQ(WritePayloadItem(files, folder, data, bytes.size(), "sub/a.dll", failed), ExtractResult::Done);
    EXPECT_EQ(ReadWholeFile(earlier), "ours");
    EXPECT_EQ(GetFileAttributesW(earlier.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
    std::vector<TestFiles::Secured> made = files.MadeFiles();
    ASSERT_EQ(made.size(), 1u);
    // The temporary path may contain short 8.3 names, so the recorded path is expanded and
    // compared without regard to case.
    EXPECT_EQ(_wcsicmp(GetLongPath(made[0].folder).c_str(), earlier.c_str()), 0) << WideToUtf8(made[0].folder);
    EXPECT_EQ(made[0].security, L"O:BA") << "owned by the administrators, its list is its folder's";

    EXPECT_EQ(WritePayloadItem(files, folder, data, bytes.size(), "b.dll", failed), ExtractResult::LinkFound);
    EXPECT_EQ(failed, secondName);
    EXPECT_EQ(ReadWholeFile(elsewhere), "someone else's");
    // Still the one file from the first call: the linked name was refused before a new file was
    // made.
    EXPECT_EQ(files.MadeFiles().size(), 1u);
}
