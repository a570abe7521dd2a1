/*
 * Owns the connection to one tablet over HID or WinUSB and reads its reports with one overlapped
 * read at a time. ReadReport opens the device when needed, starts a read, waits without the lock
 * and then collects the result; a read that is still pending carries over to the next call. One
 * mutex guards the handles, the path and the pending flag. Methods ending in Locked expect it to
 * be held, and calling a public method from them would deadlock.
 */
#include "driver/DeviceIo.h"

#include "driver/DeviceInfo.h"
#include "driver/VendorProtocol.h"

#include <cstring>

namespace {

// A failed open yields INVALID_HANDLE_VALUE while a closed member holds null, so both count as not
// open.
bool IsOpenHandle(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

} // namespace

// Nothing is opened here; the path and bus kind are just kept for the first ReadReport.
DeviceIo::DeviceIo(const std::wstring& path, int busKind)
    : path_(path), busKind_(busKind)
{
    // The event is manual-reset and starts unsignalled. It stays signalled once a read completes,
    // so a completion between two calls is still seen by the next wait.
    read_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

DeviceIo::~DeviceIo()
{
    // Closing comes before the event is released, because a pending read still refers to that
    // event.
    Close();
    if (read_.hEvent)
        CloseHandle(read_.hEvent);
}

bool DeviceIo::Open(const std::wstring& path, int busKind)
{
    std::lock_guard<std::mutex> guard(lock_);
    return OpenLocked(path, busKind);
}

bool DeviceIo::OpenWinUsb(const std::wstring& path)
{
    std::lock_guard<std::mutex> guard(lock_);
    CloseLocked();
    // The path and bus kind are stored before the attempt, so after a failure ReadReport can retry
    // with the same values.
    path_ = path;
    busKind_ = kBusKindWinUsb;
    return OpenWinUsbLocked(path);
}

bool DeviceIo::OpenLocked(const std::wstring& path, int busKind)
{
    CloseLocked();
    // ReadReport passes path_ itself, so this can be a self-assignment, which std::wstring allows.
    // CloseLocked must therefore leave path_ untouched.
    path_ = path;
    busKind_ = busKind;
    if (path.empty())
        return false;
    if (busKind == kBusKindWinUsb)
        return OpenWinUsbLocked(path);
    HANDLE hid = CurrentDeviceTransport().Open(path, GENERIC_READ | GENERIC_WRITE, FILE_FLAG_OVERLAPPED);
    if (!IsOpenHandle(hid))
        return false;
    hid_ = hid;
    return true;
}

bool DeviceIo::OpenWinUsbLocked(const std::wstring& path)
{
    if (path.empty())
        return false;
    IDeviceTransport& transport = CurrentDeviceTransport();
    HANDLE file = transport.Open(path, GENERIC_READ | GENERIC_WRITE, FILE_FLAG_OVERLAPPED);
    if (!IsOpenHandle(file))
        return false;
    usbFile_ = file;
    WINUSB_INTERFACE_HANDLE usb = nullptr;
    if (!transport.WinUsbInitialize(file, usb)) {
        transport.Close(usbFile_);
        usbFile_ = nullptr;
        return false;
    }
    usb_ = usb;
    WINUSB_PIPE_INFORMATION pipe{};
    // The first pipe of alternate setting 0 supplies the PipeId for the reads. Without it no read
    // can start, so the handles just opened are closed again.
    if (!transport.WinUsbQueryPipe(usb_, 0, 0, pipe)) {
        CloseWinUsbLocked();
        return false;
    }
    pipe_ = pipe;
    return true;
}

void DeviceIo::Close()
{
    std::lock_guard<std::mutex> guard(lock_);
    CloseLocked();
}

void DeviceIo::CloseWinUsb()
{
    std::lock_guard<std::mutex> guard(lock_);
    CloseWinUsbLocked();
}

// The order matters: the close request needs a live handle, the cancel makes a pending read end,
// and the handle goes only after that read has finished with the buffer. Calling this on a closed
// object does nothing harmful, as each step tests its own state.
void DeviceIo::CloseLocked()
{
    IDeviceTransport& transport = CurrentDeviceTransport();
    if (IsOpenHandle(hid_)) {
        uint8_t answer[VendorString::kBufferBytes];
        VendorString::RequestHid(transport, hid_, VendorString::kClose, answer);
        if (readPending_)
            transport.CancelHidReads(hid_);
        FinishPendingReadLocked();
        transport.Close(hid_);
    }
    hid_ = nullptr;
    if (usb_ || usbFile_ || pipe_.MaximumPacketSize != 0)
        CloseWinUsbLocked();
    readPending_ = false;
}

// Follows the same order as the HID close, then frees the WinUSB interface before the file handle
// it was created on. It also tidies up a half-finished open, where the pipe is not yet known.
void DeviceIo::CloseWinUsbLocked()
{
    IDeviceTransport& transport = CurrentDeviceTransport();
    if (usb_) {
        uint8_t answer[VendorString::kBufferBytes];
        ULONG transferred = 0;
        VendorString::RequestWinUsb(transport, usb_, VendorString::kClose, answer, transferred);
        if (readPending_)
            transport.AbortWinUsbPipe(usb_, pipe_.PipeId);
        FinishPendingReadLocked();
        transport.WinUsbFree(usb_);
    }
    if (IsOpenHandle(usbFile_))
        transport.Close(usbFile_);
    usb_ = nullptr;
    usbFile_ = nullptr;
    // Clearing the pipe record is part of closing, since IsClosedLocked also tests its packet
    // size.
    pipe_ = WINUSB_PIPE_INFORMATION{};
}

// Waits until a cancelled (or just completed) read has ended, so that the
// read record and buffer are free before the handle closes.
void DeviceIo::FinishPendingReadLocked()
{
    if (!readPending_)
        return;
    IDeviceTransport& transport = CurrentDeviceTransport();
    DWORD bytes = 0;
    if (IsOpenHandle(hid_))
        transport.HidReadResult(hid_, &read_, bytes, true);
    else if (usb_)
        transport.WinUsbReadResult(usb_, &read_, bytes, true);
    readPending_ = false;
}

bool DeviceIo::IsClosed() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return IsClosedLocked();
}

bool DeviceIo::IsClosedLocked() const
{
    return usbFile_ == nullptr && usb_ == nullptr && hid_ == nullptr && pipe_.MaximumPacketSize == 0;
}

// False covers both "no report yet" and a failure, with bytesRead 0 in either case. The buffer
// must have room for kReportBytes. One thread at a time should call this, because the read record
// and buffer are shared members.
bool DeviceIo::ReadReport(uint8_t* buffer, DWORD& bytesRead)
{
    bytesRead = 0;
    IDeviceTransport& transport = CurrentDeviceTransport();
    // Carries the failure out of the locked block, so that the pause happens without the lock and
    // Close need not wait for it.
    bool failedToStart = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A closed object is reopened with its last path, so Close lasts only until the next
        // ReadReport; the reading loop has to end first if the device is to stay closed.
        if (IsClosedLocked() && !OpenLocked(path_, busKind_))
            return false;
        if (!readPending_) {
            // A new read: the record is free, so its event may be reset now.
            ResetEvent(read_.hEvent);
            read_.Internal = 0;
            read_.InternalHigh = 0;
            read_.Offset = 0;
            read_.OffsetHigh = 0;
            bool started;
            if (usb_)
                started = transport.StartWinUsbRead(usb_, pipe_.PipeId, readBuffer_, kReportBytes, &read_);
            else
                started = transport.StartHidRead(hid_, readBuffer_, kReportBytes, &read_);
            // ERROR_IO_PENDING is the normal answer to an overlapped read. A read that completes
            // at once is marked pending too, so both cases are collected in the same way.
            if (started || GetLastError() == ERROR_IO_PENDING)
                readPending_ = true;
            else
                failedToStart = true;
        }
    }
    if (failedToStart) {
        // A device that went away: keep the caller's pace of one try per wait.
        Sleep(kReadWaitMs);
        return false;
    }
    // The wait is only a pause; completion is decided by the read's result,
    // so a completion that arrives just after the wait is not lost. The event
    // is never reset while the read is pending.
    transport.WaitForRead(&read_, kReadWaitMs);
    // The lock was free during the wait, so Close may have ended the read; the flag has to be
    // tested again before the result is taken.
    std::lock_guard<std::mutex> guard(lock_);
    if (!readPending_)
        return false;  // closed meanwhile
    return TakeReadResultLocked(buffer, bytesRead);
}

