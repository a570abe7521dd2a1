#pragma once
// Pen output, the last step of the pen road. A mapped pen point reaches Windows one of
// two ways:
//   - a 65-byte report to the virtual HID pen device of the vmulti minidriver
//     (VMInterface), when the tablet's "WinInk" is on, the foreground process has no
//     current WinTab context and the device is connected;
//   - otherwise an absolute mouse event (SendInput) plus a WinTabSample handed to the
//     WinTab service, which queues packets for the foreground program's top context.
// The per-application brush mode (1 pen, 2 eraser) sets the virtual pen's status bits
// and the WinTab cursor.
//
// Everything here runs on the tablets' reader threads (the brush-mode toggle also on
// key actions). Steady state allocates nothing per point: the foreground program's
// path comes from the pen road, the brush-mode lookup compares in place, reports and
// input records live on the stack.
#include <windows.h>

#include "driver/PenRoad.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class CLogFile;
class DriverConfig;
class ZTabletObj;

// ---- brush modes -----------------------------------------------------------------------

const int kBrushModePen = 1;
const int kBrushModeEraser = 2;
// The brush-mode key of every application without its own "Apps" entry.
extern const wchar_t kBrushAllAppKey[];  // "Brush_AllApp"
// A change of brush mode waits this long on the reader thread before the point goes out.
const DWORD kBrushChangeWaitMs = 200;

// Process-wide brush modes: a map from a key (an application path with its own "Apps"
// entry in the device's settings, else "Brush_AllApp") to 1 or 2, and the last mode
// sent on each of the two roads. Nothing of it is stored in a file. Used under one lock.
class BrushModes {
public:
    // The key of an application: its path when the device's "Apps" list has an entry
    // for it (ignoring case), else "Brush_AllApp". The result refers to `appPath` or
    // to a static text.
    static const std::wstring& BrushKey(DriverConfig& config, const std::wstring& modelKey,
                                        const std::wstring& appPath);
    // The stored mode of the application's key, or 1.
    int GetMode(DriverConfig& config, const std::wstring& modelKey, const std::wstring& appPath);
    // A missing key becomes 2, a stored 2 becomes 1, anything else 2. Returns the new mode.
    int Toggle(DriverConfig& config, const std::wstring& modelKey, const std::wstring& appPath);
    // Remember `mode` as the last one of the virtual pen (or of the mouse and WinTab
    // road); true when it differs from the one remembered before.
    bool ChangeLastVirtualPenMode(int mode);
    bool ChangeLastMouseMode(int mode);
    // Back to the start state: no stored modes, both last modes 1.
    void Reset();

private:
    std::mutex lock_;
    std::map<std::wstring, int, std::less<>> modes_;
    int lastVirtualPen_ = kBrushModePen;
    int lastMouse_ = kBrushModePen;
};
BrushModes& GlobalBrushModes();

// On the process-wide configuration and brush modes.
int GetAppBrushMode(const std::wstring& modelKey, const std::wstring& appPath);
// Pen becomes eraser and back (the switch key function); returns the new mode.
int ToggleAppBrushMode(const std::wstring& modelKey, const std::wstring& appPath);

// ---- WinTab hand-off -------------------------------------------------------------------------

// One pen point for the WinTab service.
struct WinTabSample {
    int pressure = 0;   // 0..8191 after pressure processing
    int x = 0;          // in the extent below, y growing upwards
    int y = 0;
    int8_t tiltX = 0;
    int8_t tiltY = 0;
    int extentX = 0;
    int extentY = 0;
    DWORD time = 0;     // GetTickCount
    int cursor = kBrushModePen;  // 1 pen, 2 eraser
};

// lcOptions bits of a WinTab context that ask for the system cursor.
const UINT kWinTabOptionSystem = 0x0001;  // CXO_SYSTEM
const UINT kWinTabOptionPen = 0x0002;     // CXO_PEN
// Mapping modes of a context ("WintabMapMode.ini").
const int kWinTabMapModeDesktop = 0;   // 0..65535 of the virtual desktop
const int kWinTabMapModeMonitor = 1;   // pixels of the mapped screen area, monitor-sized extent
const int kWinTabMapModeDpi = 2;       // 0..65535 divided by the primary monitor's scale

// What the pen output needs of the foreground process's current WinTab context.
struct WinTabTopContext {
    UINT options = 0;   // the context's lcOptions
    int mapMode = kWinTabMapModeDesktop;
};

