#pragma once
// DeviceIo: the one I/O object of a connected tablet, over HID or WinUSB. The reader
// thread reads 12-byte reports through it; the device commands (mode switches) use the
// same open device from the user-interface thread.
#include "driver/devices/DeviceBus.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class DeviceIo {
public:
    static constexpr DWORD kReadWaitMs = 10;

    // Keeps the path and the bus; opens nothing.
    DeviceIo(const DeviceBuses& buses, const std::wstring& path, BusKind bus);
    ~DeviceIo();
    DeviceIo(const DeviceIo&) = delete;
    DeviceIo& operator=(const DeviceIo&) = delete;

    // Closes whatever is open (with the close request), then opens `path` over the
    // bus; an empty path never opens. The path and bus become the object's own.
    [[nodiscard]] bool Open(const std::wstring& path, BusKind bus);
    [[nodiscard]] bool OpenWinUsb(const std::wstring& path) { return Open(path, BusKind::WinUsb); }

    // One report: true with its byte count when one arrived within kReadWaitMs. A
    // closed object is opened first. A read that did not complete stays pending and is
    // waited for again by the next call, so no report is lost. A device that fails its
    // reads is tried again no sooner than one read wait later.
    [[nodiscard]] bool ReadReport(ReportBuffer& report, size_t& bytes);

    // Sends the close request, ends a pending read (whichever thread started it) and
    // closes the device.
    void Close();
    bool IsClosed() const;

    // Device commands (vendor strings 211-214) on the open device; nothing while it is
    // closed. The mode switches return true when the device's last answer shows the
    // wanted state; SetDialKeysEnabled returns whether the request went out.
    bool SetMultimediaMode(int wanted);
    bool SetTouchMonitorMode(int wanted);
    bool SetDialKeysEnabled(bool on);

    std::wstring Path() const;
    BusKind Bus() const;

private:
    std::shared_ptr<IReportChannel> Channel() const;
    void CloseLocked();
    bool SetMode(uint8_t index, int wanted);

    const DeviceBuses buses_;
    mutable std::mutex lock_;  // guards the fields below, never held across a read
    std::wstring path_;
    BusKind bus_;
    // Shared with a read in progress, which may outlive a Close from another thread.
    std::shared_ptr<IReportChannel> channel_;
};
