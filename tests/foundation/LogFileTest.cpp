// The log writer: stamps, the switch file, opening, purging, line format and concurrent writers.
#include "common/LogFile.h"
#include "common/Util.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <thread>
#include <vector>

namespace {

SYSTEMTIME Utc(int y, int mo, int d, int h, int mi, int s)
{
    SYSTEMTIME t = {};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(mo);
    t.wDay = static_cast<WORD>(d);
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(mi);
    t.wSecond = static_cast<WORD>(s);
    return t;
}

std::vector<std::string> SplitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
        lines.push_back(text.substr(start, pos - start));
    EXPECT_EQ(text.size(), start) << "text after the last CR LF";
    return lines;
}

ULONGLONG Ticks(const SYSTEMTIME& t)
{
    FILETIME ft;
    SystemTimeToFileTime(&t, &ft);
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

const char kStampPattern[] = "(\\d{4})-(\\d{2})-(\\d{2})-(\\d{2})-(\\d{2})-(\\d{2})";

// A copy of peer_log_probe in a folder of its own, so that its "LogConfig.txt" and its
// default "Log" folder are this test's alone.
struct ProbeFolder {
    TempDir dir{L"logprobe"};
    std::wstring exe;
    ProbeFolder()
    {
        exe = dir.File(L"probe.exe");
        if (!CopyFileW(PeerExePath(L"peer_log_probe").c_str(), exe.c_str(), FALSE))
            exe.clear();
    }
    DWORD Run(const std::wstring& args)
    {
        PeerProcess p;
        if (!p.Start(exe, args))
            return 0xFFFF;
        DWORD code = 0xFFFF;
        if (!p.WaitExit(20000, &code))
            return 0xFFFE;
        return code;
    }
};

}  // namespace

TEST(LogStamp, EightHoursAheadOfUtcWithTheDateCarried)
{
    struct Case {
        SYSTEMTIME utc;
        const wchar_t* stamp;
    };
    const Case cases[] = {
        {Utc(2020, 9, 18, 17, 4, 9), L"2020-09-19-01-04-09"},  {Utc(2020, 9, 18, 20, 30, 0), L"2020-09-19-04-30-00"},
        {Utc(2020, 9, 18, 0, 10, 0), L"2020-09-18-08-10-00"},  {Utc(2020, 9, 18, 15, 59, 59), L"2020-09-18-23-59-59"},
        {Utc(2020, 12, 31, 17, 4, 9), L"2021-01-01-01-04-09"}, {Utc(2020, 2, 28, 16, 0, 0), L"2020-02-29-00-00-00"},
        {Utc(2021, 2, 28, 16, 0, 0), L"2021-03-01-00-00-00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.stamp, CLogFile::FileStamp(c.utc));
        EXPECT_EQ(std::wstring(c.stamp) + L":", CLogFile::LineStamp(c.utc));
    }
}

TEST(LogFile, LinesAreStampedAnsiWithCrLf)
{
    TempDir dir(L"log");
    std::wstring path = dir.Path() + L"\\Log\\Driver\\run.txt";  // the parent folders are created
    SYSTEMTIME before;
    GetSystemTime(&before);
    before.wMilliseconds = 0;
    {
        CLogFile log;
        EXPECT_FALSE(log.WriteLine(L"closed"));
        EXPECT_FALSE(log.WriteLineA("closed"));
        ASSERT_TRUE(log.Open(path, false, true));
        EXPECT_TRUE(log.IsOpen());
        EXPECT_TRUE(log.WriteLine(L"wide line"));
        EXPECT_TRUE(log.WriteLineA("narrow \xE4\xB8\xAD"));  // bytes go out as they are
        log.WriteText(L"via WriteText");
        EXPECT_TRUE(log.WriteLine(L""));
        EXPECT_TRUE(log.WriteLine(L"x\u4e2d\u0416y"));
        // A second Open while open keeps the same file.
        EXPECT_TRUE(log.Open(dir.File(L"other.txt"), false, true));
        EXPECT_TRUE(log.WriteLine(L"still here"));
    }
    SYSTEMTIME after;
    GetSystemTime(&after);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.File(L"other.txt").c_str()));

    std::string text = ReadWholeFile(path);
    ASSERT_FALSE(text.empty());
    EXPECT_NE("\xEF\xBB\xBF", text.substr(0, 3));
    auto lines = SplitCrLf(text);
    ASSERT_EQ(6u, lines.size());

    const std::regex line(std::string("^") + kStampPattern + ":(.*)$");
    std::vector<std::string> texts;
    for (const std::string& l : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        SYSTEMTIME stamp =
            Utc(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6]));
        ULONGLONG utc = Ticks(stamp) - 8ULL * 3600ULL * 10000000ULL;
        EXPECT_GE(utc, Ticks(before)) << l;
        EXPECT_LE(utc, Ticks(after)) << l;
        texts.push_back(m[7]);
    }
    EXPECT_EQ("wide line", texts[0]);
    EXPECT_EQ("narrow \xE4\xB8\xAD", texts[1]);
    EXPECT_EQ("via WriteText", texts[2]);
    EXPECT_EQ("", texts[3]);
    // Characters the ANSI code page lacks become its replacement characters.
    EXPECT_EQ(WideToAnsi(L"x\u4e2d\u0416y"), texts[4]);
    if (GetACP() == 1252) {
        EXPECT_EQ("x??y", texts[4]);
    }
    EXPECT_EQ("still here", texts[5]);
}

