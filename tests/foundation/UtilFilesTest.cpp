// Paths, files, whole-file buffers, JSON text and files, conversions, versions, folders.
#include "common/Util.h"
#include "support/ArchiveFlag.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cwctype>
#include <thread>

namespace {

std::string Bytes(const ByteBuffer& b)
{
    return b.data ? std::string(reinterpret_cast<const char*>(b.data), static_cast<size_t>(b.size)) : std::string();
}

// ANSI bytes of a wide text by the system itself; empty when the code page cannot hold it.
std::string AnsiBytesOrEmpty(const std::wstring& text)
{
    BOOL usedDefault = FALSE;
    char buf[256] = {};
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()), buf,
                                sizeof(buf), nullptr, &usedDefault);
    if (n <= 0 || usedDefault)
        return std::string();
    return std::string(buf, static_cast<size_t>(n));
}

}  // namespace

// ---- paths ---------------------------------------------------------------------------

TEST(UtilPaths, NameTitleExtensionAndParent)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* title;
        const wchar_t* ext;
        const wchar_t* parent;
    };
    const Case cases[] = {
        {L"abc", L"", L"", L"", L""},
        {L"C:/a/b.txt", L"b.txt", L"b", L"txt", L""},  // '/' counts for the name, not for the parent
        {L"C:\\a.b\\c", L"c", L"c", L"", L"C:\\a.b"},  // the dot lies before the last backslash
        {L"C:\\x\\archive.tar.gz", L"archive.tar.gz", L"archive.tar", L"gz", L"C:\\x"},
        {L"C:\\x\\", L"", L"", L"", L"C:\\x"},
        {L"noslash.ext", L"", L"", L"ext", L""},
        {L"C:\\dir/sub.d/file", L"file", L"file", L"", L"C:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "path " << WideToUtf8(c.path));
        EXPECT_EQ(c.name, GetFileNameOfPath(c.path));
        EXPECT_EQ(c.title, GetFileTitleOfPath(c.path));
        EXPECT_EQ(c.ext, GetFileExtension(c.path));
        EXPECT_EQ(c.parent, GetParentDir(c.path));
    }
}

TEST(UtilPaths, CreateDirectoryChainMakesEveryMissingLevel)
{
    TempDir dir(L"chain");
    ASSERT_FALSE(dir.Path().empty());
    std::wstring deep = dir.Path() + L"\\a\\b\\c\\d";
    ASSERT_FALSE(IsDirectory(dir.Path() + L"\\a"));
    EXPECT_TRUE(CreateDirectoryChain(deep));
    EXPECT_TRUE(IsDirectory(dir.Path() + L"\\a"));
    EXPECT_TRUE(IsDirectory(dir.Path() + L"\\a\\b\\c"));
    EXPECT_TRUE(IsDirectory(deep));

    // An existing folder (with or without the trailing backslash) is simply true.
    EXPECT_TRUE(CreateDirectoryChain(deep));
    EXPECT_TRUE(CreateDirectoryChain(deep + L"\\"));

    // A file in the way: the last creation fails.
    ASSERT_TRUE(WriteWholeFile(dir.File(L"file"), "x"));
    EXPECT_FALSE(CreateDirectoryChain(dir.File(L"file")));
    EXPECT_FALSE(CreateDirectoryChain(dir.File(L"file") + L"\\sub"));
}

