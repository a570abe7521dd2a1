#pragma once
// The narrow seam under all tablet access: a bus lists device interfaces, tells a
// device's vendor and product, and opens a channel to it; a channel reads 12-byte
// reports with a time-out and requests vendor strings. Everything above (discovery, the
// vendor string protocol, identification, DeviceIo) talks to the devices only through
// it, so the same code runs on real hardware and on the simulated tablet.
//
// It is implemented once for HID and once for WinUSB (HidBus.h, WinUsbBus.h): the
// SetupAPI listing, the overlapped reads, the descriptor requests and GetLastError stay
// inside those two implementations.
#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The two ways to reach a tablet; the values are the bus kinds of the settings link.
enum class BusKind : int {
    WinUsb = 0,
    Hid = 1,
};

// Bytes of one tablet report, and the buffer a report is read into.
constexpr size_t kReportBytes = 12;
using ReportBuffer = std::array<uint8_t, kReportBytes>;

// The longest answer to a vendor string request.
constexpr size_t kVendorStringBytes = 128;

// The payload of a string descriptor (UTF-16LE text or a parameter block), without the
// descriptor's length and type bytes. `size` is how much of it the device sent; the
// rest of `bytes` is zero.
struct StringAnswer {
    std::array<uint8_t, kVendorStringBytes> bytes{};
    size_t size = 0;
};

// Where opening or probing a device stopped, with the system's error code.
enum class DeviceStep {
    None,
    Open,              // CreateFile of the interface path
    WinUsbInitialize,  // WinUsb_Initialize
    PipeQuery,         // WinUsb_QueryPipe of the report pipe
    Ids,               // HID attributes or the USB device descriptor
};
struct DeviceFailure {
    DeviceStep step = DeviceStep::None;
    DWORD error = 0;
};

// Vendor and product of a device interface.
struct DeviceIds {
    USHORT vendorId = 0;
    USHORT productId = 0;
};

// What a channel is opened for: strings only (identification) or also reports (a
// tablet's reader; over WinUSB this also finds the report pipe).
enum class ChannelUse {
    Strings,
    Reports,
};

enum class ReadOutcome {
    Report,    // a report arrived
    TimedOut,  // nothing within the wait; the read stays pending for the next call
    Failed,    // the read failed or was cancelled (a device that went away)
};

// One open device. Its reads run on one thread (the tablet's reader); strings may be
// requested and a read cancelled from other threads meanwhile. Destroying it cancels a
// pending read, waits for it to end and closes the device.
class IReportChannel {
public:
    virtual ~IReportChannel() = default;
    // Waits up to `timeoutMs` for one report. A read that does not complete in time
    // stays pending and is waited for again by the next call, so no report is lost.
    [[nodiscard]] virtual ReadOutcome ReadReport(ReportBuffer& report, size_t& bytes, DWORD timeoutMs) = 0;
    // Reads string descriptor `index` (language 0x0409): the request of the vendor
    // string protocol. The answer is zeroed first; false when the request failed.
    [[nodiscard]] virtual bool RequestString(uint8_t index, StringAnswer& answer) = 0;
    // Ends a pending read at once (from any thread).
    virtual void CancelRead() = 0;
};

class IDeviceBus {
public:
    virtual ~IDeviceBus() = default;
    virtual BusKind Kind() const = 0;
    // Paths of the present device interfaces of the bus's interface class; false when
    // they cannot be listed.
    [[nodiscard]] virtual bool ListInterfaces(std::vector<std::wstring>& paths) = 0;
    // The device's vendor and product: HID attributes (the interface opened without
    // access), or the USB device descriptor over WinUSB.
    [[nodiscard]] virtual bool ReadIds(const std::wstring& path, DeviceIds& ids, DeviceFailure& failure) = 0;
    // A channel to the device (read and write, overlapped); null with the failure.
    virtual std::unique_ptr<IReportChannel> Open(const std::wstring& path, ChannelUse use, DeviceFailure& failure) = 0;
};

// The two buses of a machine.
struct DeviceBuses {
    IDeviceBus& hid;
    IDeviceBus& winUsb;

    IDeviceBus& On(BusKind kind) const { return kind == BusKind::WinUsb ? winUsb : hid; }
};
