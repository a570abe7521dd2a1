#pragma once
// The system page tests' set-up: a user data folder and brand of the test's own, the
// capability table of three sample models, the simplified-Chinese interface, no tablet,
// and the page opened in a real window where no other test's window covers it.
#include "settings/core/AppSettings.h"

#include "support/BusRecorder.h"
#include "support/SystemPageHost.h"
#include "support/TempDir.h"

#include "settings/ui/GdiplusGuard.h"

#include <gtest/gtest.h>

#include <memory>

class SystemPageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The page in a window of its own, shown and in front; null when it could not be made.
    // notices: a switch of the test's own instead of the recording one.
    std::unique_ptr<SystemPageHost> OpenPage(IHotKeyRegistry* hotKeys = nullptr,
                                             SystemPageOptions options = SystemPageOptions(),
                                             ZAdHelperSwitch* notices = nullptr);
    // Left click on a control of the host, then waits until the click has been handled.
    static void Click(SystemPageHost& host, uikit::CControlUI* control);
    static void Click(SystemPageHost& host, const std::wstring& name);
    // The settings as stored in "Setting.json" (null when there is no file).
    static Json::Value StoredSettings();
    // Stores a hot key in "Setting.json" and loads the file, as at program start.
    static void StartWithHotKey(const ShowHotKey& hotKey);
    // Makes a described tablet of that model the current one and announces it.
    void ConnectTablet(const std::wstring& model, uint32_t capabilities = 0, const std::wstring& version = L"1.0");

    GdiplusGuard gdiplus_;
    TempDir dir_{L"syspage"};
    BusRecorder bus_;
    SystemPageFakes fakes_;
    RecordingHotKeys recordedHotKeys_;
};