TEST(UtilPaths, IsFileTakesAnyFileWhateverItsAttributesAndIsDirectoryAFolder)
{
    TempDir dir(L"isfile");
    std::wstring f = dir.File(L"a.txt");
    ASSERT_TRUE(WriteWholeFile(f, "x"));
    EXPECT_TRUE(IsFile(f));
    EXPECT_FALSE(IsDirectory(f));
    EXPECT_TRUE(IsDirectory(dir.Path()));
    EXPECT_FALSE(IsDirectory(L""));
    EXPECT_FALSE(IsFile(L""));
    EXPECT_FALSE(IsFile(dir.File(L"missing.txt")));
    EXPECT_FALSE(IsDirectory(dir.File(L"missing")));
    EXPECT_FALSE(IsFile(dir.Path()));

    // Backup programs clear the archive attribute of what they saved; read-only and hidden
    // files are files too.
    ArchiveFlagCleared backup;
    ASSERT_TRUE(backup.Clear(f));
    ASSERT_TRUE(ArchiveFlagCleared::LooksCleared(f));
    EXPECT_TRUE(IsFile(f));
    ASSERT_TRUE(SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(IsFile(f));
    SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(UtilPaths, MoveFileReplaceReplacesAndKeepsTheOldTargetOnFailure)
{
    TempDir dir(L"move");
    std::wstring src = dir.File(L"new.dat"), dst = dir.File(L"cur.dat");
    ASSERT_TRUE(WriteWholeFile(dst, "old"));

    // The source is missing: the move fails and the target is untouched (it used to be
    // deleted before the move was tried).
    EXPECT_FALSE(MoveFileReplace(src, dst));
    EXPECT_EQ("old", ReadWholeFile(dst));

    // A target that stays held open without delete sharing cannot be replaced: it survives.
    ASSERT_TRUE(WriteWholeFile(src, "new"));
    HANDLE held = CreateFileW(dst.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_FALSE(MoveFileReplace(src, dst));
    CloseHandle(held);
    EXPECT_EQ("old", ReadWholeFile(dst));
    EXPECT_EQ("new", ReadWholeFile(src));

    EXPECT_TRUE(MoveFileReplace(src, dst));
    EXPECT_EQ("new", ReadWholeFile(dst));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(src.c_str()));

    // No target yet: a plain move.
    std::wstring other = dir.File(L"other.dat");
    EXPECT_TRUE(MoveFileReplace(dst, other));
    EXPECT_EQ("new", ReadWholeFile(other));
}

TEST(UtilPaths, AWriteWaitsForAReaderOfTheTargetToLetGo)
{
    // Another program reads the file at the moment it is saved (the driver reloading the
    // settings): the save goes through once the reader lets go, not lost.
    TempDir dir(L"held");
    const std::wstring target = dir.File(L"settings.dat");
    ASSERT_TRUE(WriteWholeFile(target, "old"));
    HANDLE reader = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, reader);

    const std::string text = "new settings";
    std::atomic<bool> done{false};
    bool written = false;
    std::thread writer([&] {
        written = WriteFileReplacing(target, text.data(), text.size());
        done = true;
    });
    // The reader lets go once the new text waits beside the target (its move comes next).
    const auto newTextWaits = [&] {
        for (const std::wstring& name : ListFolder(dir.Path()))
            if (name != L"settings.dat" && ReadWholeFile(dir.File(name)) == text)
                return true;
        return false;
    };
    PumpUntil([&] { return done || newTextWaits(); }, 20000);
    CloseHandle(reader);
    writer.join();

    EXPECT_TRUE(written);
    EXPECT_EQ(text, ReadWholeFile(target));
    EXPECT_EQ(std::vector<std::wstring>{L"settings.dat"}, ListFolder(dir.Path()));
}

// ---- whole-file buffer ----------------------------------------------------------------

TEST(UtilByteBuffer, AllocGivesTwoZeroBytesAfterTheData)
{
    ByteBuffer b;
    ASSERT_TRUE(b.Alloc(4));
    EXPECT_EQ(4, b.size);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(0, b.data[i]) << i;
    b.data[0] = 'x';
    ASSERT_TRUE(b.Alloc(0));
    EXPECT_EQ(nullptr, b.data);
    EXPECT_EQ(0, b.size);

    ByteBuffer moved(std::move(b));
    EXPECT_EQ(nullptr, moved.data);
    ASSERT_TRUE(moved.Alloc(2));
    ByteBuffer target;
    target = std::move(moved);
    EXPECT_EQ(2, target.size);
    EXPECT_EQ(nullptr, moved.data);
    target.Free();
    EXPECT_EQ(nullptr, target.data);
    EXPECT_EQ(0, target.size);
}

TEST(UtilByteBuffer, LoadAndSaveWholeFiles)
{
    TempDir dir(L"buf");
    std::wstring f = dir.File(L"three.bin");
    ASSERT_TRUE(WriteWholeFile(f, "abc"));

    ByteBuffer b;
    ASSERT_TRUE(b.LoadFile(f));
    EXPECT_EQ(3, b.size);
    EXPECT_EQ("abc", Bytes(b));
    EXPECT_EQ(0, b.data[3]);
    EXPECT_EQ(0, b.data[4]);
    // An odd size still ends in a whole wide NUL, so a wide reading stays inside the array.
    EXPECT_EQ(0, b.data[5]);
    EXPECT_EQ(2u, wcslen(reinterpret_cast<const wchar_t*>(b.data)));

    // An empty file is true with an empty buffer; a missing one false and empty.
    std::wstring empty = dir.File(L"empty.bin");
    ASSERT_TRUE(WriteWholeFile(empty, ""));
    EXPECT_TRUE(b.LoadFile(empty));
    EXPECT_EQ(0, b.size);
    EXPECT_EQ(nullptr, b.data);
    ASSERT_TRUE(b.LoadFile(f));
    EXPECT_FALSE(b.LoadFile(dir.File(L"missing.bin")));
    EXPECT_EQ(0, b.size);
    EXPECT_EQ(nullptr, b.data);

    // Round trip with binary bytes, and saving over an existing file truncates it.
    std::string binary("\0\x01\xff\r\n z", 7);
    ASSERT_TRUE(b.Alloc(static_cast<int32_t>(binary.size())));
    memcpy(b.data, binary.data(), binary.size());
    std::wstring out = dir.File(L"out.bin");
    ASSERT_TRUE(WriteWholeFile(out, std::string(100, 'q')));
    EXPECT_TRUE(b.SaveFile(out));
    EXPECT_EQ(binary, ReadWholeFile(out));

    // An empty buffer leaves an empty file.
    b.Free();
    EXPECT_TRUE(b.SaveFile(out));
    EXPECT_EQ(0u, ReadWholeFile(out).size());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(out.c_str()));

    EXPECT_FALSE(b.SaveFile(dir.File(L"no\\such\\folder.bin")));
}

