#include "driver/PeerOutbox.h"

#include <algorithm>

namespace {

// The bookkeeping share each message counts beside its text, so that a stream of empty
// messages is bounded too.
constexpr size_t kMessageShare = 64;

}  // namespace

size_t PeerOutbox::Message::Cost() const
{
    return bytes.size() + kMessageShare;
}

PeerOutbox::~PeerOutbox()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
        queues_.clear();
        turns_.clear();
        queuedBytes_ = 0;
    }
    wake_.notify_all();
    for (Sender& sender : senders_) {
        if (sender.thread.joinable())
            sender.thread.join();
    }
}

bool PeerOutbox::Post(HWND window, WPARAM wParam, ULONG_PTR code, std::string bytes)
{
    if (!window || bytes.size() > MAXDWORD)
        return false;
    Message message;
    message.wParam = wParam;
    message.code = code;
    message.bytes = std::move(bytes);
    const size_t cost = message.Cost();
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (stop_ || cost > kPeerWindowBytes || !MakeRoom(window, cost))
            return false;
        Queue& queue = queues_[window];
        if (queue.waiting.empty() && !queue.serving)
            turns_.push_back(window);
        queue.waiting.push_back(std::move(message));
        queue.bytes += cost;
        queuedBytes_ += cost;
        AddSenders();
    }
    wake_.notify_one();
    return true;
}

void PeerOutbox::AddSenders()
{
    for (auto it = senders_.begin(); it != senders_.end();) {
        if (!it->ended) {
            ++it;
            continue;
        }
        it->thread.join();  // it takes the lock no more
        it = senders_.erase(it);
    }
    while (liveSenders_ < kPeerStandingSenders || (turns_.size() > idleSenders_ && liveSenders_ < kPeerSenders)) {
        try {
            senders_.emplace_back();
            Sender& sender = senders_.back();
            sender.thread = std::thread([this, &sender] { Run(sender); });
            ++liveSenders_;
            ++idleSenders_;  // counted as free until it runs
        } catch (...) {
            // The senders there are take the windows in turn; with none, the next message
            // tries again.
            if (!senders_.empty() && !senders_.back().thread.joinable())
                senders_.pop_back();
            return;
        }
    }
}

void PeerOutbox::DropOldest(HWND window)
{
    auto it = queues_.find(window);
    if (it == queues_.end() || it->second.waiting.empty())
        return;
    Queue& queue = it->second;
    const size_t cost = queue.waiting.front().Cost();
    queue.waiting.pop_front();
    queue.bytes -= cost;
    queuedBytes_ -= cost;
    if (queue.waiting.empty() && !queue.serving) {
        queues_.erase(it);
        turns_.erase(std::remove(turns_.begin(), turns_.end(), window), turns_.end());
    }
}

bool PeerOutbox::MakeRoom(HWND window, size_t cost)
{
    // The window's own oldest messages first, down to its share.
    for (;;) {
        auto own = queues_.find(window);
        if (own == queues_.end() || own->second.waiting.empty() || own->second.bytes + cost <= kPeerWindowBytes)
            break;
        DropOldest(window);
    }
    // Then, for the bound of all, from the window that has the most waiting: a window that
    // takes its messages slowly (or never) cannot crowd out the others.
    while (queuedBytes_ + cost > kPeerOutboxBytes) {
        HWND fullest = nullptr;
        size_t most = 0;
        for (const auto& entry : queues_) {
            if (!entry.second.waiting.empty() && entry.second.bytes > most) {
                fullest = entry.first;
                most = entry.second.bytes;
            }
        }
        if (!fullest)
            return false;  // only messages under way: nothing to drop
        DropOldest(fullest);
    }
    return true;
}

void PeerOutbox::Release(HWND window)
{
    auto it = queues_.find(window);
    if (it == queues_.end())
        return;
    it->second.serving = false;
    if (it->second.waiting.empty())
        queues_.erase(it);
    else
        turns_.push_back(window);  // behind the windows already waiting
}

PeerOutbox::Outcome PeerOutbox::Deliver(HWND window, const Message& message)
{
    if (!IsWindow(window))
        return Outcome::Gone;
    COPYDATASTRUCT data = {};
    data.dwData = message.code;
    data.cbData = static_cast<DWORD>(message.bytes.size());
    data.lpData = message.bytes.empty() ? nullptr : const_cast<char*>(message.bytes.data());
    DWORD_PTR result = 0;
    const ULONGLONG start = GetTickCount64();
    if (SendMessageTimeoutW(window, WM_COPYDATA, message.wParam, reinterpret_cast<LPARAM>(&data),
                            SMTO_BLOCK | SMTO_ABORTIFHUNG, kPeerSendTimeoutMs, &result))
        return Outcome::Delivered;
    const DWORD error = GetLastError();
    const ULONGLONG waited = GetTickCount64() - start;
    // The window may have gone while the message was on its way.
    if (!IsWindow(window))
        return Outcome::Gone;
    // The whole time-out passed and the window is neither hung nor gone: it did not take
    // the message (it waits on something of its own), so it gets it again. A send given
    // up at once was given up for a hung window.
    if (error == ERROR_TIMEOUT && waited >= kPeerSendTimeoutMs / 2 && !IsHungAppWindow(window))
        return Outcome::Slow;
    return Outcome::Skipped;
}

void PeerOutbox::Run(Sender& self)
{
    std::unique_lock<std::mutex> guard(lock_);
    --idleSenders_;  // AddSenders counted it
    for (;;) {
        if (turns_.empty() && liveSenders_ > kPeerStandingSenders && !stop_) {
            // No window waits: a sender beyond the standing ones is not needed any more.
            --liveSenders_;
            self.ended = true;
            return;
        }
        ++idleSenders_;
        wake_.wait(guard, [this] { return stop_ || !turns_.empty(); });
        --idleSenders_;
        if (stop_)
            return;
        const HWND window = turns_.front();
        turns_.pop_front();
        Queue& queue = queues_[window];
        Message message = std::move(queue.waiting.front());
        queue.waiting.pop_front();
        const size_t cost = message.Cost();
        queue.bytes -= cost;
        queue.serving = true;

        guard.unlock();
        const Outcome outcome = Deliver(window, message);
        guard.lock();
        if (stop_)
            return;

        // A queue being served stays on the books.
        Queue& served = queues_[window];
        if (outcome == Outcome::Slow) {
            // First in line again. Being the oldest, it is also the first to go should the
            // window's share fill up meanwhile.
            served.waiting.push_front(std::move(message));
            served.bytes += cost;
            while (served.bytes > kPeerWindowBytes && served.waiting.size() > 1) {
                served.bytes -= served.waiting.front().Cost();
                queuedBytes_ -= served.waiting.front().Cost();
                served.waiting.pop_front();
            }
        } else {
            queuedBytes_ -= cost;
            if (outcome != Outcome::Delivered) {
                // A hung window is skipped, a gone one forgotten: what else waits for it goes.
                queuedBytes_ -= served.bytes;
                served.waiting.clear();
                served.bytes = 0;
            }
        }
        Release(window);
        if (outcome == Outcome::Gone && onGone_) {
            guard.unlock();
            onGone_(window);
            guard.lock();
        }
    }
}
