#include "driver/MonitorWindow.h"

#include "common/Util.h"

MonitorWindow::MonitorWindow(INT_PTR marker) : marker_(marker)
{
    // A kept window that is gone is forgotten, so that the next tick looks again.
    outbox_.OnGone([this](HWND gone) { window_.compare_exchange_strong(gone, nullptr); });
}

HWND MonitorWindow::Find()
{
    HWND kept = window_.load();
    if (kept && IsWindow(kept))
        return kept;
    HWND found = FindWindowByProp(kWinTabMonitorProp, marker_);
    if (found) {
        window_ = found;
        return found;
    }
    return kept;
}

void MonitorWindow::SendDiagText(const std::string& text)
{
    // The text travels with its terminating NUL.
    Post(kDeviceDiagFeedCode, std::string(text.c_str(), text.size() + 1));
}

void MonitorWindow::Post(ULONG_PTR code, std::string bytes)
{
    HWND window = window_.load();
    if (window)
        outbox_.Post(window, 0, code, std::move(bytes));
}
