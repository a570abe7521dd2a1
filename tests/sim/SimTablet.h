#pragma once
// A simulated tablet bus for tests: the device seam (driver/devices/DeviceBus.h) served
// by tablets that answer the vendor string requests over HID and WinUSB, deliver queued
// 12-byte reports to the channels that read them, can be plugged and unplugged, fail
// on demand, and record every request.
//
//   SimTransport bus;                       // a machine with no tablet
//   SimTablet& tab = bus.AddTablet({});     // the default model, over HID
//   DeviceIo io(bus.Buses(), tab.HidPath(), BusKind::Hid);
//   tab.QueueReport(SimPenReport(0x81, 100, 200, 512));
//
// Default model: identification text "NVX  _P106_240315" (customer code "NVX" padded
// with blanks, RD code "P106"), so its model key is "NVX_P106".
#include "driver/devices/DeviceBus.h"

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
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
    int hidInterface = 0;  // "mi_%02x" in the HID path
    SimBus bus = SimBus::Hid;
    std::wstring instance;  // part of the paths; empty: a unique one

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
    uint32_t maxX = 50800;  // 24-bit
    uint32_t maxY = 31750;  // 24-bit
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
    std::set<int> failingStrings;       // string requests that fail
    int manufacturerBLength = -1;       // bLength in the WinUSB answer to 202 (-1: the true one)
    int manufacturerSentBytes = -1;     // bytes of that answer actually sent (-1: all)
    bool failOpen = false;              // opening fails (ERROR_ACCESS_DENIED)
    bool failAttributes = false;        // the HID attributes cannot be read
    bool failWinUsbInitialize = false;  // ERROR_GEN_FAILURE
    bool failQueryPipe = false;         // a WinUSB channel for reports finds no pipe
    bool failDescriptor = false;        // the USB device descriptor cannot be read

    // Device modes: each request of 213 / 214 toggles the mode and answers
    // the state after the request.
    int multimediaState = 0;
    int touchMonitorState = 0;
};

struct SimRequest {
    enum class Kind {
        List,    // the bus listed its interfaces (winUsb: which bus)
        Open,    // a handle to the device: access 0 for the HID attribute probe,
                 // read/write for a channel and for the WinUSB descriptor probe
        Ids,     // HID attributes or the USB device descriptor
        Close,   // the handle closed
        String,  // a vendor string request (index)
        Cancel,  // a pending read was cancelled
    };
    Kind kind = Kind::List;
    std::wstring path;  // the device path the handle belongs to
    bool winUsb = false;
    int index = -1;
    DWORD access = 0;
    bool reports = false;  // Open: a channel for reports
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

    // Queues a report (any length); a read in progress receives it at once.
    void QueueReport(const std::vector<uint8_t>& report);
    // Queues a marker behind the reports queued so far. The read that comes to it runs
    // `reached` on the reading thread and goes on waiting for a report: a reader reads
    // again only once it has handled the report before, so everything those reports
    // caused has happened by then.
    void QueueMarker(std::function<void()> reached);
    // Reports and markers not yet read.
    size_t QueuedReports() const;

    void Plug();
    // Unplugs the tablet: its queued reports are dropped and every read of a channel
    // opened before fails from now on.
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
    friend class SimChannel;
    SimTablet(SimTransport& bus, const SimTabletConfig& config, int number);

    SimTransport& bus_;
    SimTabletConfig config_;
    int number_;
    struct Queued {
        std::vector<uint8_t> report;
        std::function<void()> marker;  // set: a marker, not a report
    };
    bool plugged_ = true;
    std::deque<Queued> reports_;
    int dialKeys_ = -1;
    int generation_ = 0;  // channels opened before an unplug stay dead
};

class SimTransport {
public:
    SimTransport();
    ~SimTransport();
    SimTransport(const SimTransport&) = delete;
    SimTransport& operator=(const SimTransport&) = delete;

    // The simulated machine's two buses.
    const DeviceBuses& Buses() const { return buses_; }
    IDeviceBus& Hid();
    IDeviceBus& WinUsb();

    SimTablet& AddTablet(const SimTabletConfig& config);
    // Another maker's HID device (listed, answers its attributes only).
    void AddForeignHid(const std::wstring& path, USHORT vendorId, USHORT productId);
    void FailListing(bool winUsb, bool fail);

    std::vector<SimRequest> Requests() const;
    void ClearRequests();
    // The string indexes requested, in order, over HID and WinUSB together
    // (optionally only those on one device path).
    std::vector<int> StringRequests(const std::wstring& path = std::wstring()) const;
    // Handles still open (opens minus closes).
    int OpenHandles() const;

private:
    friend class SimTablet;
    friend class SimChannel;
    friend class SimDeviceBus;
    struct Foreign {
        std::wstring path;
        USHORT vendorId;
        USHORT productId;
    };

    void Record(SimRequest request);
    SimTablet* FindTablet(const std::wstring& path, bool winUsb);
    bool ListInterfaces(bool winUsb, std::vector<std::wstring>& paths);
    bool ReadIds(bool winUsb, const std::wstring& path, DeviceIds& ids, DeviceFailure& failure);
    std::unique_ptr<IReportChannel> Open(bool winUsb, const std::wstring& path, ChannelUse use, DeviceFailure& failure);
    // The answer of a string request (payload; false for a failing string).
    bool Answer(SimTablet& tablet, int index, std::vector<uint8_t>& payload);

    mutable std::mutex lock_;
    std::condition_variable reportsChanged_;
    std::vector<std::unique_ptr<SimTablet>> tablets_;
    std::vector<Foreign> foreign_;
    bool failHidListing_ = false;
    bool failWinUsbListing_ = false;
    std::vector<SimRequest> requests_;
    int openHandles_ = 0;
    std::unique_ptr<IDeviceBus> hid_;
    std::unique_ptr<IDeviceBus> winUsb_;
    DeviceBuses buses_;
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

}  // namespace sim
