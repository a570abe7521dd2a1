#include "driver/MonitorWindow.h"

#include "common/Util.h"

#include <vector>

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
    HWND window = window_.load();
    if (!window)
        return;
    // The text travels with its terminating NUL.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    COPYDATASTRUCT data = {};
    data.dwData = kDeviceDiagFeedCode;
    data.cbData = static_cast<DWORD>(buffer.size());
    data.lpData = buffer.data();
    SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}
