#pragma once
// A whole installation by the engines inside a test folder: a brand of its own, system
// places in the folder, the registry of a 32-bit program on 64-bit Windows, the test
// payload with its stand-in tools recording into a log.
#include <gtest/gtest.h>

#include "SetupTestSupport.h"
#include "setup/common/SetupContext.h"
#include "setup/install/InstallObj.h"

class EngineFixture : public testing::Test {
protected:
    EngineFixture();
    void TearDown() override;

    // Installs into places.programFilesDir (the engine's folder is returned) and runs the
    // driver step; waits for the installer's tools to record. False on a time-out.
    bool Install(std::wstring& folder, size_t expectedToolRecords = 2);
    // The driver-step tools that recorded so far.
    std::vector<ToolRecord> Tools() const { return ReadToolRecords(log); }
    bool WaitForToolRecords(size_t count, DWORD timeoutMs = 30000) const;

    std::wstring UninstallKeyName() const;
    std::wstring InstallPathKeyName() const;
    // Every payload file that stays installed (all but the WinTab copies), relative path and bytes.
    std::vector<FileItem> InstalledPayloadFiles() const;

    TempDir dir{L"engine"};
    SetupUtil::SetupBrand brand = MakeTestBrand();
    SetupUtil::SetupRegistry registry{true};
    SetupUtil::SetupPlaces places;
    TestFiles files;
    SetupUtil::SetupContext context{brand, registry, places, files};
    std::wstring log;
};
