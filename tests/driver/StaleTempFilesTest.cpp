// Temporary settings files that a driver or settings program killed in the middle of a
// save left in the data folder are removed when the driver starts; nothing else is.
#include "support/DriverHarness.h"

#include "common/Util.h"

#include <gtest/gtest.h>

#include <string>

TEST(StaleTempFiles, OnlyOurOwnTemporaryFilesOfEndedProcessesGoAtStart)
{
    SimDriver driver(L"stale");
    // A process that has ended, and one that still runs (in the middle of its save).
    PeerProcess ended;
    ASSERT_TRUE(ended.Start(PeerExePath(L"peer_sleeper"), L"--timeout 0"));
    ASSERT_TRUE(ended.WaitExit(10000));
    PeerProcess running;
    ASSERT_TRUE(running.Start(PeerExePath(L"peer_sleeper"), L"--timeout 60000", UniqueName(L"nvx_sleeper")));
    const std::wstring dead = std::to_wstring(ended.Pid());
    const std::wstring live = std::to_wstring(running.Pid());

    ASSERT_TRUE(CreateDirectoryW(driver.data.File(L"sub").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(driver.data.File(L"EKeySetting.dt.1" + dead + L".tmp").c_str(), nullptr));
    const struct {
        std::wstring name;
        bool removed;
    } cases[] = {
        {L"EKeySetting.dt." + dead + L".tmp", true},
        {L"EKeySetting.dt." + live + L".tmp", false},      // its process still runs
        {L"EKeySetting.dt." + dead + L".tmp.bak", false},  // not our pattern
        {L"EKeySetting.dt.x" + dead + L".tmp", false},
        {L"EKeySetting.dt..tmp", false},
        {L"Other.dt." + dead + L".tmp", false},
        {L"EKeySetting.dt", false},
        {L"sub\\EKeySetting.dt." + dead + L".tmp", false},  // only the data folder itself
    };
    for (const auto& c : cases)
        ASSERT_TRUE(WriteWholeFile(driver.data.File(c.name), "{}")) << WideToUtf8(c.name);

    ASSERT_TRUE(driver.Start());
    for (const auto& c : cases) {
        const bool exists = GetFileAttributesW(driver.data.File(c.name).c_str()) != INVALID_FILE_ATTRIBUTES;
        EXPECT_EQ(!c.removed, exists) << WideToUtf8(c.name);
    }
    // A folder of that name stays.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES,
              GetFileAttributesW(driver.data.File(L"EKeySetting.dt.1" + dead + L".tmp").c_str()));
    running.Kill();
}