TEST(LogFile, OpenTruncatesAndFailsWhenTheFolderCannotBeMade)
{
    TempDir dir(L"logopen");
    std::wstring path = dir.File(L"run.txt");
    ASSERT_TRUE(WriteWholeFile(path, std::string(500, 'o')));
    {
        CLogFile log;
        ASSERT_TRUE(log.Open(path, false, true));
        log.WriteLineA("one");
    }
    EXPECT_EQ(std::string::npos, ReadWholeFile(path).find("oooo"));

    ASSERT_TRUE(WriteWholeFile(dir.File(L"blocker"), "x"));
    CLogFile blocked;
    EXPECT_FALSE(blocked.Open(dir.File(L"blocker") + L"\\sub\\run.txt", false, true));
    EXPECT_FALSE(blocked.IsOpen());
    EXPECT_FALSE(blocked.WriteLine(L"lost"));
}

TEST(LogFile, PurgeKeepsTwentyOlderTextFilesBeforeTheNewOne)
{
    TempDir dir(L"logpurge");
    std::vector<std::wstring> stamped;
    for (int i = 0; i < 25; ++i) {
        wchar_t name[64];
        swprintf(name, 64, L"2020-09-%02d-10-00-00.txt", i + 1);
        stamped.push_back(name);
    }
    // Created out of order, so that creation order and name order differ.
    std::vector<std::wstring> shuffled = stamped;
    std::rotate(shuffled.begin(), shuffled.begin() + 11, shuffled.end());
    std::reverse(shuffled.begin(), shuffled.begin() + 7);
    for (const auto& n : shuffled)
        ASSERT_TRUE(WriteWholeFile(dir.File(n), "old"));
    for (const wchar_t* other : {L"0-keep.log", L"1-keep.txt.bak", L"2-keep.dat"})
        ASSERT_TRUE(WriteWholeFile(dir.File(other), "other"));

    // The new file's name sorts first: purging happens before it exists, so it stays.
    {
        CLogFile log;
        ASSERT_TRUE(log.Open(dir.File(L"0-new.txt"), false, true));
        log.WriteLine(L"new");
    }
    std::vector<std::wstring> expected(stamped.begin() + 5, stamped.end());
    expected.insert(expected.begin(), {L"0-keep.log", L"0-new.txt", L"1-keep.txt.bak", L"2-keep.dat"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, ListFolder(dir.Path()));

    // Purging on its own: 21 files lose the first name (here the new one), 20 stay as they are.
    CLogFile::PurgeOldLogs(dir.Path());
    expected.erase(std::find(expected.begin(), expected.end(), L"0-new.txt"));
    EXPECT_EQ(expected, ListFolder(dir.Path()));
    CLogFile::PurgeOldLogs(dir.Path());
    EXPECT_EQ(expected, ListFolder(dir.Path()));
    CLogFile::PurgeOldLogs(dir.File(L"missing"));
}

TEST(LogFile, ConcurrentWritersKeepWholeLines)
{
    TempDir dir(L"logthreads");
    std::wstring path = dir.File(L"threads.txt");
    const int threads = 6, perThread = 40;
    {
        CLogFile log;
        ASSERT_TRUE(log.Open(path, false, true));
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&log, t] {
                for (int i = 0; i < perThread; ++i) {
                    std::string body =
                        "t" + std::to_string(t) + "-" + std::to_string(i) + "-" + std::string(60 + t * 7, 'a' + t);
                    if (i % 2)
                        log.WriteLineA(body);
                    else
                        log.WriteLine(Utf8ToWide(body));
                }
            });
        }
        for (auto& w : workers)
            w.join();
    }
    auto lines = SplitCrLf(ReadWholeFile(path));
    ASSERT_EQ(static_cast<size_t>(threads * perThread), lines.size());
    const std::regex line(std::string("^") + kStampPattern + ":t(\\d)-(\\d+)-([a-z]+)$");
    std::set<std::string> seen;
    for (const auto& l : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        int t = std::stoi(m[7]);
        EXPECT_EQ(std::string(60 + t * 7, 'a' + t), m[9].str()) << l;
        seen.insert(m[7].str() + "-" + m[8].str());
    }
    EXPECT_EQ(static_cast<size_t>(threads * perThread), seen.size());
}