TEST(UtilByteBuffer, ShortReadEmptiesTheBuffer)
{
    TempDir dir(L"short");
    std::wstring f = dir.File(L"locked.bin");
    ASSERT_TRUE(WriteWholeFile(f, std::string(64, 'z')));
    // A byte-range lock held by another handle makes the read stop early.
    HANDLE locker = CreateFileW(f.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, locker);
    ASSERT_TRUE(LockFile(locker, 32, 0, 32, 0));

    ByteBuffer b;
    ASSERT_TRUE(b.Alloc(8));
    b.data[0] = 'x';
    EXPECT_FALSE(b.LoadFile(f));
    EXPECT_EQ(0, b.size);
    EXPECT_EQ(nullptr, b.data);

    UnlockFile(locker, 32, 0, 32, 0);
    CloseHandle(locker);
    EXPECT_TRUE(b.LoadFile(f));
    EXPECT_EQ(64, b.size);
}

// ---- JSON ------------------------------------------------------------------------------

TEST(UtilJson, ParseJsonTextByEncodingAndByteOrderMark)
{
    Json::Value v;
    const std::string eAcuteUtf8 = "\xC3\xA9";

    // UTF-8 byte-order mark: parsed as UTF-8 whatever the encoding says.
    const char bom[] = "\xEF\xBB\xBF{\"a\":\"\xC3\xA9\"}";
    for (int encoding : {0, 1, 2, 7}) {
        SCOPED_TRACE(encoding);
        v = Json::Value();
        ASSERT_TRUE(ParseJsonText(bom, v, encoding));
        EXPECT_EQ(eAcuteUtf8, v["a"].asString());
    }

    // UTF-8 without mark.
    v = Json::Value();
    ASSERT_TRUE(ParseJsonText("{\"a\":\"\xC3\xA9\",\"n\":3}", v, 1));
    EXPECT_EQ(eAcuteUtf8, v["a"].asString());
    EXPECT_EQ(3, v["n"].asInt());

    // UTF-16, any encoding other than 0 and 1.
    const wchar_t wide[] = L"{\"a\":\"\u00e9\u4e2d\"}";
    for (int encoding : {2, -1}) {
        v = Json::Value();
        ASSERT_TRUE(ParseJsonText(wide, v, encoding));
        EXPECT_EQ(eAcuteUtf8 + "\xE4\xB8\xAD", v["a"].asString());
    }
    // The same UTF-16 bytes read as UTF-8 stop after the first byte.
    EXPECT_FALSE(ParseJsonText(wide, v, 1));

    // ANSI code page.
    std::string ansi = AnsiBytesOrEmpty(L"{\"a\":\"\u00e9\"}");
    if (ansi.empty())
        ansi = AnsiBytesOrEmpty(L"{\"a\":\"\u4e2d\"}");
    ASSERT_FALSE(ansi.empty());
    v = Json::Value();
    ASSERT_TRUE(ParseJsonText(ansi.c_str(), v, 0));
    EXPECT_EQ(Utf8ToWide(v["a"].asString()), AnsiToWide(ansi.substr(6, ansi.size() - 8)));

    // Text after the first NUL is not read.
    const char cut[] = "{\"a\":1}\0garbage";
    EXPECT_TRUE(ParseJsonText(cut, v, 1));

    EXPECT_FALSE(ParseJsonText(nullptr, v, 1));
    EXPECT_FALSE(ParseJsonText("", v, 1));
    EXPECT_FALSE(ParseJsonText("{\"a\":", v, 1));
    EXPECT_FALSE(ParseJsonText("\xEF\xBB\xBF", v, 1));
}

