#pragma once
// Shared pieces of the download tests: a recording receiver, bodies, folder listing.
#include "fetch/DownLoadNotify.h"

#include "common/Handles.h"

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace fetch_test {

enum class NoteKind { Progress, Finished, Failed };

struct Note {
    NoteKind kind;
    int64_t task;
    unsigned int done;
    unsigned int total;
    DWORD thread;
};

// Records every notification with the thread it arrived on; raises an event once some
// body bytes have been reported.
class RecordingNotify : public ZDownLoadNotify {
public:
    RecordingNotify() : bytesSeen_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    void DownProgress(int64_t task, unsigned int done, unsigned int total) override
    {
        Add({NoteKind::Progress, task, done, total, GetCurrentThreadId()});
        if (done > 0)
            SetEvent(bytesSeen_.Get());
    }
    void DownFinished(int64_t task) override { Add({NoteKind::Finished, task, 0, 0, GetCurrentThreadId()}); }
    void DownFailed(int64_t task) override { Add({NoteKind::Failed, task, 0, 0, GetCurrentThreadId()}); }

    std::vector<Note> Notes() const
    {
        std::lock_guard<std::mutex> lock(lock_);
        return notes_;
    }
    bool WaitForBytes(DWORD ms) const { return WaitForSingleObject(bytesSeen_.Get(), ms) == WAIT_OBJECT_0; }

private:
    void Add(const Note& n)
    {
        std::lock_guard<std::mutex> lock(lock_);
        notes_.push_back(n);
    }
    mutable std::mutex lock_;
    std::vector<Note> notes_;
    UniqueHandle bytesSeen_;
};

// size bytes of every value, NULs included, in a pattern that does not repeat per chunk.
inline std::string BinaryBody(size_t size)
{
    std::string s(size, '\0');
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s[i] = static_cast<char>(x & 0xff);
    }
    return s;
}

}  // namespace fetch_test
