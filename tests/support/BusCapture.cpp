/*
 * Turns posted bus messages into a list a test can query. The pump window hands each kPumpMessage
 * to DispatchCmdMsg, OnCmdMsg appends the delivered command to received_, and Count and Last
 * search that list. WaitFor works on the same list, pumping messages until Count finds the name.
 */
#include "support/BusCapture.h"

#include "support/Wait.h"

namespace {

LRESULT CALLBACK PumpProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == BusCapture::kPumpMessage)
        return DispatchCmdMsg(wParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

void EnsurePump()
{
    // A pump the bus already has is kept, whoever made it.
    if (CmdMsgPumpWindow())
        return;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = PumpProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"NorvexTestBusPump";
    RegisterClassExW(&wc);
    HWND pump = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    SetCmdMsgPump(pump, BusCapture::kPumpMessage);
}

} // namespace

BusCapture::BusCapture()
{
    EnsurePump();
}

void BusCapture::OnCmdMsg(std::wstring name, Json::Value* param)
{
    // A null param is stored as JSON null, so use Count to tell it from a command that never came.
    received_.emplace_back(name, param ? *param : Json::Value());
}

bool BusCapture::WaitFor(const std::wstring& name, DWORD timeoutMs)
{
    return PumpUntil([&] { return Count(name) > 0; }, timeoutMs);
}

size_t BusCapture::Count(const std::wstring& name) const
{
    size_t n = 0;
    for (const auto& r : received_)
        n += r.first == name;
    return n;
}

Json::Value BusCapture::Last(const std::wstring& name) const
{
    for (auto it = received_.rbegin(); it != received_.rend(); ++it) {
        if (it->first == name)
            return it->second;
    }
    return Json::Value();
}