bool DeviceIo::TakeReadResultLocked(uint8_t* buffer, DWORD& bytesRead)
{
    IDeviceTransport& transport = CurrentDeviceTransport();
    DWORD bytes = 0;
    bool ok;
    if (usb_)
        ok = transport.WinUsbReadResult(usb_, &read_, bytes, false);
    else if (IsOpenHandle(hid_))
        ok = transport.HidReadResult(hid_, &read_, bytes, false);
    else
        return false;
    if (!ok && GetLastError() == ERROR_IO_INCOMPLETE)
        return false;  // still pending: the next call waits for it again
    // Cleared for a failed read as well, so the next call starts a new one instead of waiting for
    // a finished one.
    readPending_ = false;
    if (!ok)
        return false;
    // The limit keeps the copy inside readBuffer_ whatever count the transport reports.
    if (bytes > kReportBytes)
        bytes = kReportBytes;
    std::memcpy(buffer, readBuffer_, bytes);
    bytesRead = bytes;
    return true;
}

// Requests the string that switches the mode and compares the first character of the answer with
// the wanted state. The caller must hold the lock.
bool DeviceIo::SetModeLocked(UCHAR index, int wanted)
{
    IDeviceTransport& transport = CurrentDeviceTransport();
    uint8_t answer[VendorString::kBufferBytes];
    auto request = [&]() -> int {
        if (usb_) {
            ULONG transferred = 0;
            VendorString::RequestWinUsb(transport, usb_, index, answer, transferred);
            // Two bytes precede the first character in a WinUSB answer and none in a HID answer,
            // so the same state is read from index 2 here and index 0 below.
            return answer[2];  // low byte of the first character
        }
        VendorString::RequestHid(transport, hid_, index, answer);
        return answer[0];
    };
    if (!usb_ && !IsOpenHandle(hid_))
        return false;
    int state = request();
    // One retry is made: with wanted 1, answers 0 then 1 give true after two requests, while 0
    // twice gives false.
    if (state != wanted)
        state = request();
    return state == wanted;
}

