/*
 * Exercises loading, saving, importing and editing of a per-model key settings document against
 * real files on disk. The document is one shared Json value behind UserKeySettings(), and the
 * folder it is stored in is shared state too, so the fixture resets the first around each test and
 * redirects the second before each test. A test seeds the document either with LoadKeySettings and
 * a fixture archive or with UseDocument and inline JSON, calls the settings functions, then checks
 * memory, file bytes or both. A test that points the data folder elsewhere has to point it back
 * before it relies on file_ again.
 */
#include "common/BrandConfig.h"
#include "common/DataArchive.h"
#include "settings/core/KeySettings.h"
#include "common/Util.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>

namespace {

const char* const kModel = "NVX_P106";  // the fixture tablet

// Builds the path without checking that it exists, which lets a test name an absent archive on
// purpose.
std::wstring FixtureArchive(const wchar_t* name = L"data.rs")
{
    return GetModuleDir() + L"\\fixtures\\" + name;
}

// Reports a failed read as a marker text instead of an empty string, so a comparison with ""
// passes for an existing empty file and fails for a missing or locked one.
std::string ReadBytes(const std::wstring& path)
{
    ByteBuffer buffer;
    if (!buffer.LoadFile(path))
        return std::string("<unreadable>");
    // The explicit length keeps the NUL that ends a settings file; building from the pointer alone
    // would stop there and hide it from the byte comparisons.
    return std::string(reinterpret_cast<const char*>(buffer.data), static_cast<size_t>(buffer.size));
}

// The ASSERT needs a void function and leaves just this helper, so a caller carries on after a
// failed open. The file is opened without sharing: the call fails while anyone else still holds
// the file, which matters where it runs inside a loader callback.
void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    // An empty text needs no write, because CREATE_ALWAYS has already left a file of zero length.
    if (!bytes.empty())
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// Gives bare names, of files and folders alike, in whatever order the file system lists them. A
// missing folder and a folder without matches both give an empty list, so callers that need the
// folder to exist check that separately.
std::vector<std::wstring> ListFolder(const std::wstring& folder, const std::wstring& pattern = L"*")
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\" + pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::wstring name = data.cFileName;
        // Without this test RemoveTree would follow "." into the same folder again and never come
        // to an end.
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// Deletes depth first, because RemoveDirectoryW takes away empty folders only. A path that does
// not exist is no error, so it can be called before a folder was ever made.
void RemoveTree(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        for (const std::wstring& name : ListFolder(path))
            RemoveTree(path + L"\\" + name);
        RemoveDirectoryW(path.c_str());
    } else {
        // DeleteFileW refuses a read-only file, so the attribute is reset first.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    }
}

// A syntax error marks the test as failed but still returns a value, so the caller goes on.
// Callers that hold file bytes pass them through c_str(), which cuts the text at the ending NUL
// before it reaches the parser.
Json::Value Parse(const std::string& text)
{
    Json::Value v;
    EXPECT_TRUE(Json::Reader().parse(text, v)) << text;
    return v;
}

// JsonCpp keeps object members sorted by name, so two documents with the same content give the
// same text whatever order they were written in. The line feed is left off to make the text
// comparable with literals.
std::string Compact(const Json::Value& v)
{
    Json::FastWriter writer;
    writer.omitEndingLineFeed();
    return writer.write(v);
}

// The mouse number doubles as a tag that tells where a key was read from. In kProfiles the device
// hard key carries 0, the pen key 1, the first application's hard key 2 and the three
// multi-function groups 3, 4 and 5.
std::string ActionJson(int flags, int mouse)
{
    return "{\"AppPath\":\"\",\"CombKeyMask\":0,\"CustomName\":\"\",\"EKFunc\":" + std::to_string(flags) +
           ",\"KeyValue\":0,\"MouseKeyFun\":" + std::to_string(mouse) +
           ",\"Multimedia\":0,\"ShowFunc\":2,\"SwitchFun\":0,\"mekIndex\":0}";
}

// A section with a device profile and two application profiles.
const std::string kProfiles = R"({"M1": {
    "EnableHKey": true, "AbsoluteMode": false, "MouseSpeed": 0,
    "Ctr0X": 100, "Ctr0Y": 200, "Ctr1X": 300, "Ctr1Y": 400,
    "HKeys": {"key0": )" + ActionJson(2, 0) +
                              R"(},
    "PenKeys": {"key1": )" + ActionJson(2, 1) +
                              R"(},
    "MKeys": {"MKey0": {"MKeyType": 2, "CurGroupIndex": 1, "Number": 0, "FuncGroupCount": 2,
                        "group0": {"key0": )" +
                              ActionJson(2, 3) + R"(},
                        "group1": {"key0": )" +
                              ActionJson(2, 4) + R"(},
                        "group2": {"key0": )" +
                              ActionJson(2, 5) + R"(}}},
    "Apps": [
      {"AppPath": " C:\\Apps\\paint.exe ", "HKeys": {"key0": )" +
                              ActionJson(2, 2) + R"(}, "Ctr0X": 7},
      {"AppPath": "C:\\Apps\\sketch.exe", "HKeys": null}
    ]},
  "OTHER": {"EnableSKey": true}})";

// Gives each test its own folder tree and an empty document. The tree starts without the data
// folder, so a test chooses between a first start and an existing installation by calling
// MakeDataDir or not.
class KeySettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::wstring temp;
        GetTempDir(temp);
        // The process id separates test runs that go on at the same time, and the test name
        // separates tests within one run.
        root_ = temp + L"\\nvx_keysettings_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                Utf8ToWide(testing::UnitTest::GetInstance()->current_test_info()->name());
        // An aborted earlier run may have left a folder of the same name; its files would upset
        // the tests that count backups.
        RemoveTree(root_);
        CreateDirectoryW(root_.c_str(), nullptr);
        // Two levels below root_, and neither is created here, so the code under test has to build
        // the whole chain itself on a first start.
        dataDir_ = root_ + L"\\Brand\\data";
        SetUserDataDir(dataDir_);
        file_ = dataDir_ + L"\\EKeySetting.dt";
        // The document outlives a test, so without this reset a section from an earlier test could
        // satisfy a lookup in this one.
        UserKeySettings() = Json::Value();
    }
    void TearDown() override
    {
        UserKeySettings() = Json::Value();
        RemoveTree(root_);
    }

    void MakeDataDir() { CreateDirectoryChain(dataDir_); }

    // Loads a document straight into memory and onto disk.
    void UseDocument(const std::string& text)
    {
        MakeDataDir();
        // The text goes in with the same ending NUL that a saved file has, but keeps its own
        // spacing and member order. A test that compares file bytes after a save must therefore
        // save once first.
        WriteBytes(file_, text + std::string(1, '\0'));
        // Import accepts an object whose members are objects or null, so documents passed here
        // need that shape. If it refuses, the ASSERT ends this helper and not the calling test.
        ASSERT_TRUE(ImportKeySettings(file_));
    }

    // Takes the default straight from the archive, without going through the loader, which gives
    // the tests an independent value to compare the loader's file with.
    std::string DefaultBytes()
    {
        ByteBuffer buffer;
        EXPECT_TRUE(ReadDataRsMember(FixtureArchive(), std::string("EKeySetting.dt"), buffer));
        return std::string(reinterpret_cast<const char*>(buffer.data), static_cast<size_t>(buffer.size));
    }

    std::wstring root_, dataDir_, file_;
};

}  // namespace

