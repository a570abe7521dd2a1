#pragma once
// The real system behind the pen road's seams: the attached screens, the tick count and
// real waits, the calibration window, and the foreground program.
#include "driver/PeerOutbox.h"
#include "driver/road/PenRoad.h"

#include <functional>

class Win32ScreenSource final : public IScreenSource {
public:
    void ListDisplays(std::vector<DisplayInfo>& out) override;
    void ListMonitors(std::vector<MonitorInfo>& out) override;
    float MonitorScale(const MonitorInfo& monitor) override;
};

class Win32PenClock final : public IPenClock {
public:
    uint64_t Now() override { return GetTickCount64(); }
    bool Wait(HANDLE wake, DWORD ms) override;
};

// WM_COPYDATA (wParam 0, dwData 202009012, 8 bytes: x, y) for the calibration window,
// handed over by an outbox of its own: the reader that has the point never waits on the
// window, so a calibration window that stops answering holds up no tablet and no
// unplug. Points for a window that is gone are dropped.
class Win32CalibrationSink final : public ICalibrationSink {
public:
    void SendCalibrationPoint(HWND window, int x, int y) override;

private:
    PeerOutbox outbox_;
};

// The system's foreground program: the process owning the foreground window, with the
// image path its WinTab client registered when the WinTab service knows the process
// (`clientPath`), else the process's own image path. The path is looked up again when
// the foreground window or process changes, and at least every 500 ms.
class SystemForegroundApp final : public IForegroundApp {
public:
    // Gives the image path a process's WinTab client registered; true when known.
    using ClientPath = std::function<bool(DWORD pid, std::wstring& path)>;
    SystemForegroundApp(IPenClock& clock, ClientPath clientPath);
    void GetForegroundApp(ForegroundApp& out) override;

private:
    IPenClock& clock_;
    ClientPath clientPath_;
};
