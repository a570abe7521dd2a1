#include "DevicesTestSupport.h"

#include "common/Util.h"

namespace devtest {

sim::SimTabletConfig WithFault(sim::SimTabletConfig config, Fault fault)
{
    switch (fault) {
    case Fault::Open: config.failOpen = true; break;
    case Fault::Attributes: config.failAttributes = true; break;
    case Fault::WinUsbInitialize: config.failWinUsbInitialize = true; break;
    case Fault::QueryPipe: config.failQueryPipe = true; break;
    case Fault::Descriptor: config.failDescriptor = true; break;
    }
    return config;
}

void DiagCapture::SendDiagText(const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock_);
    texts_.push_back(text);
}

std::vector<std::string> DiagCapture::Texts() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return texts_;
}

bool DiagCapture::Contains(const std::string& text) const
{
    std::lock_guard<std::mutex> guard(lock_);
    for (const std::string& sent : texts_) {
        if (sent == text)
            return true;
    }
    return false;
}

std::vector<sim::SimRequest> SimBusTest::RequestsOf(sim::SimRequest::Kind kind) const
{
    std::vector<sim::SimRequest> found;
    for (const sim::SimRequest& request : bus.Requests()) {
        if (request.kind == kind)
            found.push_back(request);
    }
    return found;
}

std::vector<sim::SimRequest::Kind> SimBusTest::Kinds() const
{
    std::vector<sim::SimRequest::Kind> kinds;
    for (const sim::SimRequest& request : bus.Requests())
        kinds.push_back(request.kind);
    return kinds;
}

std::string Narrow(const std::wstring& text)
{
    return WideToUtf8(text);
}

}  // namespace devtest