// ---- loading --------------------------------------------------------------------------------------

TEST_F(KeySettingsTest, FirstStartCopiesTheDefaultByteForByte)
{
    // Guards the premise: with the folder already there, the check after the load would say
    // nothing about who created it.
    ASSERT_FALSE(IsDirectory(dataDir_));
    EXPECT_EQ(file_, GetKeySettingsPath());
    ASSERT_TRUE(LoadKeySettings(FixtureArchive()));
    EXPECT_TRUE(IsDirectory(dataDir_));
    const std::string defaults = DefaultBytes();
    ASSERT_FALSE(defaults.empty());
    EXPECT_EQ(defaults, ReadBytes(file_));
    // There was no user file to preserve, so a first start must not produce a backup.
    EXPECT_TRUE(ListFolder(dataDir_, L"*.bak").empty());

    DeviceKeySettings keys;
    ASSERT_TRUE(GetKeySettings(kModel, -1, keys));
    EXPECT_EQ(KeyEnableHKey | KeyEnableSKey | KeyEnableMKey, keys.enableFlags);
    KeyAction action;
    ASSERT_TRUE(keys.GetKeyByName(L"HKey0", action));
    EXPECT_EQ(L"Ctrl+Z", action.GetDisplayText());
}

TEST_F(KeySettingsTest, SavedBytesAreSortedCompactJsonAndOneNul)
{
    ASSERT_TRUE(LoadKeySettings(FixtureArchive()));
    // The document read from the archive's form is written back in exactly that form.
    ASSERT_TRUE(SaveKeySettings());
    const std::string saved = ReadBytes(file_);
    EXPECT_EQ(DefaultBytes(), saved);
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ('\0', saved.back());
    EXPECT_EQ('}', saved[saved.size() - 2]);  // no line feed before the NUL
    // The first NUL found is also the last byte, which proves there is exactly one.
    EXPECT_EQ(saved.size() - 1, saved.find('\0'));
    EXPECT_EQ(std::string::npos, saved.find('\n'));
    EXPECT_EQ(std::string::npos, saved.find(' '));

    // Members are given out of order at both levels, "b" before "a" and "z" before "a", to show
    // that saving sorts each object. The elements of the array keep their order.
    UserKeySettings() = Parse(R"({"b": {"z": 1, "a": [true, null]}, "a": {}})");
    ASSERT_TRUE(SaveKeySettings());
    EXPECT_EQ(std::string("{\"a\":{},\"b\":{\"a\":[true,null],\"z\":1}}") + '\0', ReadBytes(file_));

    // Export gives the same bytes elsewhere.
    ASSERT_TRUE(ExportKeySettings(root_ + L"\\export.dt"));
    EXPECT_EQ(ReadBytes(file_), ReadBytes(root_ + L"\\export.dt"));
}

TEST_F(KeySettingsTest, DamagedFileIsKeptAsideAndReplaced)
{
    // The first text breaks off in the middle of a value; the other three are complete but have no
    // object at the root. All count as damaged.
    const std::string damaged[] = {"{\"NVX_P106\": {\"EnableHKey\": tr", "[1, 2]", "42", "null"};
    for (const std::string& bytes : damaged) {
        // Each round starts with a fresh folder, otherwise the backups of earlier rounds would add
        // up and the count of one below would fail.
        RemoveTree(dataDir_);
        MakeDataDir();
        WriteBytes(file_, bytes);
        // With memory emptied, the section found at the end of the round can come only from this
        // load.
        UserKeySettings() = Json::Value();
        ASSERT_TRUE(LoadKeySettings(FixtureArchive())) << bytes;
        EXPECT_EQ(DefaultBytes(), ReadBytes(file_)) << bytes;
        std::vector<std::wstring> backups = ListFolder(dataDir_, L"EKeySetting.dt.*.bak");
        ASSERT_EQ(1u, backups.size()) << bytes;
        // The backup must hold the damaged bytes unchanged, so that the user's data can still be
        // recovered by hand.
        EXPECT_EQ(bytes, ReadBytes(dataDir_ + L"\\" + backups[0])) << bytes;
        EXPECT_NE(nullptr, FindDeviceSection(kModel));
    }
}

