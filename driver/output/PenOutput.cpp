/*
 * Sends each pen point down one of two roads: a virtual pen report, or a mouse event with a WinTab
 * packet where the foreground process has a context. Both roads look up the brush mode and wait
 * after a change before sending the first point in the new mode. The pressure of the previous
 * point is kept with the tablet, because the mouse road derives button down and up from it.
 */
#include "driver/output/PenOutput.h"

#include "driver/output/OutputGeometry.h"
#include "driver/road/PenMapping.h"

namespace {

const UINT kSystemCursorOptions = kWinTabOptionSystem | kWinTabOptionPen;

}  // namespace

void ZPenOutput::SendPenPoint(const PenOutputTarget& tablet, const PenOutputPoint& point)
{
    static const std::wstring noPath;
    const std::wstring& appPath = point.appPath ? *point.appPath : noPath;
    if (tablet.winInk) {
        WinTabTopContext context;
        // A process with a WinTab context keeps the WinTab road even when ink is on. The virtual
        // pen is started only when it is needed, and a failed start falls through to the other
        // road.
        if (!parts_.winTab.GetTopContextInfo(point.foregroundPid, context) && parts_.virtualPen.EnsureStarted()) {
            SendVirtualPenReport(tablet, point.sample, point.u, point.v, appPath);
            return;
        }
    }
    SendWinTabAndMouse(tablet, point.sample, point.u, point.v, point.foregroundPid, appPath);
}

void ZPenOutput::LeaveProximity()
{
    parts_.winTab.LeaveProximityAll();
}

void ZPenOutput::SendVirtualPenReport(const PenOutputTarget& tablet, const PenSample& sample, float u, float v,
                                      const std::wstring& appPath)
{
    uint16_t x = 0;
    uint16_t y = 0;
    ComputeVirtualPenPosition(tablet.geometry.desktopMapArea, u, v, x, y);

    const BrushMode brush = parts_.brushes.GetMode(parts_.config, tablet.modelKey, appPath);
    if (parts_.brushes.ChangeLastVirtualPenMode(brush))
        parts_.clock.Wait(nullptr, kBrushChangeWaitMs);

    const bool touching = sample.pressure != 0;
    // Clamped before the 16-bit cast, which would wrap: 70000 would become 4464 instead of 65535.
    const int pressure = sample.pressure < 0 ? 0 : (sample.pressure > 0xFFFF ? 0xFFFF : sample.pressure);
    // A failed write is not reported; the next point tries again.
    parts_.virtualPen.WritePenReport(VirtualPenStatus(touching, brush), x, y, static_cast<uint16_t>(pressure),
                                     sample.tiltX, NegateTilt(sample.tiltY));
}

void ZPenOutput::SendWinTabAndMouse(const PenOutputTarget& tablet, const PenSample& sample, float u, float v, DWORD pid,
                                    const std::wstring& appPath)
{
    const POINT mouse = ComputeMouseEventPoint(tablet.geometry.monitorMapArea, u, v);
    const bool touching = sample.pressure != 0;

    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = mouse.x;
    input.mi.dy = mouse.y;
    input.mi.mouseData = 0;
    // Must be worked out before previousPressure is overwritten below, or the change between
    // touching and lifted would be lost.
    input.mi.dwFlags = MouseEventFlags(touching, tablet.previousPressure);
    input.mi.time = 0;
    input.mi.dwExtraInfo = static_cast<ULONG_PTR>(static_cast<LONG_PTR>(sample.pressure));

    WinTabTopContext context;
    // Without a context the mouse event alone carries the point, with time 0.
    if (!parts_.winTab.GetTopContextInfo(pid, context)) {
        parts_.input.Send(input);
        tablet.previousPressure = sample.pressure;
        return;
    }

    WinTabSample packet;
    packet.pressure = sample.pressure;
    packet.tiltX = sample.tiltX;
    packet.tiltY = sample.tiltY;
    ComputeWinTabPosition(context.mapMode, tablet.geometry, u, v, mouse, packet);

    const BrushMode brush = parts_.brushes.GetMode(parts_.config, tablet.modelKey, appPath);
    if (parts_.brushes.ChangeLastMouseMode(brush))
        parts_.clock.Wait(nullptr, kBrushChangeWaitMs);
    // The cast relies on the BrushMode values being the WinTab cursor numbers.
    packet.cursor = static_cast<WinTabCursor>(brush);
    packet.heldButtons = parts_.heldButtons.load();

    // One clock reading stamps both the packet and the mouse event, so the two carry the same
    // time.
    const DWORD time = static_cast<DWORD>(parts_.clock.Now());
    packet.time = time;
    input.mi.time = time;
    parts_.winTab.ProducePackets(pid, packet);

    // The mouse event follows the packet only if the context has at least one of the two option
    // bits; the pressure is remembered either way.
    if (context.options & kSystemCursorOptions)
        parts_.input.Send(input);
    tablet.previousPressure = sample.pressure;
}
