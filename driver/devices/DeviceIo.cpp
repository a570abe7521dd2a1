#include "driver/devices/DeviceIo.h"

#include "driver/devices/VendorProtocol.h"

DeviceIo::DeviceIo(const DeviceBuses& buses, const std::wstring& path, BusKind bus)
    : buses_(buses), path_(path), bus_(bus)
{
}

DeviceIo::~DeviceIo()
{
    Close();
}

bool DeviceIo::Open(const std::wstring& path, BusKind bus)
{
    std::lock_guard<std::mutex> guard(lock_);
    CloseLocked();
    path_ = path;
    bus_ = bus;
    if (path.empty())
        return false;
    DeviceFailure failure;
    std::unique_ptr<IReportChannel> channel = buses_.On(bus).Open(path, ChannelUse::Reports, failure);
    if (!channel)
        return false;
    channel_ = std::move(channel);
    return true;
}

void DeviceIo::Close()
{
    std::lock_guard<std::mutex> guard(lock_);
    CloseLocked();
}

void DeviceIo::CloseLocked()
{
    if (!channel_)
        return;
    StringAnswer answer;
    (void)channel_->RequestString(VendorString::kClose, answer);
    channel_->CancelRead();
    // The channel closes here, or when a read still in progress on another thread
    // returns.
    channel_.reset();
}

bool DeviceIo::IsClosed() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return !channel_;
}

std::shared_ptr<IReportChannel> DeviceIo::Channel() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return channel_;
}

bool DeviceIo::ReadReport(ReportBuffer& report, size_t& bytes)
{
    bytes = 0;
    std::shared_ptr<IReportChannel> channel = Channel();
    if (!channel) {
        std::wstring path;
        BusKind bus;
        {
            std::lock_guard<std::mutex> guard(lock_);
            path = path_;
            bus = bus_;
        }
        if (!Open(path, bus))
            return false;
        channel = Channel();
        if (!channel)
            return false;
    }
    switch (channel->ReadReport(report, bytes, kReadWaitMs)) {
    case ReadOutcome::Report: return true;
    case ReadOutcome::TimedOut: return false;
    case ReadOutcome::Failed: break;
    }
    // A device that went away fails at once: keep the caller's pace of one try per wait.
    Sleep(kReadWaitMs);
    return false;
}

bool DeviceIo::SetMode(uint8_t index, int wanted)
{
    std::shared_ptr<IReportChannel> channel = Channel();
    if (!channel)
        return false;
    StringAnswer answer;
    (void)channel->RequestString(index, answer);
    int state = ModeState(answer);
    if (state != wanted) {
        (void)channel->RequestString(index, answer);
        state = ModeState(answer);
    }
    return state == wanted;
}

bool DeviceIo::SetMultimediaMode(int wanted)
{
    return SetMode(VendorString::kMultimediaMode, wanted);
}

bool DeviceIo::SetTouchMonitorMode(int wanted)
{
    return SetMode(VendorString::kTouchMonitorMode, wanted);
}

bool DeviceIo::SetDialKeysEnabled(bool on)
{
    std::shared_ptr<IReportChannel> channel = Channel();
    if (!channel)
        return false;
    StringAnswer answer;
    return channel->RequestString(on ? VendorString::kDialKeysOn : VendorString::kDialKeysOff, answer);
}

std::wstring DeviceIo::Path() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return path_;
}

BusKind DeviceIo::Bus() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return bus_;
}