TEST_F(KeySettingsTest, AMistypedSectionCostsOnlyItself)
{
    const std::string user = R"({"EnableHKey":false,"Left":0.25,"MouseSpeed":4})";
    const Json::Value defaults = Parse(DefaultBytes().c_str());
    // Sections that are objects or null survive, even when empty; any other type is dropped. Only
    // the tablet's own section is replaced by its default, and only when it was present with a
    // wrong type: {"M":5} ends up as {} and gains no tablet section.
    struct Case {
        std::string file;      // the user's file (before its NUL)
        std::string expected;  // the document after the start
    } cases[] = {
        // An unknown model's wrong section goes; the tablet's own section stays.
        {R"({"NVX_W140":"x","NVX_P106":)" + user + "}", R"({"NVX_P106":)" + user + "}"},
        // The tablet's wrong section becomes its default; the others stay as they were.
        {R"({"NVX_P106":[1],"USER_A":)" + user + R"(,"ZZZ":5,"EMPTY":{},"NONE":null})",
         R"({"EMPTY":{},"NONE":null,"NVX_P106":)" + Compact(defaults["NVX_P106"]) + R"(,"USER_A":)" + user + "}"},
        {R"({"M":5})", "{}"},
        {R"({"NVX_P106":true,"M":"x"})", R"({"NVX_P106":)" + Compact(defaults["NVX_P106"]) + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RemoveTree(dataDir_);
        MakeDataDir();
        WriteBytes(file_, c.file + std::string(1, '\0'));
        UserKeySettings() = Json::Value();
        ASSERT_TRUE(LoadKeySettings(FixtureArchive()));
        EXPECT_EQ(Compact(Parse(c.expected)), Compact(UserKeySettings()));
        // The file holds the same document; the original is kept aside.
        EXPECT_EQ(SerializeKeySettings(Parse(c.expected)), ReadBytes(file_));
        std::vector<std::wstring> backups = ListFolder(dataDir_, L"EKeySetting.dt.*.bak");
        ASSERT_EQ(1u, backups.size());
        EXPECT_EQ(c.file + std::string(1, '\0'), ReadBytes(dataDir_ + L"\\" + backups[0]));
        // The mended file loads as it is.
        ASSERT_TRUE(LoadKeySettings(FixtureArchive()));
        // Still one backup, so the second load found nothing to mend. A loader that left the bad
        // section in the file would set another copy aside at each start.
        EXPECT_EQ(1u, ListFolder(dataDir_, L"EKeySetting.dt.*.bak").size());
        EXPECT_EQ(Compact(Parse(c.expected)), Compact(UserKeySettings()));
    }
}

TEST_F(KeySettingsTest, FileBusyWhileTheDriverWritesIsNotWiped)
{
    const std::string user = R"({"USER_ONLY":{"EnableHKey":true}})" + std::string(1, '\0');
    MakeDataDir();
    WriteBytes(file_, user);

    // The other program holds the file without sharing; it lets go while the loader
    // waits to read again.
    HANDLE held = CreateFileW(file_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    std::vector<int> waits;
    // The callback runs between two reads and gets the number of the attempt that failed.
    // Releasing the file from inside it makes the timing exact, without threads or sleeping: read
    // 1 meets the lock, callback 1 lifts it, read 2 succeeds.
    const bool loaded = LoadKeySettings(FixtureArchive(), [&](int attempt) {
        waits.push_back(attempt);
        // The handle is closed at most once, even if the loader should call back more often than
        // expected.
        if (held != INVALID_HANDLE_VALUE) {
            CloseHandle(held);
            held = INVALID_HANDLE_VALUE;
        }
    });
    // If the loader never called back, the file is still locked here and neither the checks below
    // nor the clean-up could open it.
    if (held != INVALID_HANDLE_VALUE)
        CloseHandle(held);
    EXPECT_EQ(std::vector<int>{1}, waits);  // the busy file was read again once
    EXPECT_TRUE(loaded);
    EXPECT_NE(nullptr, FindDeviceSection("USER_ONLY"));
    // Byte equality shows that the user's file was neither replaced by the default nor rewritten.
    EXPECT_EQ(user, ReadBytes(file_));
    EXPECT_TRUE(ListFolder(dataDir_, L"*.bak").empty());
}

TEST_F(KeySettingsTest, HalfWrittenFileIsReadAgain)
{
    const std::string user = R"({"USER_ONLY":{"EnableHKey":true,"MouseSpeed":4}})" + std::string(1, '\0');
    MakeDataDir();
    // The first 15 bytes end just after the quote that opens "EnableHKey", so what is on disk
    // cannot be parsed.
    WriteBytes(file_, user.substr(0, 15));
    // The writer finishes while the loader waits for its second read.
    std::vector<int> waits;
    // Callback 1 leaves the file alone, so read 2 sees the same 15 bytes; callback 2 completes it
    // and read 3 succeeds. The write opens the file without sharing, so the loader must have
    // closed its own handle before it calls back.
    const bool loaded = LoadKeySettings(FixtureArchive(), [&](int attempt) {
        waits.push_back(attempt);
        if (attempt == 2)
            WriteBytes(file_, user);
    });
    EXPECT_EQ((std::vector<int>{1, 2}), waits);
    EXPECT_TRUE(loaded);
    PenSettings pen;
    ASSERT_TRUE(GetPenSettings("USER_ONLY", -1, pen));
    // The speed lies beyond the cut, so the value 4 proves that the completed text was read.
    EXPECT_EQ(4, pen.mouseSpeed);
    // The default is not merged into a valid user file, even when that file lacks the tablet's
    // section.
    EXPECT_EQ(nullptr, FindDeviceSection(kModel));
    EXPECT_TRUE(ListFolder(dataDir_, L"*.bak").empty());
}

TEST_F(KeySettingsTest, WithoutDefaultTheFileIsEmptyAndEveryModelAbsent)
{
    // An archive that is absent and one that cannot be used must lead to the same state: the
    // folder exists, the file is empty and the load reports false.
    for (const wchar_t* archive : {L"missing.rs", L"data_corrupt.rs"}) {
        RemoveTree(dataDir_);
        UserKeySettings() = Json::Value();
        EXPECT_FALSE(LoadKeySettings(FixtureArchive(archive)));
        EXPECT_TRUE(IsDirectory(dataDir_));
        EXPECT_EQ("", ReadBytes(file_));
        DeviceKeySettings keys;
        // A marker value: a failed lookup must leave the caller's record as it was, so 77 has to
        // survive.
        keys.enableFlags = 77;
        EXPECT_FALSE(GetKeySettings(kModel, -1, keys));
        EXPECT_EQ(77u, keys.enableFlags);
    }
}

TEST_F(KeySettingsTest, DamagedArchiveMemberIntactStillServesTheDefault)
{
    // data_badcrc.rs damages other members only.
    ASSERT_TRUE(LoadKeySettings(FixtureArchive(L"data_badcrc.rs")));
    // Damage elsewhere in the archive must not keep an intact member from being used.
    EXPECT_EQ(DefaultBytes(), ReadBytes(file_));
}

TEST_F(KeySettingsTest, FailedSaveIsReported)
{
    ASSERT_TRUE(LoadKeySettings(FixtureArchive()));
    const std::string before = ReadBytes(file_);

    // The user file's name is taken by a folder: nothing can replace it.
    ASSERT_TRUE(ExportKeySettings(root_ + L"\\ok.dt"));
    CreateDirectoryW((root_ + L"\\taken.dt").c_str(), nullptr);
    EXPECT_FALSE(ExportKeySettings(root_ + L"\\taken.dt"));
    // The folder in the way must still be there, so a failed export may not clear its target
    // first.
    EXPECT_TRUE(IsDirectory(root_ + L"\\taken.dt"));
    EXPECT_FALSE(ExportKeySettings(root_ + L"\\no\\such\\folder\\x.dt"));

    // The user data folder cannot be created (its parent is a file).
    WriteBytes(root_ + L"\\file", "x");
    // A folder cannot be made below a plain file, so each save from here on fails until the path
    // is set back.
    SetUserDataDir(root_ + L"\\file\\data");
    EXPECT_FALSE(SaveKeySettings());
    PenSettings pen;
    // Reading goes by the document in memory, so it still works while the data folder is out of
    // reach.
    ASSERT_TRUE(GetPenSettings(kModel, -1, pen));
    EXPECT_FALSE(SetPenSettings(kModel, -1, pen));
    // Starts as true so that the check below proves AddApp reported the failure itself.
    bool saved = true;
    // The return value is the new profile's index and says nothing about the disk; a failed save
    // shows only in the flag.
    EXPECT_EQ(0, AddApp(kModel, L"C:\\a.exe", &saved));
    EXPECT_FALSE(saved);
    EXPECT_EQ(1u, ListAppPaths(kModel).size());  // memory keeps the change
    // Must come before the checks below, which look at the original folder, and before the save
    // that is meant to succeed.
    SetUserDataDir(dataDir_);

    // No temporary files are left behind, and the old file survived.
    std::vector<std::wstring> rootFiles = ListFolder(root_, L"*.tmp");
    EXPECT_TRUE(rootFiles.empty());
    // Requiring the settings file to be the sole entry rules out leftovers under any name, not
    // just *.tmp.
    EXPECT_EQ(std::vector<std::wstring>{L"EKeySetting.dt"}, ListFolder(dataDir_));
    EXPECT_EQ(before, ReadBytes(file_));

    // The next save succeeds.
    EXPECT_TRUE(SaveKeySettings());
    EXPECT_EQ(0, FindAppIndex(kModel, L"C:\\a.exe"));
}

// ---- import ------------------------------------------------------------------------------------------

TEST_F(KeySettingsTest, ImportRefusesWhatIsNotASettingsDocument)
{
    UseDocument(kProfiles);
    const std::string before = Compact(UserKeySettings());
    // One wrong section, as in {"M1": {}, "M2": [1]}, refuses the whole import, whereas the loader
    // drops just that section. The last entry nests 2000 arrays; JsonCpp can throw on such depth,
    // so import has to turn that into a plain false.
    const std::string refused[] = {
        "[1, 2]",
        "[{\"M1\": {}}]",
        "42",
        "\"text\"",
        "null",
        "true",
        "",
        "{broken",
        "{\"M1\": 5}",
        "{\"M1\": {}, \"M2\": [1]}",
        "{\"M1\": \"x\"}",
        std::string(2000, '[') + std::string(2000, ']'),
    };
    for (const std::string& text : refused) {
        const std::wstring path = root_ + L"\\import.dt";
        WriteBytes(path, text);
        EXPECT_NO_THROW(EXPECT_FALSE(ImportKeySettings(path)) << text);
        // A refused import must leave the current document complete, so the new text has to be
        // checked before it takes the old one's place.
        EXPECT_EQ(before, Compact(UserKeySettings())) << text;
    }
    EXPECT_FALSE(ImportKeySettings(root_ + L"\\missing.dt"));

    // A byte-order mark is skipped, bytes after the NUL are ignored, null sections pass.
    const std::wstring path = root_ + L"\\good.dt";
    // The NUL is added as a separate character because a literal with a NUL inside would end there
    // when made into a string, and the bytes after it would never reach the file.
    WriteBytes(path, std::string("\xEF\xBB\xBF{\"X\":{\"EnableHKey\":true},\"Y\":null}") + '\0' + "garbage");
    ASSERT_TRUE(ImportKeySettings(path));
    EXPECT_NE(nullptr, FindDeviceSection("X"));
    // A null section passes the import but counts as absent when looked up.
    EXPECT_EQ(nullptr, FindDeviceSection("Y"));
    // The import replaces the document and does not merge: the section that was there before is
    // gone.
    EXPECT_EQ(nullptr, FindDeviceSection("M1"));
}

// ---- profiles -------------------------------------------------------------------------------------------

TEST_F(KeySettingsTest, ProfileIndexSelectsAppOrDeviceSection)
{
    UseDocument(kProfiles);
    // The first path is stored with blanks around it and comes back trimmed.
    EXPECT_EQ((std::vector<std::wstring>{L"C:\\Apps\\paint.exe", L"C:\\Apps\\sketch.exe"}), ListAppPaths("M1"));

    struct Case {
        int index;
        int hardKeyMouse;  // MouseKeyFun of HKeys.key0, -1 when there is none
        int ctr0X;
    };
    // Two applications are listed, so 0 and 1 select them and -1, 2, 99 and -7 all fall to the
    // device section with tag 0 and Ctr0X 100. Index 0 finds tag 2 and Ctr0X 7; index 1 has null
    // HKeys and no curve, hence no key and 0.
    const Case cases[] = {{-1, 0, 100}, {2, 0, 100}, {99, 0, 100}, {-7, 0, 100}, {0, 2, 7}, {1, -1, 0}};
    for (const Case& c : cases) {
        DeviceKeySettings keys;
        ASSERT_TRUE(GetKeySettings("M1", c.index, keys)) << c.index;
        KeyAction action;
        EXPECT_EQ(c.hardKeyMouse >= 0, keys.GetKeyByIndex(0, action)) << c.index;
        if (c.hardKeyMouse >= 0) {
            EXPECT_EQ(c.hardKeyMouse, action.mouseFunction) << c.index;
        }
        EXPECT_EQ(KeyEnableHKey, keys.enableFlags) << c.index;  // device level, whatever the index

        PenSettings pen;
        ASSERT_TRUE(GetPenSettings("M1", c.index, pen));
        EXPECT_EQ(c.ctr0X, pen.ctr0X) << c.index;
        // The document stores MouseSpeed 0, which is read as 10. The relative mode on the next
        // line is the opposite of the stored AbsoluteMode, and both are device members that do not
        // depend on the index.
        EXPECT_EQ(10, pen.mouseSpeed);
        EXPECT_TRUE(pen.relativeMode);
    }

    // No inheritance: the second application has no curve and no pen keys of its own.
    PenSettings pen;
    ASSERT_TRUE(GetPenSettings("M1", 1, pen));
    EXPECT_EQ(0, pen.ctr0X + pen.ctr0Y + pen.ctr1X + pen.ctr1Y);
    EXPECT_TRUE(pen.penKeys.empty());
    ASSERT_TRUE(GetPenSettings("M1", -1, pen));
    EXPECT_EQ(400, pen.ctr1Y);
    KeyAction penKey;
    // The name "HKey1" finds the entry stored as "key1".
    EXPECT_TRUE(pen.GetPenKey("HKey1", penKey));
    EXPECT_EQ(1, penKey.mouseFunction);

    // Writing with index == count goes to the device section.
    pen.ctr0X = 4242;
    // Index 2 equals the number of applications, the first value past the list, so the write goes
    // to the device section and not to a new profile.
    ASSERT_TRUE(SetPenSettings("M1", 2, pen));
    Json::Value onDisk = Parse(ReadBytes(file_).c_str());
    EXPECT_EQ(4242, onDisk["M1"]["Ctr0X"].asInt());
    EXPECT_EQ(7, onDisk["M1"]["Apps"][0]["Ctr0X"].asInt());
    EXPECT_FALSE(onDisk["M1"]["Apps"][1].isMember("Ctr0X"));

    // And with a valid index to that profile only, device members to the section.
    pen.ctr0X = 5;
    pen.relativeMode = false;
    pen.mouseSpeed = 3;
    // One call writes to two places: the curve goes into the profile at index 1, while speed and
    // mode go into the device section. relativeMode false is stored as AbsoluteMode true.
    ASSERT_TRUE(SetPenSettings("M1", 1, pen));
    onDisk = Parse(ReadBytes(file_).c_str());
    EXPECT_EQ(5, onDisk["M1"]["Apps"][1]["Ctr0X"].asInt());
    EXPECT_EQ(4242, onDisk["M1"]["Ctr0X"].asInt());
    EXPECT_TRUE(onDisk["M1"]["AbsoluteMode"].asBool());
    EXPECT_EQ(3, onDisk["M1"]["MouseSpeed"].asInt());
    EXPECT_FALSE(onDisk["M1"]["Apps"][1].isMember("MouseSpeed"));
}

TEST_F(KeySettingsTest, EntriesWithoutPathDoNotShiftTheNumbering)
{
    // The blank path, the missing path and the bare number are not counted, so the entry at array
    // position 2 is profile 0. Reading Ctr0X 3 below confirms it, since the skipped entries hold 1
    // and 2.
    UseDocument(
        R"({"M": {"Apps": [{"AppPath": "  ", "Ctr0X": 1}, {"Ctr0X": 2}, {"AppPath": "C:\\b.exe", "Ctr0X": 3}, 17]}})");
    EXPECT_EQ(std::vector<std::wstring>{L"C:\\b.exe"}, ListAppPaths("M"));
    EXPECT_EQ(0, FindAppIndex("M", L"  C:\\b.exe\t"));
    EXPECT_EQ(0, FindAppIndex("M", L"c:\\B.EXE"));  // paths match without case, as Windows paths do
    EXPECT_EQ(L"C:\\b.exe", GetAppPathAt("M", 0));
    // An index past the last listed profile gives an empty path.
    EXPECT_EQ(L"", GetAppPathAt("M", 1));
    PenSettings pen;
    ASSERT_TRUE(GetPenSettings("M", 0, pen));
    EXPECT_EQ(3, pen.ctr0X);
}

TEST_F(KeySettingsTest, AddAppCopiesTheDeviceGroups)
{
    UseDocument(kProfiles);
    bool saved = false;
    EXPECT_EQ(2, AddApp("M1", L"C:\\Apps\\new.exe", &saved));
    EXPECT_TRUE(saved);
    Json::Value onDisk = Parse(ReadBytes(file_).c_str());
    // A reference into onDisk, so it must not be used after onDisk is assigned again further down.
    const Json::Value& entry = onDisk["M1"]["Apps"][2];
    // All four groups are present although the device section has no SKeys; a group it lacks is
    // written as null.
    EXPECT_EQ((std::vector<std::string>{"AppPath", "HKeys", "MKeys", "PenKeys", "SKeys"}), entry.getMemberNames());
    EXPECT_EQ("C:\\Apps\\new.exe", entry["AppPath"].asString());
    EXPECT_EQ(onDisk["M1"]["HKeys"], entry["HKeys"]);
    EXPECT_EQ(onDisk["M1"]["MKeys"], entry["MKeys"]);
    EXPECT_TRUE(entry["SKeys"].isNull());

    // The same path again is another profile.
    EXPECT_EQ(3, AddApp("M1", L"C:\\Apps\\new.exe"));
    // With two profiles for one path the search returns the first, 2 and not 3.
    EXPECT_EQ(2, FindAppIndex("M1", L"C:\\Apps\\new.exe"));
    // An unknown model gets a section that holds only "Apps".
    EXPECT_EQ(0, AddApp("FRESH", L"C:\\x.exe"));
    onDisk = Parse(ReadBytes(file_).c_str());
    EXPECT_EQ(std::vector<std::string>{"Apps"}, onDisk["FRESH"].getMemberNames());
    // A path of blanks makes no profile.
    EXPECT_EQ(-1, AddApp("M1", L"  "));
    // Two original profiles plus two added ones; the blank path left nothing behind.
    EXPECT_EQ(4u, ListAppPaths("M1").size());
}

TEST_F(KeySettingsTest, RemoveApp)
{
    UseDocument(kProfiles);
    // Saving once gives the file its normal form. The raw text of kProfiles has spaces and line
    // breaks and would not match the bytes written later.
    ASSERT_TRUE(SaveKeySettings());
    const std::string before = ReadBytes(file_);

    // Not listed: saved unchanged, -1.
    DeleteFileW(file_.c_str());
    bool saved = false;
    EXPECT_EQ(-1, RemoveApp("M1", L"C:\\Apps\\none.exe", &saved));
    EXPECT_TRUE(saved);
    EXPECT_EQ(before, ReadBytes(file_));

    // Model or "Apps" absent: -1 without saving.
    DeleteFileW(file_.c_str());
    EXPECT_EQ(-1, RemoveApp("NOPE", L"C:\\Apps\\paint.exe"));
    // This model has a section but no "Apps", which is handled like an unknown model.
    EXPECT_EQ(-1, RemoveApp("OTHER", L"C:\\Apps\\paint.exe"));
    EXPECT_FALSE(IsFile(file_));

    // The result is the index the removed profile had. The path is trimmed before it is compared,
    // and upper and lower case do not matter, as the second removal shows.
    EXPECT_EQ(1, RemoveApp("M1", L" C:\\Apps\\sketch.exe "));
    EXPECT_EQ(std::vector<std::wstring>{L"C:\\Apps\\paint.exe"}, ListAppPaths("M1"));
    EXPECT_EQ(0, RemoveApp("M1", L"c:\\APPS\\Paint.exe"));
    EXPECT_TRUE(ListAppPaths("M1").empty());
    Json::Value onDisk = Parse(ReadBytes(file_).c_str());
    // Removing the last profile leaves an empty array, not null or a missing member.
    EXPECT_TRUE(onDisk["M1"]["Apps"].isArray());
    EXPECT_EQ(0u, onDisk["M1"]["Apps"].size());
}

TEST_F(KeySettingsTest, SetCurGroupIndexChangesMemoryOnly)
{
    UseDocument(kProfiles);
    const std::string before = ReadBytes(file_);
    EXPECT_TRUE(SetCurGroupIndex(-1, 0, "M1", 2));
    EXPECT_TRUE(SetCurGroupIndex(1, 3, "M1", 1));  // creates "MKeys"."MKey3" in the profile
    EXPECT_FALSE(SetCurGroupIndex(-1, 0, "NOPE", 1));
    // Unlike the other setters, this one does not save, so the file must be unchanged although two
    // group numbers in memory are not.
    EXPECT_EQ(before, ReadBytes(file_));
    EXPECT_EQ(2, UserKeySettings()["M1"]["MKeys"]["MKey0"]["CurGroupIndex"].asInt());
    EXPECT_EQ(1, UserKeySettings()["M1"]["Apps"][1]["MKeys"]["MKey3"]["CurGroupIndex"].asInt());
    // The refused call must not have created a section; indexing a Json value with a new name
    // would do so silently.
    EXPECT_EQ(nullptr, FindDeviceSection("NOPE"));

    std::map<std::string, MKeyConfig> mkeys;
    ASSERT_TRUE(ReadMKeys(mkeys, -1, "M1"));
    EXPECT_EQ(2, mkeys["MKey0"].currentGroup);
}

// ---- key groups and multi-function keys ---------------------------------------------------------------

TEST_F(KeySettingsTest, KeySettingsRoundTrip)
{
    ASSERT_TRUE(LoadKeySettings(FixtureArchive()));
    DeviceKeySettings keys;
    ASSERT_TRUE(GetKeySettings(kModel, -1, keys));
    ASSERT_EQ(1u, keys.multiKeys.size());
    MKeyConfig wheel;
    ASSERT_TRUE(keys.GetMKeyByIndex(0, wheel));
    EXPECT_EQ(2u, wheel.keyType);
    EXPECT_EQ(3u, wheel.groups.size());

    // Change a key, empty the soft keys, and store.
    KeyAction action;
    action.flags = KeyFuncMouse;
    action.mouseFunction = MouseFuncRight;
    // Both kinds of data are set on the key; the flags decide which one the display text uses, and
    // the mouse text read back below shows it.
    action.keys = {0x41};
    keys.SetKeyByName(L"HKey3", action);
    keys.softKeys.clear();
    keys.enableFlags = KeyEnableHKey | KeyEnableTouchMonitor;
    ASSERT_TRUE(SetKeySettings(kModel, -1, keys));

    Json::Value onDisk = Parse(ReadBytes(file_).c_str());
    const Json::Value& section = onDisk[kModel];
    EXPECT_TRUE(section["SKeys"].isNull());  // an empty group is written as null
    EXPECT_TRUE(section["EnableTouchMonitor"].asBool());
    EXPECT_FALSE(section["EnableSKey"].asBool());
    // A flag that is off is still written as a boolean and not left out.
    EXPECT_TRUE(section["EnableMultimedia"].isBool());
    const Json::Value& mkey = section["MKeys"]["MKey0"];
    // The group count is not stored on writing, so a later read has to find the groups by their
    // names.
    EXPECT_FALSE(mkey.isMember("FuncGroupCount"));
    EXPECT_EQ((std::vector<std::string>{"CurGroupIndex", "MKeyType", "Number", "group0", "group1", "group2"}),
              mkey.getMemberNames());
    EXPECT_TRUE(mkey["MKeyType"].isUInt());

    // Read back from the file: every group is found again without the count.
    UserKeySettings() = Json::Value();
    ASSERT_TRUE(LoadKeySettings(FixtureArchive()));
    DeviceKeySettings again;
    ASSERT_TRUE(GetKeySettings(kModel, -1, again));
    EXPECT_TRUE(again.softKeys.empty());
    EXPECT_EQ(KeyEnableHKey | KeyEnableTouchMonitor, again.enableFlags);
    ASSERT_TRUE(again.GetKeyByName("HKey3", action));
    EXPECT_EQ(L"鼠标右键", action.GetDisplayText());
    ASSERT_TRUE(again.GetMKey(L"MKey0", wheel));
    EXPECT_EQ(3u, wheel.groups.size());
    EXPECT_EQ(keys.hardKeys, again.hardKeys);
}

TEST_F(KeySettingsTest, MultiKeyGroupsFollowTheCount)
{
    // MKey0 has a count of 2, so group0 and the null group1 count, while group2 and the odd name
    // group01 do not. MKey1 has no count and is read as if it were 10: group9 is inside, group10
    // is not. MKey3 claims two thousand million groups but yields the one that exists, so a count
    // must not be taken as the number of entries to create.
    UseDocument(R"({"M": {"MKeys": {
        "MKey0": {"MKeyType": 32, "FuncGroupCount": 2, "group0": {}, "group1": null, "group2": {}, "group01": {}},
        "MKey1": {"group9": {"key0": {"EKFunc": 2}}, "group10": {}},
        "MKey3": {"FuncGroupCount": 2000000000, "group5": {}, "group-1": {}},
        "MKey10": {"group0": {}},
        "MKey2": 5}}})");
    std::map<std::string, MKeyConfig> mkeys;
    ASSERT_TRUE(ReadMKeys(mkeys, -1, "M"));
    // MKey10 is not picked up, while MKey2 is, although its value is a plain number; it becomes an
    // entry without groups. The map is ordered by name, so the list can be compared directly.
    EXPECT_EQ((std::vector<std::string>{"MKey0", "MKey1", "MKey2", "MKey3"}), [&] {
        std::vector<std::string> n;
        for (auto& m : mkeys)
            n.push_back(m.first);
        return n;
    }());
    EXPECT_EQ(2u, mkeys["MKey0"].groups.size());  // group0, group1
    EXPECT_EQ(32u, mkeys["MKey0"].keyType);
    ASSERT_EQ(1u, mkeys["MKey1"].groups.size());  // a missing count means 10 groups
    EXPECT_TRUE(mkeys["MKey1"].GetGroup(9) != nullptr);
    // The entry has no "Number", so the 3 is taken from its name.
    EXPECT_EQ(3, mkeys["MKey3"].number);
    EXPECT_EQ(1u, mkeys["MKey3"].groups.size());
    EXPECT_TRUE(mkeys["MKey2"].groups.empty());
}

