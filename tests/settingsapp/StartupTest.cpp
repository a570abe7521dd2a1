// Pieces of the program's start-up: the relaunch marker, the instance mutex's name, the hand-over
// to a copy that already runs, the log file's name and the skin archive's buffer.
#include "settings/app/StartupSupport.h"

#include "common/LogFile.h"

#include "support/PeerProcess.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Startup, RelaunchMarkerIsAWordOfTheCommandLine)
{
    const std::wstring marker = kRelaunchMarker;
    ASSERT_EQ(27u, marker.size());
    struct Case {
        std::wstring line;
        bool found;
    } cases[] = {{L"\"C:\\Program Files\\Norvex\\NorvexTablet.exe\" " + marker, true},
                 {L"NorvexTablet.exe \"" + marker + L"\"", true},
                 {L"NorvexTablet.exe", false},
                 {L"NorvexTablet.exe x" + marker, false},
                 {L"NorvexTablet.exe " + marker + L"x", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.found, HasRelaunchMarker(c.line)) << WideToUtf8(c.line);
    EXPECT_EQ(L"NorvexTablet@Instance", InstanceMutexName(L"NorvexTablet"));
}

// The copy that runs is found by its window's marker property, a hidden window is told to show
// itself (1064); a marker of value 0 is no marker, so nothing is found.
TEST(Startup, ActivatesTheWindowOfTheRunningCopy)
{
    const std::wstring mark = UniqueName(L"NvxStartupWndMark");
    MessageRecorder running({kShowFromOtherCopyMessage});
    EXPECT_FALSE(ActivateRunningInstance(mark));
    SetPropW(running.Window(), mark.c_str(), reinterpret_cast<HANDLE>(0));
    EXPECT_EQ(nullptr, FindRunningMainWindow(mark));
    SetPropW(running.Window(), mark.c_str(), reinterpret_cast<HANDLE>(20240611));
    EXPECT_EQ(running.Window(), FindRunningMainWindow(mark));
    EXPECT_TRUE(ActivateRunningInstance(mark));
    EXPECT_TRUE(running.WaitFor(kShowFromOtherCopyMessage, 5000));
    RemovePropW(running.Window(), mark.c_str());
}

// The log of a run lies in "Log" of the user data folder under the stamp of UTC + 8 hours; a
// second run in the same second gets a name of its own.
TEST(Startup, LogFileNameOfARun)
{
    TempDir data(L"startlog");
    SYSTEMTIME utc = {};
    utc.wYear = 2024;
    utc.wMonth = 6;
    utc.wDay = 11;
    utc.wHour = 9;
    utc.wMinute = 5;
    utc.wSecond = 7;
    const std::wstring first = MakeLogFileName(data.Path(), utc);
    EXPECT_EQ(data.Path() + L"\\Log\\" + CLogFile::FileStamp(utc) + L".txt", first);
    EXPECT_EQ(L"2024-06-11-17-05-07", CLogFile::FileStamp(utc));
    ASSERT_TRUE(CreateDirectoryChain(data.File(L"Log")));
    ASSERT_TRUE(WriteWholeFile(first, "first run"));
    EXPECT_EQ(data.Path() + L"\\Log\\2024-06-11-17-05-07_2.txt", MakeLogFileName(data.Path(), utc));
}

// The kit reads the skin from a copy of resource "ZIP" 137 one byte longer than it, with a zero
// at the end; a module without the resource gives an empty buffer.
TEST(Startup, SkinArchiveBuffer)
{
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(kSkinResourceId), L"ZIP");
    ASSERT_NE(nullptr, found);
    const DWORD size = SizeofResource(self, found);
    ByteBuffer skin = LoadSkinArchive(self);
    ASSERT_EQ(static_cast<int32_t>(size) + 1, skin.size);
    EXPECT_EQ(0, std::memcmp(skin.data, LockResource(LoadResource(self, found)), size));
    EXPECT_EQ(0, skin.data[size]);
    EXPECT_EQ(0, LoadSkinArchive(GetModuleHandleW(L"kernel32.dll")).size);
}
