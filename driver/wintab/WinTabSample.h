#pragma once
// What the pen road hands to the WinTab service, and what it asks of it. The pen output
// (driver/output/PenOutput.h) fills the samples; the WinTab server turns them into
// packets for the foreground program's top context.
#include <windows.h>

#include <cstdint>

// Mapping modes of a context ("WintabMapMode.ini"); the values are the file's modes.
enum class WinTabMapMode : int {
    Desktop = 0,  // 0..65535 of the virtual desktop
    Monitor = 1,  // pixels of the mapped screen area, monitor-sized extent
    Dpi = 2,      // 0..65535 divided by the primary monitor's scale
};

// The WinTab cursor of a sample: the brush mode of the program (pen or eraser).
enum class WinTabCursor : int {
    Pen = 1,
    Eraser = 2,
};

// One pen point for the WinTab service.
struct WinTabSample {
    int pressure = 0;  // 0..8191 after pressure processing
    int x = 0;         // in the extent below, y growing upwards
    int y = 0;
    int8_t tiltX = 0;
    int8_t tiltY = 0;
    int extentX = 0;
    int extentY = 0;
    DWORD time = 0;  // GetTickCount
    WinTabCursor cursor = WinTabCursor::Pen;
    // Mouse buttons held by key functions at this point: 1 left, 2 middle, 4 right.
    uint32_t heldButtons = 0;
};

// lcOptions bits of a WinTab context that ask for the system cursor.
const UINT kWinTabOptionSystem = 0x0001;  // CXO_SYSTEM
const UINT kWinTabOptionPen = 0x0002;     // CXO_PEN

// What the pen output needs of the foreground process's current WinTab context.
struct WinTabTopContext {
    UINT options = 0;  // the context's lcOptions
    WinTabMapMode mapMode = WinTabMapMode::Desktop;
};

// The WinTab service as the pen road sees it. Every call takes the WinTab lock itself
// and may run on any reader thread.
class IWinTabPenSink {
public:
    virtual ~IWinTabPenSink() = default;
    // Whether the process has a client with a current (top) context; fills `context`.
    virtual bool GetTopContextInfo(DWORD pid, WinTabTopContext& context) = 0;
    // Queues the sample for the process's top context (nothing without one).
    virtual void ProducePackets(DWORD pid, const WinTabSample& sample) = 0;
    // The pen left the tablet: every context of every client leaves proximity.
    virtual void LeaveProximityAll() = 0;
};
