// Driver window search benchmark: what finding the driver's window costs the settings
// program for each command it sends, among a crowd of message-only windows (every program
// may make them; --windows N of them, 200 by default, besides the system's own), with the
// driver's marked window among them.
//   search       the walk over every message-only window for the driver's marker
//                (FindWindowByProp), as each command once did. (Drivers of parallel tests
//                carry the same marker: the walk looks for a property of this run's own,
//                on the same window, at the same cost.)
//   kept window  the link's host (SystemDriverHost): the window found once, then checked
//                before each use
// Prints the medians per command and their ratio.
// --check: a short run that fails (exit 1) when the host searches again for a window it
// keeps, or finds another window than the driver's; times are only printed.
#include "BenchClock.h"

#include "settings/core/DriverHost.h"

#include "common/PenCoreWnd.h"
#include "common/Util.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const wchar_t kRunProp[] = L"NorvexBenchDriverSearch";

HWND MakeMessageOnlyWindow()
{
    return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Times `commands` look-ups, one per command; the median of each look-up in ms.
template <typename Find>
double MedianMs(int commands, HWND driver, bool& allFound, Find find)
{
    std::vector<double> times;
    for (int i = 0; i < commands; ++i) {
        const double start = NowMs();
        const HWND found = find();
        times.push_back(NowMs() - start);
        allFound = allFound && found == driver;
    }
    return Median(times);
}

}  // namespace

int main(int argc, char** argv)
{
    bool check = false;
    int windows = 200;
    int commands = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0)
            check = true;
        else if (std::strcmp(argv[i], "--windows") == 0 && i + 1 < argc)
            windows = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--commands") == 0 && i + 1 < argc)
            commands = std::max(1, std::atoi(argv[++i]));
    }
    if (check)
        commands = std::min(commands, 20);

    std::vector<HWND> crowd;
    const HWND driver = MakeMessageOnlyWindow();
    const INT_PTR runValue = static_cast<INT_PTR>(GetCurrentProcessId());
    if (!driver || !SetPropW(driver, kPenCoreWndProp, reinterpret_cast<HANDLE>(kPenCoreMarkerValue)) ||
        !SetPropW(driver, kRunProp, reinterpret_cast<HANDLE>(runValue))) {
        std::printf("the driver's window could not be made\n");
        return 1;
    }
    for (int i = 0; i < windows; ++i) {
        if (HWND w = MakeMessageOnlyWindow())
            crowd.push_back(w);
    }
    const size_t listed = ListMessageOnlyWindows().size();

    bool searchFound = true, keptFound = true;
    auto search = [runValue] { return FindWindowByProp(kRunProp, runValue); };
    const double searchMs = MedianMs(commands, driver, searchFound, search);
    long searches = 0;
    SystemDriverHost host([&searches, &search] {
        ++searches;
        return search();
    });
    host.FindDriverWindow();  // found once
    const double keptMs = MedianMs(commands, driver, keptFound, [&host] { return host.FindDriverWindow(); });

    std::printf("driver window search, %zu message-only windows listed (%zu made here), %d commands (medians)\n",
                listed, crowd.size() + 1, commands);
    std::printf("  search per command       %10.4f ms\n", searchMs);
    std::printf("  kept window per command  %10.4f ms   search / kept %.0f\n", keptMs,
                keptMs > 0 ? searchMs / keptMs : 0.0);
    std::printf("  searches by the host for %d commands: %ld; the driver's window found every time: %s\n",
                commands + 1, searches, searchFound && keptFound ? "yes" : "NO");

    for (HWND w : crowd)
        DestroyWindow(w);
    RemovePropW(driver, kPenCoreWndProp);
    RemovePropW(driver, kRunProp);
    DestroyWindow(driver);
    if (check && (searches != 1 || !searchFound || !keptFound))
        return 1;
    return 0;
}
