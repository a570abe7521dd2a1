#pragma once
// ISynDownObj: one URL into one local file, on the calling thread, with progress and
// cancellation.
//
//   std::unique_ptr<ISynDownObj> down = CreateSynDownObj();
//   down->SetDownNotify(nullptr, &receiver);          // optional
//   if (down->DownUrl(url, L"C:\\...\\ad.jpg", 0) == ISynDownObj::errCode::Success) ...
//
// The body is written to a temporary file beside the target and renamed to the target
// only when it arrived whole, so the target never holds a partial file. The transfer
// itself runs on a thread of its own; DownUrl waits for it, hands its progress to the
// receiver on the calling thread, and returns at once when SetCancel is called (a
// transfer left behind ends at its next data or time-out and removes its file).
// Notifications never arrive after DownUrl has returned.
#include "fetch/DownLoadNotify.h"
#include "fetch/FetchOptions.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

class ISynDownObj {
public:
    enum class errCode : int {
        Success = 0,
        BadArgument = 1,  // empty path, or not an http/https address
        Http = 2,         // no connection, a status other than 2xx, a broken or cut-short body
        TooLarge = 3,     // the body exceeds FetchOptions::maxBytes
        FileError = 4,    // the temporary file could not be written or renamed
        Cancelled = 5,    // SetCancel
    };

    virtual ~ISynDownObj() = default;

    // The receiver of this object's notifications (null: none). A non-null window
    // becomes the receiver's notification window.
    virtual void SetDownNotify(HWND window, ZDownLoadNotify* notify) = 0;
    // Downloads url into localPath. flag is reserved (pass 0). Returns when the
    // download has ended; notifies progress meanwhile, then finished or failed.
    virtual errCode DownUrl(const std::wstring& url, const std::wstring& localPath, int flag) = 0;
    // From any thread: a running DownUrl ends with Cancelled at once, and so does
    // every later one (cancellation is not undone).
    virtual void SetCancel() = 0;
    // The size limit of the downloads that start from now on, in place of
    // FetchOptions::maxBytes (0: no limit): a larger body fails with TooLarge.
    virtual void SetMaxBytes(uint64_t maxBytes) = 0;
    // Why the last DownUrl failed, for the log (empty after a success).
    virtual std::wstring GetLastErrorText() const = 0;
};

std::unique_ptr<ISynDownObj> CreateSynDownObj(const FetchOptions& options = FetchOptions());
