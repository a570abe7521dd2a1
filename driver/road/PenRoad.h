#pragma once
// The pen road of a tablet: the values that travel along it and the seams through
// which a tablet's reader (the tablet object) reaches the parts around it.
//
//   report -> decoding -> pressure rescaled to 0..8191 -> calibration stream
//          -> calibration -> soft-key strip -> relative anchor -> foreground program
//          -> pressure table and program transform -> mapping -> IPenOutput
//   express keys, pen buttons, touch keys, wheels, soft keys -> ITabletKeyActions
//
// Everything on the road runs on the tablet's reader thread. The seams are small
// abstract classes shaped like their jobs; TabletRoad bundles them for one tablet. The
// outputs and the key actions see a tablet only through plain values (model key,
// device path, geometry, flags, its key bindings) and, where a key writes the settings,
// a way to re-apply them.
#include "driver/keys/KeyBindings.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct DeviceBuses;
struct DisplayInfo;
struct MonitorInfo;

// ---- values --------------------------------------------------------------------------

// Common pressure range of every stage after decoding.
const int kPressureMax = 8191;
// Pressure tables are indexed 0..8192.
const int kPressureTableSize = 8193;

// One pen point. The steps of the road change it in place.
struct PenSample {
    int pressure = 0;  // 0..8191 once rescaled
    int x = 0;         // tablet units
    int y = 0;
    int8_t tiltX = 0;  // signed degrees as reported
    int8_t tiltY = 0;
    DWORD tick = 0;  // GetTickCount-style time the sample was made
};

