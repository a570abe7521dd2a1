// Start-up benchmark of the settings program: the time from the start of the process to
// its hidden main window built and answering (the tray icon is added while the window is
// built, before its first message is handled), against a minimal window program started
// the same way in the same run; and the program's private bytes once it has started.
//   ratio            median start-up of NorvexTablet / median start-up of the minimal
//                    program                                          budget 3
//   private bytes    after start-up                                   budget 40 MB (x64)
// The program runs from a folder of its own beside this benchmark (NorvexTablet.exe, the
// data archive; no driver, so none is started); each run ends it through its window.
//   bench_startup [--runs N] [--check]
// --check exits 1 when a start fails; the figures are only printed (they depend on the
// machine and on what else runs).
#include "BenchClock.h"

#include "common/BrandConfig.h"
#include "common/Util.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct ProcessHandle {
    PROCESS_INFORMATION info{};
    ~ProcessHandle()
    {
        if (info.hThread)
            CloseHandle(info.hThread);
        if (info.hProcess)
            CloseHandle(info.hProcess);
    }
};

struct MarkedWindowSearch {
    DWORD pid;
    const wchar_t* prop;
    INT_PTR value;
    HWND found;
};

BOOL CALLBACK FindMarked(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<MarkedWindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search->pid && reinterpret_cast<INT_PTR>(GetPropW(window, search->prop)) == search->value) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

struct StartResult {
    bool ok = false;
    double ms = 0;
    SIZE_T privateBytes = 0;
};

// Starts the program, waits for its top-level window carrying the marker and for that
// window's first answer, then closes the window and waits for the process to end.
StartResult TimeStart(const std::wstring& exe, const std::wstring& args, const std::wstring& folder,
                      const std::wstring& prop, INT_PTR value)
{
    StartResult result;
    std::wstring line = L"\"" + exe + L"\" " + args;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    ProcessHandle process;
    const double t0 = NowMs();
    if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process.info))
        return result;
    MarkedWindowSearch search{process.info.dwProcessId, prop.c_str(), value, nullptr};
    DWORD_PTR answer = 0;
    while (NowMs() - t0 < 60000) {
        if (WaitForSingleObject(process.info.hProcess, 0) == WAIT_OBJECT_0)
            return result;
        search.found = nullptr;
        EnumWindows(&FindMarked, reinterpret_cast<LPARAM>(&search));
        if (search.found && SendMessageTimeoutW(search.found, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer)) {
            result.ms = NowMs() - t0;
            result.ok = true;
            break;
        }
        Sleep(1);
    }
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof(memory);
    if (GetProcessMemoryInfo(process.info.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                             sizeof(memory)))
        // Private bytes; Wine leaves PrivateUsage empty and reports the same figure as the
        // page-file usage.
        result.privateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
    if (search.found)
        PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.info.hProcess, 20000) != WAIT_OBJECT_0)
        TerminateProcess(process.info.hProcess, 1);
    return result;
}

bool CopyInto(const std::wstring& from, const std::wstring& folder, const wchar_t* name)
{
    return CopyFileW((from + L"\\" + name).c_str(), (folder + L"\\" + name).c_str(), FALSE) != FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    int runs = 7;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        if (wcscmp(argv[i], L"--runs") == 0 && i + 1 < argc)
            runs = std::max(1, _wtoi(argv[++i]));
        else if (wcscmp(argv[i], L"--check") == 0)
            check = true;
    }

    // The program's folder of its own, and its marker (the brand built into it).
    const std::wstring bin = GetModuleDir();
    const std::wstring folder = bin + L"\\bench-startup";
    CreateDirectoryW(folder.c_str(), nullptr);
    if (!CopyInto(bin, folder, L"NorvexTablet.exe") || !CopyInto(bin, folder, L"data.rs")) {
        std::printf("bench_startup: NorvexTablet.exe or data.rs is missing beside the benchmark\n");
        return 1;
    }
    LoadBrandConfig();
    const std::wstring program = folder + L"\\NorvexTablet.exe";
    const std::wstring minimal = bin + L"\\peer_marker_window.exe";
    const wchar_t kMinimalProp[] = L"NorvexBenchMinimal";

    std::vector<double> programMs, minimalMs;
    SIZE_T privateBytes = 0;
    bool failed = false;
    for (int i = 0; i < runs + 1; ++i) {
        // The first round warms the Wine server and the file cache for both.
        const StartResult small =
            TimeStart(minimal, L"--top --prop NorvexBenchMinimal=1 --timeout 60000", bin, kMinimalProp, 1);
        const StartResult app = TimeStart(program, L"", folder, GetWndMark(), GetWndMarkValue());
        if (!small.ok || !app.ok) {
            std::printf("bench_startup: round %d: a start failed (minimal %d, NorvexTablet %d)\n", i, small.ok, app.ok);
            failed = true;
            continue;
        }
        if (i == 0)
            continue;
        minimalMs.push_back(small.ms);
        programMs.push_back(app.ms);
        privateBytes = std::max(privateBytes, app.privateBytes);
    }
    const double program50 = Median(programMs);
    const double minimal50 = Median(minimalMs);
    const double ratio = minimal50 > 0 ? program50 / minimal50 : 0;
    const double megabytes = static_cast<double>(privateBytes) / (1024.0 * 1024.0);
    std::printf("NorvexTablet start-up, %zu runs (medians):\n", programMs.size());
    std::printf("  NorvexTablet       %8.1f ms   (tray icon added, hidden main window built and answering)\n",
                program50);
    std::printf("  minimal window     %8.1f ms   (peer_marker_window, started the same way)\n", minimal50);
    std::printf("  ratio              %8.2f      budget 3     %s\n", ratio, ratio <= 3.0 ? "within" : "OVER");
    std::printf("  private bytes      %8.1f MB   budget 40 MB %s\n", megabytes, megabytes <= 40.0 ? "within" : "OVER");
    return check && failed ? 1 : 0;
}
