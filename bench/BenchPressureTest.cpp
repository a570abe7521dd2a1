// Pressure test benchmark: the pen page (1108 x 722, the settings skin) painted into
// memory, fed WinTab packets the way the main window gets them: each packet is read
// (OnWintabPacket), posted on the command bus as "PenPreesureChanged", delivered to the
// pressure page (the bar moves, the canvas's pen widens), one stroke point is added to the
// test canvas (a cubic segment from the fifth point on) and what changed is repainted.
//   packet           packet -> bar + canvas segment + repaint    budget 2 ms (200 packets/s
//                                                                 leave 5 ms each)
//   bar repaint      the bar alone invalidated and repainted      the yardstick
// Prints medians, the packet's ratio to its budget and to a plain repaint of the bar.
// --check: a short run that fails (exit 1) when a packet repaints more than the bar and
// the canvas, or the bar does not show the packet's pressure; times are only printed.
#include "BenchClock.h"

#include "settings/pages/PressureReadout.h"
#include "settings/pages/ZPenShortcutPage.h"
#include "settings/pages/ZPressurePage.h"
#include "settings/pages/ZPressureTestUI.h"

#include "settings/core/DeviceRecords.h"
#include "settings/core/PageController.h"
#include "settings/ui/GdiplusGuard.h"
#include "settings/ui/Progress.h"

#include "common/CmdMsg.h"
#include "support/KitSkin.h"
#include "uikit/Offscreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const double kPacketBudgetMs = 2.0;
const UINT kBusMessage = WM_APP + 63;

LRESULT CALLBACK BusPump(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kBusMessage)
        return DispatchCmdMsg(wParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void MakeBusPump()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = BusPump;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"NorvexBenchBus";
    RegisterClassW(&wc);
    HWND pump = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    SetCmdMsgPump(pump, kBusMessage);
}

// Delivers the one bus message a packet posted, as the main window's message loop does
// (an empty queue is not polled: under Wine a fruitless peek yields the processor).
void DeliverBus()
{
    MSG msg;
    if (PeekMessageW(&msg, nullptr, kBusMessage, kBusMessage, PM_REMOVE))
        DispatchMessageW(&msg);
}

// The program's WinTab context as the main window reads it: one packet per serial, the
// pressure rising and falling like a stroke.
class StrokePackets : public IWintabPacketReader {
public:
    bool ReadPacket(LPARAM, WPARAM serial, WintabPenPacket& out) override
    {
        out.buttons = 1;
        out.x = static_cast<LONG>(serial);
        out.y = 0;
        out.pressure = Pressure(serial);
        return true;
    }
    static UINT Pressure(WPARAM serial) { return 600 + static_cast<UINT>(3000 + 3000 * std::sin(serial / 7.0)); }
};

bool Within(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

int main(int argc, char** argv)
{
    bool check = false;
    int packets = 2000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0)
            check = true;
        else if (std::strcmp(argv[i], "--packets") == 0 && i + 1 < argc)
            packets = std::max(10, std::atoi(argv[++i]));
    }
    if (check)
        packets = std::min(packets, 200);

    GdiplusGuard gdiplus;
    UseSkinResource(L"ZIP", 137, L"Images1\\");
    MakeBusPump();
    DeviceRecord tablet;
    tablet.deviceType = L"NVX_P106";
    tablet.uuid = L"bench";
    tablet.maxP = 8191;
    SetCurrentDeviceRecord(tablet);

    uikit::COffscreenWindow view(1108, 722);
    uikit::CPaintManagerUI& pm = view.Manager();
    pm.SetDefaultFont(L"微软雅黑", 12);
    for (int size : {12, 13, 14, 15, 16})
        pm.AddFont(L"微软雅黑", size);
    auto* page = new ZPenShortcutPage;
    view.Attach(page);
    view.Render();
    ZPressurePage* pressure = page->PressurePage();
    ZPressureTestUI* canvas = pressure->TestCanvas();
    ZVProgressBarUI* bar = pressure->PressureBar();
    const RECT c = canvas->GetPos();
    const POINT over = {(c.left + c.right) / 2, (c.top + c.bottom) / 2};
    pressure->SetPointerSource([over] { return over; });
    view.LButtonDown(c.left + 5, c.top + 5);  // the stroke's button is held throughout

    RECT touched;
    UnionRect(&touched, &c, &bar->GetPos());
    StrokePackets reader;
    bool onlyBarAndCanvas = true;
    bool barFollows = true;
    std::vector<double> packetMs, barMs;
    for (int i = 0; i < packets; ++i) {
        const WPARAM serial = static_cast<WPARAM>(i + 1);
        const double start = NowMs();
        OnWintabPacket(reader, kWintabPacketMessage, serial, 1);
        DeliverBus();
        const double t = serial * 0.15;
        canvas->AddStrokePoint(
            POINT{static_cast<LONG>(100 + 90 * std::sin(t)), static_cast<LONG>(100 + 90 * std::sin(2 * t))});
        const RECT repainted = view.RenderInvalid();
        packetMs.push_back(NowMs() - start);

        onlyBarAndCanvas = onlyBarAndCanvas && Within(repainted, touched);
        const unsigned expected =
            static_cast<unsigned>(PressureBarValue(StrokePackets::Pressure(serial), tablet.maxP, kPressureBarMaximum));
        barFollows = barFollows && bar->GetValue() == expected;

        const double barStart = NowMs();
        bar->Invalidate();
        view.RenderInvalid();
        barMs.push_back(NowMs() - barStart);
    }
    view.LButtonUp(c.left + 5, c.top + 5);

    const double packet = Median(packetMs), barRepaint = Median(barMs);
    std::printf("pressure test, 1108 x 722 pen page, %d packets (medians)\n", packets);
    std::printf("  packet            %8.3f ms   budget %.0f ms   ratio %.2f   %.0f%% of a packet interval at 200/s\n",
                packet, kPacketBudgetMs, packet / kPacketBudgetMs, packet / 5.0 * 100.0);
    std::printf("  bar repaint       %8.3f ms   packet / bar repaint %.1f\n", barRepaint,
                barRepaint > 0 ? packet / barRepaint : 0.0);
    std::printf("  repaints stay on the bar and the canvas: %s; the bar shows every pressure: %s\n",
                onlyBarAndCanvas ? "yes" : "NO", barFollows ? "yes" : "NO");
    std::printf("%s\n", packet <= kPacketBudgetMs ? "within budget" : "OVER BUDGET");
    return check && !(onlyBarAndCanvas && barFollows) ? 1 : 0;
}