TEST_F(KeySettingsTest, RecordLookupsByName)
{
    DeviceKeySettings keys;
    KeyAction a;
    a.flags = KeyFuncMedia;
    // The prefix selects the map and is replaced by "key": HKey3 becomes key3 among the hard keys,
    // SKey0 becomes key0 among the soft keys. MKey0 and key1 match neither prefix and are ignored.
    keys.SetKeyByName("HKey3", a);
    keys.SetKeyByName("SKey0", a);
    keys.SetKeyByName("MKey0", a);
    keys.SetKeyByName("key1", a);
    EXPECT_EQ(std::vector<std::string>{"key3"}, [&] {
        std::vector<std::string> n;
        for (auto& k : keys.hardKeys)
            n.push_back(k.first);
        return n;
    }());
    EXPECT_EQ(1u, keys.softKeys.size());
    KeyAction out;
    EXPECT_TRUE(keys.GetKeyByName("HKey3", out));
    EXPECT_TRUE(keys.GetKeyByIndex(3, out));
    EXPECT_TRUE(keys.GetKeyByName(L"SKey0", out));
    EXPECT_FALSE(keys.GetKeyByName("MKey0", out));
    // A bare "key0" is not found although the soft keys hold an entry stored under exactly that
    // name; lookups need the prefix.
    EXPECT_FALSE(keys.GetKeyByName("key0", out));
    EXPECT_FALSE(keys.GetKeyByName("HKey4", out));

    MKeyConfig config;
    config.keyType = 4;
    keys.SetMKey("MKey0", config);  // only an existing entry is overwritten
    // The failed lookup must leave config alone, because the same record with keyType 4 is stored
    // two lines below.
    EXPECT_FALSE(keys.GetMKey("MKey0", config));
    keys.multiKeys["MKey0"] = MKeyConfig();
    keys.SetMKey("MKey0", config);
    EXPECT_TRUE(keys.GetMKeyByIndex(0, config));
    EXPECT_EQ(4u, config.keyType);

    PenSettings pen;
    // Pen keys use the HKey prefix too but are kept in a map of their own.
    pen.SetPenKey(L"HKey2", a);
    EXPECT_TRUE(pen.penKeys.count("key2"));
    EXPECT_TRUE(pen.GetPenKey("HKey2", out));
    EXPECT_FALSE(pen.GetPenKey("HKey1", out));
}

