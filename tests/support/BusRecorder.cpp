/*
 * Records bus commands in delivery order: the pump window passes kTestBusMessage to
 * DispatchCmdMsg, and OnCmdMsg appends what arrives to events. Named, Names and, through Named,
 * Count derive their answers from that list on each call, and WaitFor pumps until the count is
 * reached.
 */
#include "support/BusRecorder.h"

#include "support/Wait.h"

namespace {

LRESULT CALLBACK TestBusPumpProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kTestBusMessage)
        return DispatchCmdMsg(wParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void EnsureTestBusPump()
{
    static HWND pump = nullptr;
    if (pump)
        return;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = TestBusPumpProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"NorvexTestBusPump";
    RegisterClassW(&wc);
    pump = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    SetCmdMsgPump(pump, kTestBusMessage);
}

BusRecorder::BusRecorder()
{
    EnsureTestBusPump();
}

void BusRecorder::OnCmdMsg(std::wstring name, Json::Value* param)
{
    events.push_back({name, param ? *param : Json::Value()});
}

std::vector<RecordedEvent> BusRecorder::Named(const std::wstring& name) const
{
    std::vector<RecordedEvent> out;
    for (const RecordedEvent& e : events) {
        if (e.name == name)
            out.push_back(e);
    }
    return out;
}

std::vector<std::wstring> BusRecorder::Names() const
{
    std::vector<std::wstring> out;
    for (const RecordedEvent& e : events)
        out.push_back(e.name);
    return out;
}

bool BusRecorder::WaitFor(const std::wstring& name, size_t count, DWORD timeoutMs)
{
    // Events recorded before the call count too: with one already there, a count of 2 needs one
    // more. Call Clear first to wait for new ones.
    return PumpUntil([&] { return Count(name) >= count; }, timeoutMs);
}
