#include "driver/PeerOutbox.h"

PeerOutbox::~PeerOutbox()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
        queue_.clear();
        queuedBytes_ = 0;
    }
    wake_.notify_all();
    if (sender_.joinable())
        sender_.join();
}

bool PeerOutbox::Post(HWND window, WPARAM wParam, ULONG_PTR code, std::string bytes)
{
    if (!window || bytes.size() > MAXDWORD)
        return false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (stop_ || bytes.size() > kPeerOutboxBytes - queuedBytes_)
            return false;
        if (!sender_.joinable()) {
            try {
                sender_ = std::thread([this] { Run(); });
            } catch (...) {
                return false;  // no thread now; the next message tries again
            }
        }
        queuedBytes_ += bytes.size();
        queue_.push_back(Message{window, wParam, code, std::move(bytes)});
    }
    wake_.notify_one();
    return true;
}

void PeerOutbox::DropQueuedFor(HWND window)
{
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->window != window) {
            ++it;
            continue;
        }
        queuedBytes_ -= it->bytes.size();
        it = queue_.erase(it);
    }
}

PeerOutbox::Outcome PeerOutbox::Deliver(const Message& message) const
{
    if (!IsWindow(message.window))
        return Outcome::Gone;
    COPYDATASTRUCT data = {};
    data.dwData = message.code;
    data.cbData = static_cast<DWORD>(message.bytes.size());
    data.lpData = message.bytes.empty() ? nullptr : const_cast<char*>(message.bytes.data());
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(message.window, WM_COPYDATA, message.wParam, reinterpret_cast<LPARAM>(&data),
                            SMTO_BLOCK | SMTO_ABORTIFHUNG, kPeerSendTimeoutMs, &result))
        return Outcome::Delivered;
    // The window may have gone while the message was on its way.
    return IsWindow(message.window) ? Outcome::NoAnswer : Outcome::Gone;
}

void PeerOutbox::Run()
{
    for (;;) {
        Message message;
        {
            std::unique_lock<std::mutex> guard(lock_);
            wake_.wait(guard, [this] { return stop_ || !queue_.empty(); });
            if (stop_)
                return;
            message = std::move(queue_.front());
            queue_.pop_front();
            queuedBytes_ -= message.bytes.size();
        }
        const Outcome outcome = Deliver(message);
        if (outcome == Outcome::Delivered)
            continue;
        {
            // What else waits for a window that did not take this message is dropped:
            // a hung peer is skipped, a gone one forgotten.
            std::lock_guard<std::mutex> guard(lock_);
            DropQueuedFor(message.window);
        }
        if (outcome == Outcome::Gone && onGone_)
            onGone_(message.window);
    }
}
