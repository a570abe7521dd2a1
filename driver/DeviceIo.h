#pragma once
// DeviceIo: the one I/O object of a connected tablet, over HID or WinUSB.
// The reader thread reads 12-byte reports through it; the device commands
// (mode switches) use its open handles from the user-interface thread.
#include "driver/DeviceTransport.h"

#include <windows.h>

#include <winusb.h>

#include <cstdint>
#include <mutex>
#include <string>

class DeviceIo {
public:
    static constexpr DWORD kReportBytes = 12;
    static constexpr DWORD kReadWaitMs = 10;

    // Stores the path and bus kind and creates the read event; opens nothing.
    DeviceIo(const std::wstring& path, int busKind);
    ~DeviceIo();
    DeviceIo(const DeviceIo&) = delete;
    DeviceIo& operator=(const DeviceIo&) = delete;

    // Closes whatever is open, then opens `path` over the bus; an empty path
    // never opens. The path and bus kind become the object's own.
    bool Open(const std::wstring& path, int busKind);
    bool OpenWinUsb(const std::wstring& path);

    // One report into `buffer` (at least kReportBytes long): true with the
    // byte count when a report arrived within kReadWaitMs. A closed object is
    // opened first. A read that did not complete stays pending and is waited
    // for again by the next call, so no report is lost.
    bool ReadReport(uint8_t* buffer, DWORD& bytesRead);

    // Sends the close request, cancels a pending read (whichever thread
    // started it) and waits for it to end, then closes the handles.
    void Close();
    void CloseWinUsb();
    bool IsClosed() const;

    // Device commands (vendor strings 211-214), over WinUSB when its
    // interface is open, else over HID when its handle is open, else nothing.
    // The mode switches return true when the device's last answer shows the
    // wanted state; SetDialKeysEnabled returns whether the request went out.
    bool SetMultimediaMode(int wanted);
    bool SetTouchMonitorMode(int wanted);
    bool SetDialKeysEnabled(bool on);

    std::wstring Path() const;
    int BusKind() const;
    WINUSB_PIPE_INFORMATION PipeInformation() const;
    bool IsReadPending() const;

private:
    bool OpenLocked(const std::wstring& path, int busKind);
    bool OpenWinUsbLocked(const std::wstring& path);
    void CloseLocked();
    void CloseWinUsbLocked();
    bool IsClosedLocked() const;
    void FinishPendingReadLocked();
    bool TakeReadResultLocked(uint8_t* buffer, DWORD& bytesRead);
    bool SetModeLocked(UCHAR index, int wanted);

    mutable std::mutex lock_;
    WINUSB_INTERFACE_HANDLE usb_ = nullptr;
    HANDLE usbFile_ = nullptr;
    WINUSB_PIPE_INFORMATION pipe_{};
    HANDLE hid_ = nullptr;
    std::wstring path_;
    int busKind_ = 1;
    OVERLAPPED read_{};
    bool readPending_ = false;
    // Reads land here, not in the caller's buffer: a pending read may
    // complete after ReadReport returned.
    uint8_t readBuffer_[64] = {};
};
