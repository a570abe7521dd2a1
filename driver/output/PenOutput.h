#pragma once
// Pen output, the last step of the pen road. A mapped pen point reaches Windows one of
// two ways:
//   - a 65-byte report to the virtual HID pen device (VMInterface), when the tablet's
//     "WinInk" is on, the foreground process has no current WinTab context and the
//     device is connected;
//   - otherwise an absolute mouse event (SendInput) plus a WinTabSample handed to the
//     WinTab service, which queues packets for the foreground program's top context.
// The per-application brush mode (pen or eraser) sets the virtual pen's status bits
// and the WinTab cursor; the mouse buttons held by key functions go with the sample.
//
// Everything here runs on the tablets' reader threads. Steady state allocates nothing
// per point: the foreground program's path comes from the pen road, the brush-mode
// lookup compares in place, reports and input records live on the stack.
#include "driver/output/BrushModes.h"
#include "driver/output/InputInjector.h"
#include "driver/output/VirtualPenDevice.h"
#include "driver/road/PenRoad.h"
#include "driver/wintab/WinTabSample.h"

#include <windows.h>

#include <string>

class DriverConfig;

// A change of brush mode waits this long on the reader thread before the point goes out.
const DWORD kBrushChangeWaitMs = 200;

// What a pen output works with; all of it outlives the output.
struct PenOutputParts {
    DriverConfig& config;  // which programs have their own "Apps" entry
    IWinTabPenSink& winTab;
    IInputInjector& input;
    IPenClock& clock;  // time stamps and the brush-change wait
    BrushModes& brushes;
    VMInterface& virtualPen;
    HeldMouseButtons& heldButtons;
};

class ZPenOutput final : public IPenOutput {
public:
    explicit ZPenOutput(const PenOutputParts& parts) : parts_(parts) {}

    // The choice: the virtual pen when "WinInk" is on, the process has no current
    // WinTab context and the device is connected; else mouse and WinTab.
    void SendPenPoint(const PenOutputTarget& tablet, const PenOutputPoint& point) override;
    void LeaveProximity() override;

    // `appPath`: the foreground process's image path.
    void SendVirtualPenReport(const PenOutputTarget& tablet, const PenSample& sample, float u, float v,
                              const std::wstring& appPath);
    // `appPath`: the path of the foreground process's WinTab client (its image path).
    void SendWinTabAndMouse(const PenOutputTarget& tablet, const PenSample& sample, float u, float v, DWORD pid,
                            const std::wstring& appPath);

private:
    const PenOutputParts parts_;
};
