#pragma once
// The virtual HID pen device of the vmulti minidriver, through which Windows receives
// pen input with pressure and tilt: finding its collections, the 65-byte report, and
// the link to it (VMInterface).
#include "driver/output/BrushModes.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class CLogFile;

const USHORT kVirtualPenVendorId = 0x00FF;
const USHORT kVirtualPenProductId = 0xBACC;
const USHORT kVirtualPenUsagePage = 0xFF00;
const USHORT kVirtualPenControlUsage = 1;  // reports are written here
const USHORT kVirtualPenMessageUsage = 2;
const size_t kVirtualPenReportSize = 65;
const DWORD kVirtualPenWriteTimeoutMs = 1000;
using VirtualPenReport = std::array<BYTE, kVirtualPenReportSize>;

// Report layout: 0x40 (control report), 0x0A (enclosed length), 5 (pen report),
// status, X, Y and pressure (16-bit little-endian), tilt X, tilt Y (signed), zeros.
const BYTE kVirtualPenControlReportId = 0x40;
const BYTE kVirtualPenEnclosedLength = 0x0A;
const BYTE kVirtualPenPenReportId = 5;
const BYTE kVirtualPenStatusInRange = 2;
const BYTE kVirtualPenStatusTouching = 3;
const BYTE kVirtualPenStatusEraserBits = 0xE0;

// 2 in range, 3 touching; for the eraser 0xE2 and 0xE3.
BYTE VirtualPenStatus(bool touching, BrushMode mode);
// The whole 65-byte report.
void BuildVirtualPenReport(VirtualPenReport& report, BYTE status, uint16_t x, uint16_t y, uint16_t pressure,
                           int8_t tiltX, int8_t tiltY);

// An open overlapped handle (read/write, shared for reading) of the first present HID
// collection of vendor 0x00FF, product 0xBACC, usage page `usagePage` and usage
// `usage`, listed as the tablets' HID bus lists; INVALID_HANDLE_VALUE when there is
// none. Failures go to `log`.
HANDLE SearchMatchingHwID(USHORT usagePage, USHORT usage, CLogFile& log);
// Overlapped write of the 65-byte report; true when it completed within 1000 ms. A
// write still pending then is cancelled, and the cancellation waited for.
[[nodiscard]] bool WriteHidReport(HANDLE device, const BYTE* report);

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
// WriteHidReport, CloseHandle, GetLastError and `log`.
class Win32VirtualPenSystem final : public IVirtualPenSystem {
public:
    explicit Win32VirtualPenSystem(CLogFile& log) : log_(log) {}
    bool IsServiceRunning(const std::wstring& serviceName) override;
    HANDLE SearchMatchingHwID(USHORT usagePage, USHORT usage) override;
    bool SetNumInputBuffers(HANDLE device, ULONG count) override;
    bool WriteHidReport(HANDLE device, const BYTE* report) override;
    void CloseDevice(HANDLE device) override;
    DWORD LastError() override;
    void Log(const std::wstring& line) override;

private:
    CLogFile& log_;
};

// One open collection of the virtual pen device (INVALID_HANDLE_VALUE: none), closed
// through the system that opened it when it is reset or goes away.
class VirtualPenHandle {
public:
    explicit VirtualPenHandle(IVirtualPenSystem& system) : system_(system) {}
    ~VirtualPenHandle() { Reset(); }
    VirtualPenHandle(const VirtualPenHandle&) = delete;
    VirtualPenHandle& operator=(const VirtualPenHandle&) = delete;

    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Closes the collection held (if any) and takes `handle`.
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE)
    {
        if (Valid())
            system_.CloseDevice(handle_);
        handle_ = handle;
    }

private:
    IVirtualPenSystem& system_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// The link to the virtual HID pen device: the control and the message collection (both
// closed while not connected) and the report buffer. One per driver; it
// is started by the first pen point that asks for it (the first caller starts it, the
// others wait), so the service is looked at once per run.
class VMInterface {
public:
    explicit VMInterface(IVirtualPenSystem& system);
    ~VMInterface();
    VMInterface(const VMInterface&) = delete;
    VMInterface& operator=(const VMInterface&) = delete;

    // Starts the link the first time; whether it is connected.
    bool EnsureStarted();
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
    std::mutex startLock_;
    std::atomic<bool> started_{false};
    VirtualPenHandle control_{system_};
    VirtualPenHandle message_{system_};
    std::mutex bufferLock_;
    VirtualPenReport buffer_{};
};
