#pragma once
// One overlapped report read at a time, shared by the HID and WinUSB channels. A read
// that does not complete within the wait stays pending and is waited for again by the
// next call: the record and the buffer stay in use until a result was taken, the event
// is never reset under a pending read, and completion is always decided by the read's
// result (a report that completes just after a wait timed out is not lost).
//
// The bus supplies its three calls:
//   start(buffer, bytes, overlapped)        -> bool  (ReadFile / WinUsb_ReadPipe)
//   result(overlapped, transferred, wait)   -> bool  (GetOverlappedResult / WinUsb_GetOverlappedResult)
//   cancel()                                         (CancelIoEx / WinUsb_AbortPipe)
// Reads run on one thread; cancel may come from any thread.
#include "driver/devices/DeviceBus.h"

#include "common/Handles.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>

class OverlappedReport {
public:
    OverlappedReport() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) { overlapped_.hEvent = event_.Get(); }
    OverlappedReport(const OverlappedReport&) = delete;
    OverlappedReport& operator=(const OverlappedReport&) = delete;

    bool Pending() const { return pending_; }

    template <typename Start, typename Result>
    ReadOutcome Read(Start&& start, Result&& result, ReportBuffer& report, size_t& bytes, DWORD timeoutMs)
    {
        bytes = 0;
        if (!event_)
            return ReadOutcome::Failed;
        if (!pending_) {
            // A new read: the record is free, so its event may be reset now.
            ResetEvent(event_.Get());
            overlapped_.Internal = 0;
            overlapped_.InternalHigh = 0;
            overlapped_.Offset = 0;
            overlapped_.OffsetHigh = 0;
            if (!start(buffer_.data(), static_cast<DWORD>(kReportBytes), &overlapped_) &&
                GetLastError() != ERROR_IO_PENDING)
                return ReadOutcome::Failed;
            pending_ = true;
        }
        // The wait is only a pause; the result decides.
        WaitForSingleObject(event_.Get(), timeoutMs);
        DWORD transferred = 0;
        const bool done = result(&overlapped_, transferred, false);
        if (!done && GetLastError() == ERROR_IO_INCOMPLETE)
            return ReadOutcome::TimedOut;
        pending_ = false;
        if (!done)
            return ReadOutcome::Failed;
        bytes = std::min<size_t>(transferred, kReportBytes);
        std::memcpy(report.data(), buffer_.data(), bytes);
        return ReadOutcome::Report;
    }

    // Cancels a pending read and waits until it has ended, so that the record and the
    // buffer are free (before the handle closes).
    template <typename Cancel, typename Result>
    void Finish(Cancel&& cancel, Result&& result)
    {
        if (!pending_)
            return;
        cancel();
        DWORD transferred = 0;
        result(&overlapped_, transferred, true);
        pending_ = false;
    }

private:
    UniqueHandle event_;
    OVERLAPPED overlapped_{};
    bool pending_ = false;
    // Reads land here, not in the caller's buffer: a pending read may complete after
    // the call that started it has returned.
    std::array<uint8_t, 64> buffer_{};
};
