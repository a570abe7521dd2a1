#pragma once
// Shared set-up of the pen pages' tests: GDI+, the settings program's skin, a user data
// folder of the test's own with a key settings document, the product archive's layouts and
// pictures, a current tablet, the bus recorded, and screens of the test's choosing behind
// the display list (the virtual displays cannot show two monitors).
#include "settings/core/KeySettings.h"
#include "settings/ui/GdiplusGuard.h"

#include "common/Display.h"
#include "common/VirtualKeys.h"
#include "support/BusRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <string>
#include <vector>

// Screens at the given desktop rectangles, "\\.\DISPLAY1" ... in order; the first one is
// the primary one.
class FakeDisplays : public IDisplaySource {
public:
    explicit FakeDisplays(std::vector<RECT> screens) : screens_(std::move(screens)) {}
    void Set(std::vector<RECT> screens) { screens_ = std::move(screens); }

    bool GetAdapterName(DWORD index, std::wstring& adapterName) override;
    bool GetAdapterSettings(const std::wstring& adapterName, DisplayAdapterSettings& settings) override;
    bool GetMonitorDevice(const std::wstring& adapterName, DWORD index, DisplayMonitorDevice& monitor) override;
    bool ReadEdid(const std::wstring&, std::vector<uint8_t>&) override { return false; }
    std::vector<MonitorHandleEntry> ListMonitorHandles() override;
    bool GetMonitorDetails(HMONITOR monitor, MonitorDetails& details) override;

private:
    int IndexOf(const std::wstring& adapterName) const;
    std::vector<RECT> screens_;
};

// The models of the product archive the tests use.
constexpr wchar_t kPenTablet[] = L"NVX_P106";   // a pen tablet, pen PN06 with two buttons
constexpr wchar_t kPenDisplay[] = L"NVX_M156";  // a pen display

class PenPagesTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A device section with a whole-tablet mapping and the given curve (all 0: none).
    static Json::Value Section(int c0x = 819, int c0y = 819, int c1x = 7289, int c1y = 7371);
    // The key combination Ctrl+Z, a pen button's function in the tests.
    static KeyAction CtrlZ();
    // Stores the section for the model and makes a tablet of it current.
    static DeviceRecord MakeCurrent(const std::wstring& model, const Json::Value& section, int maxP = 8191,
                                    int maxX = 32767, int maxY = 20479);
    static Json::Value StoredSection(const std::wstring& model);
    // The key settings as saved in the user's file, and one model's section of them.
    static Json::Value SavedDocument();
    static Json::Value SavedSection(const std::wstring& model);

    GdiplusGuard gdiplus_;
    TempDir dir_{L"penpages"};
    BusRecorder bus_;
};
