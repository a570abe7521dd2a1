#include "driver/TabletReader.h"

#include "driver/TabletObj.h"

#include <atomic>

namespace {

std::atomic<ITabletReaderFactory*> g_factory{nullptr};

}  // namespace

ITabletReaderFactory& TabletReaderFactory()
{
    ITabletReaderFactory* factory = g_factory.load();
    return factory ? *factory : TabletObjFactory();
}

ITabletReaderFactory* SetTabletReaderFactory(ITabletReaderFactory* factory)
{
    return g_factory.exchange(factory);
}