TEST_F(KeySettingsTest, AbsentModelReadsFalseAndWritesNothing)
{
    UseDocument(kProfiles);
    const std::string before = Compact(UserKeySettings());
    DeviceKeySettings keys;
    // The odd starting values here and below show whether a failed read touches the caller's
    // record.
    keys.enableFlags = 5;
    PenSettings pen;
    pen.mouseSpeed = 33;
    ScreenMapping mapping;
    mapping.screenNum = 9;
    KeyMap map;
    map["key0"] = KeyAction();
    std::map<std::string, MKeyConfig> mkeys;
    mkeys["MKey0"] = MKeyConfig();

    EXPECT_FALSE(GetKeySettings("NOPE", -1, keys));
    EXPECT_EQ(5u, keys.enableFlags);
    EXPECT_FALSE(GetPenSettings("NOPE", -1, pen));
    EXPECT_EQ(33, pen.mouseSpeed);
    EXPECT_FALSE(GetScreenMapping("NOPE", mapping));
    EXPECT_EQ(9, mapping.screenNum);
    EXPECT_FALSE(ReadKeyGroups("NOPE", -1, KeyGroupHard, map));
    // The exception to that rule: a key map is emptied even when the read fails.
    EXPECT_TRUE(map.empty());
    EXPECT_FALSE(ReadMKeys(mkeys, -1, "NOPE"));
    EXPECT_TRUE(GetKeySettingsJson("NOPE", -1).isNull());
    EXPECT_EQ(nullptr, GetAppSection("NOPE", -1));
    EXPECT_TRUE(ListAppPaths("NOPE").empty());

    EXPECT_FALSE(SetKeySettings("NOPE", -1, keys));
    EXPECT_FALSE(SetPenSettings("NOPE", -1, pen));
    EXPECT_FALSE(SetScreenMapping("NOPE", mapping));
    EXPECT_FALSE(SetCalibrateParam({1, 2}, "NOPE"));
    EXPECT_FALSE(ClearCalibrateParam("NOPE"));
    EXPECT_FALSE(WriteKeyGroups(KeyGroupPen, -1, "NOPE", map));
    EXPECT_FALSE(WriteMKeys(mkeys, -1, "NOPE"));
    // Refused because of the value, which is no object. An unknown model alone is no obstacle for
    // this function, and it creates the section.
    EXPECT_FALSE(SetDeviceSettingsJson("NOPE", Json::Value(5)));
    // The model exists here; it is the group number 3 that is not accepted.
    EXPECT_FALSE(ReadKeyGroups("M1", -1, 3, map));
    // None of the refused writes may have left a section or member behind in memory.
    EXPECT_EQ(before, Compact(UserKeySettings()));
}