TEST(LogFile, SwitchFileDecidesWithoutForce)
{
    ProbeFolder probe;
    ASSERT_FALSE(probe.exe.empty());
    const std::wstring logDir = probe.dir.Path() + L"\\Log\\Server";
    const std::wstring logPath = logDir + L"\\run.txt";
    const std::wstring switchFile = probe.dir.File(L"LogConfig.txt");
    const std::wstring args = L"--path " + Quote(logPath) + L" --line hello";

    // No switch file, no force: nothing opens and nothing is created.
    EXPECT_EQ(0u, probe.Run(args));
    EXPECT_FALSE(IsDirectory(probe.dir.Path() + L"\\Log"));

    // Forced: the log opens without the switch.
    EXPECT_EQ(5u, probe.Run(args + L" --force"));
    EXPECT_NE(std::string::npos, ReadWholeFile(logPath).find(":hello\r\n"));

    // The switch file beside the program turns it on; its contents are never read.
    ASSERT_TRUE(WriteWholeFile(switchFile, ""));
    EXPECT_EQ(7u, probe.Run(args));

    // A switch file without the archive attribute does not count.
    ASSERT_TRUE(SetFileAttributesW(switchFile.c_str(), FILE_ATTRIBUTE_NORMAL));
    if (GetFileAttributesW(switchFile.c_str()) & FILE_ATTRIBUTE_ARCHIVE)
        GTEST_SKIP() << "this file system keeps the archive attribute";
    EXPECT_EQ(0u, probe.Run(args));
}

TEST(LogFile, DefaultPathIsLogBesideTheProgram)
{
    ProbeFolder probe;
    ASSERT_FALSE(probe.exe.empty());
    ASSERT_TRUE(WriteWholeFile(probe.dir.File(L"LogConfig.txt"), "on"));
    EXPECT_EQ(7u, probe.Run(L"--linea abc"));

    auto names = ListFolder(probe.dir.Path() + L"\\Log");
    ASSERT_EQ(1u, names.size());
    EXPECT_TRUE(std::regex_match(WideToUtf8(names[0]), std::regex(std::string("^probe") + kStampPattern + "\\.txt$")))
        << WideToUtf8(names[0]);
    std::string text = ReadWholeFile(probe.dir.Path() + L"\\Log\\" + names[0]);
    ASSERT_GE(text.size(), 5u);
    EXPECT_EQ(":abc\r\n", text.substr(text.size() - 6));
}