TEST(UtilJson, LoadJsonFile)
{
    TempDir dir(L"json");
    Json::Value v;

    std::wstring empty = dir.File(L"empty.json");
    ASSERT_TRUE(WriteWholeFile(empty, ""));
    EXPECT_FALSE(LoadJsonFile(empty, v, 1));
    EXPECT_FALSE(LoadJsonFile(dir.File(L"missing.json"), v, 1));

    // The suite's own files: compact UTF-8 followed by one NUL byte.
    std::wstring written = dir.File(L"EKeySetting.dt");
    ASSERT_TRUE(WriteWholeFile(written, std::string("{\"k\":[1,2]}\0", 12)));
    ASSERT_TRUE(LoadJsonFile(written, v, 1));
    EXPECT_EQ(2, v["k"][1].asInt());

    // A mark wins over the requested encoding.
    std::wstring bom = dir.File(L"bom.json");
    ASSERT_TRUE(WriteWholeFile(bom, "\xEF\xBB\xBF{\"name\":\"\xE4\xB8\xAD\"}"));
    v = Json::Value();
    ASSERT_TRUE(LoadJsonFile(bom, v, 2));
    EXPECT_EQ(std::wstring(L"\u4e2d"), Utf8ToWide(v["name"].asString()));

    // UTF-16 files, of an even and of an odd size (a stray last byte, read as a blank).
    std::wstring w16 = dir.File(L"w16.json");
    std::wstring text = L"{\"w\":\"\u00e9\"}";
    std::string raw(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    for (const std::string& content : {raw, raw + " "}) {
        ASSERT_TRUE(WriteWholeFile(w16, content));
        v = Json::Value();
        ASSERT_TRUE(LoadJsonFile(w16, v, 2)) << content.size();
        EXPECT_EQ("\xC3\xA9", v["w"].asString());
    }
}

// ---- conversions ----------------------------------------------------------------------

TEST(UtilText, Conversions)
{
    EXPECT_EQ(std::wstring(L"a\0b\u00e9", 4), Utf8ToWide(std::string("a\0b\xC3\xA9", 5)));  // embedded NULs kept
    EXPECT_EQ(L"", Utf8ToWide(""));
    EXPECT_EQ("\xE4\xB8\xAD"
              "a",
              WideToUtf8(L"\u4e2da"));
    EXPECT_EQ("ab", WideToUtf8(std::wstring(L"ab\0cd", 5)));  // stops at the first NUL
    EXPECT_EQ("", WideToUtf8(L""));
    EXPECT_EQ("ab", WideToAnsi(std::wstring(L"ab\0cd", 5)));
    EXPECT_EQ(L"ab", AnsiToWide(std::string("ab\0cd", 5)));
    std::string ansi = AnsiBytesOrEmpty(L"\u00e9");
    if (!ansi.empty()) {
        EXPECT_EQ(ansi, WideToAnsi(L"\u00e9"));
        EXPECT_EQ(L"\u00e9", AnsiToWide(ansi));
    }
    EXPECT_EQ(L"-9223372036854775808", Int64ToString(INT64_MIN));
    EXPECT_EQ(L"9223372036854775807", Int64ToString(INT64_MAX));
    EXPECT_EQ(L"0", Int64ToString(0));
}

TEST(UtilText, ParseLeadingNumber)
{
    struct Case {
        const wchar_t* text;
        double value;
    };
    const Case cases[] = {
        {L"12", 12.0},     {L".5", 0.5}, {L"1.05", 1.05}, {L"2.5", 2.5}, {L"2,5", 2.5},   {L"0.125", 0.125},
        {L"3x 25 ", 3.25}, {L"7.", 7.0}, {L"abc", 0.0},   {L"", 0.0},    {L"-1.5", -1.5}, {L"10.0", 10.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.value, ParseLeadingNumber(c.text)) << WideToUtf8(c.text);
}

// ---- versions and folders ---------------------------------------------------------------

TEST(UtilVersion, GetFileVersionString)
{
    // This program's own version resource: "1, 2, 0, 3" and "4.5.6.7".
    EXPECT_EQ(L"1.02.00.03", GetFileVersionString(GetModulePath(), true));
    EXPECT_EQ(L"4.5.6.7", GetFileVersionString(GetModulePath(), false));

    TempDir dir(L"ver");
    ASSERT_TRUE(WriteWholeFile(dir.File(L"plain.txt"), "no resource"));
    EXPECT_EQ(L"", GetFileVersionString(dir.File(L"plain.txt"), true));
    EXPECT_EQ(L"", GetFileVersionString(dir.File(L"missing.exe"), false));
}

TEST(UtilFolders, ProgramAndSpecialFolders)
{
    std::wstring path = GetModulePath();
    std::wstring folder = GetModuleDir();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(L'\\', folder.back());
    EXPECT_EQ(folder, GetParentDir(path));
    EXPECT_EQ(0, _wcsicmp(L"test_foundation.exe", GetFileNameOfPath(path).c_str()));
    EXPECT_TRUE(IsDirectory(folder));

    std::wstring temp;
    EXPECT_TRUE(GetTempDir(temp));
    ASSERT_FALSE(temp.empty());
    EXPECT_NE(L'\\', temp.back());
    EXPECT_TRUE(IsDirectory(temp));

    std::wstring appData;
    EXPECT_TRUE(GetAppDataDir(appData));
    EXPECT_FALSE(appData.empty());

    std::wstring drive = GetSystemDriveLetter();
    ASSERT_EQ(1u, drive.size());
    EXPECT_TRUE(iswalpha(drive[0]));

    EXPECT_FALSE(GetDocumentsDir().empty());
}
