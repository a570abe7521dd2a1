#pragma once
// Pieces of the settings program's start-up: the single-instance hand-over to a copy
// that already runs, the log file of the run, the relaunch marker and the skin archive.
#include "common/Util.h"

#include <windows.h>

#include <string>

// The only parameter of the copy started with administrator rights.
constexpr wchar_t kRelaunchMarker[] = L"nvxrelaunch4elevated2024k7q";
// Shows the main window; sent by a second copy to the first one.
constexpr UINT kShowFromOtherCopyMessage = 1064;

// Whether a command line carries the relaunch marker (as a word of its own).
bool HasRelaunchMarker(const std::wstring& commandLine);

// The name of the instance mutex of a brand project.
std::wstring InstanceMutexName(const std::wstring& projectName);

// The first top-level window (in Z order) that carries the marker property with a
// non-zero value; null when none does.
HWND FindRunningMainWindow(const std::wstring& markName);
// Brings the running copy's main window forward: a hidden one is told to show itself
// (message 1064), a minimised one is restored, and it becomes the foreground window.
// False when no running copy's window was found.
bool ActivateRunningInstance(const std::wstring& markName);

// The log file of a run: <user data folder>\Log\<stamp>.txt, the stamp made of the UTC
// time plus eight hours ("%d-%02d-%02d-%02d-%02d-%02d"); a second run within the same
// second gets "_2", "_3", ... so that it never truncates the first one's log.
std::wstring MakeLogFileName(const std::wstring& userDataDir, const SYSTEMTIME& utc);
std::wstring MakeLogFileName();

// The skin archive ("ZIP" resource 137 of the module) copied into a buffer one byte
// longer than the resource and zero-filled; empty when the module has none.
constexpr int kSkinResourceId = 137;
ByteBuffer LoadSkinArchive(HMODULE module);