// The WinTab service as the pen road sees it. Every call takes the WinTab lock itself
// and may run on any reader thread.
class IWinTabPenSink {
public:
    virtual ~IWinTabPenSink() = default;
    // Whether the process has a client with a current (top) context; fills `context`.
    virtual bool GetTopContextInfo(DWORD pid, WinTabTopContext& context) = 0;
    // Queues the sample for the process's top context (nothing without one).
    virtual void ProducePackets(DWORD pid, const WinTabSample& sample) = 0;
    // The pen left the tablet: every context of every client leaves proximity.
    virtual void LeaveProximityAll() = 0;
};
// No WinTab client at all.
IWinTabPenSink& NullWinTabPenSink();
// The sink the pen output uses by default (the null sink until the WinTab service
// installs itself). Install before the tablets start; null goes back to the null sink.
IWinTabPenSink& InstalledWinTabPenSink();
IWinTabPenSink* SetWinTabPenSink(IWinTabPenSink* sink);

// ---- input injection --------------------------------------------------------------------------

class IInputInjector {
public:
    virtual ~IInputInjector() = default;
    // One input record (SendInput); true when it was inserted.
    virtual bool Send(const INPUT& input) = 0;
};
IInputInjector& SystemInputInjector();

// ---- virtual HID pen device -------------------------------------------------------------------

const USHORT kVirtualPenVendorId = 0x00FF;
const USHORT kVirtualPenProductId = 0xBACC;
const USHORT kVirtualPenUsagePage = 0xFF00;
const USHORT kVirtualPenControlUsage = 1;  // reports are written here
const USHORT kVirtualPenMessageUsage = 2;
const size_t kVirtualPenReportSize = 65;
const DWORD kVirtualPenWriteTimeoutMs = 1000;

// Report layout: 0x40 (control report), 0x0A (enclosed length), 5 (pen report),
// status, X, Y and pressure (16-bit little-endian), tilt X, tilt Y (signed), zeros.
const BYTE kVirtualPenControlReportId = 0x40;
const BYTE kVirtualPenEnclosedLength = 0x0A;
const BYTE kVirtualPenPenReportId = 5;
const BYTE kVirtualPenStatusInRange = 2;
const BYTE kVirtualPenStatusTouching = 3;
const BYTE kVirtualPenStatusEraserBits = 0xE0;

// An open overlapped handle (read/write, shared for reading) of the first present HID
// collection of vendor 0x00FF, product 0xBACC, usage page `usagePage` and usage
// `usage`; INVALID_HANDLE_VALUE when there is none. Failures go to `log`.
HANDLE SearchMatchingHwID(USHORT usagePage, USHORT usage, CLogFile& log);
// Overlapped write of the 65-byte report; true when it completed within 1000 ms. A
// write still pending then is cancelled, and the cancellation waited for.
bool WriteHidReport(HANDLE device, const BYTE* report);

// The system under VMInterface: the service check, the device's collections, the
// report write and the driver log.
class IVirtualPenSystem {
public:
    virtual ~IVirtualPenSystem() = default;
    virtual bool IsServiceRunning(const std::wstring& serviceName) = 0;
    virtual HANDLE SearchMatchingHwID(USHORT usagePage, USHORT usage) = 0;
    virtual bool SetNumInputBuffers(HANDLE device, ULONG count) = 0;
    virtual bool WriteHidReport(HANDLE device, const BYTE* report) = 0;
    virtual void CloseDevice(HANDLE device) = 0;
    virtual DWORD LastError() = 0;
    virtual void Log(const std::wstring& line) = 0;
};
// The real one: IsServiceRunning, SearchMatchingHwID, HidD_SetNumInputBuffers,
// WriteHidReport, CloseHandle, GetLastError and the driver log.
IVirtualPenSystem& SystemVirtualPenSystem();

// The link to the virtual HID pen device: a control and a message handle (both
// INVALID_HANDLE_VALUE while not connected) and the report buffer.
class VMInterface {
public:
    explicit VMInterface(IVirtualPenSystem& system = SystemVirtualPenSystem());
    ~VMInterface();
    VMInterface(const VMInterface&) = delete;
    VMInterface& operator=(const VMInterface&) = delete;

    // The process-wide instance, created and started by the first caller (the others
    // wait); null once DestroyInstance has run.
    static VMInterface* Instance();
    // Closes and frees the process-wide instance (after the message loop has ended
    // and every tablet reader has stopped); it is not created again.
    static void DestroyInstance();

