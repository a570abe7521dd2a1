#pragma once
// The settings program's side of the channel, played by the test process: sending
// commands to PenCoreSim's main window and pumping this thread's messages while the
// driver sends back (its answers are blocking sends that wait for this thread). The
// windows that record what arrives are the harness's CopyDataWindow.
#include "support/DriverHarness.h"

#include <windows.h>

#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

// The document of a settings message (exactly its bytes parsed; null when they do not).
Json::Value ParseChannelText(const std::string& bytes);

// PenCoreSim as the settings program sees it.
class ChannelDriver : public SimDriver {
public:
    ChannelDriver() : SimDriver(L"setch") {}
    // Ends the driver with command 21 (pumping messages while it ends).
    ~ChannelDriver() override;

    // One WM_COPYDATA to the main window; true when the send went through.
    bool SendRaw(const void* bytes, DWORD size, WPARAM wParam, ULONG_PTR dwData);
    // {"cmd", "param"} in the styled layout, dwData 20200707, wParam = the "hwnd" given.
    bool SendCommand(int cmd, const Json::Value& param);
    // A command's usual parameters: "pid", "hwnd", "UUID".
    static Json::Value Param(int64_t hwnd, const std::string& uuid = std::string());
};

// A settings document for the fixture model "NVX_P106": absolute mapping over the whole
// tablet and screen, turned by `rotate`.
Json::Value PenSettings(int rotate = 0);
// Start-up members that give the driver one 1920 x 1080 screen.
Json::Value OneScreenExtra();

// The calibration points that reached a window (dwData kCalibrationCode, wParam 0, x
// and y as two 32-bit integers), in the order they came.
constexpr ULONG_PTR kCalibrationCode = 202009012;
struct CalibrationPoint {
    int32_t x, y;
};
std::vector<CalibrationPoint> CalibrationPoints(const CopyDataWindow& window);

// Vendor string requests of one path in the status (string requests only).
std::vector<int> StringsOf(const Json::Value& status, const std::string& path);
