#include "DevicesTestSupport.h"

namespace devtest {

namespace {

std::mutex g_diagLock;
std::vector<std::string> g_diagTexts;

void CollectDiag(const std::string& text)
{
    std::lock_guard<std::mutex> guard(g_diagLock);
    g_diagTexts.push_back(text);
}

} // namespace

DiagCapture::DiagCapture()
{
    {
        std::lock_guard<std::mutex> guard(g_diagLock);
        g_diagTexts.clear();
    }
    previous_ = SetDeviceAccessDiagSink(&CollectDiag);
}

DiagCapture::~DiagCapture()
{
    SetDeviceAccessDiagSink(previous_);
}

std::vector<std::string> DiagCapture::Texts() const
{
    std::lock_guard<std::mutex> guard(g_diagLock);
    return g_diagTexts;
}

bool DiagCapture::Contains(const std::string& text) const
{
    std::lock_guard<std::mutex> guard(g_diagLock);
    for (const std::string& sent : g_diagTexts) {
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
    return DeviceTextToUtf8(text);
}

} // namespace devtest
