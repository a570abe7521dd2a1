#pragma once
// Mapping modes of WinTab contexts: "WintabMapMode.ini" beside the driver lists, by
// program name, the programs whose samples are in monitor pixels (mode 1,
// "PtInCurDisplayMonExtrSize") or in desktop units divided by the display scale
// (mode 2, "VPtAndPrimaryScreenDPI"); every other program gets mode 0. The lists are
// read once at start-up and kept by the WinTab server.
#include "driver/wintab/WinTabSample.h"

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

class WinTabFeed;

constexpr wchar_t kWintabMapModeFile[] = L"WintabMapMode.ini";

class WinTabMapModes {
public:
    // Reads the lists from a file; both stay empty when it cannot be read or parsed.
    void Load(const std::wstring& path);
    // The names of a mode's list (trimmed, in their case, sorted).
    std::vector<std::wstring> Names(WinTabMapMode mode);

    // The mode of a text (a window title or a program name): Monitor when it begins
    // with a name of the first list (ignoring case), else Dpi for the second list, else
    // Desktop.
    WinTabMapMode Match(const std::wstring& text);
    // The mode of a context opened for `window` by a program: by the window's title, or
    // by the program's file name without extension when the title is empty or
    // "openCanvas". Writes "WindowText=<text>" to the feed for the program's process.
    WinTabMapMode ForWindow(HWND window, const std::wstring& appPath, DWORD pid, WinTabFeed& feed);

private:
    std::mutex lock_;
    std::vector<std::wstring> monitor_;  // mode 1
    std::vector<std::wstring> dpi_;      // mode 2
};
