#include "driver/TabletReader.h"

#include "driver/DeviceIo.h"

#include <atomic>

namespace {

class BasicReaderFactory : public ITabletReaderFactory {
public:
    std::unique_ptr<ITabletReader> CreateReader(const DeviceEntry& entry) override
    {
        return std::unique_ptr<ITabletReader>(new ZBasicTabletReader(entry));
    }
};

BasicReaderFactory& BasicFactory()
{
    static BasicReaderFactory* factory = new BasicReaderFactory;
    return *factory;
}

std::atomic<ITabletReaderFactory*> g_factory{nullptr};

}  // namespace

ITabletReaderFactory& TabletReaderFactory()
{
    ITabletReaderFactory* factory = g_factory.load();
    return factory ? *factory : BasicFactory();
}

ITabletReaderFactory* SetTabletReaderFactory(ITabletReaderFactory* factory)
{
    return g_factory.exchange(factory);
}

ZBasicTabletReader::ZBasicTabletReader(const DeviceEntry& entry)
    : entry_(entry), io_(new DeviceIo(entry.path, entry.busKind))
{
    stopEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    queue_.Init(this);
}

ZBasicTabletReader::~ZBasicTabletReader()
{
    // The loop ends within one read wait, or at once while it waits to reopen; the
    // device is closed only after the thread is gone.
    stop_ = true;
    if (stopEvent_)
        SetEvent(stopEvent_);
    queue_.StopThread();
    io_.reset();
    queue_.Stop();
    if (stopEvent_)
        CloseHandle(stopEvent_);
}

bool ZBasicTabletReader::Start()
{
    return queue_.Post(kJobReadLoop);
}

void ZBasicTabletReader::OnPackMsg(PackItem& item)
{
    if (item.code == kJobReadLoop)
        ReadLoop();
}

void ZBasicTabletReader::ReadLoop()
{
    uint8_t report[64] = {};
    while (!stop_) {
        if (io_->IsClosed()) {
            if (stopEvent_ && WaitForSingleObject(stopEvent_, kReopenDelayMs) == WAIT_OBJECT_0)
                break;
            if (stop_)
                break;
            if (!io_->Open(entry_.path, entry_.busKind))
                continue;
        }
        DWORD bytes = 0;
        if (io_->ReadReport(report, bytes))
            ++reports_;
    }
}
