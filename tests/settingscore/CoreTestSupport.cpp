/*
 * Puts the process-wide settings state into a known condition before each test and empties it
 * afterwards, and lets tests observe what reaches the driver side. SetUp names the test's own data
 * folder before the settings are reset, and KeySettingsFileBytes later reads the file through the
 * path in force at that moment. FixedDriverHost answers from fixed data under a lock, while
 * CommandsIn turns recorded window messages back into documents.
 */
#include "CoreTestSupport.h"

#include "settings/core/DeviceRecords.h"

#include "common/BrandConfig.h"
#include "common/DataArchive.h"
#include "common/KeyLayout.h"
#include "settings/core/KeySettings.h"
#include "common/Util.h"
#include "support/Wait.h"
#include "support/PeerProcess.h"

void SettingsCoreTest::SetUp()
{
    ASSERT_FALSE(dir_.Path().empty());
    SetUserDataDir(dir_.Path());
    // Loaded once per process; the static keeps the result, so a failed load fails every later
    // test as well.
    static bool layoutsLoaded = LoadTabletLayout(GetDataRsPath());
    ASSERT_TRUE(layoutsLoaded);
    UserKeySettings() = Json::Value(Json::objectValue);
    ClearCurrentDevice();
    PumpPending();  // nothing left over from an earlier test
    // Cleared after the pump, which may itself deliver old commands to this recorder.
    bus_.Clear();
}

void SettingsCoreTest::TearDown()
{
    PumpPending();
    UserKeySettings() = Json::Value();
    ClearCurrentDevice();
}

DeviceRecord SettingsCoreTest::MakeCurrent(const std::wstring& model, const std::wstring& uuid, int maxP)
{
    DeviceRecord record;
    record.deviceType = model;
    record.uuid = uuid;
    record.maxP = maxP;
    SetCurrentDeviceRecord(record);
    return record;
}

Json::Value SettingsCoreTest::ArchiveDefaults()
{
    ByteBuffer bytes;
    Json::Value document;
    if (ReadDataRsMember(GetDataRsPath(), kKeySettingsMemberName, bytes))
        ParseJsonText(bytes.data, document, 1);
    return document;
}

std::string SettingsCoreTest::KeySettingsFileBytes()
{
    return ReadWholeFile(GetKeySettingsPath());
}

HWND FixedDriverHost::FindDriverWindow()
{
    std::lock_guard<std::mutex> hold(lock_);
    return window_;
}

bool FixedDriverHost::LaunchDriver(const std::wstring& programPath, const std::wstring& commandLine, DWORD& error)
{
    std::lock_guard<std::mutex> hold(lock_);
    launches_.push_back(programPath + L" " + commandLine);
    // The attempt is recorded, yet the caller is told that the program file was not found.
    error = ERROR_FILE_NOT_FOUND;
    return false;
}

std::vector<std::wstring> FixedDriverHost::Launches()
{
    std::lock_guard<std::mutex> hold(lock_);
    return launches_;
}

std::vector<Json::Value> CommandsIn(const std::vector<CopyDataRecord>& records)
{
    std::vector<Json::Value> commands;
    for (const CopyDataRecord& r : records) {
        Json::Value document;
        // Records with another code or unparsable text are skipped, so the result can be shorter
        // than the input.
        if (r.dwData == 20200707 && Json::Reader().parse(r.bytes, document, false))
            commands.push_back(document);
    }
    return commands;
}