bool DeviceIo::SetMultimediaMode(int wanted)
{
    std::lock_guard<std::mutex> guard(lock_);
    return SetModeLocked(VendorString::kMultimediaMode, wanted);
}

bool DeviceIo::SetTouchMonitorMode(int wanted)
{
    std::lock_guard<std::mutex> guard(lock_);
    return SetModeLocked(VendorString::kTouchMonitorMode, wanted);
}

bool DeviceIo::SetDialKeysEnabled(bool on)
{
    std::lock_guard<std::mutex> guard(lock_);
    IDeviceTransport& transport = CurrentDeviceTransport();
    // On and off have separate string indexes. Unlike SetModeLocked, this sends one request and
    // returns its success without checking the answer.
    UCHAR index = on ? VendorString::kDialKeysOn : VendorString::kDialKeysOff;
    uint8_t answer[VendorString::kBufferBytes];
    if (usb_) {
        ULONG transferred = 0;
        return VendorString::RequestWinUsb(transport, usb_, index, answer, transferred);
    }
    if (IsOpenHandle(hid_))
        return VendorString::RequestHid(transport, hid_, index, answer);
    return false;
}

std::wstring DeviceIo::Path() const
{
    std::lock_guard<std::mutex> guard(lock_);
    // The copy is made while the lock is held, so an Open on another thread cannot change the text
    // halfway through.
    return path_;
}

int DeviceIo::BusKind() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return busKind_;
}

WINUSB_PIPE_INFORMATION DeviceIo::PipeInformation() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return pipe_;
}

bool DeviceIo::IsReadPending() const
{
    std::lock_guard<std::mutex> guard(lock_);
    // This is a snapshot: the reading thread may change the flag as soon as the lock is released.
    return readPending_;
}