    // Connects when the tablet input service ("TabletInputService", else "Tablet PC
    // Input Service") is running; otherwise logs "TabletInputService Not Running" and
    // stays unconnected. Returns whether it is connected.
    bool Start();
    // (Re)opens both collections and sets the message collection's input buffers to
    // 10; true when both are open. Failures are logged and leave both closed.
    bool Connect();
    void Close();
    bool IsConnected() const;

    // Fills the report buffer and writes it to the control collection; the buffer is
    // shared by all reader threads and used under its own lock.
    bool WritePenReport(BYTE status, uint16_t x, uint16_t y, uint16_t pressure, int8_t tiltX, int8_t tiltY);

private:
    IVirtualPenSystem& system_;
    HANDLE control_ = INVALID_HANDLE_VALUE;
    HANDLE message_ = INVALID_HANDLE_VALUE;
    std::mutex bufferLock_;
    BYTE* buffer_ = nullptr;
};

// ---- the pieces of the output, as plain values ---------------------------------------------------

// Virtual pen position: X = trunc((DM.right - DM.left) u + DM.left) / 2, Y likewise
// (single precision, integer halving toward zero, 16 bits).
void ComputeVirtualPenPosition(const RECT& desktopMapArea, float u, float v, uint16_t& x, uint16_t& y);
// 2 in range, 3 touching; in eraser mode 0xE2 and 0xE3.
BYTE VirtualPenStatus(bool touching, int brushMode);
// The whole 65-byte report.
void BuildVirtualPenReport(BYTE* report, BYTE status, uint16_t x, uint16_t y, uint16_t pressure, int8_t tiltX,
                           int8_t tiltY);

// Mouse position: MM.left + trunc(double((MM.right - MM.left) u) + 0.5), likewise y.
POINT ComputeMouseEventPoint(const RECT& monitorMapArea, float u, float v);
// MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK plus LEFTDOWN (touching after
// pressure 0), LEFTUP (lifted after pressure), else MOVE.
DWORD MouseEventFlags(bool touching, int previousPressure);
// Position and extents of a WinTab sample by mapping mode (dx, dy: the mouse position).
void ComputeWinTabPosition(int mapMode, const TabletGeometry& geometry, float u, float v, POINT mouse,
                           WinTabSample& sample);

// ---- the output ---------------------------------------------------------------------------------

// The tablet state the output reads and writes.
struct PenOutputTarget {
    const std::wstring& modelKey;
    const TabletGeometry& geometry;
    bool winInk;
    int& previousPressure;  // pressure of the last point sent by mouse events
};

// The seams of a pen output; null members take the process-wide ones.
struct PenOutputEnv {
    DriverConfig* config = nullptr;        // DriverConfig::Instance()
    IWinTabPenSink* winTab = nullptr;      // InstalledWinTabPenSink()
    IInputInjector* input = nullptr;       // SendInput
    IPenClock* clock = nullptr;            // GetTickCount64 and Sleep
    BrushModes* brushes = nullptr;         // GlobalBrushModes()
    VMInterface* virtualPen = nullptr;     // VMInterface::Instance()
};

class ZPenOutput : public IPenOutput {
public:
    explicit ZPenOutput(const PenOutputEnv& env = PenOutputEnv());

    // IPenOutput, on a tablet's reader thread.
    void SendPenPoint(ZTabletObj& tablet, const PenOutputPoint& point) override;
    void LeaveProximity(ZTabletObj& tablet) override;

    // The choice: the virtual pen when "WinInk" is on, the process has no current
    // WinTab context and the device is connected; else mouse and WinTab.
    void SendPoint(const PenOutputTarget& tablet, const PenOutputPoint& point);
    // `appPath`: the foreground process's image path.
    void SendVirtualPenReport(const PenOutputTarget& tablet, const PenSample& sample, float u, float v,
                              const std::wstring& appPath);
    // `appPath`: the path of the foreground process's WinTab client (its image path).
    void SendWinTabAndMouse(const PenOutputTarget& tablet, const PenSample& sample, float u, float v, DWORD pid,
                            const std::wstring& appPath);

private:
    DriverConfig& Config() const;
    IWinTabPenSink& WinTab() const;
    IInputInjector& Input() const;
    IPenClock& Clock() const;
    BrushModes& Brushes() const;
    VMInterface* VirtualPen() const;

    PenOutputEnv env_;
};

// The driver's pen output (process-wide seams).
ZPenOutput& GlobalPenOutput();

// Plugs the pen output into the driver: the default pen-road environment sends its
// points through GlobalPenOutput(), and the driver's teardown destroys the virtual pen
// device link. Call once at start-up, before the main window is created.
void InstallPenOutput();