// ---- device members -------------------------------------------------------------------------------------

TEST_F(KeySettingsTest, ScreenMappingAndCalibration)
{
    UseDocument(kProfiles);
    ScreenMapping mapping;
    // Must be overwritten with 0: the model exists, so members it lacks are read as defaults
    // instead of leaving the record alone. Both areas default to the range from 0 to 1.
    mapping.screenNum = 7;
    ASSERT_TRUE(GetScreenMapping("M1", mapping));
    EXPECT_EQ(0, mapping.screenNum);
    EXPECT_EQ(1.0f, mapping.screenArea.right);
    EXPECT_EQ(1.0f, mapping.tabletArea.bottom);
    EXPECT_EQ(0.0f, mapping.tabletArea.left);

    mapping.screenNum = 1;
    mapping.rotateAngle = 90;
    mapping.tabletArea.left = 0.25f;
    mapping.screenArea.bottom = 0.1f;
    ASSERT_TRUE(SetScreenMapping("M1", mapping));
    const std::string text = ReadBytes(file_);
    EXPECT_NE(std::string::npos, text.find("\"Left\":0.25,")) << text;
    // A whole number in an area is still written as a real, with its ".0".
    EXPECT_NE(std::string::npos, text.find("\"Right\":1.0,")) << text;
    EXPECT_NE(std::string::npos, text.find("\"ScreenNum\":1,")) << text;
    EXPECT_NE(std::string::npos, text.find("\"RotateAngle\":90,")) << text;
    ScreenMapping back;
    ASSERT_TRUE(GetScreenMapping("M1", back));
    EXPECT_EQ(0.25f, back.tabletArea.left);
    // 0.1f has no exact binary form, so this checks that the decimal text keeps enough digits to
    // give the same float back.
    EXPECT_EQ(0.1f, back.screenArea.bottom);
    EXPECT_EQ(90, back.rotateAngle);

    ASSERT_TRUE(ClearCalibrateParam("M1"));  // absent -> null
    EXPECT_TRUE(UserKeySettings()["M1"].isMember("CalibrateParam"));
    EXPECT_TRUE(UserKeySettings()["M1"]["CalibrateParam"].isNull());
    ASSERT_TRUE(SetCalibrateParam({3, -4, 5}, "M1"));
    EXPECT_EQ("[3,-4,5]", Compact(Parse(ReadBytes(file_).c_str())["M1"]["CalibrateParam"]));
    // A shorter list replaces the longer one completely; nothing of 3, -4, 5 may remain.
    ASSERT_TRUE(SetCalibrateParam({8}, "M1"));
    EXPECT_EQ("[8]", Compact(UserKeySettings()["M1"]["CalibrateParam"]));
    // Clearing depends on what is there: the missing member became null earlier, whereas an
    // existing array becomes an empty one.
    ASSERT_TRUE(ClearCalibrateParam("M1"));
    EXPECT_EQ("[]", Compact(Parse(ReadBytes(file_).c_str())["M1"]["CalibrateParam"]));
}

