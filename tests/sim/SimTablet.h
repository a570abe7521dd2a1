#pragma once
// A simulated tablet bus for tests: implements the device transport seam
// (driver/DeviceTransport.h) with tablets that answer the vendor string
// requests over HID and WinUSB, deliver queued 12-byte reports through
// overlapped reads (real OVERLAPPED records and events), can be plugged and
// unplugged, fail on demand, and record every request.
//
//   SimTransport bus;                       // a machine with no tablet
//   SimTablet& tab = bus.AddTablet({});     // the default model, over HID
//   ScopedSimTransport use(bus);            // driver code now talks to `bus`
//   tab.QueueReport(SimPenReport(0x81, 100, 200, 512));
//
// Default model: identification text "NVX  _P106_240315" (customer code
// "NVX" padded with blanks, RD code "P106"), so its model key is "NVX_P106".
#include "driver/DeviceTransport.h"

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace sim {

enum class SimBus { Hid, WinUsb, Both };

struct SimTabletConfig {
    USHORT vendorId = 0x3A91;
    USHORT productId = 0x006E;
    int hidInterface = 0;           // "mi_%02x" in the HID path
    SimBus bus = SimBus::Hid;
    std::wstring instance;          // part of the paths; empty: a unique one

    // String 201. When identificationText is set it is sent as is; else it is
    // built as customer code (5 characters, blank-padded), '_', RD code (4),
    // '_', firmware date (6).
    std::wstring customerCode = L"NVX";
    std::wstring rdCode = L"P106";
    std::wstring firmwareDate = L"240315";
    std::wstring identificationText;
    // String 202.
    std::wstring manufacturer = L"DARVO Stylus Devices Co.,ltd";

    // String 200.
    uint32_t maxX = 50800;          // 24-bit
    uint32_t maxY = 31750;          // 24-bit
    uint16_t maxPressure = 8191;
    uint16_t lpi = 5080;
    uint8_t penButtons = 2;
    uint8_t expressKeys = 8;
    uint8_t softKeys = 16;
    uint8_t tabletFunction = 1;
    uint8_t productType = 2;
    uint8_t penAngle = 60;
    // String 100 (older layout).
    uint16_t olderMaxX = 32767;
    uint16_t olderMaxY = 20000;
    uint8_t olderPenButtons = 1;
    uint16_t olderMaxPressure = 2047;
    uint16_t olderLpi = 4000;

    // Faults.
    std::set<int> failingStrings;   // string requests that fail (buffer untouched)
    int manufacturerBLength = -1;   // bLength reported in the answer to 202 (-1: the true one)
    int manufacturerSentBytes = -1; // bytes of the 202 answer actually sent (-1: all)
    bool failOpen = false;          // CreateFile fails (ERROR_ACCESS_DENIED)
    bool failAttributes = false;
    bool failWinUsbInitialize = false;
    bool failQueryPipe = false;
    bool failDescriptor = false;

    // Device modes: each request of 213 / 214 toggles the mode and answers
    // the state after the request.
    int multimediaState = 0;
    int touchMonitorState = 0;
};

struct SimRequest {
    enum Kind {
        List,             // ListInterfacePaths (winUsb: which class)
        Open,
        Close,
        HidAttributes,
        HidString,        // index, bufferBytes
        WinUsbInitialize,
        WinUsbFree,
        QueryPipe,
        GetDescriptor,
        ControlTransfer,  // setup, index (low byte of wValue), bufferBytes
        StartRead,        // bufferBytes, pipeId (WinUSB)
        ReadResult,       // wait
        CancelReads,      // CancelHidReads
        AbortPipe
    };
    Kind kind = List;
    std::wstring path;    // the device path the handle belongs to
    bool winUsb = false;
    int index = -1;
    ULONG bufferBytes = 0;
    WINUSB_SETUP_PACKET setup{};
    DWORD access = 0;
    DWORD flags = 0;
    UCHAR pipeId = 0;
    bool wait = false;
    bool ok = false;
    DWORD threadId = 0;
};

class SimTransport;

class SimTablet {
public:
    std::wstring HidPath() const;
    std::wstring WinUsbPath() const;
    // The path of its preferred bus (HID when it has one).
    std::wstring Path() const;

    // Queues a report (any length); a pending read receives it at once.
    void QueueReport(const std::vector<uint8_t>& report);
    // Delivers the report at the moment a read's wait has just timed out,
    // which is the worst moment for a reader that resets its event.
    void QueueReportAfterTimedOutWait(const std::vector<uint8_t>& report);
    size_t QueuedReports() const;

    void Plug();
    void Unplug();
    bool IsPlugged() const;

    int MultimediaState() const;
    int TouchMonitorState() const;
    int DialKeys() const;  // -1 never set, 1 on (211), 0 off (212)

    // Changes take effect for the next request.
    void Configure(const SimTabletConfig& config);
    SimTabletConfig Config() const;

private:
    friend class SimTransport;
    SimTablet(SimTransport& bus, const SimTabletConfig& config, int number);

    SimTransport& bus_;
    SimTabletConfig config_;
    int number_;
    bool plugged_ = true;
    std::deque<std::vector<uint8_t>> reports_;
    std::deque<std::vector<uint8_t>> afterTimeout_;
    int dialKeys_ = -1;
    int generation_ = 0;  // handles opened before an unplug stay dead
};

class SimTransport final : public IDeviceTransport {
public:
    SimTransport();
    ~SimTransport() override;

    SimTablet& AddTablet(const SimTabletConfig& config);
    // Another maker's HID device (listed, opens, answers attributes only).
    void AddForeignHid(const std::wstring& path, USHORT vendorId, USHORT productId);
    void FailListing(bool winUsb, bool fail);

    std::vector<SimRequest> Requests() const;
    void ClearRequests();
    // The string indexes requested, in order, over HID and WinUSB together
    // (optionally only those on one device path).
    std::vector<int> StringRequests(const std::wstring& path = std::wstring()) const;
    // Misuse the real system would punish: a read started on a record that
    // is still pending; a handle closed while a read on it is pending.
    int ReadRecordReuses() const;
    int ClosesWithPendingRead() const;
    int OpenHandles() const;
    int PendingReads() const;

    // ---- IDeviceTransport ----
    GUID HidInterfaceClass() override;
    bool ListInterfacePaths(const GUID& interfaceClass, std::vector<std::wstring>& paths) override;
    HANDLE Open(const std::wstring& path, DWORD access, DWORD flagsAndAttributes) override;
    void Close(HANDLE file) override;
    bool HidGetAttributes(HANDLE file, HidAttributes& attributes) override;
    bool HidGetIndexedString(HANDLE file, ULONG index, void* buffer, ULONG bufferBytes) override;
    bool StartHidRead(HANDLE file, void* buffer, DWORD bytes, OVERLAPPED* overlapped) override;
    bool HidReadResult(HANDLE file, OVERLAPPED* overlapped, DWORD& bytesRead, bool wait) override;
    bool CancelHidReads(HANDLE file) override;
    bool WinUsbInitialize(HANDLE file, WINUSB_INTERFACE_HANDLE& usb) override;
    void WinUsbFree(WINUSB_INTERFACE_HANDLE usb) override;
    bool WinUsbQueryPipe(WINUSB_INTERFACE_HANDLE usb, UCHAR alternateSetting, UCHAR pipeIndex,
                         WINUSB_PIPE_INFORMATION& pipe) override;
    bool WinUsbGetDescriptor(WINUSB_INTERFACE_HANDLE usb, UCHAR type, UCHAR index, USHORT language, void* buffer,
                             ULONG bufferBytes, ULONG& transferred) override;
    bool WinUsbControlTransfer(WINUSB_INTERFACE_HANDLE usb, const WINUSB_SETUP_PACKET& setup, void* buffer,
                               ULONG bufferBytes, ULONG& transferred) override;
    bool StartWinUsbRead(WINUSB_INTERFACE_HANDLE usb, UCHAR pipeId, void* buffer, ULONG bytes,
                         OVERLAPPED* overlapped) override;
    bool WinUsbReadResult(WINUSB_INTERFACE_HANDLE usb, OVERLAPPED* overlapped, DWORD& bytesRead, bool wait) override;
    bool AbortWinUsbPipe(WINUSB_INTERFACE_HANDLE usb, UCHAR pipeId) override;
    void WaitForRead(OVERLAPPED* overlapped, DWORD milliseconds) override;

    static constexpr UCHAR kPipeId = 0x81;

private:
    friend class SimTablet;
    struct Foreign {
        std::wstring path;
        USHORT vendorId;
        USHORT productId;
    };
    struct OpenFile {
        SimTablet* tablet = nullptr;  // null for a foreign device
        int foreign = -1;
        bool winUsbPath = false;
        std::wstring path;
        DWORD access = 0;
        DWORD flags = 0;
        int generation = 0;
    };
    struct ReadRecord {
        HANDLE file = nullptr;
        uint8_t* buffer = nullptr;
        DWORD bytes = 0;
        bool pending = false;
        DWORD error = 0;
        DWORD transferred = 0;
    };

    void Record(SimRequest request);
    OpenFile* FindFile(HANDLE file);
    static bool Alive(const OpenFile& file);
    HANDLE FileOfUsb(WINUSB_INTERFACE_HANDLE usb);
    bool Fail(DWORD error);
    bool Answer(SimTablet& tablet, int index, std::vector<uint8_t>& payload);
    bool StartRead(HANDLE file, void* buffer, DWORD bytes, OVERLAPPED* overlapped, SimRequest& request);
    bool ReadResult(HANDLE file, OVERLAPPED* overlapped, DWORD& bytesRead, bool wait, SimRequest& request,
                    std::unique_lock<std::mutex>& guard);
    void Complete(OVERLAPPED* overlapped, ReadRecord& record, const std::vector<uint8_t>* report, DWORD error);
    void FinishReads(HANDLE file, DWORD error);          // every pending read of one handle
    void FinishTabletReads(SimTablet& tablet, DWORD error);
    void Deliver(SimTablet& tablet, const std::vector<uint8_t>& report);

    mutable std::mutex lock_;
    std::condition_variable readDone_;
    std::vector<std::unique_ptr<SimTablet>> tablets_;
    std::vector<Foreign> foreign_;
    bool failHidListing_ = false;
    bool failWinUsbListing_ = false;
    std::map<HANDLE, OpenFile> files_;
    std::map<WINUSB_INTERFACE_HANDLE, HANDLE> usbHandles_;
    std::map<OVERLAPPED*, ReadRecord> reads_;
    uintptr_t nextHandle_ = 0x5A000;
    std::vector<SimRequest> requests_;
    int readRecordReuses_ = 0;
    int closesWithPendingRead_ = 0;
};

// Installs a SimTransport as the process's device transport for its lifetime.
class ScopedSimTransport {
public:
    explicit ScopedSimTransport(SimTransport& bus);
    ~ScopedSimTransport();
    ScopedSimTransport(const ScopedSimTransport&) = delete;
    ScopedSimTransport& operator=(const ScopedSimTransport&) = delete;

private:
    IDeviceTransport* previous_;
};

// ---- 12-byte reports -----------------------------------------------------------------
// Pen report of `kind` (0x80-0x85): 24-bit x and y, 16-bit pressure, tilt.
std::vector<uint8_t> SimPenReport(uint8_t kind, uint32_t x, uint32_t y, uint16_t pressure, int8_t tiltX = 0,
                                  int8_t tiltY = 0);
// Key report of `kind` (0xE0 express keys, 0xE2 touch keys): 32-bit mask in bytes 4-7.
std::vector<uint8_t> SimKeyReport(uint8_t kind, uint32_t mask);
// Wheel report of `kind` (0xF0, 0xF1): byte 5.
std::vector<uint8_t> SimWheelReport(uint8_t kind, uint8_t value);
// Pen left the range (kind 0x00).
std::vector<uint8_t> SimLeaveReport();

} // namespace sim
