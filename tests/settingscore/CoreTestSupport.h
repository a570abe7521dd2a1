#pragma once
// Shared set-up of the settings-core tests: a user data folder of the test's own, the
// product archive's key layouts, empty key settings, no current tablet and a recorder of
// the bus; and a driver host that points the driver link at a window of the test's choice.
#include "settings/core/DriverHost.h"

#include "common/VirtualKeys.h"
#include "support/BusRecorder.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <mutex>
#include <string>
#include <vector>

class SettingsCoreTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A described tablet of that model, made the current one (as the driver link does).
    static DeviceRecord MakeCurrent(const std::wstring& model, const std::wstring& uuid = L"\\\\?\\hid#test",
                                    int maxP = 8191);
    // The archive's default key settings document.
    static Json::Value ArchiveDefaults();
    // The user's key settings file as it is on disk (empty when absent).
    static std::string KeySettingsFileBytes();

    TempDir dir_{L"score"};
    BusRecorder bus_;
};

// The "driver" is whatever window the test names (null: none runs); launches are only
// recorded.
class FixedDriverHost : public IDriverHost {
public:
    explicit FixedDriverHost(HWND window = nullptr) : window_(window) {}
    HWND FindDriverWindow() override;
    bool LaunchDriver(const std::wstring& programPath, const std::wstring& commandLine, DWORD& error) override;
    std::vector<std::wstring> Launches();

private:
    std::mutex lock_;
    HWND window_;
    std::vector<std::wstring> launches_;
};

// The settings commands a recorded window received: {"cmd", "param"} documents.
std::vector<Json::Value> CommandsIn(const std::vector<CopyDataRecord>& records);