// A part of a whole area as fractions 0..1 (left, top, right, bottom).
struct AreaFractions {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// What the mapping needs of a model's key layout: the work area and the 16 soft keys
// (in picture pixels, list order), or valid = false when the model has no layout.
struct LayoutGeometry {
    bool valid = false;
    RECT workArea = {0, 0, 0, 0};
    std::vector<RECT> softKeys;
};

// The two inner control points of a pressure curve ("Ctr0X", "Ctr0Y", "Ctr1X",
// "Ctr1Y", 0..8192; missing members read as 0).
struct PressureCurvePoints {
    int ctr0x = 0;
    int ctr0y = 0;
    int ctr1x = 0;
    int ctr1y = 0;
};

// The curve of one application path ("AllApp" for the shared default).
struct AppPressureCurve {
    std::wstring appPath;
    PressureCurvePoints curve;
};

// Rotation values of "RotateAngle" that turn the mapping; others leave it as is.
const int kRotate90 = 90;
const int kRotate180 = 180;
const int kRotate270 = 270;

// The mapped areas of a tablet, recomputed whenever its settings are applied.
struct TabletGeometry {
    RECT desktopMapArea = {0, 0, 0, 0};  // 0..65535 units of the display bounds
    RECT monitorMapArea = {0, 0, 0, 0};  // 0..65535 units of the monitor bounds
    RECT screenArea = {0, 0, 0, 0};      // pixels of the selected display
    RECT displayRect = {0, 0, 0, 0};
    RECT displayBounds = {0, 0, 0, 0};
    RECT monitorRect = {0, 0, 0, 0};
    RECT monitorBounds = {0, 0, 0, 0};
    float scale = 1.0f;  // DPI scale of the primary monitor
};

// ---- configuration ---------------------------------------------------------------------

// Everything a tablet reads from the driver configuration when its settings are
// applied, for one model key. A fresh record is what a device without a settings
// section reads (all false / zero, mouse speed 10, no curves, no key functions). The
// configuration fills it under its configuration lock in one go:
//   hasSection          the settings document has a section for the model
//   screenNum           "ScreenNum" (0 when missing)
//   screenMapArea       "ScreenMapAreaLeft/Top/Right/Bottom" (0, 0, 1, 1 for missing
//                       members; all 0 without a section)
//   tabletArea          "Left", "Top", "Right", "Bottom" (same defaults)
//   rotateAngle         "RotateAngle" (0)
//   mouseSpeed          "MouseSpeed" (0 when missing; 10 without a section)
//   relativeMode        not "AbsoluteMode" (true when missing; false without a section)
//   winInk              "WinInk"; disablePenKey0 "DisablePenKey0"; enableSKey "EnableSKey"
//   calibrateParam      "CalibrateParam" when it is an array, else empty
//   layout              the model's key layout (valid = false when there is none)
//   curves              the "AllApp" curve first (the device section's curve unless an
//                       "Apps" entry is itself "AllApp"), then one per path listed in
//                       "Apps" (trimmed, as listed), each from that application's
//                       section; empty without a section
//   keys                the key functions of the device and of every application
struct TabletSettings {
    bool hasSection = false;
    int screenNum = 0;
    AreaFractions screenMapArea;
    AreaFractions tabletArea;
    int rotateAngle = 0;
    int mouseSpeed = 10;
    bool relativeMode = false;
    bool winInk = false;
    bool disablePenKey0 = false;
    bool enableSKey = false;
    std::vector<int> calibrateParam;
    LayoutGeometry layout;
    std::vector<AppPressureCurve> curves;
    KeyBindings keys;
};

class ITabletSettingsSource {
public:
    virtual ~ITabletSettingsSource() = default;
    // Fills `out` (a fresh record) for the model; may run on any thread.
    virtual void ReadTabletSettings(const std::wstring& modelKey, TabletSettings& out) = 0;
};

// Re-applies one tablet's settings (after a key function changed them in the file).
class ITabletSettingsReapply {
public:
    virtual ~ITabletSettingsReapply() = default;
    virtual void ApplySettings() = 0;
};

// ---- screens ----------------------------------------------------------------------------

// The attached displays and monitors as the mapping sees them (both sorted by device
// name), and the DPI scale of a monitor.
class IScreenSource {
public:
    virtual ~IScreenSource() = default;
    virtual void ListDisplays(std::vector<DisplayInfo>& out) = 0;
    virtual void ListMonitors(std::vector<MonitorInfo>& out) = 0;
    virtual float MonitorScale(const MonitorInfo& monitor) = 0;
};

// ---- foreground program -----------------------------------------------------------------

// The process that owns the foreground window and its image path (the path its
// WinTab client registered when the WinTab service knows it). pid 0 and an empty
// path when there is none.
struct ForegroundApp {
    DWORD pid = 0;
    std::wstring path;
    // Bookkeeping of the source: the window the path was looked up for, and when.
    HWND window = nullptr;
    uint64_t lookedUpAt = 0;
};

class IForegroundApp {
public:
    virtual ~IForegroundApp() = default;
    // Refreshes `out`. A caller keeps one record per reader thread: its storage is
    // reused and a source may skip the lookup while the foreground stays the same.
    virtual void GetForegroundApp(ForegroundApp& out) = 0;
};

// ---- clock ------------------------------------------------------------------------------

class IPenClock {
public:
    virtual ~IPenClock() = default;
    // Milliseconds since an arbitrary start (GetTickCount64).
    virtual uint64_t Now() = 0;
    // Waits `ms` milliseconds or until `wake` is signalled; true when woken.
    virtual bool Wait(HANDLE wake, DWORD ms) = 0;
};

// ---- outputs ----------------------------------------------------------------------------

// The tablet as the pen output sees it: plain values, and the slot of the previous
// pressure (written by the output on the reader thread).
struct PenOutputTarget {
    const std::wstring& modelKey;
    const TabletGeometry& geometry;
    bool winInk;            // the tablet's "WinInk"
    int& previousPressure;  // pressure of the last point sent by mouse events
};

// A point at the end of the road, ready for output.
struct PenOutputPoint {
    PenSample sample;  // pressure after table and transform; tilt turned with the rotation
    float u = 0.0f;    // normalised 0..1 position after rotation
    float v = 0.0f;
    DWORD foregroundPid = 0;
    const std::wstring* appPath = nullptr;  // foreground program's image path (never null when called)
};

// Pen output: the virtual pen device or mouse events plus WinTab packets. Called on
// the tablet's reader thread with no lock of the tablet held; everything the target
// and the point refer to stays valid for the duration of the call.
class IPenOutput {
public:
    virtual ~IPenOutput() = default;
    virtual void SendPenPoint(const PenOutputTarget& tablet, const PenOutputPoint& point) = 0;
    // The pen left the range: every WinTab context leaves proximity.
    virtual void LeaveProximity() = 0;
};

// Key states handed to the key actions (the values of the key functions' states).
enum class KeyState : int {
    Click = 0,  // press and release at once
    Press = 1,
    Release = 2,
};

// The tablet as the key actions see it.
struct TabletKeyContext {
    const std::wstring& modelKey;
    const std::wstring& devicePath;
    const KeyBindings& bindings;  // the functions of the settings applied last
    HeldKeyActions& held;         // what each held key was pressed with (reader thread)
    ITabletSettingsReapply& reapply;
};

// The key a key mask names when several bits are set: its lowest set bit (0..31), -1
// for 0.
inline int LowestSetBit(uint32_t mask)
{
    if (mask == 0)
        return -1;
    int i = 0;
    while ((mask & 1u) == 0) {
        mask >>= 1;
        ++i;
    }
    return i;
}

// Keys and wheels of a tablet, decoded from its reports. Called on the reader thread.
class ITabletKeyActions {
public:
    virtual ~ITabletKeyActions() = default;
    virtual void OnPenButton(const TabletKeyContext& tablet, int button, KeyState state) = 0;  // button 1 or 2
    virtual void OnExpressKey(const TabletKeyContext& tablet, int index, KeyState state) = 0;  // index 0..31
    virtual void OnSoftKey(const TabletKeyContext& tablet, int index) = 0;                     // fired on lift
    // A report of touch keys with a non-zero mask; `pressed` is true for the first report
    // of the key it names (the key was up, or another key was down before).
    virtual void OnTouchKeys(const TabletKeyContext& tablet, uint32_t mask, bool pressed) = 0;
    virtual void OnTouchKeysReleased(const TabletKeyContext& tablet) = 0;        // mask == 0
    virtual void OnWheel(const TabletKeyContext& tablet, uint8_t position) = 0;  // report 0xF0
    virtual void OnWheel2(const TabletKeyContext& tablet, uint8_t value) = 0;    // report 0xF1
};

// The calibration point stream: the raw touch-down point goes to the calibration window.
class ICalibrationSink {
public:
    virtual ~ICalibrationSink() = default;
    virtual void SendCalibrationPoint(HWND window, int x, int y) = 0;
};

// ---- process-wide pen-road values -----------------------------------------------------------

// The mouse buttons that key functions hold down (one per driver): set by a button
// press, cleared by its release; the pen output hands them to the WinTab service with
// each sample, for the packets' button state. One atomic value.
const uint32_t kHeldMouseLeft = 1;
const uint32_t kHeldMouseMiddle = 2;
const uint32_t kHeldMouseRight = 4;
using HeldMouseButtons = std::atomic<uint32_t>;

// Values shared by the pen roads of all tablets (owned by the driver, one per process).
struct PenRoadShared {
    std::atomic<bool> hasLastPoint{false};
    std::atomic<uint64_t> lastPointTime{0};       // time of the last pen point of any tablet
    std::atomic<int> lastCalibrationPressure{0};  // last pressure seen by the calibration stream
    std::atomic<int> lastSoftKeyPressure{0};      // last pressure seen over the soft-key strip
};

// ---- one tablet's road ----------------------------------------------------------------------

// Everything a tablet object works with; all of it outlives the tablet.
struct TabletRoad {
    const DeviceBuses& buses;
    ITabletSettingsSource& settings;
    IPenOutput& output;
    ITabletKeyActions& keys;
    IScreenSource& screens;
    IForegroundApp& foreground;
    IPenClock& clock;
    ICalibrationSink& calibration;
    PenRoadShared& shared;
};

// The WM_COPYDATA code of a calibration point.
const ULONG_PTR kCalibrationPointCode = 202009012;