TEST_F(KeySettingsTest, SetDeviceSettingsJsonReplacesTheSection)
{
    UseDocument(kProfiles);
    ASSERT_TRUE(SetDeviceSettingsJson("NEW", Parse(R"({"EnableMKey": true})")));
    ASSERT_TRUE(SetDeviceSettingsJson("M1", Parse(R"({"WinInk": true})")));
    Json::Value onDisk = Parse(ReadBytes(file_).c_str());
    // The old members are gone, so the section is replaced and not merged.
    EXPECT_EQ(std::vector<std::string>{"WinInk"}, onDisk["M1"].getMemberNames());
    EXPECT_TRUE(onDisk["NEW"]["EnableMKey"].asBool());
    EXPECT_TRUE(onDisk["OTHER"]["EnableSKey"].asBool());  // other models untouched

    Json::Value keys = GetKeySettingsJson("M1", -1);
    // The result names all four groups although the section now holds nothing but "WinInk".
    EXPECT_EQ((std::vector<std::string>{"HKeys", "MKeys", "PenKeys", "SKeys"}), keys.getMemberNames());
}

// Members of the wrong type anywhere in a section read as defaults and are
// overwritten by writes; nothing throws.
TEST_F(KeySettingsTest, MistypedMembersNeverThrow)
{
    UseDocument(R"({"M": {"Apps": 5, "MKeys": "x", "HKeys": [1], "SKeys": {"key0": 3, "key1": {"EKFunc": "y"}},
        "PenKeys": true, "MouseSpeed": "fast", "AbsoluteMode": "yes", "CalibrateParam": "x",
        "Ctr0X": "1", "ScreenNum": [], "Left": "0.5", "EnableHKey": 1},
      "N": {"Apps": [5, "x", null, {"AppPath": 7}, {"AppPath": "C:\\n.exe", "MKeys": [], "HKeys": 2}]}})");
    EXPECT_NO_THROW({
        for (const char* model : {"M", "N"}) {
            // For "N" just one entry has a usable path, so index 0 means that profile and the
            // others the device section. "M" has no list at all, so each index means the section.
            // Each round also writes back what it read, so later rounds work on mended members.
            for (int index : {-1, 0, 1, 5}) {
                DeviceKeySettings keys;
                EXPECT_TRUE(GetKeySettings(model, index, keys));
                PenSettings pen;
                EXPECT_TRUE(GetPenSettings(model, index, pen));
                EXPECT_EQ(10, pen.mouseSpeed);
                ScreenMapping mapping;
                EXPECT_TRUE(GetScreenMapping(model, mapping));
                EXPECT_TRUE(SetKeySettings(model, index, keys));
                EXPECT_TRUE(SetPenSettings(model, index, pen));
                EXPECT_TRUE(SetScreenMapping(model, mapping));
                EXPECT_TRUE(SetCurGroupIndex(index, 2, model, 1));
                GetKeySettingsJson(model, index);
            }
            EXPECT_TRUE(SetCalibrateParam({1}, model));
            EXPECT_TRUE(ClearCalibrateParam(model));
            // On "M" the member "Apps" starts as a number, so a list has to take its place before
            // the profile can be added.
            EXPECT_GE(AddApp(model, L"C:\\added.exe"), 0);
            RemoveApp(model, L"C:\\added.exe");
            ListAppPaths(model);
        }
    });
    DeviceKeySettings keys;
    ASSERT_TRUE(GetKeySettings("M", -1, keys));
    // These checks run after the loop has rewritten the section, so both soft keys survived
    // reading and writing, with empty settings in place of the unusable ones.
    EXPECT_EQ(2u, keys.softKeys.size());  // key0 is not an object: a key without settings
    EXPECT_EQ(0u, keys.softKeys["key0"].flags);
    EXPECT_EQ(0u, keys.softKeys["key1"].flags);
    // The stored number 1 counts as true for an enable member.
    EXPECT_EQ(KeyEnableHKey, keys.enableFlags);
    EXPECT_EQ(std::vector<std::wstring>{L"C:\\n.exe"}, ListAppPaths("N"));
}
