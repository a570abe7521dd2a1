// The application chooser's list of running programs, from real processes: copies of a
// test peer started from folders of the test's own, and program icons that are owned.
#include "settings/core/AppIcon.h"
#include "settings/core/RunningPrograms.h"

#include "common/Util.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

std::wstring Lower(std::wstring text)
{
    CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

size_t CountPath(const std::vector<std::wstring>& paths, const std::wstring& path)
{
    return static_cast<size_t>(
        std::count_if(paths.begin(), paths.end(), [&](const std::wstring& p) { return Lower(p) == Lower(path); }));
}

}  // namespace

TEST(RunningPrograms, WhichProcessesAreOffered)
{
    const std::wstring own = L"C:\\Program Files\\Norvex";
    const struct {
        const wchar_t* exe;
        const wchar_t* path;
        bool offered;
    } cases[] = {
        {L"paint.exe", L"C:\\Apps\\paint.exe", true},
        {L"NOTEPAD.EXE", L"C:\\Windows\\NOTEPAD.EXE", false},
        {L"svchost.exe", L"C:\\Windows\\svchost.exe", false},
        {L"my svchost.exe helper.exe", L"C:\\Apps\\x.exe", false},
        {L"", L"C:\\Apps\\x.exe", false},
        {L"paint.exe", L"", false},
        {L"PenCore.exe", L"C:\\Program Files\\Norvex\\PenCore.exe", false},
        {L"tool.exe", L"c:\\program files\\NORVEX\\bin\\tool.exe", false},
        {L"tool.exe", L"C:\\Program Files\\NorvexTools\\tool.exe", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.offered, IsOfferedProgram(c.exe, c.path, own)) << WideToUtf8(c.path);
}

// Two copies of one program give one row; the programs of the settings program's own
// folder are not offered; a program without an icon is not in the chooser's rows.
TEST(RunningPrograms, RealProcessesListedOnceAndOwnFolderLeftOut)
{
    TempDir own(L"own");
    TempDir other(L"apps");
    const std::wstring inside = own.File(L"inside_helper.exe");
    const std::wstring outside = other.File(L"outside_tool.exe");
    ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_sleeper").c_str(), inside.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_sleeper").c_str(), outside.c_str(), FALSE));
    {
        PeerProcess a, b, c;
        ASSERT_TRUE(a.Start(inside, L"--timeout 30000", UniqueName(L"rp_ready")));
        ASSERT_TRUE(b.Start(outside, L"--timeout 30000", UniqueName(L"rp_ready")));
        ASSERT_TRUE(c.Start(outside, L"--timeout 30000", UniqueName(L"rp_ready")));

        const std::vector<std::wstring> paths = ListRunningProgramPaths(own.Path());
        EXPECT_EQ(1u, CountPath(paths, outside));
        EXPECT_EQ(0u, CountPath(paths, inside));
        EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
        EXPECT_EQ(1u, CountPath(ListRunningProgramPaths(other.Path() + L"x"), outside)) << "a neighbour folder";

        for (const RunningProgram& program : ListRunningPrograms(own.Path())) {
            EXPECT_TRUE(program.icon) << WideToUtf8(program.path);
            EXPECT_NE(Lower(outside), Lower(program.path)) << "the peer has no icon";
        }
        a.Kill();
        b.Kill();
        c.Kill();
    }
}

// The icon lives exactly as long as its holder; a file without icons gives none (and no
// pseudo handle to destroy).
TEST(RunningPrograms, IconsAreOwnedAndDestroyed)
{
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring notepad = std::wstring(system) + L"\\notepad.exe";
    HICON handle = nullptr;
    {
        AppIcon icon = ExtractAppIcon(notepad);
        if (!icon)
            GTEST_SKIP() << "this system's notepad.exe carries no icon";
        handle = icon.Get();
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(handle, &info));
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        AppIcon moved(std::move(icon));
        EXPECT_FALSE(icon);
        EXPECT_EQ(handle, moved.Get());
    }
    ICONINFO gone = {};
    EXPECT_FALSE(GetIconInfo(handle, &gone)) << "destroyed with its holder";

    TempDir dir(L"icons");
    const std::wstring text = dir.File(L"readme.txt");
    ASSERT_TRUE(WriteWholeFile(text, "no icons here"));
    EXPECT_FALSE(ExtractAppIcon(text));
    EXPECT_FALSE(ExtractAppIcon(dir.File(L"missing.exe")));
    EXPECT_FALSE(ExtractAppIcon(L""));
}
