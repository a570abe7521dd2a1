#pragma once
// Mapping modes of WinTab contexts: "WintabMapMode.ini" beside the driver lists, by
// program name, the programs whose samples are in monitor pixels (mode 1,
// "PtInCurDisplayMonExtrSize") or in desktop units divided by the display scale
// (mode 2, "VPtAndPrimaryScreenDPI"); every other program gets mode 0.
#include <windows.h>

#include <string>
#include <vector>

class WinTabContext;

constexpr wchar_t kWintabMapModeFile[] = L"WintabMapMode.ini";

// Reads "WintabMapMode.ini" from the driver's folder (both lists stay empty when it
// cannot be read or parsed).
void LoadWintabMapMode();
// The same from a given file; the lists are replaced.
void LoadWintabMapModeFile(const std::wstring& path);
// The two name lists (trimmed, in their case).
std::vector<std::wstring> WintabMapModeNames(int mode);

// The mode of a text (a window title or a program name): 1 when it begins with a name
// of the first list (ignoring case), else 2 for the second list, else 0.
int MatchWintabMapMode(const std::wstring& text);
// The mode of a context opened for `window`: by the window's title, or by the program's
// file name without extension when the title is empty or "openCanvas". Writes
// "WindowText=<text>" to the diagnostic feed for the context's process.
int GetWindowMapMode(const WinTabContext& context, HWND window);
